/*
 * Presents the grid's GroupTree to Qt's item views without storing nodes. Each index's internal id
 * packs the node kind and its parent group's index, and rows are mapped to groups and record
 * positions from the tree's group ranges on every call. Top-level rows start after topOffset rows
 * for the new-item row. Under a group come its child groups, or its records for a leaf group, then
 * a footer row when row footers are shown. recompute has the grid rebuild the tree, and data and
 * setData reach records through the grid by display row.
 */
#include "platform/grid/dbgrid/dbgridmodel.h"

#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"

namespace qv::grid {

DBGridModel::DBGridModel(DBGrid *grid) : ControlModel(grid), m_grid(grid) {}

quintptr DBGridModel::encode(int parentGroup, NodeKind kind)
{
    // The low two bits hold the kind and the rest hold the parent group plus one, so top-level
    // nodes (parent -1) store 0 there. For example, a node of kind value k under group 3 gets (4
    // << 2) | k = 16 + k. Kind values must fit in two bits.
    return (static_cast<quintptr>(parentGroup + 1) << 2) | static_cast<quintptr>(kind);
}

int DBGridModel::parentGroupOf(const QModelIndex &index)
{
    // Undoes encode: shifting the kind off and subtracting one gives -1 for top-level nodes.
    return static_cast<int>(index.internalId() >> 2) - 1;
}

NodeKind DBGridModel::kindOf(const QModelIndex &index) const
{
    return static_cast<NodeKind>(index.internalId() & 3u);
}

int DBGridModel::topOffset() const
{
    // One row above all others while the new-item row is shown, otherwise none.
    return m_grid->showNewItemRow() ? 1 : 0;
}

void DBGridModel::recompute()
{
    m_grid->buildTree(m_tree);
}

QModelIndex DBGridModel::index(int row, int column, const QModelIndex &parent) const
{
    // Out-of-range rows and columns give an invalid index; rowCount also gives 0 for non-group
    // parents, so those get no children.
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent))
        return QModelIndex();
    if (!parent.isValid()) {
        const int offset = topOffset();
        if (row < offset)
            return createIndex(row, column, encode(-1, NodeKind::NewItem));
        // With no group levels, every top row past the offset is a record; otherwise each one is a
        // top group.
        return createIndex(row, column, encode(-1, m_tree.levelCount() == 0 ? NodeKind::Data : NodeKind::Group));
    }
    // Only group nodes have children, and the parent's group index becomes each child's parent id.
    const int g = kindOf(parent) == NodeKind::Group ? groupOf(parent) : -1;
    if (g < 0)
        return QModelIndex();
    const GroupTree::Group &grp = m_tree.group(g);
    // A group on the last level holds records, others hold child groups. The row after the
    // children is the footer, which rowCount allows only while row footers are shown.
    const bool leaf = grp.level == m_tree.levelCount() - 1;
    const int children = leaf ? grp.count : grp.childCount;
    if (row < children)
        return createIndex(row, column, encode(g, leaf ? NodeKind::Data : NodeKind::Group));
    return createIndex(row, column, encode(g, NodeKind::GroupFooter));
}

QModelIndex DBGridModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    const int p = parentGroupOf(child);
    if (p < 0 || p >= m_tree.groupCount())
        return QModelIndex();
    return nodeOfGroup(p);
}

QModelIndex DBGridModel::nodeOfGroup(int group) const
{
    if (group < 0 || group >= m_tree.groupCount())
        return QModelIndex();
    const GroupTree::Group &g = m_tree.group(group);
    // Top groups sit below the new-item row. The index is recreated in column 0 with the
    // grandparent as its parent id.
    const int row = g.parent < 0 ? g.indexInParent + topOffset() : g.indexInParent;
    return createIndex(row, 0, encode(g.parent, NodeKind::Group));
}

int DBGridModel::rowCount(const QModelIndex &parent) const
{
    // Only the first column carries children.
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return topOffset() + (m_tree.levelCount() == 0 ? m_tree.rowCount() : m_tree.topGroupCount());
    if (kindOf(parent) != NodeKind::Group)
        return 0;
    const int g = groupOf(parent);
    if (g < 0)
        return 0;
    const GroupTree::Group &grp = m_tree.group(g);
    const bool leaf = grp.level == m_tree.levelCount() - 1;
    // A leaf group with 5 records has 6 rows while row footers are on: rows 0 to 4 are records and
    // row 5 is its footer.
    return (leaf ? grp.count : grp.childCount) + (m_grid->showRowFooter() ? 1 : 0);
}

bool DBGridModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

int DBGridModel::groupOf(const QModelIndex &index) const
{
    // A footer's group is its parent, read straight from the id. A group's index comes from its
    // row: a top group's row minus the offset (row 3 with the new-item row shown is top group 2),
    // a child group's row counted from its parent's childFirst. Rows out of range give -1.
    if (!index.isValid())
        return -1;
    const NodeKind kind = kindOf(index);
    const int p = parentGroupOf(index);
    if (kind == NodeKind::GroupFooter)
        return p;
    if (kind != NodeKind::Group)
        return -1;
    int g;
    if (p < 0) {
        g = index.row() - topOffset();
        if (g < 0 || g >= m_tree.topGroupCount())
            return -1;
    } else {
        if (p >= m_tree.groupCount() || index.row() >= m_tree.group(p).childCount)
            return -1;
        g = m_tree.group(p).childFirst + index.row();
    }
    return g;
}

int DBGridModel::positionOf(const QModelIndex &index) const
{
    // Top-level records (no grouping) take their row minus the offset; records under a leaf group
    // count from the group's first position. Any result outside the tree's rows gives -1.
    if (!index.isValid() || kindOf(index) != NodeKind::Data)
        return -1;
    const int p = parentGroupOf(index);
    int position;
    if (p < 0) {
        position = index.row() - topOffset();
    } else {
        if (p >= m_tree.groupCount() || index.row() >= m_tree.group(p).count)
            return -1;
        position = m_tree.group(p).first + index.row();
    }
    return position >= 0 && position < m_tree.rowCount() ? position : -1;
}

QModelIndex DBGridModel::nodeOfPosition(int position) const
{
    if (position < 0 || position >= m_tree.rowCount())
        return QModelIndex();
    // Without groups the record sits at top level, below the new-item row.
    if (m_tree.levelCount() == 0)
        return createIndex(position + topOffset(), 0, encode(-1, NodeKind::Data));
    // Otherwise the leaf group holding the position is the parent, and the row is counted from
    // that group's first record; position 17 in a leaf group starting at 15 is row 2.
    const int g = m_tree.leafGroupOf(position);
    return createIndex(position - m_tree.group(g).first, 0, encode(g, NodeKind::Data));
}

QModelIndex DBGridModel::newItemNode() const
{
    return topOffset() > 0 ? createIndex(0, 0, encode(-1, NodeKind::NewItem)) : QModelIndex();
}

QVariant DBGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const NodeKind kind = kindOf(index);
    const GridColumn *column = m_grid->column(index.column());
    switch (kind) {
    case NodeKind::Data: {
        const int position = positionOf(index);
        if (position < 0)
            return QVariant();
        // Record cells turn their position into the data set's display row and leave the role to
        // the grid.
        return m_grid->recordData(m_tree.displayRow(position), column, role);
    }
    case NodeKind::NewItem: {
        const int row = m_grid->newItemDisplayRow();
        // While the new-item row holds an inserted record it answers like that record, except for
        // Kind and DisplayRow, which it answers itself. When empty it gives only Kind, DisplayRow
        // (-1) and alignment.
        if (row >= 0 && role != Role::Kind && role != Role::DisplayRow)
            return m_grid->recordData(row, column, role);
        if (role == Role::Kind)
            return static_cast<int>(NodeKind::NewItem);
        if (role == Role::DisplayRow)
            return row;
        if (role == Qt::TextAlignmentRole && column)
            return QVariant(column->alignment() | Qt::AlignVCenter);
        return QVariant();
    }
    case NodeKind::Group: {
        const int g = groupOf(index);
        if (g < 0)
            return QVariant();
        switch (role) {
        case Role::Kind:
            return static_cast<int>(NodeKind::Group);
        case Role::GroupLevel:
            return m_tree.group(g).level;
        case Role::GroupCount:
            return m_tree.group(g).count;
        case Role::DisplayRow:
            return -1;
        case Qt::DisplayRole:
            // Group rows show their text only in the first column.
            return index.column() == 0 ? QVariant(m_grid->groupRowText(g)) : QVariant();
        default:
            return QVariant();
        }
    }
    case NodeKind::GroupFooter: {
        const int g = groupOf(index);
        if (g < 0)
            return QVariant();
        switch (role) {
        case Role::Kind:
            return static_cast<int>(NodeKind::GroupFooter);
        case Role::GroupLevel:
            return m_tree.group(g).level;
        case Role::DisplayRow:
            return -1;
        case Qt::DisplayRole:
            return m_grid->groupFooterText(g, column);
        case Qt::TextAlignmentRole:
            return column ? QVariant(column->alignment() | Qt::AlignVCenter) : QVariant();
        default:
            return QVariant();
        }
    }
    }
    return QVariant();
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Only groups have children: saying so spares the view a child count per row when it lays out.
    switch (kindOf(index)) {
    case NodeKind::Data:
        // While the view lays out rows, the flags are cached by column and by layout count, so a
        // long run of records in one column asks the grid once. A different column or a new layout
        // refreshes the cache.
        if (layingOut()) {
            // The same for every record of the column until the layout ends.
            if (m_layoutFlagsColumn != index.column() || m_layoutFlagsLayout != layouts()) {
                m_layoutFlags = m_grid->recordFlags(m_grid->column(index.column())) | Qt::ItemNeverHasChildren;
                m_layoutFlagsColumn = index.column();
                m_layoutFlagsLayout = layouts();
            }
            return m_layoutFlags;
        }
        return m_grid->recordFlags(m_grid->column(index.column())) | Qt::ItemNeverHasChildren;
    case NodeKind::NewItem: {
        Qt::ItemFlags f = m_grid->recordFlags(m_grid->column(index.column())) | Qt::ItemNeverHasChildren;
        // Without the CanInsert option the new-item row's cells cannot be edited.
        if (!m_grid->testOption(TreeListOption::CanInsert))
            f &= ~Qt::ItemIsEditable;
        return f;
    }
    case NodeKind::Group:
        // Group rows can be selected but not edited.
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case NodeKind::GroupFooter:
        // Footer rows are not enabled, so they can be neither selected nor edited.
        return Qt::ItemNeverHasChildren;
    }
    return Qt::NoItemFlags;
}

bool DBGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    GridColumn *column = m_grid->column(index.column());
    // Writes into the new-item row go to setNewItemData, which starts the insert when none is
    // pending.
    if (kindOf(index) == NodeKind::NewItem)
        return m_grid->setNewItemData(column, value, role);
    // Only record nodes take values; groups and footers give -1 and are refused.
    const int position = positionOf(index);
    if (position < 0)
        return false;
    return m_grid->setRecordData(m_tree.displayRow(position), column, value, role);
}

} // namespace qv::grid
