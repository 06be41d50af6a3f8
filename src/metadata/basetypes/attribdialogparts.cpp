/*
 * Builds the controls and checks that both attribute dialogs share. Each is a free function that
 * creates Qt objects parented to the given widget or dialog, so Qt frees them with it. Errors are
 * raised as qv::Exception for the caller to handle.
 */
#include "metadata/basetypes/attribdialogparts.h"

#include "platform/core/exception.h"
#include "shell/datamodule/tdm.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace attribdialog {

qv::data::Connection *ConnectionOf(qv::data::Connection *given)
{
    if (given)
        return given;
    if (!dm)
        throw qv::Exception(QCoreApplication::translate("attribdialog", "Нет соединения с базой данных"));
    return &dm->Connection();
}

QLineEdit *NewLineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    return edit;
}

QPlainTextEdit *NewDescriptMemo(QWidget *parent, int maxLength)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QStringLiteral("edDescript"));
    memo->setFixedHeight(54);
    // QPlainTextEdit has no length limit, so text is cut after each change: with maxLength 5,
    // pasting "abcdefg" leaves "abcde". setPlainText fires textChanged again, which then finds the
    // text short enough, and it also clears the undo history.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxLength] {
        const QString text = memo->toPlainText();
        if (text.size() > maxLength) {
            memo->setPlainText(text.left(maxLength));
            // setPlainText leaves the cursor at the start; moving it to the end lets typing
            // continue after the kept text.
            memo->moveCursor(QTextCursor::End);
        }
    });
    return memo;
}

QHBoxLayout *NewOkCancelRow(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(QCoreApplication::translate("attribdialog", "OK"), dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    cancel = new QPushButton(QCoreApplication::translate("attribdialog", "Отмена"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // The pointer names a virtual slot, so a dialog that overrides accept has its own version run.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void RaiseRequired(QWidget *control, const QString &caption)
{
    control->setFocus();
    throw qv::Exception(qv::formatMessage(
        QCoreApplication::translate("attribdialog", "Поле '%s' должно иметь значение"), {caption}));
}

} // namespace attribdialog
