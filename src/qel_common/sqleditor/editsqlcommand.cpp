#include "qel_common/sqleditor/editsqlcommand.h"

#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/codeeditor/tcodeeditcontrol.h"
#include "qel_common/sqleditor/tqelsqleditor.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QDialog>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QCoreApplication>

namespace {

QList<QPointer<QAction>> &sqlCommandWindowActions()
{
    static QList<QPointer<QAction>> actions;
    return actions;
}

// The text editor takes Escape for its own list of completions and call tips; with neither open, Escape
// in it closes the window as it does anywhere else in a dialog.
class EscapeClosesWindow : public QObject {
public:
    EscapeClosesWindow(QsciScintilla *editor, QDialog *dialog) : QObject(editor), m_editor(editor), m_dialog(dialog)
    {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_editor || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || m_editor->isListActive() ||
            m_editor->isCallTipActive())
            return false;
        m_dialog->reject();
        return true;
    }

private:
    QsciScintilla *m_editor;
    QDialog *m_dialog;
};

} // namespace

void SetSQLCommandWindowActions(const QList<QAction *> &actions)
{
    sqlCommandWindowActions().clear();
    for (QAction *a : actions)
        sqlCommandWindowActions().append(a);
}

QString EditSQLCommand(qv::data::Connection *connection, const QString &text, bool canExecute, bool showTimeOuts,
                       bool showOkCancel)
{
    QDialog form(QApplication::activeWindow());
    form.setObjectName(QStringLiteral("fmEditSQLCommand"));
    form.setWindowTitle(QCoreApplication::translate("editsqlcommand", "Редактирование команды"));
    form.setWindowFlag(Qt::WindowMaximizeButtonHint);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        form.resize(area.width() / 2, area.height() / 2);
        form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
    }
    auto *editor = new TQELSQLEditor(&form);
    editor->SetConnection(connection);
    editor->SetText(text);
    editor->SetCanExecute(canExecute);
    editor->SetShowTimeOuts(showTimeOuts);
    editor->SetShowOkCancel(showOkCancel);
    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor);
    // A modal window blocks the commands of the window below it; these it offers itself, by their
    // shortcuts and in the menu of a right click where no control has a menu of its own.
    for (const QPointer<QAction> &a : sqlCommandWindowActions())
        if (a != nullptr)
            form.addAction(a);
    form.setContextMenuPolicy(Qt::ActionsContextMenu);
    new EscapeClosesWindow(editor->edSQL->Editor, &form);
    editor->edSQL->Editor->setFocus();
    if (form.exec() != QDialog::Accepted)
        return text;
    return editor->GetText();
}
