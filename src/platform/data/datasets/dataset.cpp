/*
 * Implements a data set over an in-memory recordset. Open builds the cursor, binds fields to its
 * columns and applies the filter. Navigation moves the recordset position and keeps the BOF and
 * EOF flags. Editing copies field values into a buffer that post writes back. Every state change,
 * movement and edit goes through dataEvent to the attached data sources; between disableControls
 * and enableControls, events become pending flags that are replayed once. Generated fields move
 * between m_fields and m_retired across close and reopen, so one open can take up the fields of
 * the last.
 */
#include "platform/data/datasets/dataset.h"

#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/datasethelpers.h"
#include <QCoreApplication>

namespace qv::data {

using namespace datasethelpers;

DataSet::DataSet(QObject *parent) : QObject(parent) {}

DataSet::~DataSet()
{
    // Set before detaching anything, so active() already reports false during teardown.
    m_state = DataSetState::Inactive;
    // Sources are held through QPointer, so a destroyed source is skipped and each live one is
    // detached.
    for (const QPointer<DataSource> &s : m_sources) {
        if (s)
            s->setDataSet(nullptr);
    }
    // Active and retired fields are both owned here; each one's back pointer is cleared before it
    // is deleted.
    const QList<Field *> fields = m_fields + m_retired;
    m_fields.clear();
    m_retired.clear();
    for (Field *f : fields) {
        f->m_dataSet = nullptr;
        delete f;
    }
}

void DataSet::abort()
{
    // Always throws; the SilentAbort type lets a catcher tell a deliberate stop from a DataError.
    throw SilentAbort();
}

// ---- fields -------------------------------------------------------------------------------------------

void DataSet::addField(Field *field)
{
    // While the set is open, controls are told to re-read the field list.
    m_fields.append(field);
    if (active())
        dataEvent(DataEvent::LayoutChange);
}

void DataSet::removeField(Field *field)
{
    // Removed from both lists, so a field can leave whether it is current or retired.
    m_retired.removeAll(field);
    m_fields.removeAll(field);
    if (active())
        dataEvent(DataEvent::LayoutChange);
}

Field *DataSet::findField(QStringView name) const
{
    for (Field *f : m_fields) {
        // Case-insensitive; when two names differ only in case, the first field in list order
        // wins.
        if (QStringView(f->fieldName()).compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return nullptr;
}

Field *DataSet::fieldByName(QStringView name) const
{
    Field *f = findField(name);
    // Per the header, error() throws DataError, so the return below only ever hands back a field.
    if (!f)
        error(formatMessage(QCoreApplication::translate("dataset", "Поле '%s' не найдено"), {name.toString()}));
    return f;
}

QList<Field *> DataSet::fieldList(const QString &names) const
{
    QList<Field *> out;
    // A missing name throws, so the result holds either every named field or nothing.
    for (const QString &n : splitNames(names))
        out.append(fieldByName(n));
    return out;
}

QVariant DataSet::fieldValues(const QString &names) const
{
    const QList<Field *> list = fieldList(names);
    // One name gives the bare value, not a list: "Id" gives 5, while "Id;Name" gives [5, "x"].
    if (list.size() == 1)
        return list.first()->value();
    QVariantList values;
    for (Field *f : list)
        values.append(f->value());
    return values;
}

bool DataSet::hasCalculatedFields() const
{
    for (Field *f : m_fields) {
        // Any kind other than Data, such as a calculated or lookup field, counts.
        if (f->fieldKind() != FieldKind::Data)
            return true;
    }
    return false;
}

void DataSet::bindFields()
{
    // A single persistent field makes the field list a defined one, which is only bound by name
    // below; otherwise fields come from the columns.
    bool persistent = false;
    for (Field *f : m_fields)
        persistent = persistent || f->m_persistent;
    if (!persistent) {
        // The fields of the last open are taken up again when the columns are the same, so that their
        // settings (labels, formats, events) and the pointers callers hold survive a reopen.
        bool same = m_retired.size() == m_recordset.columnCount();
        for (int c = 0; same && c < m_recordset.columnCount(); ++c) {
            const ColumnInfo &info = m_recordset.column(c);
            same = m_retired[c]->fieldName().compare(info.name, Qt::CaseInsensitive) == 0 &&
                   m_retired[c]->dataType() == info.type;
        }
        if (same) {
            m_fields = m_retired;
            m_retired.clear();
            // Reused fields are rebound to their positions.
            for (int c = 0; c < m_fields.size(); ++c)
                m_fields[c]->m_column = c;
            return;
        }
        // The list is copied and emptied before the deletions, so nothing deleted stays reachable
        // from m_retired.
        const QList<Field *> old = m_retired;
        m_retired.clear();
        for (Field *f : old) {
            f->m_dataSet = nullptr;
            delete f;
        }
        for (int c = 0; c < m_recordset.columnCount(); ++c) {
            const ColumnInfo &info = m_recordset.column(c);
            // Nothing here appends the field to m_fields; it receives this data set at
            // construction and is marked non-persistent so the next close retires it.
            Field *f = new Field(this, info.name, info.type, info.size);
            f->m_persistent = false;
            f->m_precision = info.precision;
            f->m_column = c;
        }
        return;
    }
    // Only data fields are bound; calculated and lookup fields keep their column. A data field
    // whose name has no column throws, and open() then undoes the cursor.
    for (Field *f : m_fields) {
        if (f->fieldKind() != FieldKind::Data)
            continue;
        f->m_column = m_recordset.columnIndex(f->fieldName());
        if (f->m_column < 0)
            error(formatMessage(QCoreApplication::translate("dataset", "Поле '%s' не найдено"), {f->fieldName()}));
    }
}

void DataSet::retireDynamicFields()
{
    // Iterates a copy because m_fields shrinks in the loop. Every field loses its column;
    // non-persistent ones move to m_retired, and persistent ones stay in place.
    const QList<Field *> fields = m_fields;
    for (Field *f : fields) {
        f->m_column = -1;
        if (f->m_persistent)
            continue;
        m_fields.removeAll(f);
        m_retired.append(f);
    }
}

// ---- open, close, refresh -----------------------------------------------------------------------------

void DataSet::openCursor()
{
    // A data set of its own fields only, held in memory.
    QList<ColumnInfo> cols;
    // Only data fields become stored columns.
    for (Field *f : m_fields) {
        if (f->fieldKind() == FieldKind::Data)
            cols.append(ColumnInfo{f->fieldName(), f->dataType(), f->size()});
    }
    // The base's store starts empty; subclasses override this to supply rows.
    m_recordset = Recordset(std::make_shared<RowStore>(cols));
}

void DataSet::closeCursor()
{
    m_recordset = Recordset();
}

void DataSet::open()
{
    // Opening an open set does nothing, and BeforeOpen does not fire.
    if (active())
        return;
    doBeforeOpen();
    // If the cursor, the binding or the filter throws, the cursor is dropped and generated fields
    // are retired before rethrowing. The state is still Inactive, because it is set only after
    // this block.
    try {
        openCursor();
        bindFields();
        applyFilter();
    } catch (...) {
        closeCursor();
        retireDynamicFields();
        throw;
    }
    // Cached calculated values are keyed by row, and the rows are new.
    m_calcCache.clear();
    m_state = DataSetState::Browse;
    // Starts on the first row with BOF set; EOF is set only for an empty set, which so has both.
    m_recordset.setPosition(0);
    m_bof = true;
    m_eof = m_recordset.count() == 0;
    dataEvent(DataEvent::UpdateState);
    // Fields may have been made anew, so controls re-read the layout after learning of the new
    // state.
    dataEvent(DataEvent::LayoutChange);
    doAfterOpen();
    // AfterScroll fires only when there is a current record.
    if (!isEmpty())
        doAfterScroll();
}

void DataSet::close()
{
    if (!active())
        return;
    doBeforeClose();
    // A pending edit is discarded, not posted.
    clearBuffer();
    m_state = DataSetState::Inactive;
    // Sent while the cursor still exists; with controls disabled, this Inactive UpdateState raises
    // the pending layout flag.
    dataEvent(DataEvent::UpdateState);
    closeCursor();
    // Generated fields wait in m_retired for the next open.
    retireDynamicFields();
    m_calcCache.clear();
    m_bof = m_eof = true;
    doAfterClose();
}

void DataSet::setActive(bool on)
{
    if (on)
        open();
    else
        close();
}

void DataSet::internalRefresh()
{
    // Position and sort are captured and reapplied to the new cursor. The position is an index,
    // not a bookmark, so after the rows change it may point at a different record.
    const int pos = m_recordset.position();
    const QString sort = m_recordset.sort();
    closeCursor();
    openCursor();
    // Rebinds by name without throwing; a data field whose column is gone gets -1.
    for (Field *f : m_fields) {
        if (f->fieldKind() == FieldKind::Data)
            f->m_column = m_recordset.columnIndex(f->fieldName());
    }
    applyFilter();
    if (!sort.isEmpty()) {
        // A sort that no longer applies, for instance one naming a vanished column, is dropped
        // silently so the refresh still succeeds.
        try {
            m_recordset.setSort(sort);
        } catch (const DataError &) {
        }
    }
    m_recordset.setPosition(pos);
}

void DataSet::refresh()
{
    // A pending edit is posted or cancelled before the rows are replaced.
    checkBrowseMode();
    doBeforeRefresh();
    internalRefresh();
    m_calcCache.clear();
    resync();
    doAfterRefresh();
}

// ---- state and events ---------------------------------------------------------------------------------

void DataSet::setState(DataSetState state)
{
    // Setting the same state sends no event.
    if (m_state == state)
        return;
    m_state = state;
    dataEvent(DataEvent::UpdateState);
}

void DataSet::registerSource(DataSource *s)
{
    // Duplicate registrations are ignored.
    if (!m_sources.contains(s))
        m_sources.append(s);
}

void DataSet::unregisterSource(DataSource *s)
{
    m_sources.removeAll(s);
}

QList<DataSource *> DataSet::dataSources() const
{
    QList<DataSource *> out;
    for (const QPointer<DataSource> &s : m_sources) {
        if (s)
            out.append(s.data());
    }
    return out;
}

void DataSet::dataEvent(DataEvent event, Field *field, int distance)
{
    // While disabled, events collapse into flags, and their field and distance are lost.
    if (m_disableCount > 0) {
        m_pendingChange = true;
        // Fields may have been made anew: the controls must read them again.
        if (event == DataEvent::LayoutChange || (event == DataEvent::UpdateState && m_state == DataSetState::Inactive))
            m_pendingLayout = true;
        return;
    }
    // Iterates a copy, so a handler may register or unregister sources during the event.
    const QList<QPointer<DataSource>> sources = m_sources;
    for (const QPointer<DataSource> &s : sources) {
        if (s)
            s->dataEvent(event, field, distance);
    }
}

void DataSet::disableControls()
{
    // Only the outermost disable records the state and resets the flags. With two disables, the
    // first enable sends nothing and the second replays.
    if (m_disableCount++ == 0) {
        m_stateWhenDisabled = m_state;
        m_pendingChange = false;
        m_pendingLayout = false;
    }
}

void DataSet::enableControls()
{
    // An enable without a matching disable is ignored.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    const bool layout = m_pendingLayout;
    m_pendingLayout = false;
    if (m_stateWhenDisabled != m_state)
        dataEvent(DataEvent::UpdateState);
    // An open set always gets a change event on the final enable when it was already open at
    // disable, even if nothing happened. Example: disabled while Inactive, then open() raises both
    // flags, giving UpdateState then LayoutChange.
    if (m_state != DataSetState::Inactive && (m_pendingChange || m_stateWhenDisabled != DataSetState::Inactive))
        dataEvent(layout ? DataEvent::LayoutChange : DataEvent::DataSetChange);
    m_pendingChange = false;
}

// Each hook calls its handler only when one is assigned.
void DataSet::doBeforeOpen() { if (BeforeOpen) BeforeOpen(this); }
void DataSet::doAfterOpen() { if (AfterOpen) AfterOpen(this); }
void DataSet::doBeforeClose() { if (BeforeClose) BeforeClose(this); }
void DataSet::doAfterClose() { if (AfterClose) AfterClose(this); }
void DataSet::doBeforeInsert() { if (BeforeInsert) BeforeInsert(this); }
void DataSet::doAfterInsert() { if (AfterInsert) AfterInsert(this); }
void DataSet::doBeforeEdit() { if (BeforeEdit) BeforeEdit(this); }
void DataSet::doAfterEdit() { if (AfterEdit) AfterEdit(this); }
void DataSet::doBeforePost() { if (BeforePost) BeforePost(this); }
void DataSet::doAfterPost() { if (AfterPost) AfterPost(this); }
void DataSet::doBeforeCancel() { if (BeforeCancel) BeforeCancel(this); }
void DataSet::doAfterCancel() { if (AfterCancel) AfterCancel(this); }
void DataSet::doBeforeDelete() { if (BeforeDelete) BeforeDelete(this); }
void DataSet::doAfterDelete() { if (AfterDelete) AfterDelete(this); }
void DataSet::doBeforeScroll() { if (BeforeScroll) BeforeScroll(this); }
void DataSet::doAfterScroll() { if (AfterScroll) AfterScroll(this); }
void DataSet::doBeforeRefresh() { if (BeforeRefresh) BeforeRefresh(this); }
void DataSet::doAfterRefresh() { if (AfterRefresh) AfterRefresh(this); }
void DataSet::doOnNewRecord() { if (OnNewRecord) OnNewRecord(this); }

// ---- navigation ---------------------------------------------------------------------------------------

bool DataSet::isEmpty() const
{
    // A record being inserted counts as content even with no stored rows.
    return !active() || (m_recordset.count() == 0 && m_state != DataSetState::Insert);
}

int DataSet::recordCount() const
{
    return active() ? m_recordset.count() : 0;
}

int DataSet::recNo() const
{
    if (!active() || m_state == DataSetState::Insert || m_recordset.count() == 0)
        return -1;
    // recNo counts from 1.
    return m_recordset.position() + 1;
}

void DataSet::moveTo(int index)
{
    const int before = m_recordset.position();
    // The scroll event reports the distance actually moved, after - before, and none fires when
    // the position stays the same.
    m_recordset.setPosition(index);
    const int after = m_recordset.position();
    if (after != before)
        dataEvent(DataEvent::DataSetScroll, nullptr, after - before);
}

void DataSet::first()
{
    checkBrowseMode();
    doBeforeScroll();
    moveTo(0);
    // After first(), BOF is set; EOF is set only when the set is empty.
    m_bof = true;
    m_eof = m_recordset.count() == 0;
    doAfterScroll();
}

void DataSet::last()
{
    checkBrowseMode();
    doBeforeScroll();
    // On an empty set the target is -1.
    moveTo(m_recordset.count() - 1);
    m_eof = true;
    m_bof = m_recordset.count() == 0;
    doAfterScroll();
}

int DataSet::moveBy(int distance)
{
    checkBrowseMode();
    doBeforeScroll();
    int moved = 0;
    const int n = m_recordset.count();
    const int pos = m_recordset.position();
    // Forward moves stop once EOF is set. Example: 5 rows at index 3, moveBy(3): target min(6, 4)
    // = 4, moved 1 < 3, so EOF is set and 1 is returned. A next() at the last row moves 0 and only
    // sets EOF.
    if (distance > 0 && !m_eof) {
        const int target = std::min(pos + distance, n - 1);
        moved = target - pos;
        if (moved < distance)
            m_eof = true;
        if (moved > 0)
            m_bof = false;
        moveTo(target);
    } else if (distance < 0 && !m_bof) {
        const int target = std::max(pos + distance, 0);
        moved = target - pos;
        if (moved > distance)
            m_bof = true;
        if (moved < 0)
            m_eof = false;
        moveTo(target);
    }
    // With no rows both flags are set, whatever the direction.
    if (n == 0)
        m_bof = m_eof = true;
    // Both scroll hooks fire even when nothing moved.
    doAfterScroll();
    return moved;
}

void DataSet::next()
{
    moveBy(1);
}

void DataSet::prior()
{
    moveBy(-1);
}

void DataSet::setRecNo(int recNo)
{
    checkBrowseMode();
    doBeforeScroll();
    moveTo(recNo - 1);
    // Both flags clear unless the set is empty; out-of-range numbers are left to the recordset.
    m_bof = m_eof = m_recordset.count() == 0;
    doAfterScroll();
}

DataSet::Bookmark DataSet::bookmark() const
{
    requireActive(this);
    // An empty set gives Bookmark(-1) without asking the recordset.
    if (m_recordset.count() == 0)
        return Bookmark(-1);
    return m_recordset.bookmark();
}

bool DataSet::bookmarkValid(Bookmark b) const
{
    return active() && m_recordset.bookmarkValid(b);
}

void DataSet::gotoBookmark(Bookmark b)
{
    checkBrowseMode();
    doBeforeScroll();
    const int before = m_recordset.position();
    if (!m_recordset.gotoBookmark(b))
        error(QCoreApplication::translate("dataset", "Закладка не найдена"));
    if (m_recordset.position() != before)
        dataEvent(DataEvent::DataSetScroll, nullptr, m_recordset.position() - before);
    // Both flags are cleared after any successful jump.
    m_bof = m_eof = false;
    doAfterScroll();
}

int DataSet::storedIndexOfDisplayRow(int row) const
{
    // While inserting, the new record takes display row m_insertIndex and later stored rows shift
    // down one. Example: inserting at 2 over 5 rows, display 2 gives -1 (the new record), display
    // 3 gives stored 2, and display 5 gives stored 4.
    if (m_state == DataSetState::Insert) {
        if (row == m_insertIndex)
            return -1;
        if (row > m_insertIndex)
            --row;
    }
    return row >= 0 && row < m_recordset.count() ? row : -1;
}

int DataSet::displayRowCount() const
{
    if (!active())
        return 0;
    return m_recordset.count() + (m_state == DataSetState::Insert ? 1 : 0);
}

int DataSet::displayRow() const
{
    if (!active())
        return -1;
    if (m_state == DataSetState::Insert)
        return m_insertIndex;
    return m_recordset.position();
}

void DataSet::gotoDisplayRow(int row)
{
    requireActive(this);
    if (row == displayRow())
        return;
    const int stored = storedIndexOfDisplayRow(row);
    if (stored < 0)
        return;
    // The row id is taken before checkBrowseMode, because posting an insert shifts indices; the id
    // is looked up again afterwards.
    const quint32 target = m_recordset.rowAt(stored);
    checkBrowseMode();
    const int index = m_recordset.indexOfRow(target);
    // If the row no longer shows (for instance, filtered out) or is already current, nothing moves
    // and no scroll hook fires.
    if (index < 0 || index == m_recordset.position())
        return;
    doBeforeScroll();
    moveTo(index);
    m_bof = m_eof = false;
    doAfterScroll();
}

// ---- sort and filter ----------------------------------------------------------------------------------

QString DataSet::sort() const
{
    return active() ? m_recordset.sort() : QString();
}

void DataSet::setSort(const QString &sortText)
{
    requireActive(this);
    checkBrowseMode();
    // A throwing sort leaves controls unnotified.
    m_recordset.setSort(sortText);
    dataEvent(DataEvent::DataSetChange);
}

void DataSet::applyFilter()
{
    // Before a cursor exists there is nothing to filter; open() calls this after openCursor.
    if (!m_recordset.isValid())
        return;
    // The text filter is cleared whenever filtering is off.
    m_recordset.setFilter(m_filtered ? m_filter : QString());
    if (m_filtered && OnFilterRecord) {
        // Field reads inside the handler go to m_contextStored, pointed at the candidate row. The
        // earlier value comes back on both return and throw, so later reads are unaffected.
        m_recordset.setFilterFunction([this](quint32 row) {
            const qint64 saved = m_contextStored;
            m_contextStored = row;
            bool accept = true;
            try {
                OnFilterRecord(this, accept);
            } catch (...) {
                m_contextStored = saved;
                throw;
            }
            m_contextStored = saved;
            return accept;
        });
    } else {
        m_recordset.setFilterFunction(nullptr);
    }
}

void DataSet::setFilter(const QString &text)
{
    // The text is always stored but applied only while open and filtered; applying it resets to
    // the first row.
    m_filter = text;
    if (active() && m_filtered) {
        checkBrowseMode();
        applyFilter();
        m_recordset.setPosition(0);
        m_bof = true;
        m_eof = m_recordset.count() == 0;
        dataEvent(DataEvent::DataSetChange);
    }
}

void DataSet::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (active()) {
        checkBrowseMode();
        applyFilter();
        m_recordset.setPosition(0);
        m_bof = true;
        m_eof = m_recordset.count() == 0;
        dataEvent(DataEvent::DataSetChange);
    }
}

// ---- editing ------------------------------------------------------------------------------------------

bool DataSet::canModify() const
{
    return active() && canModifyData();
}

void DataSet::startEditBuffer(bool inserting)
{
    // Sized to the field count and indexed by field index; a new record starts all Null.
    m_buffer.assign(m_fields.size(), nullVariant());
    if (!inserting) {
        for (Field *f : m_fields)
            m_buffer[static_cast<std::size_t>(f->index())] = f->value();
    }
    // The snapshot lets writeBufferToRecordset skip unchanged values.
    m_oldBuffer = m_buffer;
    m_modified = false;
}

void DataSet::clearBuffer()
{
    m_buffer.clear();
    m_oldBuffer.clear();
    m_insertIndex = -1;
    m_modified = false;
}

void DataSet::edit()
{
    requireActive(this);
    // Already editing: nothing happens. An empty set turns edit into insert.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (m_recordset.count() == 0) {
        insert();
        return;
    }
    if (!canModify())
        error(QCoreApplication::translate("dataset", "Невозможно изменить набор данных, доступный только для чтения"));
    doBeforeEdit();
    startEditBuffer(false);
    setState(DataSetState::Edit);
    dataEvent(DataEvent::RecordChange);
    doAfterEdit();
}

void DataSet::beginInsertAppend(bool append)
{
    checkBrowseMode();
    if (!canModify())
        error(QCoreApplication::translate("dataset", "Невозможно изменить набор данных, доступный только для чтения"));
    doBeforeInsert();
    doBeforeScroll();
    const int n = m_recordset.count();
    // Append goes after the last row, insert at the current one, or 0 when there is no position.
    // Example: 5 rows at index 2, insert gives 2, append gives 5.
    m_insertIndex = append ? n : std::max(m_recordset.position(), 0);
    startEditBuffer(true);
    calculateBuffer();
    // Assigned directly so that UpdateState is sent exactly once below; DataSetChange follows
    // because the display row count grew by one.
    m_state = DataSetState::Insert;
    m_bof = m_eof = false;
    dataEvent(DataEvent::UpdateState);
    dataEvent(DataEvent::DataSetChange);
    try {
        // If OnNewRecord throws (SilentAbort included), the insert is undone back to Browse and
        // AfterInsert does not fire.
        doOnNewRecord();
    } catch (...) {
        clearBuffer();
        m_state = DataSetState::Browse;
        dataEvent(DataEvent::UpdateState);
        dataEvent(DataEvent::DataSetChange);
        throw;
    }
    // Values set by OnNewRecord do not count as changes, so leaving an untouched new record
    // cancels it.
    m_modified = false;
    dataEvent(DataEvent::RecordChange);
    doAfterInsert();
    doAfterScroll();
}

void DataSet::insert()
{
    requireActive(this);
    beginInsertAppend(false);
}

void DataSet::append()
{
    requireActive(this);
    beginInsertAppend(true);
}

void DataSet::updateRecord()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        error(NotEditing());
    // Controls push the values they hold into the buffer.
    dataEvent(DataEvent::UpdateRecord);
}

void DataSet::collectPendingInput()
{
    if (active())
        dataEvent(DataEvent::CheckBrowseMode);
}

void DataSet::checkRequiredFields()
{
    for (Field *f : m_fields) {
        // Only writable, required data fields that are Null count. The first one gets focus and
        // throws, before anything is written.
        if (f->required() && !f->readOnly() && f->fieldKind() == FieldKind::Data && f->isNull()) {
            f->focusControl();
            error(formatMessage(QCoreApplication::translate("dataset", "Поле '%s' должно иметь значение"), {f->displayName()}));
        }
    }
}

void DataSet::writeBufferToRecordset()
{
    RowStore &store = m_recordset.store();
    quint32 row;
    if (m_state == DataSetState::Insert) {
        // Inserting creates the stored row at m_insertIndex; editing writes into the current row.
        row = m_recordset.insertRow(m_insertIndex);
    } else {
        row = m_recordset.currentRow();
    }
    for (Field *f : m_fields) {
        if (f->fieldKind() != FieldKind::Data || f->column() < 0)
            continue;
        const std::size_t i = static_cast<std::size_t>(f->index());
        // Editing skips unchanged values; inserting writes every bound data field, Nulls included.
        if (m_state == DataSetState::Edit && m_buffer[i] == m_oldBuffer[i])
            continue;
        store.setValue(row, f->column(), m_buffer[i]);
    }
}

void DataSet::internalPost()
{
    checkRequiredFields();
    writeBufferToRecordset();
}

void DataSet::post()
{
    requireActive(this);
    // Throws unless editing or inserting. If BeforePost or internalPost throws, the buffer and
    // state survive, because they are cleared only afterwards.
    updateRecord();
    dataEvent(DataEvent::CheckBrowseMode);
    doBeforePost();
    internalPost();
    clearBuffer();
    m_calcCache.clear();
    m_state = DataSetState::Browse;
    dataEvent(DataEvent::UpdateState);
    resync();
    doAfterPost();
}

void DataSet::cancel()
{
    // Outside edit or insert, cancel does nothing.
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    dataEvent(DataEvent::CheckBrowseMode);
    doBeforeCancel();
    // For an insert no stored row exists yet, so discarding the buffer is enough.
    clearBuffer();
    m_state = DataSetState::Browse;
    dataEvent(DataEvent::UpdateState);
    resync();
    doAfterCancel();
}

void DataSet::internalDelete()
{
    m_recordset.removeAt(m_recordset.position());
}

void DataSet::deleteRecord()
{
    requireActive(this);
    // Deleting an unposted insert only cancels it.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_recordset.count() == 0)
        error(QCoreApplication::translate("dataset", "Невозможно выполнить операцию над пустым набором данных"));
    if (!canModify())
        error(QCoreApplication::translate("dataset", "Невозможно изменить набор данных, доступный только для чтения"));
    dataEvent(DataEvent::CheckBrowseMode);
    doBeforeDelete();
    doBeforeScroll();
    internalDelete();
    clearBuffer();
    m_calcCache.clear();
    // Sends UpdateState only when the state actually changes.
    if (m_state != DataSetState::Browse) {
        m_state = DataSetState::Browse;
        dataEvent(DataEvent::UpdateState);
    }
    resync();
    doAfterDelete();
    doAfterScroll();
}

void DataSet::checkBrowseMode()
{
    requireActive(this);
    dataEvent(DataEvent::CheckBrowseMode);
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        updateRecord();
        // m_modified decides between post and cancel; an edit with no changes is cancelled, not
        // posted.
        if (m_modified)
            post();
        else
            cancel();
    }
}

void DataSet::resync()
{
    // Both flags are set when the set is empty and cleared otherwise.
    m_bof = m_eof = m_recordset.count() == 0;
    dataEvent(DataEvent::DataSetChange);
}

} // namespace qv::data
