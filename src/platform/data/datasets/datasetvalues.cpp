/*
 * Reads and writes a data set's field values according to where a read comes from: a calculation
 * pass, an explicit row context, the edit buffer of the record being edited or inserted, or the
 * stored rows. runCalcPass computes calculated and lookup values for one stored row. While it
 * runs, it points the value accessors at a scratch vector, and its results are cached per row; for
 * the edit buffer, calculateBuffer recomputes them in place. Writes go only to m_buffer. They are
 * validated with rollback, then trigger recalculation, change callbacks and a FieldChange event.
 */
#include "platform/data/datasets/dataset.h"

#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/datasethelpers.h"
#include <QCoreApplication>

// The data set's field values: reading and writing them by state, calculated and lookup fields, and
// searching the rows.

namespace qv::data {

using namespace datasethelpers;

namespace {

// Spreads key values over count fields. One field takes the variant as it is, even a list. More
// fields take it as a list padded with invalid variants, so count 3 with a two-element list gives
// [a, b, QVariant()].
QVariantList valueList(const QVariant &values, qsizetype count)
{
    if (count == 1)
        return {values};
    QVariantList list = values.toList();
    while (list.size() < count)
        list.append(QVariant());
    return list;
}

} // namespace

// ---- values -------------------------------------------------------------------------------------------

const QVariant &DataSet::bufferValue(const Field *field) const
{
    // at() checks the bounds, so a field that is not open (index -1) throws std::out_of_range
    // instead of reading past the buffer.
    return m_buffer.at(static_cast<std::size_t>(field->index()));
}

void DataSet::setBufferValue(const Field *field, const QVariant &value)
{
    m_buffer.at(static_cast<std::size_t>(field->index())) = value;
}

QVariant DataSet::fieldValue(const Field *field) const
{
    const int index = field->index();
    // A closed data set or a field that is not open reads as Null.
    if (!active() || index < 0)
        return nullVariant();
    if (m_calcPass) {
        // During a pass, non-data fields come from the scratch vector. So do data fields of the
        // edit buffer, since m_calcRow is -1 and the vector is m_buffer. Data fields of a stored
        // row are read straight from the store.
        if (field->fieldKind() != FieldKind::Data || m_calcRow < 0)
            return (*m_calcValues)[static_cast<std::size_t>(index)];
        return m_recordset.store().value(static_cast<quint32>(m_calcRow), field->column());
    }
    qint64 stored = -1;
    // An explicit stored-row context takes precedence over any display row.
    if (m_contextStored >= 0) {
        stored = m_contextStored;
    } else {
        const int row = m_contextRow >= 0 ? m_contextRow : displayRow();
        if (row < 0)
            return nullVariant();
        // The record being inserted or edited reads from the buffer, so values not yet posted are
        // visible.
        const bool editing = (m_state == DataSetState::Insert && row == m_insertIndex) ||
                             (m_state == DataSetState::Edit && row == m_recordset.position());
        if (editing)
            return m_buffer[static_cast<std::size_t>(index)];
        const int s = storedIndexOfDisplayRow(row);
        if (s < 0)
            return nullVariant();
        stored = m_recordset.rowAt(s);
    }
    if (field->fieldKind() == FieldKind::Data)
        return field->column() >= 0 ? m_recordset.store().value(static_cast<quint32>(stored), field->column()) : nullVariant();
    // Calculated and lookup values of a stored row come from the cache and are computed on the
    // first read.
    return calcValuesForRow(static_cast<quint32>(stored))[static_cast<std::size_t>(index)];
}

QVariant DataSet::fieldOldValue(const Field *field) const
{
    if (field->index() < 0)
        return nullVariant();
    // While editing, and with no row context or pass, the old value is the buffer's snapshot;
    // otherwise it equals the current value.
    if ((m_state == DataSetState::Edit || m_state == DataSetState::Insert) && m_contextRow < 0 && !m_calcPass)
        return m_oldBuffer[static_cast<std::size_t>(field->index())];
    return fieldValue(field);
}

void DataSet::setFieldValue(Field *field, const QVariant &value)
{
    if (field->index() < 0)
        error(formatMessage(QCoreApplication::translate("datasetvalues", "Поле '%s' не открыто в наборе данных"), {field->displayName()}));
    const std::size_t index = static_cast<std::size_t>(field->index());
    // Inside a pass, OnCalcFields may set only calculated and lookup fields; they go to the
    // scratch vector without validation or events.
    if (m_calcPass) {
        if (field->fieldKind() == FieldKind::Data)
            error(formatMessage(QCoreApplication::translate("datasetvalues", "Поле '%s' не может быть изменено"), {field->displayName()}));
        (*m_calcValues)[index] = convertValue(value, field->dataType());
        return;
    }
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        error(NotEditing());
    if (field->readOnly() && field->fieldKind() == FieldKind::Data)
        error(formatMessage(QCoreApplication::translate("datasetvalues", "Поле '%s' не может быть изменено"), {field->displayName()}));
    const QVariant converted = isUnassigned(value) ? nullVariant() : convertValue(value, field->dataType());
    // The previous value is kept so that a throwing OnValidate leaves the buffer as it was; the
    // validator itself already sees the new value in the buffer.
    const QVariant previous = m_buffer[index];
    m_buffer[index] = converted;
    if (field->OnValidate) {
        try {
            field->OnValidate(field);
        } catch (...) {
            m_buffer[index] = previous;
            throw;
        }
    }
    // Only data fields mark the record modified and trigger recalculation of the buffer.
    if (field->fieldKind() == FieldKind::Data) {
        m_modified = true;
        if (m_autoCalcFields)
            calculateBuffer();
    }
    if (field->OnChange)
        field->OnChange(field);
    dataEvent(DataEvent::FieldChange, field);
}

void DataSet::runCalcPass(qint64 row, std::vector<QVariant> &values) const
{
    // The method is const but switches the pass state (and, through const_cast, m_state) for the
    // duration of the pass.
    auto *self = const_cast<DataSet *>(this);
    const bool savedPass = m_calcPass;
    const qint64 savedRow = m_calcRow;
    std::vector<QVariant> *savedValues = m_calcValues;
    const DataSetState savedState = m_state;
    m_calcPass = true;
    m_calcRow = row;
    m_calcValues = &values;
    // The destructor restores the saved pass state and m_state even when OnCalcFields throws, so
    // nested passes each get their own state back.
    struct Restore {
        const DataSet *ds;
        bool pass;
        qint64 row;
        std::vector<QVariant> *values;
        DataSetState state;
        ~Restore()
        {
            ds->m_calcPass = pass;
            ds->m_calcRow = row;
            ds->m_calcValues = values;
            const_cast<DataSet *>(ds)->m_state = state;
        }
    } restore{this, savedPass, savedRow, savedValues, savedState};
    // Calculated fields start from Null, and lookups are filled before OnCalcFields runs so the
    // handler can read them.
    for (Field *f : m_fields) {
        if (f->fieldKind() == FieldKind::Calculated)
            values[static_cast<std::size_t>(f->index())] = nullVariant();
    }
    for (Field *f : m_fields) {
        if (f->fieldKind() == FieldKind::Lookup)
            values[static_cast<std::size_t>(f->index())] = lookupValue(f);
    }
    if (OnCalcFields) {
        self->m_state = DataSetState::CalcFields;
        self->OnCalcFields(self);
    }
}

const std::vector<QVariant> &DataSet::calcValuesForRow(quint32 row) const
{
    auto it = m_calcCache.find(row);
    if (it != m_calcCache.end())
        return *it;
    std::vector<QVariant> values(m_fields.size());
    runCalcPass(row, values);
    return *m_calcCache.insert(row, std::move(values));
}

void DataSet::calculateBuffer()
{
    if (!hasCalculatedFields())
        return;
    // Row -1 makes fieldValue read data fields from the buffer itself during the pass.
    runCalcPass(-1, m_buffer);
}

QVariant DataSet::lookupValue(const Field *field) const
{
    DataSet *target = field->lookupDataSet();
    // A missing or closed target, or no key fields, gives Null without searching.
    if (!target || !target->active() || field->keyFields().isEmpty())
        return nullVariant();
    QVariantList keys;
    for (const QString &name : splitNames(field->keyFields())) {
        const Field *k = findField(name);
        if (!k)
            return nullVariant();
        const QVariant v = k->value();
        // Any Null or empty key value gives Null rather than matching rows.
        if (isNullOrEmpty(v))
            return nullVariant();
        keys.append(v);
    }
    // A single key is passed bare, matching valueList's rule for one field.
    const QVariant key = keys.size() == 1 ? keys.first() : QVariant(keys);
    try {
        return target->lookup(field->lookupKeyFields(), key, field->lookupResultField());
    } catch (const DataError &) {
        return nullVariant();
    }
}

// ---- search -------------------------------------------------------------------------------------------

int DataSet::findRecord(const QList<Field *> &fields, const QVariantList &values, LocateOptions options) const
{
    bool allData = true;
    std::vector<int> columns;
    for (Field *f : fields) {
        // The fast path needs every key to be a data field with a stored column.
        allData = allData && f->fieldKind() == FieldKind::Data && f->column() >= 0;
        columns.push_back(f->column());
    }
    if (allData)
        return m_recordset.find(columns, values, options);
    // The slow path reads each display row through withDisplayRow and returns the first match as a
    // display row.
    for (int i = 0; i < m_recordset.count(); ++i) {
        const bool match = withDisplayRow(i, [&] {
            for (qsizetype k = 0; k < fields.size(); ++k) {
                const QVariant v = fields[k]->value();
                const QVariant want = values[k];
                // Null and empty values match only each other; all other values are compared as
                // text, and PartialKey matches a prefix, so "Sm" matches "Smith".
                if (isNullOrEmpty(v) || isNullOrEmpty(want)) {
                    if (isNullOrEmpty(v) != isNullOrEmpty(want))
                        return false;
                    continue;
                }
                const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
                if (options.testFlag(LocateOption::PartialKey) ? !v.toString().startsWith(want.toString(), cs)
                                                              : v.toString().compare(want.toString(), cs) != 0)
                    return false;
            }
            return true;
        });
        if (match)
            return i;
    }
    return -1;
}

bool DataSet::locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    checkBrowseMode();
    doBeforeScroll();
    const QList<Field *> fields = fieldList(keyFields);
    const int found = findRecord(fields, valueList(keyValues, fields.size()), options);
    if (found < 0)
        return false;
    // On a miss the method returned false above without moving; a match moves, clears both end
    // flags and runs the after-scroll step.
    moveTo(found);
    m_bof = m_eof = false;
    doAfterScroll();
    return true;
}

QVariant DataSet::lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    requireActive(this);
    const QList<Field *> fields = fieldList(keyFields);
    for (Field *f : fields) {
        // Only data fields with a stored column can be keys here; any other key gives Null.
        if (f->fieldKind() != FieldKind::Data || f->column() < 0)
            return nullVariant();
    }
    const int found = findRecord(fields, valueList(keyValues, fields.size()), {});
    if (found < 0)
        return nullVariant();
    // Every key is a data field here, so the match comes from the stored rows, which do not count
    // the row being inserted. From m_insertIndex on, display rows are one further: insert at 3 and
    // match 5 gives display row 6.
    const int row = (m_state == DataSetState::Insert && found >= m_insertIndex) ? found + 1 : found;
    return withDisplayRow(row, [&] { return fieldValues(resultFields); });
}

} // namespace qv::data
