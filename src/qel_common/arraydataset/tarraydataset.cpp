/*
 * Keeps a shared array of elements (lists of QVariant) and a RowStore-backed recordset in step.
 * openCursor copies each element into a stored row and gives it array id 1..n. m_order maps
 * element positions to ids, m_posOfId maps ids back to positions and is rebuilt lazily, and
 * m_records ties each stored row to its id and a changed mark. Outside cached mode, post, delete
 * and move go through insertElement, removeElement and writeElement at once. In cached mode they
 * only mark records and queue deletions until applyRecords. Searches read stored cells directly
 * and switch the display row only for keys that are not stored.
 */
#include "qel_common/arraydataset/tarraydataset.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "qel_common/arraydataset/tarrayblobstream.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <algorithm>

using namespace qv::data;

namespace {

// The types whose values the data set exchanges between a row's Variants and its fields.
bool arrayFieldTypeSupported(FieldType type)
{
    // Any type not listed here makes checkFieldTypes reject a data field of that type at open.
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Guid:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Word:
    case FieldType::Boolean:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Memo:
    case FieldType::Graphic:
    case FieldType::FmtMemo:
    case FieldType::ParadoxOle:
    case FieldType::DBaseOle:
    case FieldType::TypedBinary:
    case FieldType::OraBlob:
    case FieldType::OraClob:
    case FieldType::WideMemo:
    case FieldType::WideString:
    case FieldType::LargeInt:
    case FieldType::Variant:
    case FieldType::Interface:
    case FieldType::IDispatch:
        return true;
    default:
        return false;
    }
}

// A date, time or date-time whose value as a day count from 30.12.1899 is 0.
bool isZeroDateTime(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate() == QDate(1899, 12, 30);
    case QMetaType::QTime:
        return v.toTime() == QTime(0, 0);
    case QMetaType::QDateTime:
        return v.toDateTime() == QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    default:
        return false;
    }
}

// With one key field the whole value is the key, even a list. With more, the value is read as a
// list and padded with Null up to count. Example: three key fields and [1, 2] give [1, 2, Null].
QVariantList arrayKeyValues(const QVariant &values, qsizetype count)
{
    if (count == 1)
        return {values};
    QVariantList list = values.toList();
    while (list.size() < count)
        list.append(qv::nullVariant());
    return list;
}

} // namespace

TArrayDataSet::TArrayDataSet(QObject *parent) : DataSet(parent) {}

TArrayDataSet::~TArrayDataSet()
{
    // Only with AutoClear is the shared array emptied, and then every other holder of it sees it
    // empty too.
    if (m_autoClear && m_array)
        m_array->clear();
}

// ---- type binding -------------------------------------------------------------------------------------

QString TArrayDataSet::ArrayTypeName() const
{
    return m_arrayType ? m_arrayType->name : QString();
}

void TArrayDataSet::setArrayTypeName(const QString &name)
{
    if (name.isEmpty()) {
        m_arrayType = nullptr;
        return;
    }
    const TArrayTypeInfo *type = FindArrayType(name);
    if (!type)
        throw qv::Exception(qv::formatMessage(tr("Незарегистрированный тип массива %s"), {name}));
    // Only a two-level type is accepted: the array's elements must be dynamic arrays whose own
    // elements are Variant. Each level is checked before it is used.
    const TArrayTypeInfo *element = type->elementType;
    if (!element)
        throw qv::Exception(tr("Неизвестный тип элементов массива"));
    if (element->kind != TArrayTypeKind::DynArray)
        throw qv::Exception(qv::formatMessage(tr("Тип элементов массива %s не поддерживается"), {element->name}));
    if (!element->elementType)
        throw qv::Exception(tr("Неизвестный тип элементов вложенного массива"));
    if (element->elementType->kind != TArrayTypeKind::Variant)
        throw qv::Exception(qv::formatMessage(tr("Тип элементов массива %s не поддерживается"), {element->name}));
    m_arrayType = type;
}

// ---- settings -----------------------------------------------------------------------------------------

void TArrayDataSet::setCachedUpdates(bool on)
{
    if (m_cachedUpdates == on)
        return;
    // Closing drops the records, m_records and the deleted list, so pending cached changes are
    // lost, not applied.
    close();
    m_cachedUpdates = on;
}

void TArrayDataSet::setReadOnly(bool on)
{
    if (readOnly() == on)
        return;
    if (active())
        checkBrowseMode();
    DataSet::setReadOnly(on);
    if (active())
        dataEvent(DataEvent::UpdateState);
}

bool TArrayDataSet::canModifyData() const
{
    return !readOnly();
}

// ---- open and close -----------------------------------------------------------------------------------

void TArrayDataSet::checkElementType() const
{
    if (!m_arrayType)
        throw qv::Exception(tr("Не указан тип элементов массива"));
}

void TArrayDataSet::checkFieldTypes() const
{
    for (Field *f : fields()) {
        if (f->fieldKind() == FieldKind::Data && !arrayFieldTypeSupported(f->dataType()))
            throw DataError(qv::formatMessage(tr("Тип поля '%s' не поддерживается"), {fieldTypeName(f->dataType())}));
    }
}

void TArrayDataSet::openCursor()
{
    checkElementType();
    checkFieldTypes();
    // The array is taken from a running refresh first, then from OnGetArray. Without either, a new
    // empty array is used, held only by this data set.
    std::shared_ptr<TVariantRows> array = m_refreshArray ? m_refreshArray : OnGetArray ? OnGetArray(this) : nullptr;
    if (!array)
        array = std::make_shared<TVariantRows>();

    QList<ColumnInfo> columns;
    m_columns.clear();
    // Every field gets a slot. Example: fields [Calc(0), A(1), B(2)] with Calc not a data field
    // give m_valuePos [0, 0, 1], so A and B take positions 0 and 1 and Calc keeps its own index.
    m_valuePos.assign(static_cast<std::size_t>(fieldCount()), 0);
    int position = 0;
    for (Field *f : fields()) {
        if (f->fieldKind() == FieldKind::Data) {
            ColumnInfo info;
            info.name = f->fieldName();
            info.type = f->dataType();
            info.size = f->size();
            info.precision = f->precision();
            columns.append(info);
            const FieldType t = f->dataType();
            StoredColumn c;
            c.pos = position;
            c.type = t;
            // Only string types are cut, to the field's size. Other types get 0, which means not
            // cut.
            c.cut = isStringType(t) ? f->size() : 0;
            // plainText and plainInteger choose the direct cell writes in fillRow.
            c.plainText = t == FieldType::String || t == FieldType::WideString || t == FieldType::Memo ||
                          t == FieldType::WideMemo;
            c.plainInteger = t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::AutoInc;
            m_columns.push_back(c);
            m_valuePos[static_cast<std::size_t>(f->index())] = position++;
        } else {
            m_valuePos[static_cast<std::size_t>(f->index())] = f->index();
        }
    }
    m_dataFieldCount = position;

    m_array = std::move(array);
    m_recordset = Recordset(std::make_shared<RowStore>(columns));
    const quint32 n = static_cast<quint32>(m_array->size());
    RowStore &store = m_recordset.store();
    store.reserve(n);
    // The rows are appended empty and filled below. Ids start at 1 because 0 marks a record
    // without an element.
    store.appendRows(n);
    m_records.assign(n, RecordIndex{});
    m_order.resize(n);
    m_deleted.clear();
    for (quint32 i = 0; i < n; ++i) {
        m_order[i] = i + 1;
        m_records[i].arrayId = i + 1;
        fillRow(i, m_array->at(i));
    }
    // New ids continue from n, so an id is not reused before the next open.
    m_lastArrayId = n;
    m_posDirty = true;
    m_recordset.rebuild();
}

void TArrayDataSet::closeCursor()
{
    // The array is emptied through AutoClear before the reference to it is dropped.
    if (m_autoClear && m_array)
        m_array->clear();
    m_array.reset();
    m_records.clear();
    m_order.clear();
    m_deleted.clear();
    m_posOfId.clear();
    m_posDirty = true;
    m_lastArrayId = 0;
    DataSet::closeCursor();
}

void TArrayDataSet::internalRefresh()
{
    // Only closing discards pending changes: with any pending, the records stay as they are.
    if (UpdatesPending())
        return;
    // Otherwise the records are read again from the array the data set holds (not a new one asked of
    // OnGetArray), and the refresh must not empty it on the way.
    const bool autoClear = m_autoClear;
    m_autoClear = false;
    m_refreshArray = m_array;
    // Restore puts AutoClear back and drops m_refreshArray on every exit, even when
    // DataSet::internalRefresh throws, so a later open asks OnGetArray again.
    struct Restore {
        TArrayDataSet *ds;
        bool autoClear;
        ~Restore()
        {
            ds->m_autoClear = autoClear;
            ds->m_refreshArray.reset();
        }
    } restore{this, autoClear};
    DataSet::internalRefresh();
}

// ---- rows and elements --------------------------------------------------------------------------------

// Reads an element into a stored row: a value position beyond the row's end reads Null; texts are cut to
// the field's size.
void TArrayDataSet::fillRow(quint32 row, const TVariantArray &element)
{
    RowStore &store = m_recordset.store();
    for (const StoredColumn &c : m_columns) {
        // Example: an element of 2 values read into 3 data fields leaves the third column Null.
        if (c.pos >= element.size()) {
            store.setNull(row, c.pos);
            continue;
        }
        const QVariant &v = element.at(c.pos);
        // Values already of the column's natural kind go straight into their cells (opening reads every
        // value of the array); the rest are converted.
        switch (v.metaType().id()) {
        case QMetaType::QString:
            if (c.plainText) {
                const QString &text = *static_cast<const QString *>(v.constData());
                // Example: a field of size 5 and the value "abcdefg" store "abcde".
                store.setText(row, c.pos, c.cut > 0 ? QStringView(text).left(c.cut) : QStringView(text));
                continue;
            }
            break;
        case QMetaType::Int:
            if (c.plainInteger) {
                store.setInteger(row, c.pos, *static_cast<const int *>(v.constData()));
                continue;
            }
            break;
        case QMetaType::LongLong:
            if (c.plainInteger) {
                store.setInteger(row, c.pos, *static_cast<const qlonglong *>(v.constData()));
                continue;
            }
            break;
        case QMetaType::Bool:
            if (c.type == FieldType::Boolean) {
                store.setInteger(row, c.pos, *static_cast<const bool *>(v.constData()) ? 1 : 0);
                continue;
            }
            break;
        case QMetaType::Double:
            if (c.type == FieldType::Float) {
                store.setReal(row, c.pos, *static_cast<const double *>(v.constData()));
                continue;
            }
            break;
        case QMetaType::QDate: {
            const QDate &date = *static_cast<const QDate *>(v.constData());
            // A valid date is stored as a day count from RowStore::DateEpochJulianDay. An invalid
            // date falls through to the general conversion below.
            if (c.type == FieldType::Date && date.isValid()) {
                store.setInteger(row, c.pos, date.toJulianDay() - RowStore::DateEpochJulianDay);
                continue;
            }
            break;
        }
        default:
            break;
        }
        // Texts that missed the direct path, such as a string bound for a column that is not
        // plainText, are still cut to the column's length.
        if (c.cut > 0 && v.metaType().id() == QMetaType::QString)
            store.setValue(row, c.pos, v.toString().left(c.cut));
        else
            store.setValue(row, c.pos, v);
    }
}

int TArrayDataSet::storedColumn(const Field *field) const
{
    const std::size_t index = static_cast<std::size_t>(field->index());
    // Gives -1 for non-data fields, for fields whose index lies beyond the last open, and for
    // positions past the recordset's columns.
    if (field->fieldKind() != FieldKind::Data || index >= m_valuePos.size())
        return -1;
    const int pos = m_valuePos[index];
    return pos < m_recordset.columnCount() ? pos : -1;
}

TArrayDataSet::RecordIndex &TArrayDataSet::recordOf(quint32 row)
{
    // m_records grows lazily to cover rows appended after open. New rows get a default
    // RecordIndex, with id 0 and not changed.
    if (m_records.size() < m_recordset.store().size())
        m_records.resize(m_recordset.store().size());
    return m_records[row];
}

int TArrayDataSet::elementPos(quint32 arrayId) const
{
    if (m_posDirty) {
        // Example: m_order [3, 1] with m_lastArrayId 3 gives m_posOfId [-1, 1, -1, 0]. Ids of
        // removed elements stay -1.
        m_posOfId.assign(m_lastArrayId + 1, -1);
        for (std::size_t i = 0; i < m_order.size(); ++i)
            m_posOfId[m_order[i]] = static_cast<int>(i);
        m_posDirty = false;
    }
    return arrayId < m_posOfId.size() ? m_posOfId[arrayId] : -1;
}

int TArrayDataSet::elementPosBefore(int index) const
{
    const int n = m_recordset.count();
    // Example: records [A (pos 0), new (id 0), B (pos 1)]. Inserting after A scans from index 1,
    // skips the id-0 record and returns 1, so the new element goes before B.
    for (int i = std::max(index, 0); i < n; ++i) {
        const quint32 id = m_records[m_recordset.rowAt(i)].arrayId;
        if (id != 0) {
            const int pos = elementPos(id);
            if (pos >= 0)
                return pos;
        }
    }
    return static_cast<int>(m_array->size());
}

void TArrayDataSet::insertElement(int pos, quint32 arrayId, const TVariantArray &element)
{
    // Only an append keeps the cached positions valid, by adding one entry. A middle insert shifts
    // later elements, so the map is marked for a rebuild.
    const bool atEnd = pos >= m_array->size();
    if (atEnd) {
        pos = static_cast<int>(m_array->size());
        m_array->append(element);
        m_order.push_back(arrayId);
    } else {
        m_array->insert(pos, element);
        m_order.insert(m_order.begin() + pos, arrayId);
    }
    if (atEnd && !m_posDirty) {
        if (m_posOfId.size() <= arrayId)
            m_posOfId.resize(arrayId + 1, -1);
        m_posOfId[arrayId] = pos;
    } else {
        m_posDirty = true;
    }
}

void TArrayDataSet::removeElement(int pos)
{
    m_array->removeAt(pos);
    m_order.erase(m_order.begin() + pos);
    m_posDirty = true;
}

// Writes every data field of a stored row into the element at pos. A short row is first lengthened to
// one slot per data field.
void TArrayDataSet::writeElement(int pos, quint32 row)
{
    TVariantArray &element = (*m_array)[pos];
    while (element.size() < m_dataFieldCount)
        element.append(qv::nullVariant());
    const RowStore &store = m_recordset.store();
    for (Field *f : fields()) {
        // storedColumn is also the value position, so each data field lands in its own slot of the
        // element.
        const int pos = storedColumn(f);
        if (pos >= 0)
            element[pos] = store.value(row, pos);
    }
}

quint32 TArrayDataSet::addRecord(const TVariantArray &element, quint32 arrayId)
{
    const quint32 row = m_recordset.store().appendRow();
    // The record starts with its element's id and no changed mark. Callers place it in the record
    // order themselves.
    recordOf(row) = RecordIndex{arrayId, false};
    fillRow(row, element);
    return row;
}

// ---- posting and deleting -----------------------------------------------------------------------------

bool TArrayDataSet::countsAsNull(const QVariant &value) const
{
    // With the default flags, Null, empty text and numeric 0 count as null. false never does. Byte
    // arrays and dates are kept out of the numeric test.
    if (qv::isNullOrEmpty(value))
        return true;
    const int type = value.metaType().id();
    if (type == QMetaType::QString)
        return (m_nullValues & nvEmptyString) && value.toString().isEmpty();
    if (type == QMetaType::Bool)
        return false;
    if ((m_nullValues & nvZero) && value.canConvert<double>() && type != QMetaType::QByteArray &&
        type != QMetaType::QDate && type != QMetaType::QTime && type != QMetaType::QDateTime) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok && d == 0.0;
    }
    return false;
}

// Clears the fields whose values NullValues counts as "no value": empty texts, numbers that are 0 and
// dates at day 0.
void TArrayDataSet::clearNullCountingValues()
{
    if (!m_nullValues)
        return;
    for (Field *f : fields()) {
        // Non-data, read-only and already null fields are left alone.
        if (f->fieldKind() != FieldKind::Data || !f->canModify() || f->isNull())
            continue;
        const FieldType type = f->dataType();
        const QVariant v = f->value();
        bool clear = false;
        if (isStringType(type))
            clear = (m_nullValues & nvEmptyString) && v.toString().isEmpty();
        else if (isNumericType(type) && type != FieldType::Boolean)
            clear = (m_nullValues & nvZero) && v.toDouble() == 0.0;
        else if (isDateTimeType(type))
            clear = (m_nullValues & nvZero) && isZeroDateTime(v);
        if (clear)
            f->clear();
    }
}

void TArrayDataSet::internalPost()
{
    // Null-counting values are cleared before the required check, so that check sees them cleared.
    clearNullCountingValues();
    checkRequiredFields();
    const bool inserting = isInserting();
    writeBufferToRecordset();
    const quint32 row = m_recordset.currentRow();
    RecordIndex &record = recordOf(row);
    if (inserting) {
        if (m_cachedUpdates) {
            // A cached insert has no element yet. Id 0 with the changed mark makes applyRecords
            // create it.
            record = RecordIndex{0, true};
            return;
        }
        const quint32 id = ++m_lastArrayId;
        // The new element goes before the element of the next record that has one, so array order
        // follows record order.
        const int pos = elementPosBefore(m_recordset.position() + 1);
        // The element is inserted empty, and writeElement then lengthens it to one slot per data
        // field.
        insertElement(pos, id, {});
        record = RecordIndex{id, false};
        writeElement(pos, row);
        return;
    }
    // While applyRecords runs (m_applying), an update writes to its element even in cached mode.
    if (m_cachedUpdates && !m_applying) {
        record.changed = true;
        return;
    }
    const int pos = elementPos(record.arrayId);
    // A record whose element is not in the array is not written.
    if (pos >= 0)
        writeElement(pos, row);
}

void TArrayDataSet::internalDelete()
{
    const quint32 row = m_recordset.currentRow();
    const RecordIndex record = recordOf(row);
    // A record inserted in cached mode has id 0 and no element, so deleting it only drops its
    // pending insert.
    if (record.arrayId != 0) {
        if (m_cachedUpdates) {
            m_deleted.push_back(record.arrayId);
        } else {
            const int pos = elementPos(record.arrayId);
            if (pos >= 0)
                removeElement(pos);
        }
    }
    // Clearing the record's index removes any changed mark, so UpdatesPending no longer counts the
    // row.
    m_records[row] = RecordIndex{};
    DataSet::internalDelete();
}

// ---- public operations --------------------------------------------------------------------------------

int TArrayDataSet::GetFieldValueIndex(const Field *field) const
{
    const int index = field ? field->index() : -1;
    if (index < 0 || static_cast<std::size_t>(index) >= m_valuePos.size())
        throw qv::Exception(objectName() + (field ? field->fieldName() : QString()));
    return m_valuePos[static_cast<std::size_t>(index)];
}

QVariant TArrayDataSet::GetFieldValueAt(const QString &fieldName, int recNo) const
{
    if (!active())
        return qv::nullVariant();
    Field *f = fieldByName(fieldName);
    const int index = recNo - 1;
    if (index < 0 || index >= m_recordset.count())
        return qv::nullVariant();
    // Stored fields are read straight from their cell. Other fields need their record to be
    // current. While inserting, the inserted row takes a display slot, so later records shift by
    // one. Example: inserting at display 2, recNo 4 means index 3 and display 4.
    if (f->fieldKind() == FieldKind::Data && f->column() >= 0)
        return m_recordset.store().value(m_recordset.rowAt(index), f->column());
    const int insertAt = state() == DataSetState::Insert ? displayRow() : -1;
    const int display = insertAt >= 0 && index >= insertAt ? index + 1 : index;
    return withDisplayRow(display, [f] { return f->value(); });
}

void TArrayDataSet::AppendRows(const TVariantRows &rows)
{
    checkBrowseMode();
    // The saved position is restored afterwards, clamped to 0 when there were no records.
    const int saved = m_recordset.position();
    for (const TVariantArray &element : rows) {
        const quint32 id = ++m_lastArrayId;
        // The element goes to the array's end and the record to the last place. Neither gets a
        // changed mark, so nothing becomes pending.
        insertElement(static_cast<int>(m_array->size()), id, element);
        const quint32 row = addRecord(element, id);
        m_recordset.placeRow(row, m_recordset.count());
    }
    m_recordset.setPosition(std::max(saved, 0));
    resync();
}

void TArrayDataSet::MoveRecord(int fromRecNo, int toRecNo)
{
    checkBrowseMode();
    const int n = m_recordset.count();
    const int from = fromRecNo - 1;
    if (from < 0 || from >= n)
        throw DataError(tr("No Records"));
    // Example: with 5 records, MoveRecord(2, 9) gives from 1 and to 4, the last place.
    const int to = std::clamp(toRecNo - 1, 0, n - 1);
    const int saved = m_recordset.position();
    if (m_cachedUpdates) {
        // In cached mode only the record order changes. The array keeps its order.
        m_recordset.moveRow(from, to);
    } else {
        // The element leaves the array with its record and comes back as a new record.
        const quint32 oldRow = m_recordset.rowAt(from);
        const quint32 id = m_records[oldRow].arrayId;
        const int oldPos = elementPos(id);
        TVariantArray element;
        if (oldPos >= 0) {
            element = m_array->at(oldPos);
            removeElement(oldPos);
        }
        RowStore &store = m_recordset.store();
        // The copy keeps the array id but is a new stored row, so the record's bookmark changes.
        const quint32 row = store.appendRow();
        for (int c = 0; c < store.columnCount(); ++c)
            store.setValue(row, c, store.value(oldRow, c));
        recordOf(row) = RecordIndex{id, false};
        m_records[oldRow] = RecordIndex{};
        m_recordset.removeAt(from);
        m_recordset.placeRow(row, to);
        // The element is put back before the element of the record that follows the new place. If
        // it was not in the array, an empty element is inserted.
        insertElement(elementPosBefore(to + 1), id, element);
    }
    // The position is restored by index, so the current record can now be a different one.
    m_recordset.setPosition(saved);
    resync();
}

// ---- cursor, bookmarks and search ---------------------------------------------------------------------

int TArrayDataSet::recNo() const
{
    if (!active() || state() == DataSetState::Insert || m_recordset.count() == 0)
        return 0;
    return std::max(m_recordset.position(), 0) + 1;
}

int TArrayDataSet::recordCount() const
{
    return active() ? m_recordset.count() : -1;
}

void TArrayDataSet::gotoBookmark(Bookmark b)
{
    checkBrowseMode();
    if (!m_recordset.bookmarkValid(b))
        throw DataError(tr("Bookmark not found"));
    DataSet::gotoBookmark(b);
}

int TArrayDataSet::findRecord(const QList<Field *> &keyFields, const QVariantList &values, LocateOptions options) const
{
    const int n = m_recordset.count();
    // With no records or no key fields, nothing is searched and -1 is returned.
    if (n == 0 || keyFields.isEmpty())
        return -1;
    struct Key {
        Field *field;
        bool text;
        QString textKey;
        QVariant key;
        bool keyNull;
    };
    std::vector<Key> keys;
    bool readsCalculated = false;
    for (qsizetype k = 0; k < keyFields.size(); ++k) {
        Field *f = keyFields[k];
        const QVariant &want = k < values.size() ? values[k] : qv::nullVariant();
        Key key{f, isStringType(f->dataType()), {}, {}, false};
        if (key.text) {
            // A Null or empty text key becomes empty text, which matches a Null text cell because
            // that cell reads as an empty view.
            key.textKey = qv::isNullOrEmpty(want) ? QString() : want.toString();
        } else {
            try {
                // Non-text keys are converted once to the field's type, before any row is read.
                key.key = convertValue(want, f->dataType());
            } catch (const DataError &) {
                return -1; // a key that does not convert matches no record
            }
            key.keyNull = countsAsNull(key.key);
        }
        // Any key that is not stored forces every test to switch the display row.
        readsCalculated = readsCalculated || f->fieldKind() != FieldKind::Data || f->column() < 0;
        keys.push_back(std::move(key));
    }
    QCollator collator{QLocale()};
    // Texts are compared with the current locale's collation. Only the case sensitivity depends on
    // the options.
    collator.setCaseSensitivity(options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive
                                                                                : Qt::CaseSensitive);
    const bool partial = options.testFlag(LocateOption::PartialKey);
    const RowStore &store = m_recordset.store();
    const int insertAt = state() == DataSetState::Insert ? displayRow() : -1;

    auto matchesRow = [&](int index) {
        const quint32 row = m_recordset.rowAt(index);
        for (const Key &key : keys) {
            const Field *f = key.field;
            const bool stored = f->fieldKind() == FieldKind::Data && f->column() >= 0;
            if (key.text) {
                QString owned;
                QStringView text;
                if (stored && store.kind(f->column()) == StorageKind::Text) {
                    if (!store.isNull(row, f->column()))
                        text = store.text(row, f->column());
                } else {
                    owned = stored ? store.value(row, f->column()).toString() : f->value().toString();
                    text = owned;
                }
                if (partial)
                    text = text.left(key.textKey.size());
                if (collator.compare(text, key.textKey) != 0)
                    return false;
                continue;
            }
            const QVariant v = stored ? store.value(row, f->column()) : f->value();
            const bool vNull = countsAsNull(v);
            // Nulls are judged by countsAsNull. With nvZero, a key of 0 therefore matches a Null
            // cell.
            if (vNull || key.keyNull) {
                if (vNull && key.keyNull)
                    continue;
                return false;
            }
            // Values must compare as Equivalent. Unordered or different kinds do not match.
            if (QVariant::compare(v, key.key) != QPartialOrdering::Equivalent)
                return false;
        }
        return true;
    };
    auto test = [&](int index) {
        try {
            if (!readsCalculated)
                return matchesRow(index);
            const int display = insertAt >= 0 && index >= insertAt ? index + 1 : index;
            return withDisplayRow(display, [&] { return matchesRow(index); });
        } catch (...) {
            return false; // a value that cannot be compared is no match
        }
    };

    int tested = -1;
    // The current record is tested first, unless inserting or LocateFromFirst is set. The scan
    // from the first record then skips it, so a current match wins over an earlier one.
    if (state() != DataSetState::Insert && !m_locateFromFirst) {
        const int current = m_recordset.position();
        if (current >= 0) {
            if (test(current))
                return current;
            tested = current;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (i != tested && test(i))
            return i;
    }
    return -1;
}

QVariant TArrayDataSet::lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    if (!active())
        throw DataError(tr("Невозможно выполнить операцию над закрытым набором данных"));
    const QList<Field *> keys = fieldList(keyFields);
    const int found = findRecord(keys, arrayKeyValues(keyValues, keys.size()), {});
    if (found < 0)
        return qv::nullVariant();
    // Record numbers start at 1.
    if (resultFields.trimmed().isEmpty())
        return found + 1;
    const int insertAt = state() == DataSetState::Insert ? displayRow() : -1;
    const int display = insertAt >= 0 && found >= insertAt ? found + 1 : found;
    return withDisplayRow(display, [&] { return fieldValues(resultFields); });
}

// ---- cached updates -----------------------------------------------------------------------------------

bool TArrayDataSet::UpdatesPending() const
{
    if (!active())
        return false;
    // Queued deletions alone count as pending.
    if (!m_deleted.empty())
        return true;
    const RowStore &store = m_recordset.store();
    // m_records may be shorter than the store because it grows lazily. Deleted stored rows are
    // skipped.
    const quint32 n = std::min<quint32>(store.size(), static_cast<quint32>(m_records.size()));
    for (quint32 row = 0; row < n; ++row) {
        if (m_records[row].changed && !store.isDeleted(row))
            return true;
    }
    return false;
}

void TArrayDataSet::ApplyUpdates()
{
    checkBrowseMode();
    // With nothing pending there is no application and no resync.
    if (!UpdatesPending())
        return;
    try {
        applyRecords();
    } catch (...) {
        // The records are resynced after a failed application too, then the error is passed on.
        resync();
        throw;
    }
    resync();
}

// Writes the pending changes into the array. A change leaves the pending state only once its
// OnApplyRecord call has returned: when the handler throws, its deletion stays on the deleted list, its
// inserted element comes out of the array again and its updated element gets its former values back.
bool TArrayDataSet::applyRecords()
{
    const int savedPos = m_recordset.position();
    m_applying = true;
    // Restore clears m_applying and puts the position back on every exit, including an exception
    // from OnApplyRecord.
    struct Restore {
        TArrayDataSet *ds;
        int pos;
        ~Restore()
        {
            ds->m_applying = false;
            ds->m_recordset.setPosition(pos);
        }
    } restore{this, savedPos};

    bool applied = false;
    while (!m_deleted.empty()) {
        const quint32 id = m_deleted.back();
        const int pos = elementPos(id);
        // An id whose element is already gone is dropped from the list without a handler call.
        if (pos >= 0) {
            QVariant value = QVariant::fromValue(m_array->at(pos));
            if (OnApplyRecord)
                OnApplyRecord(this, value, urDelete);
            removeElement(elementPos(id));
            applied = true;
        }
        m_deleted.pop_back();
    }

    const int n = m_recordset.count();
    for (int i = 0; i < n; ++i) {
        const quint32 row = m_recordset.rowAt(i);
        if (!m_records[row].changed)
            continue;
        // Each record is made current before its handler call.
        m_recordset.setPosition(i);
        const bool inserting = m_records[row].arrayId == 0;
        TVariantArray before;
        quint32 id = m_records[row].arrayId;
        if (inserting) {
            id = ++m_lastArrayId;
            // The record's index is used as the array position, clamped to the end. Example:
            // record 7 with an array of 5 appends at position 5.
            insertElement(std::min(i, static_cast<int>(m_array->size())), id, {});
        } else {
            // The former values are kept so that a failed handler can restore them.
            before = m_array->at(elementPos(id));
        }
        writeElement(elementPos(id), row);
        QVariant value = QVariant::fromValue(m_array->at(elementPos(id)));
        // The copy made before the handler lets a change by the handler be detected.
        const QVariant received = value;
        try {
            if (OnApplyRecord)
                OnApplyRecord(this, value, inserting ? urInsert : urUpdate);
        } catch (...) {
            if (inserting)
                removeElement(elementPos(id));
            else
                (*m_array)[elementPos(id)] = before;
            throw;
        }
        m_records[row] = RecordIndex{id, false};
        // A changed value replaces the element, and the row is read again so that the record shows
        // what was stored.
        if (value != received) {
            const int pos = elementPos(id);
            (*m_array)[pos] = value.toList();
            fillRow(row, m_array->at(pos));
        }
        applied = true;
    }
    return applied;
}

// ---- blob access --------------------------------------------------------------------------------------

std::unique_ptr<TArrayBlobStream> TArrayDataSet::CreateBlobStream(Field *field, QIODevice::OpenMode mode)
{
    // The stream keeps raw pointers to this data set and to the field. Its constructor throws for
    // write access outside edit or insert.
    return std::make_unique<TArrayBlobStream>(this, field, mode);
}
