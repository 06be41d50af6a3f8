/*
 * Builds the object-information dialog: five read-only line edits in a labelled form above a
 * right-aligned close button. ShowObjectInfo fills the fields from the given values and runs the
 * form modally on the stack, parented to the active window. When shown, the form sizes itself to
 * its contents and centres over its owner's window.
 */
#include "qel_common/ui/tfmfingers.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QCoreApplication>

namespace {

// Each field is read-only and at least 220 pixels wide.
QLineEdit *readOnlyField(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setMinimumWidth(220);
    return edit;
}

QString dateText(const QDateTime &value)
{
    // An invalid date gives an empty field rather than text; "hh" writes the hour on a 24-hour
    // clock.
    return value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : QString();
}

} // namespace

TfmFingers::TfmFingers(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("tfmfingers", "Информация об объекте"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    edAuthor = readOnlyField(this, QStringLiteral("edAuthor"));
    edCreated = readOnlyField(this, QStringLiteral("edCreated"));
    edModified = readOnlyField(this, QStringLiteral("edModified"));
    edVersion = readOnlyField(this, QStringLiteral("edVersion"));
    edState = readOnlyField(this, QStringLiteral("edState"));
    auto *fields = new QFormLayout;
    fields->addRow(QCoreApplication::translate("tfmfingers", "Автор"), edAuthor);
    fields->addRow(QCoreApplication::translate("tfmfingers", "Дата создания"), edCreated);
    fields->addRow(QCoreApplication::translate("tfmfingers", "Дата изменения"), edModified);
    fields->addRow(QCoreApplication::translate("tfmfingers", "Версия"), edVersion);
    fields->addRow(QCoreApplication::translate("tfmfingers", "Состояние"), edState);

    btnClose = new QPushButton(QCoreApplication::translate("tfmfingers", "Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    // Close rejects, and nothing accepts the form, so the result of exec carries no answer.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

void TfmFingers::showEvent(QShowEvent *event)
{
    adjustSize();
    // Centred over the owner's top-level window, not over the owner widget itself; with no parent
    // the form keeps the position the system gives it.
    if (QWidget *owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

void ShowObjectInfo(const QString &lastUser, const QDateTime &created, const QDateTime &lastModified, int versionNumber,
                    const QString &generatorStatusName)
{
    // The active window may be null, in which case the form has no owner and is not centred by
    // showEvent.
    TfmFingers form(QApplication::activeWindow());
    form.edAuthor->setText(lastUser);
    form.edCreated->setText(dateText(created));
    form.edModified->setText(dateText(lastModified));
    form.edVersion->setText(QString::number(versionNumber));
    form.edState->setText(generatorStatusName);
    form.exec();
}
