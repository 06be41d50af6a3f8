/*
 * Edits dictionaries described in the database. The left list comes from vw_APP_DictSetup;
 * choosing a row (at start or by double-click) rebuilds Table from that row's stored select,
 * update, insert and delete texts. Table's fields are made one by one from vw_APP_DictFields,
 * matched by name against the server's description of the select, and a field with a reference
 * gets a lookup over its own list query, kept in m_refQueries. The grid's columns are then made
 * from the fields. The fields made here are deleted by clearDictionary and the destructor, always
 * after Table is closed. RegisterDictionaryForms adds this form and TfmDictSet to the form
 * registry.
 */
#include "shell/admin/tfmdict.h"

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/data/drivers/resultdescriber.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/data/basetype.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/tadodeletedataset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tcanceldataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/sqleditor/tfmparams.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/main/formregistry.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/datamodule/tdm.h"
#include "shell/admin/tfmdictset.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/ui/tregistryinifile.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

using qv::data::ColumnInfo;
using qv::data::Field;
using qv::data::FieldKind;
using qv::grid::GridColumn;

namespace {

// The lines of a stored text as the data set keeps them.
QStringList dictTextLines(const QString &text)
{
    // Blank text gives no lines; any other text is split at each newline, with its lines left
    // untrimmed, so "UPDATE T\nSET A = :A" gives two lines.
    return text.trimmed().isEmpty() ? QStringList() : text.split(u'\n');
}

// The first column whose name matches without regard to case; the pointer points into columns and
// is valid only while that list lives.
const ColumnInfo *dictFindColumn(const QList<ColumnInfo> &columns, const QString &name)
{
    for (const ColumnInfo &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

} // namespace

TfmDict::TfmDict(QWidget *parent) : TfmMDIOwner(parent)
{
    setWindowTitle(tr("Редактирование справочников"));
    if (dm)
        m_connection = &dm->Connection();
    // The dictionary list is read only; its current row is the dictionary that BuildDictionary
    // builds.
    qDicts = new qv::data::Query(this);
    qDicts->setObjectName(QStringLiteral("qDicts"));
    qDicts->setConnection(m_connection);
    qDicts->setSqlText(QStringLiteral("SELECT * FROM vw_APP_DictSetup"));
    qDicts->setReadOnly(true);
    dsDicts = new qv::data::DataSource(this, qDicts);
    // Table gets its SQL, keys and fields only in BuildDictionary.
    Table = new TQELADOQuery(this);
    Table->setObjectName(QStringLiteral("Table"));
    Table->setConnection(m_connection);
    dsTable = new qv::data::DataSource(this, Table);
    // A required yes/no column cannot stay undetermined: a new row starts with it off, the value the
    // check column writes for an unticked box.
    Table->OnNewRecord = [](qv::data::DataSet *ds) {
        // Only data fields are touched; lookup fields and fields that already hold a value are
        // left alone.
        for (Field *f : ds->fields()) {
            if (f->required() && f->dataType() == qv::data::FieldType::Boolean && f->fieldKind() == FieldKind::Data
                && f->isNull())
                f->setValue(false);
        }
    };
    // The grids bind to dsDicts and dsTable, so these are made first.
    createControls();
    AskBeforeClosing(Table);
    if (m_connection && m_connection->connected()) {
        qDicts->open();
        // The first row is made current, so the first dictionary is shown on opening.
        qDicts->first();
        GuardedCall([this] { BuildDictionary(); });
    }
}

TfmDict::~TfmDict()
{
    // The lookup fields point at the referenced lists: the table goes first.
    Table->close();
    // Copied first, because deleting a field takes it out of the data set's list.
    const QList<Field *> fields = Table->fields();
    // m_refQueries is a member and is destroyed only after this body, so the lists outlive the
    // lookup fields that point at them.
    qDeleteAll(fields);
}

void TfmDict::createControls()
{
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(tr("Сервис"), ClientArea);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    // Without the main form or its actions the toolbar stays empty; its buttons act on the shared
    // main actions.
    if (MainForm && MainForm->Actions) {
        TMainActions *a = MainForm->Actions;
        ToolBar->addActions(QList<QAction *>{a->RefreshDataSet1, a->dxDBGridSave1, a->dxDBGridPreview1, a->dxDBGridPrint1});
        ToolBar->addSeparator();
        ToolBar->addActions(QList<QAction *>{a->ADOInsertDataset1, a->ADODeleteDataset1, a->PostDataSet1, a->CancelDataSet1});
        ToolBar->addSeparator();
        ToolBar->addActions(QList<QAction *>{a->dxDBGridAutoSearch1, a->dxDBGridAutoFilter1, a->dxDBGridSearchDlg1});
        ToolBar->addSeparator();
        ToolBar->addActions(QList<QAction *>{a->dxDBGridGroups1, a->dxDBGridAutoWidth1});
    }
    layout->addWidget(ToolBar);

    Splitter = new QSplitter(Qt::Horizontal, ClientArea);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    layout->addWidget(Splitter, 1);

    // The list only selects: no editing, inserting or deleting, and typing searches it.
    DictList = new qv::grid::DBGrid(Splitter);
    DictList->setObjectName(QStringLiteral("DictList"));
    DictList->setDataSource(dsDicts);
    DictList->setKeyField(QStringLiteral("IdDict"));
    DictList->setShowHeader(false);
    DictList->setOption(qv::grid::TreeListOption::Editing, false);
    DictList->setOption(qv::grid::TreeListOption::RowSelect, true);
    DictList->setOption(qv::grid::TreeListOption::AutoSearch, true);
    DictList->setOption(qv::grid::TreeListOption::Indicator, false);
    DictList->setOption(qv::grid::TreeListOption::CanInsert, false);
    DictList->setOption(qv::grid::TreeListOption::CanDelete, false);
    DictList->createColumn(QStringLiteral("DictName"))->setSorted(qv::grid::SortOrder::Ascending);
    // The one column fills the list.
    DictList->view()->header()->setStretchLastSection(true);
    // The double-clicked row is the current one, so BuildDictionary shows the dictionary of that
    // row.
    connect(DictList, &qv::grid::TreeListControl::nodeDoubleClicked, this,
            [this] { GuardedCall([this] { BuildDictionary(); }); });

    auto *right = new QWidget(Splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    // The same placeholder that clearDictionary puts back.
    lbCaption = new QLabel(tr("<< Выберите справочник"), right);
    lbCaption->setObjectName(QStringLiteral("lbCaption"));
    lbCaption->setMargin(4);
    QFont bold = lbCaption->font();
    bold.setBold(true);
    lbCaption->setFont(bold);
    lbCaption->setAutoFillBackground(true);
    lbCaption->setBackgroundRole(QPalette::Mid);
    rightLayout->addWidget(lbCaption);
    ItemGrid = new qv::grid::DBGrid(right);
    ItemGrid->setObjectName(QStringLiteral("ItemGrid"));
    ItemGrid->setDataSource(dsTable);
    rightLayout->addWidget(ItemGrid, 1);
    // The list keeps its width and the item grid takes any extra; they start at 180 and 440.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({180, 440});
}

void TfmDict::clearDictionary()
{
    // Closed before its columns and fields go.
    Table->close();
    // Columns go before the fields they show are deleted.
    ItemGrid->clearColumns();
    // Deleting a field takes it out of the data set's list: the list is copied first.
    const QList<Field *> fields = Table->fields();
    qDeleteAll(fields);
    // The reference lists are released only after the lookup fields that use them are deleted.
    m_refQueries.clear();
    // An invalid value means no dictionary is shown, so a refused switch has no row to return to.
    m_shownDict = QVariant();
    lbCaption->setText(tr("<< Выберите справочник"));
}

void TfmDict::BuildDictionary()
{
    // The dictionary shown so far goes: its row in edit is saved or dropped first, or it stays.
    if (!SettleEdit(Table)) {
        // The dictionary stays: so does its row in the list.
        if (m_shownDict.isValid() && qDicts->active())
            qDicts->locate(QStringLiteral("IdDict"), m_shownDict);
        return;
    }
    HourglassCursor hourglass;
    // Cleared before every check, so if anything below stops, the form shows the placeholder and
    // no dictionary.
    clearDictionary();
    // No connection, a closed list or an empty list leaves the form empty.
    if (!m_connection || !qDicts->active() || qDicts->isEmpty())
        return;
    const QString select = qDicts->fieldByName(u"SelectSQL")->asString();
    // A dictionary whose select is blank is not shown.
    if (select.trimmed().isEmpty())
        return;

    Table->setSqlText(select);
    SetParamTypesFromNames(*Table);
    // The user is asked for the values of the select's parameters; when this returns false,
    // nothing is shown.
    if (!EditQueryParams(*Table))
        return;
    Table->setSQLUpdate(dictTextLines(qDicts->fieldByName(u"UpdateSQL")->asString()));
    Table->setSQLInsert(dictTextLines(qDicts->fieldByName(u"InsertSQL")->asString()));
    Table->setSQLDelete(dictTextLines(qDicts->fieldByName(u"DeleteSQL")->asString()));
    const QString keyField = qDicts->fieldByName(u"KeyField")->asString();
    // The same key identifies rows in the data set and in the grid.
    Table->setKeyField(keyField);
    ItemGrid->setKeyField(keyField);

    // The columns of the result come from the server's description of the text (its parameters as
    // Null): a text that writes is never run just to learn them.
    qv::data::Query descriptions;
    // The field settings of this dictionary, one row per field in OrdIndex order; closed once the
    // fields are made.
    descriptions.setConnection(m_connection);
    descriptions.setSqlText(QStringLiteral("SELECT * FROM vw_APP_DictFields WHERE IdDict = :IdDict ORDER BY OrdIndex"));
    descriptions.parameters().paramByName(u"IdDict")->setValue(qDicts->fieldByName(u"IdDict")->value());
    descriptions.open();
    // Described once, then matched against each settings row by name.
    const QList<ColumnInfo> columns = qv::data::ResultDescriber::describe(*m_connection, select);

    // The fields, and so the default columns, follow OrdIndex order.
    for (descriptions.first(); !descriptions.eof(); descriptions.next()) {
        const QString fieldName = descriptions.fieldByName(u"FieldName")->asString();
        const QString label = descriptions.fieldByName(u"DisplayLabel")->asString();
        const bool required = descriptions.fieldByName(u"MustNotNull")->asBoolean();
        const ColumnInfo *column = dictFindColumn(columns, fieldName);
        // A described field missing from the result is reported and skipped; the rest are still
        // made.
        if (!column) {
            ShowWarning(tr("Не найдено поле \"%1\" (%2)").arg(label, fieldName));
            continue;
        }
        // Takes the server's name, type and size, so the field matches the result column even if
        // the settings row spells the name in a different case.
        auto *data = new Field(Table, column->name, column->type, column->size);
        data->setPrecision(column->precision);
        data->setRequired(required);
        Field *shown = data;

        const QString refTable = descriptions.fieldByName(u"RefTable")->asString();
        const QString refKey = descriptions.fieldByName(u"RefKeyField")->asString();
        // A lookup needs both RefTable and RefKeyField; RefTable is run as the list's SQL text.
        if (!refTable.trimmed().isEmpty() && !refKey.trimmed().isEmpty()) {
            auto list = std::make_unique<qv::data::Query>();
            list->setConnection(m_connection);
            list->setSqlText(refTable);
            list->setReadOnly(true);
            list->open();
            const QString refDisplay = descriptions.fieldByName(u"RefDisplayField")->asString();
            // RefDisplayField when the list has it, otherwise the key itself; if neither is found,
            // no lookup is made and the data field shows.
            Field *display = refDisplay.isEmpty() ? nullptr : list->findField(refDisplay);
            if (!display)
                display = list->findField(refKey);
            if (display) {
                // The data field is hidden and its lookup shows instead, named "lookup_" plus the
                // display field, as in "lookup_Name".
                data->setVisible(false);
                auto *lookup = new Field(Table, QStringLiteral("lookup_") + display->fieldName(), display->dataType(),
                                         display->size(), FieldKind::Lookup);
                lookup->setRequired(required);
                lookup->setKeyFields(data->fieldName());
                // The lookup points at the list; the list then moves to m_refQueries, which keeps
                // it until clearDictionary.
                lookup->setLookupDataSet(list.get());
                lookup->setLookupKeyFields(refKey);
                lookup->setLookupResultField(display->fieldName());
                m_refQueries.push_back(std::move(list));
                shown = lookup;
            }
        }
        // Read-only, label and width go to the shown field: the lookup when one was made,
        // otherwise the data field.
        shown->setReadOnly(!descriptions.fieldByName(u"CanModify")->asBoolean());
        if (!label.isEmpty())
            shown->setDisplayLabel(label);
        const int width = descriptions.fieldByName(u"DisplayWidth")->asInteger();
        // A width of zero or less keeps the default width.
        if (width > 0)
            shown->setDisplayWidth(width);
    }
    descriptions.close();

    ItemGrid->beginUpdate();
    ItemGrid->createDefaultColumns();
    // Copied, because removeColumn changes the grid's list.
    const QList<GridColumn *> columnsMade = ItemGrid->columns();
    for (GridColumn *c : columnsMade) {
        const Field *f = Table->findField(c->fieldName());
        if (f && !f->visible()) {
            ItemGrid->removeColumn(c);
            continue;
        }
        // Boolean data fields become check columns storing "1" and "0", the unticked value
        // matching the false that OnNewRecord sets.
        if (f && f->dataType() == qv::data::FieldType::Boolean && f->fieldKind() == FieldKind::Data) {
            c->setKind(GridColumn::Kind::Check);
            c->setValueChecked(QStringLiteral("1"));
            c->setValueUnchecked(QStringLiteral("0"));
        }
    }
    ItemGrid->endUpdate();
    // Opened only after every field is defined.
    Table->open();
    // Remembered so that a refused switch can return the list to this row.
    m_shownDict = qDicts->fieldByName(u"IdDict")->value();
    lbCaption->setText(qDicts->fieldByName(u"DictName")->asString());
    // The data set's caption is the dictionary's name.
    Table->setCaption(lbCaption->text());
}

void TfmDict::SaveLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::SaveLayout(IniFile);
    // Only the list's layout is kept; the item grid's columns are rebuilt for each dictionary.
    DictList->saveToRegistry(GetLayoutKey() + QStringLiteral("\\DictList"));
}

void TfmDict::LoadLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::LoadLayout(IniFile);
    DictList->restoreFromRegistry(GetLayoutKey() + QStringLiteral("\\DictList"));
}

void RegisterDictionaryForms()
{
    // Each form is registered only if its class is not registered yet, so a second call adds
    // nothing.
    if (!GetFormClass(QStringLiteral("TfmDictSet")))
        RegisterForm<TfmDictSet>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Настройка справочников")));
    if (!GetFormClass(QStringLiteral("TfmDict")))
        RegisterForm<TfmDict>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Редактирование справочников")));
}
