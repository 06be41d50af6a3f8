/*
 * Asks for the name and alias of a page-template copy. Both editors start with the given texts,
 * and every edit enables or disables OK. The values are handed back, trimmed, only when the dialog
 * is accepted.
 */
#include "metadata/pages/tfmcopypage.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmCopyPage::TfmCopyPage(const QString &Name, const QString &Alias, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmCopyPage"));
    setWindowTitle(tr("Копирование шаблона"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // The editors widen with the dialog.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    edName = new QLineEdit(Name, this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(100);
    edAlias = new QLineEdit(Alias, this);
    edAlias->setObjectName(QStringLiteral("edAlias"));
    edAlias->setMaxLength(100);
    form->addRow(tr("Название нового шаблона"), edName);
    form->addRow(tr("Псевдоним нового шаблона"), edAlias);
    layout->addLayout(form);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(tr("ОК"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(tr("Отмена"));
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &TfmCopyPage::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &TfmCopyPage::reject);
    connect(edName, &QLineEdit::textChanged, this, &TfmCopyPage::updateOK);
    connect(edAlias, &QLineEdit::textChanged, this, &TfmCopyPage::updateOK);
    resize(420, sizeHint().height());
    // Sets OK for the prefilled texts, which may already be blank.
    updateOK();
}

bool TfmCopyPage::CanAccept() const
{
    // A value made only of blanks counts as empty, because both values are trimmed.
    return !NewName().isEmpty() && !NewAlias().isEmpty();
}

QString TfmCopyPage::NewName() const
{
    return edName->text().trimmed();
}

QString TfmCopyPage::NewAlias() const
{
    return edAlias->text().trimmed();
}

// While either value is blank, acceptance is refused however it is asked for, not only through the
// disabled button.
void TfmCopyPage::accept()
{
    if (CanAccept())
        QDialog::accept();
}

void TfmCopyPage::updateOK()
{
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(CanAccept());
}

bool AskCopyPageNames(QString &Name, QString &Alias, QWidget *parent)
{
    TfmCopyPage dialog(Name, Alias, parent);
    // On cancel, Name and Alias keep what the caller passed.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Name = dialog.NewName();
    Alias = dialog.NewAlias();
    return true;
}
