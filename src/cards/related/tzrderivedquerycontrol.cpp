/*
 * Shows the rows of an SQL query as an editable grid of linked instances: the query is copied into
 * an in-memory table that the grid frame displays, and each row is numbered in a hidden RecID
 * column that is the grid's key. The field list drives BuildFields, which makes the table's
 * columns, the lookup queries behind lookup columns and the pick-list queries. Reload binds
 * parameters from ParamSource and refills the table, and the master link runs it again when the
 * master's row changes those parameters. Posted rows are remembered by RecID and deleted rows by
 * name and key, so BeforeSave can first remove back-links and then save each posted row through
 * OnSaveLinkedInstance, writing any new id back into the key column. A cell whose row names a type
 * in another column is edited by a separate typed editor, which writes its value back when focus
 * leaves it.
 */
#include "cards/related/tzrderivedquerycontrol.h"

#include "cards/related/zrqrtypedcells.h"
#include "cards/related/zrqueryparams.h"
#include "cards/scripting/zrscriptself.h"
#include "platform/component/classregistry.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/memorytable.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/editcolumns.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/pascalscript/scripthost.h"
#include "qel_common/gridframe/tfrmgrid.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/defaultconnection.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QTreeView>

#include <utility>

// Follows the master control's data source: any change of its current row or data.
class TZRQueryMasterLink : public qv::data::DataLink {
public:
    // Holds the control without owning it; the control's destructor resets this link first, so no
    // notification reaches a control being destroyed.
    explicit TZRQueryMasterLink(TZRDerivedQueryControl *control) : m_control(control) {}

protected:
    // Every notification goes to MasterChanged, which decides for itself whether the new
    // parameters need a reload.
    void activeChanged() override { m_control->MasterChanged(); }
    void dataSetChanged() override { m_control->MasterChanged(); }
    void dataSetScrolled(int) override { m_control->MasterChanged(); }
    void recordChanged(qv::data::Field *) override { m_control->MasterChanged(); }

private:
    TZRDerivedQueryControl *m_control;
};

namespace {

// The hidden per-row counter column: its name is the grid's key field and the key by which
// BeforeSave and the typed-edit write-back find a row again.
const QString queryControlRecId = QStringLiteral("RecID");

// Runs f with the data set's current row kept.
template <typename F>
void queryControlKeepRow(qv::data::DataSet &data, F &&f)
{
    // Only a row number in 1..recordCount after f is restored, so a table that f emptied or
    // shortened keeps whatever row f left it on.
    const int row = data.recNo();
    // Controls stay disabled while f walks the rows, so the grid doesn't follow every move; the
    // catch re-enables them before rethrowing, so a failing f can't leave the grid frozen.
    data.disableControls();
    try {
        f();
    } catch (...) {
        data.enableControls();
        throw;
    }
    if (row > 0 && row <= data.recordCount())
        data.setRecNo(row);
    data.enableControls();
}

} // namespace

TZRDerivedQueryControl::TZRDerivedQueryControl(qv::Component *owner)
    : TZRDerivedDBControl(owner), m_fieldsInfo(new TFieldsInfo(this)), m_data(std::make_unique<qv::data::MemoryTable>()),
      m_query(std::make_unique<qv::data::Query>())
{
    // By default every grid action is offered except refresh and record view.
    for (int a = 0; a < GridActionCount; ++a)
        if (a != gaRefresh && a != gaRecView)
            m_gridActions << TGridAction(a);
    // The key field is always the first item, an integer and read-only; OnRebuild is set only
    // after this batch, and BuildFields is called explicitly at the end instead.
    m_fieldsInfo->beginUpdate();
    TFieldInfo *key = m_fieldsInfo->Add();
    key->SetName(m_keyField);
    key->SetCaption(tr("Код"));
    key->SetDataType(QueryFieldTypes::ftInteger);
    key->SetReadOnly(true);
    m_fieldsInfo->endUpdate();
    m_fieldsInfo->OnRebuild = [this] { BuildFields(); };
    m_query->setReadOnly(true);
    // Insert and delete are vetoed by the stored grid actions; these hooks and the flags they set
    // feed the change and save bookkeeping.
    m_data->BeforeInsert = [this](qv::data::DataSet *) { OnBeforeInsert(); };
    m_data->BeforeDelete = [this](qv::data::DataSet *) { OnBeforeDelete(); };
    m_data->AfterDelete = [this](qv::data::DataSet *) { OnAfterDelete(); };
    // Captured before the post, while the state still shows Insert, so RowsPosted can tell a new
    // row from an edited one.
    m_data->BeforePost = [this](qv::data::DataSet *) {
        m_postingNewRow = m_data->state() == qv::data::DataSetState::Insert;
    };
    m_data->AfterPost = [this](qv::data::DataSet *) { RowsPosted(); };
    // Rows the user adds get the next RecID; rows copied while Filling are numbered by LoadFrom
    // instead.
    m_data->OnNewRecord = [this](qv::data::DataSet *) {
        if (!m_data->Filling())
            m_data->fieldByName(queryControlRecId)->setValue(++m_nextRecId);
    };
    // BuildFields gives the table its RecID and item fields even before any frame exists.
    m_masterLink = std::make_unique<TZRQueryMasterLink>(this);
    BuildFields();
}

TZRDerivedQueryControl::~TZRDerivedQueryControl()
{
    // The master link goes first, so a master notification can't reach MasterChanged during
    // teardown; the grid's data source is detached before the table closes.
    m_masterLink.reset();
    if (TfrmGrid *frame = Frame())
        frame->dsGrid->setDataSet(nullptr);
    // Cleared so later changes to the field list don't call BuildFields on a control being
    // destroyed.
    m_fieldsInfo->OnRebuild = nullptr;
    m_data->close();
}

TZRComponent::TControlClass TZRDerivedQueryControl::GetControlClass() const
{
    return &ControlClassOf<TfrmGrid>;
}

// Null until CreateControl has made the frame; callers check for it.
TfrmGrid *TZRDerivedQueryControl::Frame() const
{
    return qobject_cast<TfrmGrid *>(Control());
}

// The source that another control's master link follows when this control is its master in
// SetMasterControl.
qv::data::DataSource *TZRDerivedQueryControl::GetDataSource() const
{
    TfrmGrid *frame = Frame();
    return frame ? frame->dsGrid : nullptr;
}

void TZRDerivedQueryControl::CreateControl()
{
    // The base creates the TfrmGrid frame, which is then bound to the table, keyed by RecID and
    // given its actions and handlers before the columns are built.
    TZRDerivedDBControl::CreateControl();
    TfrmGrid *frame = Frame();
    frame->dsGrid->setDataSet(m_data.get());
    frame->Grid->setKeyField(queryControlRecId);
    frame->SetGridActions(m_gridActions);
    frame->SetOnRecordView([this](QObject *) { OpenLinkedRow(); });
    // A typed cell is edited by its own editor instead of the grid's.
    frame->SetOnEditing([this](QObject *, bool &allow) {
        // Setting allow to false keeps the grid's own editor closed once a typed editor has
        // opened.
        if (ShowTypedEditor())
            allow = false;
    });
    // Columns need the frame, so this second build adds them; the constructor's build made only
    // the table fields.
    BuildFields();
}

// Extends the base help lines with the three script members that ImportCompileTimeClass registers.
QStringList TZRDerivedQueryControl::ChangePropsLines() const
{
    return TZRDerivedDBControl::ChangePropsLines()
           << tr("свойство Data: TDataSet [r] - позволяет управлять содержимым таблицы и значениями полей.")
           << tr("свойство Is_Post: boolean [r] - определяет, что событие OnChange вызвано при сохранении записи в таблицы.")
           << tr("метод RefreshData - обновляет содержимое таблицы, перечитывая заново записи из базы.");
}

// Stored for a frame created later and applied at once if the frame exists; OnBeforeInsert and
// OnBeforeDelete check the stored set.
void TZRDerivedQueryControl::SetGridActions(TGridActions Value)
{
    m_gridActions = Value;
    if (TfrmGrid *frame = Frame())
        frame->SetGridActions(Value);
}

// Only stores and assigns the text; nothing is opened until Reload.
void TZRDerivedQueryControl::SetSQL(const QStringList &Value)
{
    m_sql = Value;
    m_query->setConnection(DefaultConnection);
    m_query->setSql(Value);
}

void TZRDerivedQueryControl::WriteSQL(const QStringList &Value)
{
    // In the designer, outside loading, a new text may refresh the field list; while loading or at
    // run time the text is only stored.
    if (isDesigning() && !isLoading())
        DesignSQL(Value);
    else
        SetSQL(Value);
}

void TZRDerivedQueryControl::DesignSQL(const QStringList &Value)
{
    // An unchanged text doesn't prompt.
    if (Value == m_sql)
        return;
    SetSQL(Value);
    // Needs a connection, a non-blank text and the user's yes; the query is then opened with bound
    // parameters only to read its columns.
    if (!DefaultConnection || m_query->sqlText().trimmed().isEmpty()
        || !AskYesNo(tr("Обновить список полей?")))
        return;
    FillQueryParams(m_query->parameters(), ParamSource());
    m_query->open();
    m_fieldsInfo->beginUpdate();
    for (qv::data::Field *f : m_query->fields()) {
        // The server may fold the names' case: an item of the same name in any case is that column's.
        bool present = false;
        for (int i = 0; i < m_fieldsInfo->count() && !present; ++i)
            present = m_fieldsInfo->Item(i)->Name().compare(f->fieldName(), Qt::CaseInsensitive) == 0;
        // Existing items keep their settings, so a refresh only appends new columns and never
        // removes any.
        if (present)
            continue;
        TFieldInfo *item = m_fieldsInfo->Add();
        item->SetName(f->fieldName());
        item->SetDataType(static_cast<TFieldType>(f->dataType()));
        // Sizes above 50 are capped, e.g. a column of size 255 gets 50; BuildFields uses a
        // positive size as the display width.
        item->SetSize(f->size() < 51 ? f->size() : 50);
        // A key column added here is hidden and given the key's caption.
        if (f->fieldName().compare(m_keyField, Qt::CaseInsensitive) == 0) {
            item->SetCaption(tr("Код"));
            item->SetVisible(false);
        }
    }
    m_fieldsInfo->endUpdate();
    m_query->close();
}

void TZRDerivedQueryControl::SetMasterControl(TZRDerivedDBControl *Value)
{
    m_master = Value;
    // GetDataSource is read once here, so a master whose frame doesn't exist yet leaves the link
    // without a source.
    m_masterLink->setDataSource(Value ? Value->GetDataSource() : nullptr);
    if (Value)
        PrepareQueries();
}

// Gathers what FillQueryParams binds: the master's data set, the instance id, the tag, the
// attribute alias, the base type and, only when OnFindControl is set, a callback reading other
// controls' values by alias.
TZRQueryParamSource TZRDerivedQueryControl::ParamSource() const
{
    TZRQueryParamSource source;
    if (m_master && m_master->GetDataSource())
        source.Master = m_master->GetDataSource()->dataSet();
    source.IdInstance = IdInstance();
    source.Tag = tag();
    source.AttribAlias = GetAttribAlias();
    source.IdBaseType = IdBaseType();
    if (OnFindControl) {
        // GetAttribValue needs a non-const control, and the pointer is captured in the returned
        // source.
        auto *self = const_cast<TZRDerivedQueryControl *>(this);
        source.ControlValue = [self](const QString &Alias) { return self->GetAttribValue(Alias); };
    }
    return source;
}

void TZRDerivedQueryControl::SetIdBaseType(int Id)
{
    TZRDerivedDBControl::SetIdBaseType(Id);
    // A new base type may change the parameters, so the queries are pointed at the current
    // connection again.
    PrepareQueries();
}

void TZRDerivedQueryControl::PrepareQueries()
{
    // The parameters follow the texts; values are bound before every opening.
    m_query->setConnection(DefaultConnection);
    for (auto &entry : m_lookups)
        entry.second->setConnection(DefaultConnection);
    for (auto &entry : m_pickQueries)
        entry.second->setConnection(DefaultConnection);
}

void TZRDerivedQueryControl::BuildFields()
{
    // Rebuilds from scratch: columns, posted rows, table fields and every lookup and pick query
    // are dropped first, since all are recreated from the items.
    TfrmGrid *frame = Frame();
    if (frame)
        frame->Grid->clearColumns();
    m_postedRows.clear();
    m_data->ClearFields();
    m_lookups.clear();
    m_pickQueries.clear();
    m_pickLists.clear();
    // The RecID field always comes first and is hidden.
    qv::data::MemoryFieldDef recId;
    recId.Name = queryControlRecId;
    recId.Visible = false;
    m_data->AddField(recId);
    QList<qv::data::Field *> shown;
    for (int i = 0; i < m_fieldsInfo->count(); ++i) {
        const TFieldInfo *item = m_fieldsInfo->Item(i);
        // Items without a name, of unknown type, or repeating a name already in the table are
        // skipped, so a duplicate keeps the first item's settings.
        if (item->Name().isEmpty() || item->DataType() == QueryFieldTypes::ftUnknown
            || m_data->findField(item->Name()))
            continue;
        qv::data::MemoryFieldDef def;
        def.Name = item->Name();
        def.Type = item->DataFieldType();
        def.ReadOnly = item->ReadOnly();
        def.Label = item->Caption();
        def.Visible = item->Visible();
        // Tag keeps the item's index, so FieldTag maps a table field, or its grid column, back to
        // its item, pick query and typed-cell settings.
        def.Tag = i;
        // Strings are stored up to 8000 wide and shown 30 wide unless the item's size overrides
        // the width, e.g. size 20 shows 20 wide.
        if (def.Type == qv::data::FieldType::String || def.Type == qv::data::FieldType::WideString) {
            def.Size = 8000;
            def.DisplayWidth = 30;
        }
        if (item->Size() > 0)
            def.DisplayWidth = item->Size();
        // A lookup item keeps its key value in a hidden data field and shows the looked-up text in
        // a second field named with a "_lookup" suffix, backed by its own query that Reload opens.
        const bool lookup = !item->SQLLookup().isEmpty();
        if (lookup)
            def.Visible = false;
        qv::data::Field *dataField = m_data->AddField(def);
        // Only data fields report edits; the shown lookup field gets no OnChange.
        dataField->OnChange = [this](qv::data::Field *) { FieldChanged(); };
        if (lookup) {
            auto query = std::make_unique<qv::data::Query>();
            query->setReadOnly(true);
            query->setConnection(DefaultConnection);
            query->setSql(item->SQLLookup());
            qv::data::MemoryFieldDef shownDef;
            shownDef.Name = item->Name() + QStringLiteral("_lookup");
            shownDef.Type = qv::data::FieldType::String;
            shownDef.Size = 8000;
            shownDef.ReadOnly = item->ReadOnly();
            shownDef.Label = item->Caption();
            shownDef.DisplayWidth = def.DisplayWidth;
            shownDef.Visible = item->Visible();
            shownDef.Tag = i;
            shownDef.LookupDataSet = query.get();
            shownDef.KeyFields = item->Name();
            shownDef.LookupKeyFields = item->LookupKey();
            shownDef.LookupResultField = item->LookupDisplay();
            m_lookups[item->Name()] = std::move(query);
            qv::data::Field *lookupField = m_data->AddField(shownDef);
            if (shownDef.Visible)
                shown << lookupField;
        } else {
            if (!item->InputTypeField().isEmpty()) {
                // Captures the item index so the shown text follows the row's type column; the
                // edit text (displayText false) stays as stored.
                dataField->OnGetText = [this, i](qv::data::Field *f, QString &text, bool displayText) {
                    if (displayText)
                        DisplayTypedValue(i, f, text);
                };
            }
            if (def.Visible)
                shown << dataField;
        }
        // An MRU text gives the item a pick query keyed by item index, whose list FillPickList
        // fills on demand.
        if (!item->SQLMru().isEmpty()) {
            auto query = std::make_unique<qv::data::Query>();
            query->setReadOnly(true);
            query->setConnection(DefaultConnection);
            query->setSql(item->SQLMru());
            m_pickQueries[i] = std::move(query);
        }
    }
    // Without a frame only the table is built; CreateControl calls this again once the frame
    // exists.
    if (!frame)
        return;
    for (qv::data::Field *f : shown) {
        const int itemIndex = qv::data::MemoryTable::FieldTag(f);
        qv::grid::GridColumn *column = nullptr;
        // Only a plain data field with a pick query gets a drop-down pick column; shown lookup
        // fields get an ordinary column.
        if (f->fieldKind() == qv::data::FieldKind::Data && m_pickQueries.count(itemIndex)) {
            auto *pick = new qv::grid::GridPickColumn(frame->Grid);
            pick->OnGetPickList = [this, itemIndex](qv::grid::GridPickColumn *, QStringList &items) {
                FillPickList(itemIndex, items);
            };
            column = frame->Grid->addColumn(pick, f->fieldName());
        } else {
            column = frame->Grid->createColumn(f->fieldName());
        }
        // Check cells store 1 and 0 as their checked and unchecked values.
        if (f->dataType() == qv::data::FieldType::Boolean || column->kind() == qv::grid::GridColumn::Kind::Check) {
            column->setValueChecked(QStringLiteral("1"));
            column->setValueUnchecked(QStringLiteral("0"));
        }
        column->setReadOnly(f->readOnly());
    }
}

qv::data::Query *TZRDerivedQueryControl::LookupQuery(const QString &FieldName) const
{
    // Null for a field without a lookup item.
    const auto it = m_lookups.find(FieldName);
    return it == m_lookups.end() ? nullptr : it->second.get();
}

void TZRDerivedQueryControl::Reload()
{
    // Unsaved posts and deletions are forgotten because the table is refilled from the database.
    m_postedRows.clear();
    m_deletedRows.clear();
    const TZRQueryParamSource source = ParamSource();
    // The lookup queries are rebound and reopened first, using the same parameter source as the
    // main query.
    for (auto &entry : m_lookups) {
        qv::data::Query &lookup = *entry.second;
        lookup.setConnection(DefaultConnection);
        lookup.close();
        FillQueryParams(lookup.parameters(), source);
        lookup.open();
    }
    m_query->setConnection(DefaultConnection);
    m_query->close();
    FillQueryParams(m_query->parameters(), source);
    m_query->open();
    // m_loading silences FieldChanged and RowsPosted while the rows arrive.
    m_loading = true;
    m_data->disableControls();
    try {
        // Every row gets its own number, the grid's key, numbered while the rows are copied.
        m_data->LoadFrom(*m_query, queryControlRecId);
        // OnNewRecord pre-increments this, so with 12 rows loaded the next row added gets RecID
        // 13.
        m_nextRecId = m_data->recordCount();
    } catch (...) {
        m_loading = false;
        m_data->enableControls();
        throw;
    }
    m_loading = false;
    m_data->first();
    m_data->enableControls();
    // The query is only the source of the copy; the grid edits the table.
    m_query->close();
    // A fresh load is unmodified, both here and in the base.
    m_modified = false;
    TZRDerivedDBControl::SetModified(false);
}

void TZRDerivedQueryControl::MasterChanged()
{
    // Notifications are ignored without a connection, and while the table is opening or being
    // filled.
    if (!DefaultConnection || m_data->state() == qv::data::DataSetState::Opening || m_data->Filling())
        return;
    const TZRQueryParamSource source = ParamSource();
    // A closed table always reloads; otherwise a reload needs FillQueryParams to report a changed
    // parameter of the main query or of an active lookup, so moving the master to a row with the
    // same values doesn't requery.
    bool changed = !m_data->active();
    for (auto &entry : m_lookups)
        if (entry.second->active() && FillQueryParams(entry.second->parameters(), source))
            changed = true;
    if (FillQueryParams(m_query->parameters(), source))
        changed = true;
    // An empty SQL text never loads.
    if (changed && !m_sql.isEmpty())
        Reload();
}

bool TZRDerivedQueryControl::IsEmptyValue(const qv::data::Field *F)
{
    // Null, false, numeric zero or an empty string counts as empty; e.g. 0.0 in a Float field is
    // empty, while "0" in a string field is not.
    const QVariant v = F->value();
    if (qv::isNull(v))
        return true;
    switch (F->dataType()) {
    case qv::data::FieldType::Boolean:
        return !v.toBool();
    case qv::data::FieldType::SmallInt:
    case qv::data::FieldType::Integer:
    case qv::data::FieldType::Word:
    case qv::data::FieldType::Float:
    case qv::data::FieldType::Currency:
    case qv::data::FieldType::BCD:
    case qv::data::FieldType::AutoInc:
    case qv::data::FieldType::LargeInt:
    case qv::data::FieldType::FMTBcd:
        return v.toDouble() == 0;
    default:
        return v.toString().isEmpty();
    }
}

bool TZRDerivedQueryControl::IsEmptyRow(bool KeyTest) const
{
    // With KeyTest, a row whose key reads as 0 is empty at once.
    if (KeyTest) {
        const qv::data::Field *key = m_data->findField(m_keyField);
        if (key && key->value().toInt() == 0)
            return true;
    }
    // Otherwise only fields whose items have EmptyValueClearLink decide, and the last such field
    // wins: the row is empty when that field is empty, whatever earlier ones hold; with no such
    // item the row is never empty.
    bool empty = false;
    for (const qv::data::Field *f : m_data->fields()) {
        if (f->fieldKind() != qv::data::FieldKind::Data || f->fieldName() == queryControlRecId)
            continue;
        const int index = m_fieldsInfo->IndexOfName(f->fieldName());
        if (index >= 0 && m_fieldsInfo->Item(index)->EmptyValueClearLink())
            empty = IsEmptyValue(f);
    }
    return empty;
}

int TZRDerivedQueryControl::GetCount() const
{
    // Counts the rows that pass the empty-row test with the key check; 0 without an open table or
    // a key field.
    if (!m_data->active() || !m_data->findField(m_keyField))
        return 0;
    int count = 0;
    queryControlKeepRow(*m_data, [&] {
        for (m_data->first(); !m_data->eof(); m_data->next())
            if (!IsEmptyRow(true))
                ++count;
    });
    return count;
}

int TZRDerivedQueryControl::DerivedValue(int Index) const
{
    // Index counts only non-empty rows, matching GetCount; a negative or too large index, a closed
    // table or a missing key field gives -1.
    if (Index < 0 || !m_data->active())
        return -1;
    const qv::data::Field *key = m_data->findField(m_keyField);
    if (!key)
        return -1;
    int result = -1;
    queryControlKeepRow(*m_data, [&] {
        int n = 0;
        for (m_data->first(); !m_data->eof(); m_data->next()) {
            if (IsEmptyRow(true))
                continue;
            if (n++ == Index) {
                result = key->value().toInt();
                break;
            }
        }
    });
    return result;
}

int TZRDerivedQueryControl::IndexOfValue(int Id) const
{
    // The result is the table's record number, which counts every row including empty ones, unlike
    // the index that DerivedValue takes.
    if (!m_data->active() || !m_data->findField(m_keyField))
        return -1;
    int result = -1;
    queryControlKeepRow(*m_data, [&] {
        if (m_data->locate(m_keyField, Id))
            result = m_data->recNo();
    });
    return result;
}

// Rows come only from the query, so values added from outside are ignored.
void TZRDerivedQueryControl::AddValue(int, const QString &)
{
}

void TZRDerivedQueryControl::Clear()
{
    m_postedRows.clear();
    m_deletedRows.clear();
    // Closing the table drops the rows; Reload reopens it.
    m_data->close();
    m_modified = false;
}

bool TZRDerivedQueryControl::IsNull() const
{
    return GetCount() == 0;
}

bool TZRDerivedQueryControl::HandlesOwnSave() const
{
    // With a positive tag the control saves its rows itself in BeforeSave, and only then are
    // deleted rows queued for back-link removal.
    return tag() > 0;
}

bool TZRDerivedQueryControl::HandlesOwnLoad() const
{
    // Loading always goes through Reload.
    return true;
}

bool TZRDerivedQueryControl::GetModified() const
{
    // An edit or insert not yet posted already counts as a modification.
    return m_modified || m_data->state() == qv::data::DataSetState::Edit
           || m_data->state() == qv::data::DataSetState::Insert;
}

void TZRDerivedQueryControl::SetModified(bool Value)
{
    TZRDerivedDBControl::SetModified(Value);
    m_modified = Value;
}

bool TZRDerivedQueryControl::GetReadOnly() const
{
    return m_data->readOnly();
}

void TZRDerivedQueryControl::SetReadOnly(bool Value)
{
    // The table and the grid's editing option both follow the read-only flag.
    TZRDerivedDBControl::SetReadOnly(Value);
    m_data->setReadOnly(Value);
    if (TfrmGrid *frame = Frame()) {
        auto options = frame->Grid->options();
        options.setFlag(qv::grid::TreeListOption::Editing, !Value);
        frame->Grid->setOptions(options);
    }
}

void TZRDerivedQueryControl::UpdateFinished()
{
    TZRDerivedDBControl::UpdateFinished();
    // Once the card's update has finished, the rows are loaded when there is a connection and an
    // SQL text.
    if (DefaultConnection && !m_sql.isEmpty())
        Reload();
}

void TZRDerivedQueryControl::OnBeforeInsert()
{
    // Aborts an insert when the insert action is off; rows copied while Filling are never blocked.
    if (!m_gridActions.contains(gaInsert) && !m_data->Filling())
        qv::data::DataSet::abort();
}

void TZRDerivedQueryControl::OnBeforeDelete()
{
    if (m_data->Filling())
        return;
    // The key and InstanceName are captured before the row goes, for OnAfterDelete.
    if (!m_gridActions.contains(gaDelete))
        qv::data::DataSet::abort();
    const qv::data::Field *key = m_data->findField(m_keyField);
    m_deletedKey = key ? key->value().toInt() : 0;
    const qv::data::Field *name = m_data->findField(u"InstanceName");
    m_deletedName = name ? name->value().toString() : QString();
}

void TZRDerivedQueryControl::OnAfterDelete()
{
    if (m_data->Filling())
        return;
    // Only a row with a positive key was a linked instance: its deletion marks the control
    // modified and, with a positive tag, is queued for back-link removal in BeforeSave.
    if (m_deletedKey > 0) {
        if (tag() > 0)
            m_deletedRows.append({m_deletedName, m_deletedKey});
        SetModified(true);
        Change();
    }
    m_deletedKey = 0;
}

void TZRDerivedQueryControl::FieldChanged()
{
    // Edits made while saving, loading or filling aren't user changes.
    if (m_data->Filling() || m_saving || m_loading)
        return;
    Change();
}

void TZRDerivedQueryControl::RowsPosted()
{
    // m_posting stops re-entry when a Change handler posts the row again; posts from saving,
    // loading or filling are not reported.
    if (m_saving || m_posting || m_loading || m_data->Filling())
        return;
    m_posting = true;
    // IS_POST reads true only during this Change call, telling scripts the change came from a
    // post.
    m_isPost = true;
    try {
        Change();
    } catch (...) {
        m_isPost = false;
        m_posting = false;
        throw;
    }
    m_isPost = false;
    m_posting = false;
    // A changed linked row, and a new one (it becomes a linked instance), are changes of the control: the
    // card saves the back-links of changed controls only.
    const qv::data::Field *key = m_data->findField(m_keyField);
    if (m_modified || std::exchange(m_postingNewRow, false) || (key && key->value().toInt() > 0))
        SetModified(true);
    // Each RecID is queued once, so a row posted several times is saved once.
    const QString recId = m_data->fieldByName(queryControlRecId)->value().toString();
    if (!m_postedRows.contains(recId))
        m_postedRows << recId;
}

bool TZRDerivedQueryControl::GetRowValue(const QString &Name, QVariant &Value, TBaseType &Kind) const
{
    // Hands the save callback a column's value and base type by name; an unknown name returns
    // false.
    const qv::data::Field *f = m_data->findField(Name);
    if (!f)
        return false;
    Value = f->value();
    Kind = FieldTypeToBaseType(f->dataType());
    return true;
}

void TZRDerivedQueryControl::BeforeSave()
{
    TZRDerivedDBControl::BeforeSave();
    // An unposted edit is posted first, which queues its row through RowsPosted.
    if (m_data->state() == qv::data::DataSetState::Edit || m_data->state() == qv::data::DataSetState::Insert)
        m_data->post();
    // The back-links of deleted rows go first: the instances no longer link to this card.
    const QList<TDerivedValue> deleted = std::exchange(m_deletedRows, {});
    // Each pair is (name, key); the queue was already emptied by the exchange, so a throwing
    // handler doesn't make a later save repeat these removals.
    if (OnRemoveBackLink)
        for (const TDerivedValue &row : deleted)
            OnRemoveBackLink(this, row.second, row.first);
    // Without a save handler or an open table the posted rows stay queued for a later save.
    if (!OnSaveLinkedInstance || !m_data->active())
        return;
    qv::data::Field *key = m_data->findField(m_keyField);
    m_data->disableControls();
    // m_saving keeps the key write-back below from reporting a change or queuing the row again.
    m_saving = true;
    try {
        for (const QString &recId : std::as_const(m_postedRows)) {
            // Rows deleted since, or now empty by the EmptyValueClearLink test, are skipped; the
            // key check isn't used here, so a new row with key 0 is saved.
            if (!m_data->locate(queryControlRecId, recId.toInt()) || IsEmptyRow(false))
                continue;
            // id goes in as the row's key and comes back as the saved instance's; a changed id,
            // e.g. 0 for a new row that becomes 57, is written into the key column.
            const int oldKey = key ? key->value().toInt() : 0;
            int id = oldKey;
            OnSaveLinkedInstance(this, IdBaseType(), TLinkedStreamProvider(),
                                 [this](const QString &Alias, QVariant &Value, TBaseType &Kind) {
                                     return GetRowValue(Alias, Value, Kind);
                                 },
                                 id);
            if (key && id != oldKey) {
                // The key column is read-only for the user, not for the saved instance's id.
                const bool keyReadOnly = key->readOnly();
                key->setReadOnly(false);
                m_data->edit();
                key->setValue(id);
                m_data->post();
                key->setReadOnly(keyReadOnly);
                SetModified(true);
            }
        }
    } catch (...) {
        m_saving = false;
        // The queue is cleared on failure too, so rows not yet saved are only saved again if they
        // are posted again.
        m_postedRows.clear();
        m_data->enableControls();
        throw;
    }
    m_saving = false;
    m_postedRows.clear();
    m_data->enableControls();
}

void TZRDerivedQueryControl::OpenLinkedRow()
{
    const qv::data::Field *key = m_data->findField(m_keyField);
    // Rows with a key of 0 or less aren't linked instances yet and don't open.
    if (!OnOpenLinkedInstance || !key || key->value().toInt() <= 0)
        return;
    int id = key->value().toInt();
    QString name;
    OnOpenLinkedInstance(this, id, name);
}

bool TZRDerivedQueryControl::FillPickList(int ItemIndex, QStringList &Items)
{
    // Returns true only when the list was requeried; the cached list is reused while no parameter
    // value changed.
    const auto it = m_pickQueries.find(ItemIndex);
    if (it == m_pickQueries.end())
        return false;
    qv::data::Query &query = *it->second;
    bool changed = false;
    qv::data::Parameters &params = query.parameters();
    // Parameters named like a table column take the current row's value, others keep theirs; a
    // parameter of unknown type takes the column's type.
    for (int i = 0; i < params.count(); ++i) {
        qv::data::Parameter &p = *params.at(i);
        const qv::data::Field *f = m_data->active() ? m_data->findField(p.name()) : nullptr;
        if (!f)
            continue;
        const QVariant v = f->value();
        if (p.dataType() == qv::data::FieldType::Unknown)
            p.setDataType(f->dataType());
        const QVariant before = p.value();
        p.setValue(v);
        // A change is a switch between empty and non-empty, or a different non-empty value; null
        // and an empty value count as equal.
        if (qv::isNullOrEmpty(before) != qv::isNullOrEmpty(p.value())
            || (!qv::isNullOrEmpty(before) && before != p.value())) {
            changed = true;
        }
    }
    QStringList &list = m_pickLists[ItemIndex];
    // The cache is per item, and an empty cached list is always requeried.
    if (!changed && !list.isEmpty()) {
        Items = list;
        return false;
    }
    list.clear();
    query.setConnection(DefaultConnection);
    query.close();
    query.open();
    // Only the query's first column fills the list.
    if (query.fieldCount() > 0)
        for (query.first(); !query.eof(); query.next())
            list << query.field(0)->value().toString();
    query.close();
    Items = list;
    return true;
}

void TZRDerivedQueryControl::ImportCompileTimeClass(qv::ps::ScriptHost &Host)
{
    TZRDerivedDBControl::ImportCompileTimeClass(Host);
    qv::ps::ScriptClass *cls = Host.findClass(qv::ClassRegistry::className(staticMetaObject));
    // The members are added once per script class; an existing IS_POST means the class was already
    // extended.
    if (!cls || cls->findProperty(QStringLiteral("IS_POST")))
        return;
    cls->addProperty(QStringLiteral("IS_POST"), QStringLiteral("Boolean"),
                     [](void *self) { return QVariant(ZRScriptSelf<TZRDerivedQueryControl>(self).IsPost()); });
    // The in-memory table itself: scripts move through its rows and read or write its fields; a field
    // written posts the row, so the control's own post rules (IS_POST, modified, posted rows) apply.
    cls->addProperty(QStringLiteral("DATA"), QStringLiteral("TDataSet"), [](void *self) {
        return QVariant::fromValue<QObject *>(ZRScriptSelf<TZRDerivedQueryControl>(self).Data());
    });
    cls->addMethod(QStringLiteral("procedure REFRESHDATA"), [](qv::ps::HostCall &c) {
        ZRScriptSelf<TZRDerivedQueryControl>(c.self).Reload();
        return QVariant();
    });
}

// ---- typed cells

bool TZRDerivedQueryControl::TypedKindOfRow(int ItemIndex, TBaseType &Kind) const
{
    // The row's type comes from the column the item names as InputTypeField; a word with no known
    // kind gives false and the cell stays ordinary.
    TFieldInfo *item = ItemIndex >= 0 && ItemIndex < m_fieldsInfo->count() ? m_fieldsInfo->Item(ItemIndex) : nullptr;
    if (!item || item->InputTypeField().isEmpty() || !m_data->active())
        return false;
    const qv::data::Field *typeField = m_data->findField(item->InputTypeField());
    return typeField && QueryTypedCells::KindOfWord(typeField->asString(), Kind);
}

void TZRDerivedQueryControl::DisplayTypedValue(int ItemIndex, const qv::data::Field *F, QString &Text) const
{
    TBaseType kind;
    // Without a typed kind the field's own text is kept; otherwise dates follow the system or ISO
    // format by m_dateFormat.
    if (!TypedKindOfRow(ItemIndex, kind))
        return;
    Text = QueryTypedCells::DisplayText(kind, F->asString(),
                                        m_dateFormat == dtSystem ? QueryTypedCells::DateText::System
                                                                 : QueryTypedCells::DateText::Iso);
}

bool TZRDerivedQueryControl::ShowTypedEditor()
{
    TfrmGrid *frame = Frame();
    // Returns true when a typed editor opened, which the frame's editing hook uses to keep the
    // grid's own editor closed.
    if (!frame || !m_data->active() || m_data->isEmpty() || m_data->readOnly())
        return false;
    qv::grid::GridColumn *column = frame->Grid->focusedColumn();
    qv::data::Field *field = column ? m_data->findField(column->fieldName()) : nullptr;
    if (!field || field->fieldKind() != qv::data::FieldKind::Data || field->readOnly())
        return false;
    const int itemIndex = qv::data::MemoryTable::FieldTag(field);
    TBaseType kind;
    // When the row's type matches the field's own type, the grid's editor is used.
    if (!TypedKindOfRow(itemIndex, kind) || kind == FieldTypeToBaseType(field->dataType()))
        return false;
    const QModelIndex cell = frame->Grid->cell(frame->Grid->focusedNode(), column);
    QWidget *viewport = frame->Grid->view()->viewport();
    const QString shown = field->displayText();
    QWidget *editor = QueryTypedCells::CreateEditor(kind, shown, viewport);
    if (!editor)
        return false;
    // An editor still open for another cell is written back before this one replaces it.
    if (m_typedEditor)
        CommitTypedEditor();
    m_typedEditor = editor;
    m_typedField = field->fieldName();
    // The shown text and the editor's starting text let CommitTypedEditor spot an untouched
    // editor; RecID finds the row again if the grid has moved.
    m_typedShown = shown;
    m_typedStart = QueryTypedCells::EditorText(editor, kind,
                                               m_dateFormat == dtSystem ? QueryTypedCells::DateText::System
                                                                        : QueryTypedCells::DateText::Iso);
    m_typedRecId = m_data->fieldByName(queryControlRecId)->asInteger();
    m_typedKind = kind;
    if (auto *frameLook = qobject_cast<QFrame *>(editor))
        frameLook->setFrameShape(QFrame::NoFrame);
    const QRect rect = frame->Grid->view()->visualRect(cell);
    // A text editor gets four row heights, the cell plus three more.
    editor->setGeometry(kind == btText ? rect.adjusted(0, 0, 0, rect.height() * 3) : rect);
    editor->show();
    editor->setFocus();
    // Leaving the editor writes it back.
    connect(qApp, &QApplication::focusChanged, editor, [this, editor](QWidget *, QWidget *now) {
        // Acts only while this editor is the current one and focus moves to a widget outside it; a
        // null focus target is ignored.
        if (m_typedEditor == editor && now && now != editor && !editor->isAncestorOf(now))
            CommitTypedEditor();
    });
    return true;
}

void TZRDerivedQueryControl::CommitTypedEditor()
{
    QWidget *editor = m_typedEditor;
    if (!editor)
        return;
    // Cleared first so the focus handler, which checks m_typedEditor, doesn't commit twice.
    m_typedEditor = nullptr;
    const QString text = QueryTypedCells::EditorText(editor, m_typedKind,
                                                     m_dateFormat == dtSystem ? QueryTypedCells::DateText::System
                                                                              : QueryTypedCells::DateText::Iso);
    // A value the user left as it was keeps its stored text: a date its time of day, a number its
    // decimal comma or the decimals beyond those the editor shows.
    const auto *dateEdit = qobject_cast<const QDateEdit *>(editor);
    // A date editor showing the stored date counts as unchanged even when its text differs from
    // the stored text.
    const bool sameDate = dateEdit && dateEdit->date() == QueryTypedCells::DateOfText(m_typedShown);
    const bool untouched = text == m_typedStart;
    editor->hide();
    // The editor may be the one whose signal runs now.
    editor->deleteLater();
    if (sameDate || untouched)
        return;
    qv::data::Field *field = m_data->active() ? m_data->findField(m_typedField) : nullptr;
    if (!field)
        return;
    qv::data::Field *recId = m_data->fieldByName(queryControlRecId);
    // The row is found again by RecID when the table has moved; a row gone since is left
    // unchanged.
    if (recId->asInteger() != m_typedRecId && !m_data->locate(queryControlRecId, m_typedRecId))
        return;
    // A value equal to the stored one by the type's rules isn't written, so the row isn't put into
    // edit.
    if (QueryTypedCells::SameValue(m_typedKind, field->asString(), text))
        return;
    // Writing the field fires FieldChanged; the row stays in edit until posted, and BeforeSave
    // posts it at the latest.
    if (m_data->state() == qv::data::DataSetState::Browse)
        m_data->edit();
    field->setValue(text);
}
