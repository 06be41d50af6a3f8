/*
 * Edits a table-of-contents block: the related attributes it lists, and its rank, alignment and
 * width. Aliases runs parallel to lbDerived's rows, so FillAliases must run before LoadFrom, which
 * ticks rows by looking up each saved alias there. SaveTo collects the ticked aliases in list
 * order. accept refuses the card through qv::rvfTopicCardCheck on the count of ticked aliases.
 */
#include "richtext_forms/tfmrvftopiccard.h"

#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "qel_common/ui/messageboxes.h"
#include "richtext/rvfstandardpanels.h"
#include "richtext_forms/rvfdialogbuttons.h"
#include "shell/datamodule/tdm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmRVFTopicCard::TfmRVFTopicCard(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Оглавление"));
    auto *layout = new QVBoxLayout(this);
    auto *derivedLabel = new QLabel(tr("Связанные атрибуты:"), this);
    lbDerived = new QListWidget(this);
    derivedLabel->setBuddy(lbDerived);
    layout->addWidget(derivedLabel);
    layout->addWidget(lbDerived, 1);
    auto *form = new QFormLayout;
    edRang = new QSpinBox(this);
    // -1 stands for no rank and shows as an empty field.
    edRang->setRange(-1, 32767);
    edRang->setSpecialValueText(QStringLiteral(" "));
    edRang->setValue(-1);
    form->addRow(tr("Ранг:"), edRang);
    cbAlign = new QComboBox(this);
    cbAlign->addItem(tr("Влево"), QStringLiteral("left"));
    cbAlign->addItem(tr("Вправо"), QStringLiteral("right"));
    // No alignment is chosen at first. Index -1 is saved as empty text.
    cbAlign->setCurrentIndex(-1);
    // The filter lets the Delete key clear the alignment choice.
    cbAlign->installEventFilter(this);
    form->addRow(tr("Выравнивание:"), cbAlign);
    edWidth = new QLineEdit(this);
    form->addRow(tr("Ширина:"), edWidth);
    layout->addLayout(form);
    AddRvfDialogButtons(this, layout, btOK, btCancel);
    resize(360, 380);
}

bool TfmRVFTopicCard::eventFilter(QObject *watched, QEvent *event)
{
    // Delete on the alignment combo resets it to no alignment and consumes the key; all other
    // events go to the default handling.
    if (watched == cbAlign && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        cbAlign->setCurrentIndex(-1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString TopicCardAliasesSql()
{
    // Joins the instance to its base type's derived attributes, giving one row per attribute as
    // name then alias, sorted by name.
    return QStringLiteral(
        "SELECT d.DerivedAttribName, d.DerivedAttribAlias FROM vw_MD_DerivedAttribs d, vw_MD_Instances i "
        "WHERE d.idBaseType = i.IdBaseType and i.IdInstance = :IdInstance ORDER BY d.DerivedAttribName");
}

void TfmRVFTopicCard::FillAliases(int IdInstance)
{
    qv::data::Query query;
    query.setConnection(&dm->Connection());
    query.setReadOnly(true);
    query.setSqlText(TopicCardAliasesSql());
    query.parameters().paramByName(u"IdInstance")->setDataType(qv::data::FieldType::Integer);
    query.parameters().paramByName(u"IdInstance")->setValue(IdInstance);
    query.open();
    QList<QPair<QString, QString>> rows;
    for (query.first(); !query.eof(); query.next())
        rows.append({query.fields().at(0)->asString(), query.fields().at(1)->asString()});
    query.close();
    FillAliasRows(rows);
}

void TfmRVFTopicCard::FillAliasRows(const QList<QPair<QString, QString>> &rows)
{
    lbDerived->clear();
    Aliases.clear();
    for (const auto &row : rows) {
        auto *item = new QListWidgetItem(row.first, lbDerived);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        Aliases.append(row.second);
    }
    if (lbDerived->count() == 1)
        lbDerived->item(0)->setCheckState(Qt::Checked);
}

void TfmRVFTopicCard::LoadFrom(const qv::TRVFTopicControl &control)
{
    for (const QString &alias : control.objDerived()) {
        // A saved alias that the type no longer offers is skipped. No tick is ever removed here,
        // so a single row ticked by FillAliasRows stays ticked.
        const int row = Aliases.indexOf(alias);
        if (row >= 0)
            lbDerived->item(row)->setCheckState(Qt::Checked);
    }
    // A negative rank becomes -1 (blank), and a rank above the spin box maximum is clamped; for
    // example, 40000 shows as 32767.
    edRang->setValue(control.objRang() < 0 ? -1 : qMin(control.objRang(), 32767));
    // findData gives -1 for an unknown or empty alignment text, which leaves no alignment chosen.
    cbAlign->setCurrentIndex(cbAlign->findData(control.objAlign()));
    edWidth->setText(control.objWidth());
}

QStringList TfmRVFTopicCard::TickedAliases() const
{
    QStringList out;
    for (int row = 0; row < lbDerived->count(); ++row)
        if (lbDerived->item(row)->checkState() == Qt::Checked)
            out.append(Aliases.value(row));
    return out;
}

void TfmRVFTopicCard::SaveTo(qv::TRVFTopicControl &control) const
{
    control.setObjDerived(TickedAliases());
    // The rank is taken from the shown text rather than the numeric value, so the blank shown for
    // -1 is what rvfTopicRankFromText receives.
    control.setObjRang(qv::rvfTopicRankFromText(edRang->text()));
    control.setObjAlign(cbAlign->currentIndex() < 0 ? QString() : cbAlign->currentData().toString());
    control.setObjWidth(edWidth->text());
}

void TfmRVFTopicCard::accept()
{
    const QString error = qv::rvfTopicCardCheck(int(TickedAliases().size()));
    if (!error.isEmpty()) {
        ShowError(error);
        lbDerived->setFocus();
        return;
    }
    QDialog::accept();
}

bool EditTopicCard(qv::TRVFTopicControl *control)
{
    TfmRVFTopicCard card;
    // The aliases must be filled before LoadFrom, which looks the control's saved aliases up in
    // them.
    card.FillAliases(control->IdInstance);
    card.LoadFrom(*control);
    if (card.exec() != QDialog::Accepted)
        return false;
    card.SaveTo(*control);
    return true;
}
