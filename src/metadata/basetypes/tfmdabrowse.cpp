/*
 * Edits, for one instance card, which base type is browsed for each related attribute shown on it.
 * The spDABrowse rows are keyed by IdDerivedAttrib and written through one stored procedure. spDer
 * lists the card's attributes and spType lists all base types, and both feed lookup fields of the
 * rows. The constructor only builds the queries and widgets, so OpenDataSets must run before the
 * dialog is shown, as ShowDerivedBrowseSetup does. Each close path goes through CanClose, which
 * settles a pending row first.
 */
#include "metadata/basetypes/tfmdabrowse.h"

#include "metadata/basetypes/tfmbasetypes.h"
#include "metadata/basetypes/tfmtypecard.h"
#include "platform/core/exception.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/tadodeletedataset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tcanceldataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/editors/tdxdbtreelistqellookupcolumn.h"
#include "qel_common/gridactions/output/tdxcontrolpreview.h"
#include "qel_common/gridactions/output/tdxcontrolprint.h"
#include "qel_common/gridactions/view/tdxdbgridautofilter.h"
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"
#include "qel_common/gridactions/view/tdxdbgridautowidth.h"
#include "qel_common/gridactions/view/tdxdbgridcustomize.h"
#include "qel_common/gridactions/view/tdxdbgridgroups.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/gridactions/search/tdxdbgridsearchdlg.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include <QCloseEvent>
#include <QToolBar>
#include <QVBoxLayout>

using qv::data::FieldKind;
using qv::data::FieldType;

namespace {

// Adds a data field to the set; string fields get a size of 250, other types 0.
qv::data::Field *daBrowseField(qv::data::DataSet *set, const char *name, FieldType type, const QString &label,
                               bool required)
{
    auto *field = new qv::data::Field(set, QString::fromLatin1(name), type, type == FieldType::String ? 250 : 0);
    field->setDisplayLabel(label);
    field->setRequired(required);
    return field;
}

// Adds a lookup field whose result column has the field's own name. For BaseTypeName, the row's
// IdBaseTypeRoot is matched against IdBaseType in spType, and that row's BaseTypeName is shown.
qv::data::Field *daBrowseLookup(qv::data::DataSet *set, const char *name, FieldType type, const QString &label,
                                qv::data::DataSet *list, const char *key, const char *listKey)
{
    auto *field = new qv::data::Field(set, QString::fromLatin1(name), type, type == FieldType::String ? 250 : 0,
                                      FieldKind::Lookup);
    field->setDisplayLabel(label);
    field->setLookupDataSet(list);
    field->setKeyFields(QString::fromLatin1(key));
    field->setLookupKeyFields(QString::fromLatin1(listKey));
    field->setLookupResultField(QString::fromLatin1(name));
    return field;
}

// True only while a row is being inserted or edited, the state that derivedChanged, ChooseRootType
// and CanClose test for.
bool daBrowseEditing(const qv::data::DataSet *set)
{
    return set->state() == qv::data::DataSetState::Insert || set->state() == qv::data::DataSetState::Edit;
}

} // namespace

TfmDABrowse::TfmDABrowse(int IdInstanceCard, bool ReadOnly, QWidget *parent)
    : QDialog(parent), IdInstanceCard(IdInstanceCard), ReadOnly(ReadOnly)
{
    setObjectName(QStringLiteral("fmDABrowse"));
    setWindowTitle(tr("Настройка связанных атрибутов"));
    resize(560, 360);
    // Default hooks are the chooser for base types (kind 'T'), the base-type card with no group,
    // and a Yes/No/Cancel question titled like the dialog. A host or test may replace them before
    // use.
    ChooseType = [] { return SelectBaseTypeItem(u'T'); };
    OpenType = [](int id, bool readOnly) { ShowTypeCard(id, 0, readOnly); };
    AskQuestion = [this](const QString &text) { return AskYesNoCancel(text, windowTitle()); };

    spDer = new qv::data::Query(this);
    spDer->setObjectName(QStringLiteral("spDer"));
    spDer->setConnection(&dm->Connection());
    spDer->setReadOnly(true);
    // Only attributes flagged IsInForm on this card are offered; IdBaseTypeDerived supplies the
    // default root for a new row.
    spDer->setSql({QStringLiteral("SELECT IdDerivedAttrib, DerivedAttribName, IdBaseTypeDerived FROM vw_APP_DAInForms"),
                   QStringLiteral("WHERE IsInForm = 1 AND IdInstanceCard = :IdInstanceCard"),
                   QStringLiteral("ORDER BY DerivedAttribName")});
    spDer->parameters().paramByName(u"IdInstanceCard")->setDataType(FieldType::Integer);

    spType = new qv::data::Query(this);
    spType->setObjectName(QStringLiteral("spType"));
    spType->setConnection(&dm->Connection());
    spType->setReadOnly(true);
    spType->setSql({QStringLiteral("SELECT IdBaseType, BaseTypeName FROM vw_MD_BaseTypes"),
                    QStringLiteral("ORDER BY BaseTypeName")});

    spDABrowse = new TQELADOQuery(this);
    spDABrowse->setObjectName(QStringLiteral("spDABrowse"));
    spDABrowse->setConnection(&dm->Connection());
    spDABrowse->setSql(
        {QStringLiteral("SELECT IdInstanceCard, IdDerivedAttrib, IdBaseTypeRoot FROM vw_APP_BTforDABrowse"),
         QStringLiteral("WHERE IdInstanceCard = :IdInstanceCard")});
    spDABrowse->parameters().paramByName(u"IdInstanceCard")->setDataType(FieldType::Integer);
    // There is one row per related attribute, and the attribute's id identifies the row for update
    // and delete.
    spDABrowse->setKeyField(QStringLiteral("IdDerivedAttrib"));
    // One procedure call serves all three writes; only its last argument differs: 0 for insert, 1
    // for update, 2 for delete.
    const QString write =
        QStringLiteral("EXEC sp_APP_BTforDABrowse :IdInstanceCard, :IdDerivedAttrib, :IdBaseTypeRoot, ");
    spDABrowse->setSQLInsert({write + u'0'});
    spDABrowse->setSQLUpdate({write + u'1'});
    spDABrowse->setSQLDelete({write + u'2'});
    daBrowseField(spDABrowse, "IdInstanceCard", FieldType::Integer, tr("Код карточки"), true);
    qv::data::Field *derived =
        daBrowseField(spDABrowse, "IdDerivedAttrib", FieldType::Integer, tr("Связанный атрибут"), true);
    daBrowseLookup(spDABrowse, "IdBaseTypeDerived", FieldType::Integer, QString(), spDer, "IdDerivedAttrib",
                   "IdDerivedAttrib");
    daBrowseLookup(spDABrowse, "BaseTypeName", FieldType::String, tr("Базовый тип"), spType, "IdBaseTypeRoot",
                   "IdBaseType");
    daBrowseLookup(spDABrowse, "DerivedAttribName", FieldType::String, tr("Связанный атрибут"), spDer,
                   "IdDerivedAttrib", "IdDerivedAttrib");
    daBrowseField(spDABrowse, "IdBaseTypeRoot", FieldType::Integer, tr("Базовый тип"), true);
    if (ReadOnly)
        spDABrowse->setReadOnly(true);
    // A new row takes the dialog's card, which the required IdInstanceCard field needs.
    spDABrowse->OnNewRecord = [this](qv::data::DataSet *set) {
        set->fieldByName(u"IdInstanceCard")->setValue(this->IdInstanceCard);
    };
    // Any edit of a stored row is refused with this message, so rows are only added or deleted.
    spDABrowse->BeforeEdit = [](qv::data::DataSet *) {
        throw qv::Exception(tr("Возможны только операции добавления и удаления записей"));
    };
    // Choosing an attribute may fill an empty root type; see derivedChanged.
    derived->OnChange = [this](qv::data::Field *) { derivedChanged(); };
    dsDABrowse = new qv::data::DataSource(this, spDABrowse);

    auto *layout = new QVBoxLayout(this);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    // The toolbar takes the main form's shared dataset and grid actions; without a main form it
    // stays empty.
    if (MainForm && MainForm->Actions) {
        const TMainActions &a = *MainForm->Actions;
        const QList<QList<QAction *>> groups = {
            {a.RefreshDataSet1, a.dxDBGridSave1, a.dxDBGridPreview1, a.dxDBGridPrint1},
            {a.ADOInsertDataset1, a.ADODeleteDataset1, a.PostDataSet1, a.CancelDataSet1},
            {a.dxDBGridSearchDlg1, a.dxDBGridAutoSearch1, a.dxDBGridAutoFilter1, a.dxDBGridGroups1,
             a.dxDBGridAutoWidth1, a.dxDBGridCustomize1}};
        for (const QList<QAction *> &group : groups) {
            if (group != groups.first())
                ToolBar->addSeparator();
            ToolBar->addActions(group);
        }
    }
    layout->addWidget(ToolBar);

    dxDBGrid = new qv::grid::DBGrid(this);
    dxDBGrid->setObjectName(QStringLiteral("dxDBGrid"));
    dxDBGrid->setDataSource(dsDABrowse);
    dxDBGrid->setKeyField(QStringLiteral("IdDerivedAttrib"));
    // Read-only turns off editing, inserting, deleting and the new-item row, on top of the
    // read-only dataset.
    dxDBGrid->setOption(qv::grid::TreeListOption::Editing, !ReadOnly);
    dxDBGrid->setOption(qv::grid::TreeListOption::CanInsert, !ReadOnly);
    dxDBGrid->setOption(qv::grid::TreeListOption::CanDelete, !ReadOnly);
    dxDBGrid->setShowNewItemRow(!ReadOnly);
    colDerived = new TdxDBGridQELLookupColumn(dxDBGrid);
    dxDBGrid->addColumn(colDerived, QStringLiteral("DerivedAttribName"), QStringLiteral("colDerived"));
    colDerived->setCaption(tr("Связанный атрибут"));
    colDerived->setWidth(260);
    colType = new TdxDBGridQELLookupColumn(dxDBGrid);
    dxDBGrid->addColumn(colType, QStringLiteral("BaseTypeName"), QStringLiteral("colType"));
    colType->setCaption(tr("Базовый тип"));
    colType->setWidth(240);
    colType->setClickKey(QKeySequence(Qt::CTRL | Qt::Key_Return));
    colType->OnButtonClick = [this](QObject *) { GuardedCall([this] { ChooseRootType(); }); };
    // A double click opens the root type's card only when the type column has focus.
    connect(dxDBGrid, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this] {
        if (dxDBGrid->focusedColumn() == colType)
            GuardedCall([this] { OpenRootType(); });
    });
    layout->addWidget(dxDBGrid, 1);
}

TfmDABrowse::~TfmDABrowse() = default;

void TfmDABrowse::OpenDataSets()
{
    // The attribute and type lists open before the rows, so the rows' lookup fields have their
    // lists when the rows load.
    spDer->parameters().paramByName(u"IdInstanceCard")->setValue(IdInstanceCard);
    spDer->open();
    spType->open();
    spDABrowse->parameters().paramByName(u"IdInstanceCard")->setValue(IdInstanceCard);
    spDABrowse->open();
}

void TfmDABrowse::derivedChanged()
{
    // Only a row being inserted or edited is filled, and only while its root type is still empty,
    // so a type the user chose is kept. Example: picking an attribute whose IdBaseTypeDerived is 7
    // sets IdBaseTypeRoot to 7.
    if (!daBrowseEditing(spDABrowse))
        return;
    qv::data::Field *root = spDABrowse->fieldByName(u"IdBaseTypeRoot");
    if (!root->isNull())
        return;
    const QVariant id = spDABrowse->fieldByName(u"IdDerivedAttrib")->value();
    // A null id, or one not found in spDer, leaves the root empty.
    if (!id.isNull() && spDer->locate(QStringLiteral("IdDerivedAttrib"), id))
        root->setValue(spDer->fieldByName(u"IdBaseTypeDerived")->value());
}

void TfmDABrowse::ChooseRootType()
{
    if (ReadOnly)
        return;
    // spType is reread after the chooser, even on cancel, so the BaseTypeName lookup reflects the
    // current types.
    const int chosen = ChooseType();
    spType->close();
    spType->open();
    // A result below 1 is a cancel and changes no row.
    if (chosen < 1)
        return;
    // With no row in the grid, a new one is inserted to take the chosen type.
    if (!daBrowseEditing(spDABrowse)) {
        if (spDABrowse->isEmpty())
            spDABrowse->insert();
        else
            spDABrowse->edit();
    }
    spDABrowse->fieldByName(u"IdBaseTypeRoot")->setValue(chosen);
}

void TfmDABrowse::OpenRootType()
{
    // Nothing opens without an open dataset, a current row and a root of 1 or more.
    if (!spDABrowse->active() || spDABrowse->isEmpty())
        return;
    const int id = spDABrowse->fieldByName(u"IdBaseTypeRoot")->asInteger();
    if (id < 1)
        return;
    // After the card closes, spType is reread, so a changed type name shows in the grid.
    OpenType(id, ReadOnly);
    spType->close();
    spType->open();
}

bool TfmDABrowse::CanClose()
{
    // With no open dataset or no pending row, the dialog closes without a question.
    if (!spDABrowse->active() || !daBrowseEditing(spDABrowse))
        return true;
    // Yes posts the row, and a failed post shows its message and keeps the dialog open. No
    // discards the row. Cancel, or any other answer, keeps the dialog open.
    switch (AskQuestion(tr("Сохранить сделанные изменения?"))) {
    case mrYes:
        try {
            spDABrowse->post();
        } catch (const qv::Exception &e) {
            ShowError(e.message());
            return false;
        }
        return true;
    case mrNo:
        spDABrowse->cancel();
        return true;
    default:
        return false;
    }
}

void TfmDABrowse::closeEvent(QCloseEvent *event)
{
    if (CanClose())
        event->accept();
    else
        event->ignore();
}

void TfmDABrowse::reject()
{
    // Escape reaches reject; the dialog stays open when CanClose refuses.
    if (CanClose())
        QDialog::reject();
}

void ShowDerivedBrowseSetup(int IdInstanceCard, bool ReadOnly)
{
    // The dialog is modal on the main form, and the datasets are opened before exec because the
    // constructor leaves them closed.
    TfmDABrowse form(IdInstanceCard, ReadOnly, MainForm);
    form.OpenDataSets();
    form.exec();
}
