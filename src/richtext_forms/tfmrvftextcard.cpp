/*
 * Edits the name and HTML code of a text block in a modal dialog. EditTextCard loads both from the
 * control, runs the dialog and writes them back only on OK. accept first checks the name with
 * qv::rvfTextCardCheck, so SaveTo never runs after that check has refused the name.
 */
#include "richtext_forms/tfmrvftextcard.h"

#include "qel_common/codeeditor/languages/tqelhtmlsynedit.h"
#include "qel_common/ui/messageboxes.h"
#include "richtext/rvfstandardpanels.h"
#include "richtext_forms/rvfdialogbuttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmRVFTextCard::TfmRVFTextCard(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Текст"));
    auto *layout = new QVBoxLayout(this);
    auto *nameRow = new QHBoxLayout;
    auto *label = new QLabel(tr("Наименование:"), this);
    edName = new QLineEdit(this);
    label->setBuddy(edName);
    nameRow->addWidget(label);
    nameRow->addWidget(edName, 1);
    layout->addLayout(nameRow);
    edText = new TQELHTMLSynEdit(this);
    edText->SetShowToolbar(true);
    layout->addWidget(edText, 1);
    AddRvfDialogButtons(this, layout, btOK, btCancel);
    resize(600, 420);
}

void TfmRVFTextCard::LoadFrom(const qv::TRVFTextControl &control)
{
    edName->setText(control.objName());
    edText->SetText(control.objText());
}

void TfmRVFTextCard::SaveTo(qv::TRVFTextControl &control) const
{
    control.setObjName(edName->text());
    control.setObjText(edText->GetText());
}

void TfmRVFTextCard::accept()
{
    const QString error = qv::rvfTextCardCheck(edName->text());
    // An empty error text means the name passes. Otherwise the message is shown, focus returns to
    // the name and the dialog stays open.
    if (!error.isEmpty()) {
        ShowError(error);
        edName->setFocus();
        return;
    }
    QDialog::accept();
}

bool EditTextCard(qv::TRVFTextControl *control)
{
    TfmRVFTextCard card;
    card.LoadFrom(*control);
    if (card.exec() != QDialog::Accepted)
        return false;
    card.SaveTo(*control);
    return true;
}
