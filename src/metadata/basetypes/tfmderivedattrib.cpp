/*
 * Edits one related attribute in memory. The base-type card fills the controls, hands in its
 * base-type and relation-type lists and the property list, and reads them back after OK. Look-up
 * keys pass through two helpers, so a null key reads as 0 and an id of 0 or less clears the
 * choice. The dialog reads only the default-method list itself, opened in the constructor. OK runs
 * the required-field checks and the property rows' check before the rows are copied into Props.
 */
#include "metadata/basetypes/tfmderivedattrib.h"

#include "metadata/basetypes/tfmbasetypes.h"
#include "metadata/basetypes/attribdialogparts.h"
#include "metadata/basetypes/tfrmattribprops.h"
#include "platform/core/exception.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "qel_common/editors/tdxinplaceqellookupedit.h"
#include "qel_common/ui/guardedcall.h"
#include "shell/datamodule/tdm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A null key, meaning nothing is chosen, reads as 0; otherwise the key's integer value is
// returned.
int derivedAttribKey(const qv::grid::DBLookupComboBox *box)
{
    const QVariant key = box->keyValue();
    return key.isNull() ? 0 : key.toInt();
}

// The reverse: an id of 0 or less becomes a null key, so SetDefKey(0) empties the editor and
// DefKey() then returns 0.
QVariant derivedAttribKeyOf(int id)
{
    return id > 0 ? QVariant(id) : QVariant::fromValue(nullptr);
}

} // namespace

TfmDerivedAttrib::TfmDerivedAttrib(QWidget *parent, qv::data::Connection *connection)
    : QDialog(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("fmDerivedAttrib"));
    setWindowTitle(tr("Связанный атрибут"));
    // This is the default chooser; a host or test may replace it.
    SelectItem = [](QChar ItemType) { return SelectBaseTypeItem(ItemType); };
    createControls();
    // Offers the distinct alias/value pairs already stored for related attributes, read through
    // the given connection or the data module's.
    Properties->LoadKnownValues(attribdialog::ConnectionOf(m_connection),
                                QStringLiteral("SELECT distinct PropertyAlias, PropertyValue FROM vw_MD_DerivedAttribProps"));
    // The type and relation lists are not read here; they belong to the card and are handed in
    // through SetLists.
    spMethods->open();
}

TfmDerivedAttrib::~TfmDerivedAttrib() = default;

void TfmDerivedAttrib::createControls()
{
    edName = attribdialog::NewLineEdit(this, "edName", 100);
    edType = new TdxQELLookupEdit(this);
    edType->setObjectName(QStringLiteral("edType"));
    edType->lookup()->setKeyField(QStringLiteral("IdBaseType"));
    edType->lookup()->setListField(QStringLiteral("BaseTypeName"));
    edType->setClickKey(QKeySequence(Qt::CTRL | Qt::Key_Return));
    edType->OnButtonClick = [this](QObject *) { GuardedCall([this] { TypeButtonClick(); }); };
    edRelat = new qv::grid::DBLookupComboBox(this);
    edRelat->setObjectName(QStringLiteral("edRelat"));
    edRelat->setKeyField(QStringLiteral("IdRelationType"));
    edRelat->setListField(QStringLiteral("RelationTypeName"));
    // The card reads RelationPower from the row the relation-type list stands on: it follows the choice.
    connect(edRelat, &qv::grid::DBLookupComboBox::keyChosen, this, [this] { edRelat->setKeyValue(edRelat->keyValue()); });
    edAlias = attribdialog::NewLineEdit(this, "edAlias", 100);
    edDescript = attribdialog::NewDescriptMemo(this, DescriptMaxLength);

    spMethods = new qv::data::Query(this);
    spMethods->setObjectName(QStringLiteral("spMethods"));
    spMethods->setConnection(attribdialog::ConnectionOf(m_connection));
    spMethods->setReadOnly(true);
    spMethods->setSql({QStringLiteral("SELECT IdBaseMethod, BaseMethodAlias, BaseMethodName FROM vw_MD_BaseMethods"),
                       QStringLiteral("ORDER BY BaseMethodName")});
    dsMethods = new qv::data::DataSource(this, spMethods);
    edDef = new TdxQELLookupEdit(this);
    edDef->setObjectName(QStringLiteral("edDef"));
    edDef->lookup()->setListSource(dsMethods);
    edDef->lookup()->setKeyField(QStringLiteral("IdBaseMethod"));
    edDef->lookup()->setListField(QStringLiteral("BaseMethodName"));
    edDef->setClickKey(QKeySequence(Qt::CTRL | Qt::Key_Return));
    edDef->OnButtonClick = [this](QObject *) { GuardedCall([this] { DefButtonClick(); }); };
    // The filter catches Delete on the method look-up; see eventFilter.
    edDef->lookup()->installEventFilter(this);

    Properties = new TfrmAttribProps(this);
    Properties->setFixedHeight(160);

    auto *form = new QFormLayout;
    form->addRow(tr("Название атрибута"), edName);
    form->addRow(tr("Связанный тип"), edType);
    form->addRow(tr("Тип связи"), edRelat);
    form->addRow(tr("Псевдоним атрибута"), edAlias);
    form->addRow(tr("Описание атрибута"), edDescript);
    form->addRow(tr("Значение по умолчанию"), edDef);

    QHBoxLayout *buttons = attribdialog::NewOkCancelRow(this, btnOK, btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Properties);
    layout->addLayout(buttons);
    // The dialog takes the layout's size, and the property grid is held at 160 pixels.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(460);
}

bool TfmDerivedAttrib::eventFilter(QObject *watched, QEvent *event)
{
    // Delete clears the default method (the card then stores 0).
    if (watched == edDef->lookup() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        // Returning true keeps Delete from reaching the look-up itself.
        SetDefKey(0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmDerivedAttrib::SetLists(qv::data::DataSource *baseTypes, qv::data::DataSource *relationTypes)
{
    edType->lookup()->setListSource(baseTypes);
    edRelat->setListSource(relationTypes);
}

void TfmDerivedAttrib::SetProps(TAttribPropertyList *props)
{
    Props = props;
    // A null list shows no rows and leaves Props null, so OK then copies nothing back.
    if (props)
        Properties->SetProperties(*props);
    else
        Properties->SetProperties(TAttribPropertyList{});
}

int TfmDerivedAttrib::TypeKey() const
{
    return derivedAttribKey(edType->lookup());
}

int TfmDerivedAttrib::RelatKey() const
{
    return derivedAttribKey(edRelat);
}

int TfmDerivedAttrib::DefKey() const
{
    return derivedAttribKey(edDef->lookup());
}

void TfmDerivedAttrib::SetTypeKey(int id)
{
    edType->lookup()->selectKey(derivedAttribKeyOf(id));
}

void TfmDerivedAttrib::SetRelatKey(int id)
{
    edRelat->selectKey(derivedAttribKeyOf(id));
}

void TfmDerivedAttrib::SetDefKey(int id)
{
    edDef->lookup()->selectKey(derivedAttribKeyOf(id));
}

void TfmDerivedAttrib::TypeButtonClick()
{
    const int id = SelectItem(u'T');
    // A cancel (0), or the type already chosen, changes nothing and skips the reread.
    if (id <= 0 || id == TypeKey())
        return;
    // A base type created meanwhile is listed once the list is read again.
    if (qv::data::DataSet *list = edType->lookup()->listDataSet()) {
        list->close();
        list->open();
    }
    // The key is set after the reread, so a new type's row is in the list when it is selected.
    SetTypeKey(id);
}

void TfmDerivedAttrib::DefButtonClick()
{
    // Kind 'M' asks for a method; a cancel keeps the current default.
    const int id = SelectItem(u'M');
    if (id > 0)
        SetDefKey(id);
}

void TfmDerivedAttrib::DoOK()
{
    // A failed check raises, so neither the later checks, the property check nor the accept below
    // runs.
    if (edName->text().isEmpty())
        attribdialog::RaiseRequired(edName, tr("Название атрибута"));
    if (edType->lookup()->currentText().isEmpty())
        attribdialog::RaiseRequired(edType, tr("Связанный тип"));
    if (edRelat->currentText().isEmpty())
        attribdialog::RaiseRequired(edRelat, tr("Тип связи"));
    if (edAlias->text().isEmpty())
        attribdialog::RaiseRequired(edAlias, tr("Псевдоним атрибута"));
    // Invalid property rows stop OK before Props is touched, and rows are copied into Props only
    // when a list was handed in.
    Properties->CheckRows();
    if (Props)
        Properties->ApplyTo(*Props);
    QDialog::accept();
}

void TfmDerivedAttrib::accept()
{
    // OK goes through DoOK under GuardedCall, so a failed check never reaches QDialog::accept and
    // the dialog stays open.
    GuardedCall([this] { DoOK(); });
}
