#include "qel_common/sqleditor/editsqlcommand.h"

#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/codeeditor/tcodeeditcontrol.h"
#include "qel_common/sqleditor/tqelsqleditor.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QDialog>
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
    editor->edSQL->Editor->setFocus();
    if (form.exec() != QDialog::Accepted)
        return text;
    return editor->GetText();
}
