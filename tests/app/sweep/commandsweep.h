#pragma once

// Runs every command a window offers once, the way a user gives it: the button of a tool bar clicked, the
// entry of a menu (the window's own menus, its tool bars' drop-down menus, its context menus) clicked in
// the opened menu, else the command's shortcut pressed. Every dialog that opens is closed with Esc, every
// question gets its safe answer ("Нет", "Отмена"), every other window that opens is closed, every box is
// recorded with the window and the command that showed it. A box whose text is not one of the program's
// own messages (an internal name, a raw server error, an English sentence) is a fault. Header only.

#include "qel_common/ui/messageboxes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <iostream>

namespace qvtest {

// Receives the addresses the program hands to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url.toString(); }
};

// A text that is not the program's own message: a name of its code or of its libraries, a server error as
// the server words it, the platform's words for a bad name, an English sentence.
inline bool IsForeignMessage(const QString &text)
{
    for (const char *mark :
         {"qv::", "std::", "QObject", "ERROR:", "duplicate key", "не является допустимым именем компонента"})
        if (text.contains(QString::fromUtf8(mark)))
            return true;
    // Three English words in a row, outside a path, an address or a quoted name.
    static const QRegularExpression english(QStringLiteral("(^|[\\s(:])[A-Za-z][a-z]+ [a-z]{2,} [a-z]{2,}[\\s.,:;)!]"));
    return english.match(text).hasMatch();
}

class CommandSweep {
public:
    struct Box {
        QString where;
        QString text;
        bool foreign = false;
    };

    // cancelDialogs: dialogs are closed with Esc (else the test answers them itself; boxes are still
    // answered and recorded).
    explicit CommandSweep(bool cancelDialogs = true)
    {
        m_previous = SetMessageBoxHandler([this](MessageBoxKind kind, const QString &text, const QString &) {
            record(text);
            switch (kind) {
            case MessageBoxKind::YesNo:
            case MessageBoxKind::YesNoCancel:
            case MessageBoxKind::YesNoOrStop:
                return int(mrNo);
            case MessageBoxKind::InformationOrStop:
                return int(mrAbort);
            default:
                return 0;
            }
        });
        // The desktop's handlers get what the program hands to them; the test keeps the address instead.
        for (const char *scheme : {"file", "http", "https", "mailto", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");
        m_answer.setInterval(20);
        QObject::connect(&m_answer, &QTimer::timeout, [this] { answerWhatShows(); });
        if (cancelDialogs)
            m_answer.start();
    }
    ~CommandSweep()
    {
        m_answer.stop();
        for (const char *scheme : {"file", "http", "https", "mailto", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        SetMessageBoxHandler(m_previous);
    }
    CommandSweep(const CommandSweep &) = delete;
    CommandSweep &operator=(const CommandSweep &) = delete;

    // The commands of the window: its actions and those of its child widgets, with the entries of their
    // menus (depth first); the entries that only open a submenu, the separators, the hidden ones and the
    // ones placed nowhere a user reaches them are left out.
    static QList<QAction *> commandsOf(QWidget *window)
    {
        QList<QAction *> found;
        QSet<QAction *> seen;
        std::function<void(QAction *)> add = [&](QAction *a) {
            if (a == nullptr || a->isSeparator() || seen.contains(a))
                return;
            seen.insert(a);
            if (a->menu() != nullptr) {
                for (QAction *entry : a->menu()->actions())
                    add(entry);
                return;
            }
            found << a;
        };
        QList<QWidget *> widgets{window};
        widgets += window->findChildren<QWidget *>();
        for (QWidget *w : std::as_const(widgets))
            for (QAction *a : w->actions())
                add(a);
        for (QMenu *menu : window->findChildren<QMenu *>())
            for (QAction *a : menu->actions())
                add(a);
        QList<QAction *> reachable;
        for (QAction *a : std::as_const(found))
            if (a->isVisible() && (!a->shortcut().isEmpty() || !a->associatedObjects().isEmpty()))
                reachable << a;
        return reachable;
    }

    // A name of the command that stays the same when the window is opened again.
    static QString nameOf(QAction *a)
    {
        QString text = a->text();
        text.remove(u'&');
        if (text.isEmpty())
            text = a->toolTip();
        return a->objectName().isEmpty() ? text : a->objectName() + u' ' + text;
    }

    // Gives the command as the user does; returns whether it ran (false: it was disabled when its
    // widget was reached).
    bool run(QAction *a, QWidget *window, const QString &where)
    {
        m_where = where;
        ++commands;
        bool ran = false;
        const QMetaObject::Connection watch = QObject::connect(a, &QAction::triggered, [&ran] { ran = true; });
        const QPointer<QAction> action(a);
        const QList<QObject *> holders = a->associatedObjects();
        // A button that shows the command.
        for (QObject *holder : holders) {
            auto *button = qobject_cast<QAbstractButton *>(holder);
            if (button != nullptr && button->isVisible() && button->isEnabled() && !ran) {
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                break;
            }
        }
        // The entry of its menu, clicked in the opened menu.
        if (!ran && action) {
            for (QObject *holder : holders) {
                auto *menu = qobject_cast<QMenu *>(holder);
                if (menu == nullptr || ran || !action)
                    continue;
                m_ownPopup = true;
                menu->popup(window->mapToGlobal(QPoint(10, 10)));
                if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000)) {
                    m_ownPopup = false;
                    continue;
                }
                const QRect at = menu->actionGeometry(a);
                if (at.isValid() && action->isEnabled() && action->isVisible())
                    QTest::mouseClick(menu, Qt::LeftButton, {}, at.center());
                m_ownPopup = false;
                if (menu->isVisible())
                    menu->close();
                break;
            }
        }
        // Its shortcut.
        if (!ran && action && action->isEnabled() && !action->shortcut().isEmpty()) {
            QWidget *target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
            QTest::keySequence(target, action->shortcut());
        }
        if (!ran && action && action->isEnabled()) {
            // Neither reached it (a menu that shows only on a right click in the right place).
            action->trigger();
        }
        if (action)
            QObject::disconnect(watch);
        settle();
        closeNewWindows();
        if (ran)
            ++ran_;
        return ran;
    }

    // The widgets of the window that make their context menu when right-clicked, in a stable order.
    static QList<QWidget *> contextMenuWidgets(QWidget *window)
    {
        QList<QWidget *> found;
        for (QWidget *w : window->findChildren<QWidget *>())
            if (w->isVisible() && w->contextMenuPolicy() == Qt::CustomContextMenu)
                found << w;
        return found;
    }

    // Right-clicks the widget in its middle, as the user opens its context menu, and clicks the entry at
    // index of the menu that shows (an index out of range only closes it). Returns the menu's entries
    // (those that open no submenu) as nameOf names them, an entry that is one of known marked with a
    // leading '='; nothing when no menu showed. The menu may go with its entries once closed.
    QStringList contextMenu(QWidget *w, int index, const QString &where, const QList<QAction *> &known = {})
    {
        QList<QAction *> entries;
        QStringList names;
        bool done = false;
        m_ownPopup = true;
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (menu == nullptr || !menu->isVisible())
                return;
            look.stop();
            done = true;
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->isVisible() && a->menu() == nullptr) {
                    entries << a;
                    names << (known.contains(a) ? QStringLiteral("=") : QString()) + nameOf(a);
                }
            m_ownPopup = false;
            if (index >= 0 && index < entries.size() && entries.at(index)->isEnabled()) {
                m_where = where + QStringLiteral(" / ") + nameOf(entries.at(index));
                ++commands;
                ++ran_;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entries.at(index)).center());
            } else {
                menu->close();
            }
        });
        look.start();
        const QPoint at = w->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &event);
        // A menu shown with popup() rather than exec() is still to come.
        if (!done)
            (void)QTest::qWaitFor([&done] { return done; }, 300);
        look.stop();
        m_ownPopup = false;
        settle();
        closeNewWindows();
        return names;
    }

    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
    }

    // The top-level windows shown now; windows that show later than this are closed after each command.
    void keepTopLevels()
    {
        m_kept.clear();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                m_kept << w;
    }
    void closeNewWindows()
    {
        for (int round = 0; round < 3; ++round) {
            bool closed = false;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || m_kept.contains(w) || w->windowType() == Qt::ToolTip ||
                    qobject_cast<QMenu *>(w) != nullptr)
                    continue;
                windows << m_where + QStringLiteral(": ") + w->metaObject()->className() + QStringLiteral(" \"") +
                               w->windowTitle() + u'"';
                w->close();
                closed = true;
            }
            if (!closed)
                break;
            settle();
        }
    }

    // While paused, dialogs are left to the test (the ones on the way to a window it opens).
    void pause(bool paused) { m_paused = paused; }
    // A modal window whose commands the test runs: it is not cancelled.
    void addHome(QWidget *window) { m_home << window; }
    // Dialogs with this title are answered with their OK.
    void acceptDialog(const QString &title) { m_accept << title; }
    QString where() const { return m_where; }
    void setWhere(const QString &where) { m_where = where; }
    QStringList urls() const { return m_urls.opened; }

    QList<Box> boxes;
    QStringList dialogs;
    QStringList windows;
    int commands = 0;
    int ran_ = 0;

private:
    void record(const QString &text) { boxes << Box{m_where, text, IsForeignMessage(text)}; }

    // What shows modally is answered: a menu closed, a box with its safe button, a dialog with Esc.
    void answerWhatShows()
    {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            // A menu opened by the sweep itself is clicked by it.
            if (!m_ownPopup)
                popup->close();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || m_home.contains(modal) || m_paused)
            return;
        if (modal != m_lastModal) {
            m_lastModal = modal;
            m_tries = 0;
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                record(box->text());
            else
                dialogs << m_where + QStringLiteral(": ") + modal->metaObject()->className() + QStringLiteral(" \"") +
                               modal->windowTitle() + u'"';
        }
        // A dialog that asks what a window shows (its period) gets the answer it offers.
        if (m_accept.contains(modal->windowTitle())) {
            for (QAbstractButton *b : modal->findChildren<QAbstractButton *>())
                if (b->text().remove(u'&') == QStringLiteral("OK") && b->isVisible()) {
                    b->click();
                    return;
                }
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            for (QAbstractButton *b : box->buttons()) {
                const QString text = b->text().remove(u'&');
                if (text == QStringLiteral("Нет") || text == QStringLiteral("No") || text == QStringLiteral("Отмена") ||
                    text == QStringLiteral("Cancel")) {
                    b->click();
                    return;
                }
            }
        }
        // Esc, the way the user cancels; a dialog that keeps Esc to itself is rejected.
        if (++m_tries < 5) {
            QWidget *focus = modal->focusWidget() != nullptr ? modal->focusWidget() : modal;
            QTest::keyClick(focus, Qt::Key_Escape);
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    }

private:
    UrlRecorder m_urls;
    MessageBoxHandler m_previous;
    QTimer m_answer;
    QString m_where;
    QList<QPointer<QWidget>> m_kept;
    QPointer<QWidget> m_lastModal;
    int m_tries = 0;
    QStringList m_accept;
    QList<QPointer<QWidget>> m_home;
    bool m_paused = false;
    bool m_ownPopup = false;
};

} // namespace qvtest
