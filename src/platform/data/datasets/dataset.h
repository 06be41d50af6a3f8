#pragma once

#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/recordset.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <vector>

namespace qv::data {

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields, Opening };

// A data set: rows held in a client-side recordset, the fields over them, and the states, navigation,
// editing and events that the windows rely on. Subclasses fill the recordset (openCursor) and write
// the changes where they belong (internalPost, internalDelete); the base keeps them in memory only.
//
// Navigation: first/last/next/prior/moveBy/setRecNo with BOF and EOF as usual (BOF after first and
// after a prior at the first record, EOF after last and after a next at the last one). Leaving a record
// that is being edited posts it (or cancels it when nothing was changed). Insert shows a new record at
// the current place, append at the end; the record joins the rows when it is posted.
//
// Events are std::function members named as in the rest of the system; a handler may throw SilentAbort
// to stop the operation without a message.
class DataSet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ active WRITE setActive)
    Q_PROPERTY(QString Filter READ filter WRITE setFilter)
    Q_PROPERTY(bool Filtered READ filtered WRITE setFiltered)
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
    Q_PROPERTY(bool AutoCalcFields READ autoCalcFields WRITE setAutoCalcFields)

public:
    using NotifyEvent = std::function<void(DataSet *)>;
    using Bookmark = Recordset::Bookmark;

    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // ---- open and close
    void open();
    void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    void setActive(bool on);
    DataSetState state() const { return m_state; }
    // Re-reads the rows, keeping the current record where it still exists.
    void refresh();

    // ---- fields
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field *field(int index) const { return m_fields.at(index); }
    const QList<Field *> &fields() const { return m_fields; }
    // By name without regard to case; nullptr when absent.
    Field *findField(QStringView name) const;
    // Throws DataError "Поле '%s' не найдено".
    Field *fieldByName(QStringView name) const;
    // The fields named in a list separated by ';' (throws for a missing one).
    QList<Field *> fieldList(const QString &names) const;
    // Values of several fields: the value itself for one name, a list for several.
    QVariant fieldValues(const QString &names) const;

    // ---- navigation
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const;
    virtual int recordCount() const;
    // Position of the current record from 1; -1 without one (and while inserting).
    virtual int recNo() const;
    void setRecNo(int recNo);

    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    virtual void gotoBookmark(Bookmark b);

    // Makes the first record whose fields (names separated by ';') hold the values current. Values: the
    // value itself for one field, a QVariantList for several. False (not moving) when none matches.
    bool locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options = {});
    // The result fields' values at the first record matching the key (without moving); Null when none.
    virtual QVariant lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // ---- editing
    void edit();
    void insert();
    void append();
    virtual void post();
    virtual void cancel();
    void deleteRecord();
    // Posts or cancels a pending edit; nothing in browse state.
    void checkBrowseMode();
    bool modified() const { return m_modified; }
    bool canModify() const;
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    // Lets controls hand their pending values to the fields.
    void updateRecord();
    // Lets controls hand over what they hold but have not yet written into the record (the text of an
    // open cell editor), in any state: a control may put the data set into edit for it. Nothing while
    // the data set is closed.
    void collectPendingInput();

    // ---- sort and filter (the recordset's)
    QString sort() const;
    // Throws DataError for a text naming an unknown field.
    void setSort(const QString &sortText);
    const QString &filter() const { return m_filter; }
    void setFilter(const QString &text);
    bool filtered() const { return m_filtered; }
    void setFiltered(bool on);
    bool autoCalcFields() const { return m_autoCalcFields; }
    void setAutoCalcFields(bool on) { m_autoCalcFields = on; }

    // ---- controls
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    // The data sources attached to this data set.
    QList<DataSource *> dataSources() const;

    // ---- for controls: reading rows without moving the current record
    // Rows that controls show: the records plus, while inserting, the new one.
    int displayRowCount() const;
    // The displayed row of the current record, -1 without one.
    int displayRow() const;
    // Runs f with every field reading the given displayed row (no event fires, nothing moves).
    template <typename F> auto withDisplayRow(int row, F &&f) const
    {
        const int saved = m_contextRow;
        m_contextRow = row;
        struct Restore {
            const DataSet *ds;
            int saved;
            ~Restore() { ds->m_contextRow = saved; }
        } restore{this, saved};
        return f();
    }
    // Moves to a displayed row (posting a pending edit first).
    void gotoDisplayRow(int row);

    // The recordset beneath (rows, sort, filter); valid while the data set is open.
    Recordset &recordset() { return m_recordset; }
    const Recordset &recordset() const { return m_recordset; }

    // Ends the current operation silently (the platform's silent abort).
    [[noreturn]] static void abort();

    NotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    NotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    NotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    NotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    NotifyEvent BeforeRefresh, AfterRefresh;
    NotifyEvent OnCalcFields, OnNewRecord;
    std::function<void(DataSet *, bool &accept)> OnFilterRecord;

protected:
    // Fills m_recordset (and may describe columns); called by open() and refresh().
    virtual void openCursor();
    virtual void closeCursor();
    // Writes the record being edited or inserted. The base checks required fields and stores the
    // values in the recordset.
    virtual void internalPost();
    // Deletes the current record. The base removes it from the recordset.
    virtual void internalDelete();
    virtual void internalRefresh();

    // Event hooks, each firing its event; subclasses extend them.
    virtual void doBeforeOpen();
    virtual void doAfterOpen();
    virtual void doBeforeClose();
    virtual void doAfterClose();
    virtual void doBeforeInsert();
    virtual void doAfterInsert();
    virtual void doBeforeEdit();
    virtual void doAfterEdit();
    virtual void doBeforePost();
    virtual void doAfterPost();
    virtual void doBeforeCancel();
    virtual void doAfterCancel();
    virtual void doBeforeDelete();
    virtual void doAfterDelete();
    virtual void doBeforeScroll();
    virtual void doAfterScroll();
    virtual void doBeforeRefresh();
    virtual void doAfterRefresh();
    virtual void doOnNewRecord();
    virtual bool canModifyData() const { return !m_readOnly; }
    // The search behind locate and lookup: the index (in the recordset's order) of the first record whose
    // fields hold the values, -1 when none does. Values come one per field.
    virtual int findRecord(const QList<Field *> &fields, const QVariantList &values, LocateOptions options) const;

    // Raises "Поле '%s' должно иметь значение" (after focusing it) for the first required data field
    // that is Null.
    void checkRequiredFields();
    // Stores the edit buffer's data fields into the recordset (a new row when inserting).
    void writeBufferToRecordset();
    // Keeps the position when rows were replaced; tells the controls.
    void resync();
    void dataEvent(DataEvent event, Field *field = nullptr, int distance = 0);
    void setState(DataSetState state);
    // The value a data field holds in the edit buffer.
    const QVariant &bufferValue(const Field *field) const;
    // Stores a value into the edit buffer as it is, with no conversion and no event (for a writer that
    // fills a field piece by piece and notifies once when it is done).
    void setBufferValue(const Field *field, const QVariant &value);
    bool isInserting() const { return m_state == DataSetState::Insert; }

    Recordset m_recordset;

private:
    friend class Field;
    friend class DataSource;

    void bindFields();
    void retireDynamicFields();
    void addField(Field *field);
    void removeField(Field *field);
    void beginInsertAppend(bool append);
    void startEditBuffer(bool inserting);
    void clearBuffer();
    void moveTo(int index);
    void calculateBuffer();
    void applyFilter();
    const std::vector<QVariant> &calcValuesForRow(quint32 row) const;
    void runCalcPass(qint64 row, std::vector<QVariant> &values) const;
    QVariant lookupValue(const Field *field) const;
    bool hasCalculatedFields() const;
    int storedIndexOfDisplayRow(int row) const;
    void registerSource(DataSource *s);
    void unregisterSource(DataSource *s);

    // Read access used by Field.
    QVariant fieldValue(const Field *field) const;
    QVariant fieldOldValue(const Field *field) const;
    void setFieldValue(Field *field, const QVariant &value);

    DataSetState m_state = DataSetState::Inactive;
    QList<Field *> m_fields;
    QList<Field *> m_retired; // the last open's own fields, taken up again when the next open has the same columns
    QList<QPointer<DataSource>> m_sources;
    std::vector<QVariant> m_buffer;    // the record being edited or inserted, one value per field
    std::vector<QVariant> m_oldBuffer; // its values at the start of the edit
    int m_insertIndex = -1;            // where the inserted record shows, while inserting
    bool m_modified = false;
    bool m_bof = true;
    bool m_eof = true;
    bool m_readOnly = false;
    bool m_autoCalcFields = true;
    QString m_filter;
    bool m_filtered = false;
    int m_disableCount = 0;
    bool m_pendingChange = false;
    bool m_pendingLayout = false;
    DataSetState m_stateWhenDisabled = DataSetState::Inactive;
    mutable int m_contextRow = -1;      // a displayed row that reads go to (controls drawing rows)
    mutable qint64 m_contextStored = -1; // a stored row that reads go to (record filter)
    // While lookups and OnCalcFields run: the stored row read (-1: the edit buffer) and the values of
    // the calculated and lookup fields being set.
    mutable bool m_calcPass = false;
    mutable qint64 m_calcRow = -1;
    mutable std::vector<QVariant> *m_calcValues = nullptr;
    mutable QHash<quint32, std::vector<QVariant>> m_calcCache;
};

} // namespace qv::data
