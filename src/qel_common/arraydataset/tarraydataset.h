#pragma once

#include "platform/data/datasets/dataset.h"
#include "qel_common/arraydataset/arraytypes.h"

#include <QIODevice>
#include <QList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TArrayBlobStream;

enum TUpdateReason { urInsert, urUpdate, urDelete };
enum TNullValue { nvZero = 1, nvEmptyString = 2 };
Q_DECLARE_FLAGS(TNullValues, TNullValue)
Q_DECLARE_OPERATORS_FOR_FLAGS(TNullValues)

// One element of a row array: one value per data field, at the field's value position.
using TVariantArray = QVariantList;
using TVariantRows = QList<TVariantArray>;

// A data set over rows held in memory: an array whose elements are arrays of Variant values, one value
// per data field. The fields are declared before the data set opens; a data field's value position is
// its number among the data fields.
//
// Opening reads the array into the recordset's rows (one stored row per element). Outside cached mode
// every post, delete and move writes to the array at once. In cached mode (CachedUpdates) they change
// only the rows: a changed or inserted record keeps its values in its stored row with a changed mark, a
// deleted record's element waits on the deleted list, and ApplyUpdates writes them into the array, one
// OnApplyRecord call per element. So the stored rows hold what the data set shows and the array holds
// what was applied. A record's bookmark (its stored row, stable until the next open) is its record id.
//
// The array is shared with the caller: OnGetArray hands it over at open, and the data set holds it until
// it closes (AutoClear empties it then).
class TArrayDataSet : public qv::data::DataSet {
    Q_OBJECT
    Q_PROPERTY(QString ArrayTypeName READ ArrayTypeName WRITE setArrayTypeName)
    Q_PROPERTY(bool AutoClear READ AutoClear WRITE setAutoClear)
    Q_PROPERTY(bool CachedUpdates READ CachedUpdates WRITE setCachedUpdates)
    Q_PROPERTY(int DefaultStringSize READ DefaultStringSize WRITE setDefaultStringSize)
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
    Q_PROPERTY(bool LocateFromFirst READ LocateFromFirst WRITE setLocateFromFirst)

public:
    using TArrayTransferProc = std::function<std::shared_ptr<TVariantRows>(TArrayDataSet *sender)>;
    // Called for every applied element: value is the element (a row as a QVariantList); a handler that
    // changes it replaces the element with the new value. A handler that throws ends the application and
    // leaves its record pending.
    using TApplyDataSetEvent = std::function<void(TArrayDataSet *sender, QVariant &value, TUpdateReason reason)>;
    using TGetFieldValueEvent =
        std::function<void(qv::data::Field *sender, int arrayIndex, const QVariant &source, QVariant &value)>;
    using TSetFieldValueEvent =
        std::function<void(qv::data::Field *sender, int arrayIndex, const QVariant &source, const QVariant &value)>;

    explicit TArrayDataSet(QObject *parent = nullptr);
    ~TArrayDataSet() override;

    // The bound array type's name, or empty. Setting a name binds the registered type of that name (an
    // empty name unbinds). Throws qv::Exception "Незарегистрированный тип массива %s" for an unknown
    // name, "Неизвестный тип элементов массива" and "Неизвестный тип элементов вложенного массива" for a
    // type whose elements are not described, and "Тип элементов массива %s не поддерживается" for
    // elements other than arrays of Variant values.
    QString ArrayTypeName() const;
    void setArrayTypeName(const QString &name);

    bool AutoClear() const { return m_autoClear; }
    void setAutoClear(bool on) { m_autoClear = on; }
    // Setting a different value closes the data set.
    bool CachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool on);
    int DefaultStringSize() const { return m_defaultStringSize; }
    void setDefaultStringSize(int size) { m_defaultStringSize = size; }
    TNullValues NullValues() const { return m_nullValues; }
    void setNullValues(TNullValues values) { m_nullValues = values; }
    bool LocateFromFirst() const { return m_locateFromFirst; }
    void setLocateFromFirst(bool on) { m_locateFromFirst = on; }
    // Leaves edit mode first when open, then tells the controls.
    void setReadOnly(bool on);

    // The value position of a field: its number among the data fields, or its own index for other
    // fields. Throws qv::Exception (the data set's name followed by the field's) for a field beyond the
    // fields of the last open.
    int GetFieldValueIndex(const qv::data::Field *field) const;
    // The value of the named field in the record numbered from 1; Null for a number outside the records.
    QVariant GetFieldValueAt(const QString &fieldName, int recNo) const;
    // Posts a pending edit, then appends the rows at the end, into the array itself (also in cached mode:
    // they are no pending updates).
    void AppendRows(const TVariantRows &rows);
    // Takes the record numbered fromRecNo out and puts it back at toRecNo (numbered after the removal; the
    // end when beyond). In cached mode only the records move (the record keeps its id); otherwise the
    // element moves in the array as well and the record comes back with a new id.
    void MoveRecord(int fromRecNo, int toRecNo);

    // True when open with changes that ApplyUpdates has not written.
    bool UpdatesPending() const;
    // Posts a pending edit, then writes the pending changes into the array: deletions from the last to the
    // first, then inserted and changed records in record order, each reported to OnApplyRecord.
    void ApplyUpdates();

    // A stream over a field's value in the current record (the edit buffer while editing). Opening it for
    // writing throws DataError for a read-only field or outside edit and insert.
    std::unique_ptr<TArrayBlobStream> CreateBlobStream(qv::data::Field *field, QIODevice::OpenMode mode);

    // The array the data set presents while open (nullptr while closed).
    const std::shared_ptr<TVariantRows> &array() const { return m_array; }

    // 0 while inserting or without records; -1 while closed.
    int recNo() const override;
    int recordCount() const override;
    void gotoBookmark(Bookmark b) override;
    // With no result fields: the found record's number.
    QVariant lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields) override;

    TArrayTransferProc OnGetArray;
    TApplyDataSetEvent OnApplyRecord;
    // Kept for the element kinds that map fields to properties; no field of a row array is unknown, so
    // with row arrays they are never called.
    TGetFieldValueEvent OnGetUnknownFieldValue;
    TSetFieldValueEvent OnSetUnknownFieldValue;

protected:
    void openCursor() override;
    void closeCursor() override;
    void internalPost() override;
    void internalDelete() override;
    void internalRefresh() override;
    bool canModifyData() const override;
    int findRecord(const QList<qv::data::Field *> &fields, const QVariantList &values,
                   qv::data::LocateOptions options) const override;

private:
    friend class TArrayBlobStream;

    // One record: its element's array id (0 for a record inserted in cached mode and not yet applied) and
    // whether its stored values differ from the element's (changed or inserted in cached mode).
    struct RecordIndex {
        quint32 arrayId = 0;
        bool changed = false;
    };

    // A data field's column of the stored rows (its value position) and how its values are read.
    struct StoredColumn {
        int pos = 0;
        qv::data::FieldType type = qv::data::FieldType::Unknown;
        int cut = 0; // texts are cut to this length (0: not at all)
        bool plainText = false;
        bool plainInteger = false;
    };

    void checkElementType() const;
    void checkFieldTypes() const;
    // The stored column (and value position) of a data field of the last open; -1 for other fields.
    int storedColumn(const qv::data::Field *field) const;
    void fillRow(quint32 row, const TVariantArray &element);
    quint32 addRecord(const TVariantArray &element, quint32 arrayId);
    RecordIndex &recordOf(quint32 row);
    int elementPos(quint32 arrayId) const;
    // The array position before the element of the first record from `index` on that has one (the end of
    // the array when none has).
    int elementPosBefore(int index) const;
    void insertElement(int pos, quint32 arrayId, const TVariantArray &element);
    void removeElement(int pos);
    void writeElement(int pos, quint32 row);
    void clearNullCountingValues();
    bool countsAsNull(const QVariant &value) const;
    bool applyRecords();

    const TArrayTypeInfo *m_arrayType = nullptr;
    std::shared_ptr<TVariantRows> m_array;
    std::shared_ptr<TVariantRows> m_refreshArray; // the array read again by a refresh
    std::vector<RecordIndex> m_records; // by stored row
    std::vector<quint32> m_order;       // array ids in the order of their elements
    std::vector<quint32> m_deleted;     // array ids of elements deleted in cached mode
    mutable std::vector<int> m_posOfId; // element position by array id, rebuilt after the order changed
    mutable bool m_posDirty = true;
    quint32 m_lastArrayId = 0;
    std::vector<int> m_valuePos;         // by field index
    std::vector<StoredColumn> m_columns; // one per data field, in field order
    int m_dataFieldCount = 0;
    bool m_autoClear = false;
    bool m_cachedUpdates = false;
    bool m_applying = false;
    bool m_locateFromFirst = false;
    int m_defaultStringSize = 8000;
    TNullValues m_nullValues = TNullValues(nvZero) | nvEmptyString;
};
