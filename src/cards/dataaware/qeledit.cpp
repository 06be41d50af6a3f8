/*
 * Holds the inner editors of the data-aware card controls, each reporting to its owner through
 * std::function hooks that do nothing until the owner sets them. The line and memo edits call
 * OnBeforeEdit ahead of a cut, paste or undo from keys, the context menu and drops alike, and the
 * line edit sends each paste through PasteText to make it one line. The check box asks OnCanClick
 * before a toggle, and the combo box flags arrow navigation and calls OnPopup before its list
 * opens.
 */
#include "cards/dataaware/qeledit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// The context menu's own action of a standard edit command, by the object name Qt gives it.
QAction *qelMenuAction(QMenu *menu, const char *name)
{
    // Returns null when the style's menu has no such action, and callers then leave that command
    // as Qt built it.
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String(name))
            return action;
    }
    return nullptr;
}

} // namespace

// ---- TQELEdit

TQELEdit::TQELEdit(QWidget *parent) : QLineEdit(parent)
{
}

QString TQELEdit::OneLine(const QString &text)
{
    // Example: "a\r\nb" loses its line feed to "a\rb", then becomes "a b".
    QString line = text;
    line.remove(u'\n');
    line.replace(u'\r', u' ');
    return line;
}

void TQELEdit::beforeEdit()
{
    if (OnBeforeEdit)
        OnBeforeEdit();
}

void TQELEdit::PasteText(const QString &text)
{
    // The owner is told before the read-only check, so it hears of a paste that then inserts
    // nothing.
    beforeEdit();
    if (isReadOnly())
        return;
    insert(OneLine(text));
}

void TQELEdit::keyPressEvent(QKeyEvent *event)
{
    // The paste key never reaches the base class, so every key paste goes through PasteText.
    if (event->matches(QKeySequence::Paste)) {
        PasteText(QApplication::clipboard()->text());
        event->accept();
        return;
    }
    // Cut and undo are only announced here; the base class still performs them.
    if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo))
        beforeEdit();
    QLineEdit::keyPressEvent(event);
}

void TQELEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // The menu pops up without blocking, so it deletes itself on closing instead of being deleted
    // here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction *paste = qelMenuAction(menu, "edit-paste")) {
        // Dropping every connection to the built-in slot leaves only the lambda below, so the
        // paste is never made twice.
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, [this] { PasteText(QApplication::clipboard()->text()); });
    }
    for (const char *name : {"edit-cut", "edit-undo"}) {
        QAction *action = qelMenuAction(menu, name);
        if (!action)
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        const bool isCut = qstrcmp(name, "edit-cut") == 0;
        connect(action, &QAction::triggered, this, [this, isCut] {
            beforeEdit();
            if (isCut)
                cut();
            else
                undo();
        });
    }
    menu->popup(event->globalPos());
}

void TQELEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the selection of the window system: one line, like every paste.
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        PasteText(QApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TQELEdit::dropEvent(QDropEvent *event)
{
    // Only text drops are filtered; other drops go to the base class unchanged.
    if (event->mimeData() && event->mimeData()->hasText()) {
        if (isReadOnly()) {
            // A read-only edit refuses the drop without telling the owner.
            event->ignore();
            return;
        }
        beforeEdit();
        QMimeData oneLine;
        oneLine.setText(OneLine(event->mimeData()->text()));
        // The base class handles a copy whose data is the one-line text; the copy and its data
        // live only during this synchronous call.
        QDropEvent filtered(event->position(), event->possibleActions(), &oneLine, event->buttons(),
                            event->modifiers());
        QLineEdit::dropEvent(&filtered);
        // The outcome is copied back so the drag source learns whether, and how, the drop was
        // taken.
        event->setAccepted(filtered.isAccepted());
        if (filtered.isAccepted())
            event->setDropAction(filtered.dropAction());
        return;
    }
    QLineEdit::dropEvent(event);
}

// ---- TQELMemo

TQELMemo::TQELMemo(QWidget *parent) : QPlainTextEdit(parent)
{
}

void TQELMemo::keyPressEvent(QKeyEvent *event)
{
    // A paste tells the owner through insertFromMimeData.
    if ((event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo)) && OnBeforeEdit)
        OnBeforeEdit();
    QPlainTextEdit::keyPressEvent(event);
}

void TQELMemo::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const char *name : {"edit-cut", "edit-paste", "edit-undo"}) {
        QAction *action = qelMenuAction(menu, name);
        if (!action)
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        // Commands: 0 cut, 1 paste, 2 undo.
        const int command = qstrcmp(name, "edit-cut") == 0 ? 0 : qstrcmp(name, "edit-paste") == 0 ? 1 : 2;
        connect(action, &QAction::triggered, this, [this, command] {
            // A paste tells the owner through insertFromMimeData.
            if (command != 1 && OnBeforeEdit)
                OnBeforeEdit();
            if (command == 0)
                cut();
            else if (command == 1)
                paste();
            else
                undo();
        });
    }
    menu->popup(event->globalPos());
}

void TQELMemo::insertFromMimeData(const QMimeData *source)
{
    // Pastes and drops (also the middle button's) all come through here.
    if (OnBeforeEdit && !isReadOnly())
        OnBeforeEdit();
    QPlainTextEdit::insertFromMimeData(source);
}

// ---- TQELCheckBox

TQELCheckBox::TQELCheckBox(QWidget *parent) : QCheckBox(parent)
{
}

bool TQELCheckBox::canClick()
{
    // Allow starts true, so without OnCanClick every toggle goes ahead.
    bool allow = true;
    if (OnCanClick)
        OnCanClick(this, allow);
    return allow;
}

void TQELCheckBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (canClick())
            click();
        // Enter is accepted even when refused, so it goes no further up the widget chain.
        event->accept();
        return;
    }
    // A refused Space press never reaches the base class; auto-repeated presses are not asked
    // again.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && !canClick()) {
        event->accept();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

void TQELCheckBox::mousePressEvent(QMouseEvent *event)
{
    // The refusal is remembered so the matching release is swallowed too.
    m_pressRefused = event->button() == Qt::LeftButton && !canClick();
    if (m_pressRefused) {
        event->accept();
        return;
    }
    QCheckBox::mousePressEvent(event);
}

void TQELCheckBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressRefused && event->button() == Qt::LeftButton) {
        m_pressRefused = false;
        event->accept();
        return;
    }
    QCheckBox::mouseReleaseEvent(event);
}

// ---- TQELcxComboBox

TQELcxComboBox::TQELcxComboBox(QWidget *parent) : QComboBox(parent)
{
    // The mapping is applied once, here: one installed later leaves existing combo boxes
    // unchanged.
    if (const auto &map = ColorMapping()) {
        QPalette p = palette();
        p.setColor(QPalette::Base, map(p.color(QPalette::Base)));
        p.setColor(QPalette::Button, map(p.color(QPalette::Button)));
        setPalette(p);
    }
}

std::function<QColor(const QColor &)> &TQELcxComboBox::ColorMapping()
{
    static std::function<QColor(const QColor &)> mapping;
    return mapping;
}

void TQELcxComboBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // Whatever the arrow changes is navigation: the text editor moves its caret, a list without one
        // may move its choice.
        m_arrowNavigation = true;
        if (lineEdit())
            QApplication::sendEvent(lineEdit(), event);
        else
            QComboBox::keyPressEvent(event);
        // Reset right after the synchronous dispatch, so only changes made while it ran read as
        // navigation.
        m_arrowNavigation = false;
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TQELcxComboBox::showPopup()
{
    // The hook runs before the base class opens the list, so the list shows any items it sets.
    if (OnPopup)
        OnPopup();
    QComboBox::showPopup();
}
