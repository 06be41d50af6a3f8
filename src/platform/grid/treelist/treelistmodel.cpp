/*
 * Presents a TreeList's tree of TreeListNode objects as a Qt item model for its view. Each index
 * carries its node in internalPointer, and the invalid index stands for the list's root node; rows
 * are child positions and columns are the control's columns, all sharing the row's node. Children
 * can load late: hasChildren reports unloaded children and fetchMore asks the list to load them.
 * The list reports changes to its tree through beginInsert/endInsert, beginRemove/endRemove,
 * nodeChanged and sortNodes. Drag and drop go to the list through dragData, acceptsDrop and
 * dropOn.
 */
#include "platform/grid/treelist/treelistmodel.h"

#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"

#include <QMimeData>

#include <algorithm>

namespace qv::grid {

TreeListModel::TreeListModel(TreeList *list) : ControlModel(list), m_list(list) {}

TreeListNode *TreeListModel::nodeOf(const QModelIndex &index) const
{
    // The invalid index maps to the root, so the root never has an index of its own.
    return index.isValid() ? static_cast<TreeListNode *>(index.internalPointer()) : m_list->root();
}

QModelIndex TreeListModel::indexOf(const TreeListNode *node, int column) const
{
    // Null and the root both give the invalid index. Any other node's row is node->index(), its
    // position among its parent's children.
    if (!node || node == m_list->root())
        return QModelIndex();
    return createIndex(node->index(), column, const_cast<TreeListNode *>(node));
}

QModelIndex TreeListModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column-0 indexes act as parents. Out-of-range columns and rows give the invalid index.
    if (column < 0 || column >= columnCount() || parent.column() > 0)
        return QModelIndex();
    const TreeListNode *p = nodeOf(parent);
    if (row < 0 || row >= p->count())
        return QModelIndex();
    // The child node is the internal pointer in every column of its row.
    return createIndex(row, column, p->item(row));
}

QModelIndex TreeListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    return indexOf(nodeOf(child)->parent());
}

int TreeListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return nodeOf(parent)->count();
}

bool TreeListModel::hasChildren(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return false;
    const TreeListNode *n = nodeOf(parent);
    // A node that says it has children but has not loaded them still answers true, so the view
    // shows an expander before any child exists.
    return n->count() > 0 || (n->hasChildren() && !n->childrenLoaded());
}

bool TreeListModel::canFetchMore(const QModelIndex &parent) const
{
    // The root is never fetched late; only nodes with an index can be.
    if (!parent.isValid())
        return false;
    const TreeListNode *n = nodeOf(parent);
    return n->hasChildren() && !n->childrenLoaded();
}

void TreeListModel::fetchMore(const QModelIndex &parent)
{
    m_list->loadChildren(nodeOf(parent));
}

QVariant TreeListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const TreeListNode *n = nodeOf(index);
    const GridColumn *column = m_list->column(index.column());
    // The first visible column on the screen is the tree column, which carries the node check
    // boxes and node images.
    const bool treeColumn = column && column == m_list->visibleColumn(0);
    switch (role) {
    case Role::Kind:
        // Every row of a tree list is a data row, and none has a display row number (-1).
        return static_cast<int>(NodeKind::Data);
    case Role::DisplayRow:
        return -1;
    case Role::Value:
        return n->value(index.column());
    case Qt::DisplayRole: {
        // Check columns show no text, only their check state.
        if (column && column->kind() == GridColumn::Kind::Check)
            return QVariant();
        const QVariant v = n->value(index.column());
        // Image columns show the image's description only when the column asks for it, and
        // otherwise no text.
        if (column && column->kind() == GridColumn::Kind::Image)
            return column->showDescription() ? column->imageDescriptionOf(v) : QString();
        return column ? column->formatValue(v) : v.toString();
    }
    case Qt::EditRole:
        return n->value(index.column());
    case Qt::TextAlignmentRole:
        return column ? QVariant(column->alignment() | Qt::AlignVCenter) : QVariant();
    case Qt::CheckStateRole:
        if (column && column->kind() == GridColumn::Kind::Check)
            return static_cast<int>(column->checkStateOf(n->value(index.column())));
        if (treeColumn && m_list->showCheckBoxes())
            return static_cast<int>(n->checkState());
        return QVariant();
    case Qt::DecorationRole: {
        int image = -1;
        if (column && column->kind() == GridColumn::Kind::Image)
            image = column->imageIndexOf(n->value(index.column()));
        else if (treeColumn)
            image = (m_list->focusedTreeNode() == n && n->selectedIndex() >= 0) ? n->selectedIndex() : n->imageIndex();
        // An image number outside the list's images gives no decoration.
        return image >= 0 && image < m_list->images().size() ? QVariant(m_list->images()[image]) : QVariant();
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags TreeListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn *column = m_list->column(index.column());
    // Rows can be checked by the user only in the tree column, and only while the list shows check
    // boxes.
    if (column && column == m_list->visibleColumn(0) && m_list->showCheckBoxes())
        f |= Qt::ItemIsUserCheckable;
    // A cell is editable only while the Editing option is on and its column can edit.
    if (column && m_list->testOption(TreeListOption::Editing) && column->canEdit())
        f |= Qt::ItemIsEditable;
    if (m_list->nodeDragging())
        f |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return f;
}

QStringList TreeListModel::mimeTypes() const
{
    return {QStringLiteral("application/x-quorvane-treelist-node")};
}

QMimeData *TreeListModel::mimeData(const QModelIndexList &indexes) const
{
    // Only the first index's node goes into the drag data, whatever else is selected.
    return indexes.isEmpty() ? nullptr : m_list->dragData(nodeOf(indexes.first()));
}

TreeListNode *TreeListModel::dropTarget(int row, const QModelIndex &parent) const
{
    // A negative row means the drop landed on the parent itself. On the root (invalid parent)
    // there is no target, so it gives null.
    if (row < 0)
        return parent.isValid() ? nodeOf(parent) : nullptr;
    const TreeListNode *p = nodeOf(parent);
    if (p->count() == 0)
        return parent.isValid() ? nodeOf(parent) : nullptr;
    // A drop between rows targets a child, with the row clamped. With 3 children, row 3 (after the
    // last) targets child 2.
    return p->item(qBound(0, row, p->count() - 1));
}

bool TreeListModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                    const QModelIndex &parent) const
{
    Q_UNUSED(action);
    Q_UNUSED(column);
    return m_list->acceptsDrop(data, dropTarget(row, parent));
}

bool TreeListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                 const QModelIndex &parent)
{
    Q_UNUSED(action);
    Q_UNUSED(column);
    m_list->dropOn(data, dropTarget(row, parent));
    // Nothing is moved by the view afterwards.
    return false;
}

Qt::DropActions TreeListModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions TreeListModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

bool TreeListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    TreeListNode *n = nodeOf(index);
    const GridColumn *column = m_list->column(index.column());
    // For a check column the check state is turned into the column's value; in any other column it
    // is the node's own check state. The edit callback fires only for check columns.
    if (role == Qt::CheckStateRole) {
        if (column && column->kind() == GridColumn::Kind::Check)
            n->setValue(index.column(), column->valueOfCheckState(static_cast<Qt::CheckState>(value.toInt())));
        else
            n->setCheckState(static_cast<Qt::CheckState>(value.toInt()));
        if (column && column->kind() == GridColumn::Kind::Check && m_list->OnNodeValueEdited)
            m_list->OnNodeValueEdited(m_list, n, index.column());
        return true;
    }
    // Role::Value writes without calling OnNodeValueEdited; only EditRole, the editor's role,
    // reports an edit.
    if (role != Qt::EditRole && role != Role::Value)
        return false;
    n->setValue(index.column(), value);
    if (role == Qt::EditRole && m_list->OnNodeValueEdited)
        m_list->OnNodeValueEdited(m_list, n, index.column());
    return true;
}

void TreeListModel::beginInsert(TreeListNode *parent, int first, int last)
{
    beginInsertRows(indexOf(parent), first, last);
}

void TreeListModel::endInsert()
{
    endInsertRows();
}

void TreeListModel::beginRemove(TreeListNode *parent, int first, int last)
{
    beginRemoveRows(indexOf(parent), first, last);
}

void TreeListModel::endRemove()
{
    endRemoveRows();
}

void TreeListModel::nodeChanged(TreeListNode *node)
{
    // The whole row, column 0 to the last, is marked changed. The root or a null node has no index
    // and emits nothing.
    const QModelIndex first = indexOf(node, 0);
    if (first.isValid())
        emit dataChanged(first, indexOf(node, qMax(0, columnCount() - 1)));
}

// Sorts the children of every node with the given ordering, keeping equal nodes in their order.
// Persistent indexes, and with them the view's selection, current node and expanded state, follow
// their nodes to the new rows.
void TreeListModel::sortNodes(const std::function<bool(const TreeListNode *, const TreeListNode *)> &less)
{
    emit layoutAboutToBeChanged();
    // The nodes behind the persistent indexes are noted before sorting, because the rows they
    // stand for change.
    const QModelIndexList before = persistentIndexList();
    QList<TreeListNode *> nodes;
    for (const QModelIndex &i : before)
        nodes.append(nodeOf(i));
    // An explicit stack walks the whole tree without recursion; each child list is sorted on its
    // own, so the visiting order does not matter.
    std::vector<TreeListNode *> stack{m_list->root()};
    while (!stack.empty()) {
        TreeListNode *n = stack.back();
        stack.pop_back();
        std::stable_sort(n->m_children.begin(), n->m_children.end(),
                         [&less](const std::unique_ptr<TreeListNode> &a, const std::unique_ptr<TreeListNode> &b) {
                             return less(a.get(), b.get());
                         });
        for (auto &c : n->m_children)
            stack.push_back(c.get());
    }
    QModelIndexList after;
    // indexOf reads each node's row after the sort, and each index keeps its column.
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(indexOf(nodes[i], before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

} // namespace qv::grid
