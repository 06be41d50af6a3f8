/*
 * Builds the item-model tree over the data set's displayed rows. recompute reads the key and
 * parent fields once, links each row to the first row holding its parent key and cuts parent
 * cycles. It then stores every child list in one array indexed by prefix sums, together with each
 * row's place among its siblings and its pre-order position. Each index carries its display row as
 * internal id, so index, parent and data go straight to rows and then to the list's record cells.
 * All arrays are sized from the display row count when recompute runs.
 */
#include "platform/grid/dbgrid/dbtreelistmodel.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/gridcolumn.h"

#include <QHash>

namespace qv::grid {

using data::DataSet;
using data::Field;

DBTreeListModel::DBTreeListModel(DBTreeList *list) : ControlModel(list), m_list(list) {}

void DBTreeListModel::recompute()
{
    // Everything is cleared first, so a closed data set leaves an empty tree.
    m_parent.clear();
    m_rowInParent.clear();
    m_childStart.clear();
    m_children.clear();
    m_roots.clear();
    m_preorder.clear();
    m_summaries.clear();
    const DataSet *ds = m_list->dataActive() ? m_list->dataSet() : nullptr;
    if (!ds)
        return;
    const int n = ds->displayRowCount();
    // Every row starts as a root, so without a key or parent field the tree is a flat list.
    m_parent.assign(static_cast<std::size_t>(n), -1);
    const Field *key = m_list->keyField().isEmpty() ? nullptr : ds->findField(m_list->keyField());
    const Field *parent = m_list->parentField().isEmpty() ? nullptr : ds->findField(m_list->parentField());
    if (key && parent) {
        // Null and empty values give empty text and link nothing; values compare as text, so 5 and
        // "5" match.
        auto text = [ds](const Field *f, int row) {
            const QVariant v = ds->withDisplayRow(row, [f] { return f->value(); });
            return isNullOrEmpty(v) ? QString() : v.toString();
        };
        QHash<QString, int> rowOfKey;
        rowOfKey.reserve(n);
        for (int r = 0; r < n; ++r) {
            const QString k = text(key, r);
            // With duplicate keys the first row holding the key is the parent of every child.
            if (!k.isEmpty() && !rowOfKey.contains(k))
                rowOfKey.insert(k, r);
        }
        for (int r = 0; r < n; ++r) {
            const QString p = text(parent, r);
            const int pr = p.isEmpty() ? -1 : rowOfKey.value(p, -1);
            // A row that names itself as parent becomes a root.
            m_parent[r] = pr == r ? -1 : pr;
        }
        // A chain of parents that returns to itself is cut where the walk found it.
        std::vector<quint8> state(static_cast<std::size_t>(n), 0);
        std::vector<int> path;
        // State 0 is unseen, 1 on the current walk, 2 finished. For parents 0→1, 1→2, 2→0 the walk
        // from 0 returns to 0, so row 0 becomes a root, 2 its child and 1 the child of 2.
        for (int r = 0; r < n; ++r) {
            if (state[r] == 2)
                continue;
            path.clear();
            int x = r;
            while (x >= 0 && state[x] == 0) {
                state[x] = 1;
                path.push_back(x);
                x = m_parent[x];
            }
            if (x >= 0 && state[x] == 1)
                m_parent[x] = -1;
            for (int p : path)
                state[p] = 2;
        }
    }
    // Children in the data set's order, kept in one array.
    m_childStart.assign(static_cast<std::size_t>(n) + 1, 0);
    // Counting pass: parents [-1,0,0,1] give starts [0,2,3,3,3] after the prefix sum, so row 0's
    // children occupy slots 0..1 and row 1's slot 2.
    for (int r = 0; r < n; ++r) {
        if (m_parent[r] >= 0)
            ++m_childStart[m_parent[r] + 1];
    }
    for (int r = 0; r < n; ++r)
        m_childStart[r + 1] += m_childStart[r];
    m_children.assign(static_cast<std::size_t>(m_childStart[n]), 0);
    // Per-parent write cursors, so children keep the data set's order inside their ranges.
    std::vector<int> fill(m_childStart.begin(), m_childStart.end() - 1);
    m_rowInParent.assign(static_cast<std::size_t>(n), 0);
    for (int r = 0; r < n; ++r) {
        const int p = m_parent[r];
        if (p < 0) {
            m_rowInParent[r] = static_cast<int>(m_roots.size());
            m_roots.push_back(r);
        } else {
            m_rowInParent[r] = fill[p] - m_childStart[p];
            m_children[fill[p]++] = r;
        }
    }
    // Tree order.
    m_preorder.assign(static_cast<std::size_t>(n), -1);
    int position = 0;
    std::vector<int> stack;
    // Roots and children are pushed in reverse, so the pops give pre-order in the data set's
    // order.
    for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it)
        stack.push_back(*it);
    while (!stack.empty()) {
        const int r = stack.back();
        stack.pop_back();
        m_preorder[r] = position++;
        for (int c = m_childStart[r + 1] - 1; c >= m_childStart[r]; --c)
            stack.push_back(m_children[c]);
    }
    // The footer summaries are built over the whole data set, then computed by the list.
    m_summaries.build(ds, {}, {}, {});
    m_list->computeFooterSummaries(m_summaries);
}

int DBTreeListModel::childCountOf(int parentRow) const
{
    // A negative parent row stands for the invisible root, whose children are the top nodes.
    if (parentRow < 0)
        return static_cast<int>(m_roots.size());
    if (parentRow >= static_cast<int>(m_parent.size()))
        return 0;
    return m_childStart[parentRow + 1] - m_childStart[parentRow];
}

int DBTreeListModel::childAt(int parentRow, int row) const
{
    if (row < 0 || row >= childCountOf(parentRow))
        return -1;
    return parentRow < 0 ? m_roots[row] : m_children[m_childStart[parentRow] + row];
}

int DBTreeListModel::rowOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    // Ids beyond the current row count, from indexes made before a recompute, give -1.
    const int r = static_cast<int>(index.internalId());
    return r >= 0 && r < static_cast<int>(m_parent.size()) ? r : -1;
}

QModelIndex DBTreeListModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column-0 indexes have children.
    if (column < 0 || column >= columnCount() || parent.column() > 0)
        return QModelIndex();
    const int child = childAt(parent.isValid() ? rowOf(parent) : -1, row);
    if (child < 0 || (parent.isValid() && rowOf(parent) < 0))
        return QModelIndex();
    return createIndex(row, column, static_cast<quintptr>(child));
}

QModelIndex DBTreeListModel::parent(const QModelIndex &child) const
{
    const int r = rowOf(child);
    if (r < 0 || m_parent[r] < 0)
        return QModelIndex();
    const int p = m_parent[r];
    // The parent index is made in column 0 with the parent's own position among its siblings.
    return createIndex(m_rowInParent[p], 0, static_cast<quintptr>(p));
}

int DBTreeListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return static_cast<int>(m_roots.size());
    const int r = rowOf(parent);
    return r < 0 ? 0 : childCountOf(r);
}

bool DBTreeListModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QModelIndex DBTreeListModel::nodeOfRow(int displayRow) const
{
    if (displayRow < 0 || displayRow >= static_cast<int>(m_parent.size()))
        return QModelIndex();
    return createIndex(m_rowInParent[displayRow], 0, static_cast<quintptr>(displayRow));
}

int DBTreeListModel::treePosition(int displayRow) const
{
    return displayRow >= 0 && displayRow < static_cast<int>(m_preorder.size()) ? m_preorder[displayRow] : -1;
}

int DBTreeListModel::parentRow(int displayRow) const
{
    return displayRow >= 0 && displayRow < static_cast<int>(m_parent.size()) ? m_parent[displayRow] : -1;
}

QVariant DBTreeListModel::data(const QModelIndex &index, int role) const
{
    const int r = rowOf(index);
    if (r < 0)
        return QVariant();
    const GridColumn *column = m_list->column(index.column());
    // The first visible column shows the record's node image unless it is an image column itself;
    // the focused node asks for the selected image.
    if (role == Qt::DecorationRole && column && column == m_list->visibleColumn(0) && column->kind() != GridColumn::Kind::Image) {
        const bool selected = m_list->focusedNode().isValid() && m_list->focusedNode().internalId() == index.internalId();
        const int image = m_list->imageIndexOf(r, selected);
        return image >= 0 && image < m_list->images().size() ? QVariant(m_list->images()[image]) : QVariant();
    }
    // Every other role and column is answered from the record's cell data.
    return m_list->recordData(r, column, role);
}

Qt::ItemFlags DBTreeListModel::flags(const QModelIndex &index) const
{
    if (rowOf(index) < 0)
        return Qt::NoItemFlags;
    return m_list->recordFlags(m_list->column(index.column()));
}

bool DBTreeListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int r = rowOf(index);
    if (r < 0)
        return false;
    return m_list->setRecordData(r, m_list->column(index.column()), value, role);
}

} // namespace qv::grid
