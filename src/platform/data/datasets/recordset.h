#pragma once

#include "platform/data/datasets/rowstore.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace qv::data {

class FilterExpression;

// Options of a search in a recordset.
enum class LocateOption { CaseInsensitive = 1, PartialKey = 2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// A client-side cursor over rows held in memory: an order of rows (the sort and filter applied to the
// shared row store), a current position, sorting by a sort text, filtering, searching and bookmarks.
// Clones share the rows and start with the same order; each then keeps its own order and position.
// Rows deleted through one cursor vanish from every clone.
class Recordset {
public:
    using Bookmark = quint32; // the stored row's number; stable for the life of the rows

    Recordset();
    explicit Recordset(std::shared_ptr<RowStore> store);
    Recordset(const Recordset &other);
    Recordset &operator=(const Recordset &other);
    Recordset(Recordset &&) noexcept;
    Recordset &operator=(Recordset &&) noexcept;
    ~Recordset();

    // A cursor over the same rows, in the same order and with the same sort and filter, positioned on
    // the first row.
    Recordset clone() const;

    bool isValid() const { return m_store != nullptr; }
    RowStore &store() const { return *m_store; }
    const std::shared_ptr<RowStore> &sharedStore() const { return m_store; }
    int columnCount() const { return m_store ? m_store->columnCount() : 0; }
    const ColumnInfo &column(int col) const { return m_store->column(col); }
    int columnIndex(QStringView name) const { return m_store ? m_store->columnIndex(name) : -1; }

    // Rows in the current order (after the filter).
    int count() const;
    // Index of the current row in the order, -1 when there is none.
    int position() const;
    void setPosition(int index);
    quint32 rowAt(int index) const;
    quint32 currentRow() const { return rowAt(position()); }
    // Index of a stored row in the current order, -1 when it is not in it.
    int indexOfRow(quint32 row) const;

    QVariant value(int col) const { return m_store->value(currentRow(), col); }
    QVariant valueAt(int index, int col) const { return m_store->value(rowAt(index), col); }
    bool isNull(int col) const { return m_store->isNull(currentRow(), col); }
    void setValue(int col, const QVariant &value) { m_store->setValue(currentRow(), col, value); }

    // A new row with every cell Null, placed at index (0..count()) and made current; returns its row.
    quint32 insertRow(int index);
    // Puts an existing stored row into the order at index and makes it current.
    void placeRow(quint32 row, int index);
    // Deletes the row at index from the store; the position stays on the row that follows, or on the
    // new last row.
    void removeAt(int index);
    // Takes the row at index `from` out of the order and puts it back so that it ends at index `to` (the
    // last index when `to` lies beyond); the stored row stays the same and the position index is kept.
    void moveRow(int from, int to);

    Bookmark bookmark() const { return currentRow(); }
    bool bookmarkValid(Bookmark b) const;
    // Makes the bookmarked row current; false when it is not in the order.
    bool gotoBookmark(Bookmark b);

    // Sort text: "Name ASC, Id DESC" (ASC when omitted; names may be in [brackets]). Setting it sorts
    // the rows at once, keeping the current row current; an empty text restores the stored order.
    // Throws DataError for an unknown column.
    const QString &sort() const { return m_sort; }
    void setSort(const QString &sortText);

    // Filter text in the language of FilterExpression; empty for none. Keeps the current row current
    // when it passes the filter, else goes to the first row. Throws DataError.
    QString filter() const;
    void setFilter(const QString &filterText);
    // An extra row test applied together with the filter text (the data set's own record filter).
    void setFilterFunction(std::function<bool(quint32 row)> accept);

    // Rebuilds the order from the store: every row not deleted, filtered, sorted.
    void rebuild();

    // Index of the first row at or after `from` (before, when backward) whose columns match the values,
    // -1 when none does. Values are converted to the columns' types; a value that does not convert
    // matches nothing.
    int find(const std::vector<int> &columns, const QVariantList &values, LocateOptions options, int from = 0,
             bool backward = false) const;

private:
    void syncDeletions() const;
    void applySort();
    bool accepts(quint32 row) const;

    std::shared_ptr<RowStore> m_store;
    mutable std::vector<quint32> m_order;
    mutable quint64 m_seenDeletions = 0;
    mutable int m_pos = -1;
    QString m_sort;
    std::unique_ptr<FilterExpression> m_filter;
    std::function<bool(quint32)> m_filterFunction;
};

} // namespace qv::data
