#pragma once

#include "platform/data/datasets/fieldtype.h"
#include "platform/data/datasets/podbuffer.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace qv::data {

// Description of one column of a result: name and type as the driver reports them.
struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;      // characters of a string, bytes of a binary column; 0 when unbounded
    int precision = 0; // digits of a decimal column
    int scale = 0;     // digits after the point
    bool nullable = true;
    bool utc = false;         // date-times held as UTC instants (shown in local time)
    quint32 serverType = 0;   // the driver's own type id
    quint32 baseTable = 0;    // the driver's id of the table the column was read from; 0 for computed
    int baseColumn = 0;       // position of the column in that table
};

// The rows of a result, kept column by column: one 8-byte slot per cell (integers, reals, dates and the
// place of a text or byte string in the column's buffer) and a null bit. Rows are numbered from 0 in the
// order they were added and keep their number for life; a deleted row is only marked. Shared by every
// recordset cloned from the one that read it.
class RowStore {
public:
    explicit RowStore(QList<ColumnInfo> columns);

    int columnCount() const { return static_cast<int>(m_info.size()); }
    const ColumnInfo &column(int col) const { return m_info.at(col); }
    const QList<ColumnInfo> &columns() const { return m_info; }
    // Case-insensitive; -1 when absent.
    int columnIndex(QStringView name) const;

    quint32 size() const { return m_rows; }
    void reserve(quint32 rows);
    // Lets the memory that large column buffers hold past their ends go (once the rows are read).
    void shrinkToFit();
    // Adds rows whose cells are all Null; returns the number of the first.
    quint32 appendRows(quint32 count);
    quint32 appendRow() { return appendRows(1); }
    bool isDeleted(quint32 row) const { return testBit(m_deleted, row); }
    void markDeleted(quint32 row);
    quint64 deletionCount() const { return m_deletions; }

    bool isNull(quint32 row, int col) const { return testBit(m_cols[col].nulls, row); }
    QVariant value(quint32 row, int col) const;
    // Converts the value to the column's type (Null and Unassigned store Null); throws DataError.
    void setValue(quint32 row, int col, const QVariant &value);

    // Direct access by storage kind, for drivers filling the store and for sorting and searching.
    qint64 integer(quint32 row, int col) const { return static_cast<qint64>(m_cols[col].cells[row]); }
    // The cell as a whole number whatever the column's kind (a real one cut off), 0 for Null; without
    // going through QVariant for integer and real columns.
    qint64 integerValue(quint32 row, int col) const;
    double real(quint32 row, int col) const;
    QStringView text(quint32 row, int col) const;
    QByteArrayView bytes(quint32 row, int col) const;

    void setNull(quint32 row, int col);
    void setInteger(quint32 row, int col, qint64 v);
    void setReal(quint32 row, int col, double v);
    void setText(quint32 row, int col, QStringView v);
    // A text read from outside (a driver); a text equal to one read shortly before is kept once, and the
    // cells share it.
    void setTextUtf8(quint32 row, int col, const char *data, qsizetype length);
    void setBytes(quint32 row, int col, QByteArrayView v);
    void setVariant(quint32 row, int col, const QVariant &v);

    StorageKind kind(int col) const { return m_cols[col].kind; }

    // Three-way comparison of two cells of a column: Null first, texts without regard to case.
    int compare(quint32 a, quint32 b, int col) const;
    // Comparison of a cell with a value already converted to the column's type.
    int compareValue(quint32 row, int col, const QVariant &converted, bool caseInsensitive) const;

    // The column's characters folded to lower case, laid out like its buffer (for fast text sorting).
    PodBuffer<char16_t> foldedText(int col) const;
    const PodBuffer<quint64> &cells(int col) const { return m_cols[col].cells; }
    // The characters of a text column; a text cell holds its offset in the high half, its length in the low
    // (cells with equal texts may point at the same characters).
    const char16_t *textBuffer(int col) const { return m_cols[col].chars.data(); }
    // Forgets every value of a column and gives it another description (all cells Null).
    void resetColumn(int col, const ColumnInfo &info);

    // Bytes of memory the rows hold (for the benchmarks and the tests of memory use).
    std::size_t memoryUsage() const;

    // Days of a Date cell are counted from this Julian day; DateTime cells hold milliseconds since
    // 1970-01-01 (wall-clock time, or UTC for utc columns); Time cells milliseconds since midnight.
    static constexpr qint64 DateEpochJulianDay = 2440588; // 1970-01-01

private:
    struct Column {
        StorageKind kind = StorageKind::Variant;
        PodBuffer<quint64> cells;   // a cell of a Null row holds anything
        PodBuffer<quint64> nulls;
        PodBuffer<char16_t> chars;
        PodBuffer<char> bytes;
        std::vector<QVariant> variants;
        std::size_t garbage = 0;
        // Texts read lately (their places, by hash): a text read again takes the place of the first, so
        // that cells share it. Given up for a column whose texts seldom repeat.
        std::vector<quint64> recent;
        quint32 recentTries = 0;
        quint32 recentHits = 0;
        bool sharesText = false;  // some cells share a place
        bool noSharing = false;
    };

    static bool testBit(const PodBuffer<quint64> &bits, quint32 i) { return (bits[i >> 6] >> (i & 63)) & 1u; }
    static void setBit(PodBuffer<quint64> &bits, quint32 i, bool on)
    {
        if (on)
            bits[i >> 6] |= quint64(1) << (i & 63);
        else
            bits[i >> 6] &= ~(quint64(1) << (i & 63));
    }
    void releaseCell(Column &c, quint32 row);
    bool shareRecentText(Column &c, quint32 row, std::size_t at, qsizetype length);
    void compactText(Column &c);
    void compactBytes(Column &c);

    QList<ColumnInfo> m_info;
    std::vector<Column> m_cols;
    PodBuffer<quint64> m_deleted;
    quint32 m_rows = 0;
    quint64 m_deletions = 0;
};

} // namespace qv::data
