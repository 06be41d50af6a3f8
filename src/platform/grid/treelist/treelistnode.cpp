/*
 * Implements the node tree of an unbound tree list: each node owns its children through unique_ptr
 * and keeps a raw pointer to its parent. Every change to the children is wrapped in the tree
 * model's begin/end insert or remove calls around the vector change, and is then reported to the
 * list, so attached views update at once. Value, image and check changes report nodeChanged to the
 * model. The expanded state is not stored on the node; it is read from and written to the list's
 * view through the node's index.
 */
#include "platform/grid/treelist/treelistnode.h"

#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistmodel.h"

#include <QTreeView>

namespace qv::grid {

TreeListNode::TreeListNode(TreeList *list, TreeListNode *parent) : m_list(list), m_parent(parent) {}

TreeListNode::~TreeListNode() = default;

TreeListNode *TreeListNode::parent() const
{
    // The invisible root is hidden, so a top node reports no parent and level() counts 0 for it.
    return m_parent && m_parent != m_list->root() ? m_parent : nullptr;
}

int TreeListNode::index() const
{
    if (!m_parent)
        return 0;
    // Linear search over the siblings; -1 means the node was not found among its parent's
    // children.
    for (std::size_t i = 0; i < m_parent->m_children.size(); ++i) {
        if (m_parent->m_children[i].get() == this)
            return static_cast<int>(i);
    }
    return -1;
}

int TreeListNode::level() const
{
    int level = 0;
    for (const TreeListNode *p = parent(); p; p = p->parent())
        ++level;
    return level;
}

TreeListNode *TreeListNode::addChild()
{
    return insertChild(count());
}

TreeListNode *TreeListNode::insertChild(int index)
{
    // An out-of-range index is clamped, e.g. insertChild(99) on a node with 3 children appends at
    // 3.
    index = qBound(0, index, count());
    TreeListModel *model = m_list->treeModel();
    model->beginInsert(this, index, index);
    m_children.insert(m_children.begin() + index, std::unique_ptr<TreeListNode>(new TreeListNode(m_list, this)));
    model->endInsert();
    m_list->nodesChanged();
    return m_children[static_cast<std::size_t>(index)].get();
}

TreeListNode *TreeListNode::addPlaceholder(const QString &text)
{
    TreeListNode *child = addChild();
    child->m_placeholder = true;
    child->m_values = {text};
    return child;
}

void TreeListNode::deleteChildren()
{
    if (m_children.empty())
        return;
    // Observers are told while the child pointers are still valid, before the clear destroys them.
    for (auto &child : m_children)
        m_list->notifyDeletion(child.get());
    TreeListModel *model = m_list->treeModel();
    model->beginRemove(this, 0, count() - 1);
    m_children.clear();
    model->endRemove();
    m_list->nodesChanged();
}

void TreeListNode::setHasChildren(bool on)
{
    m_hasChildren = on;
    // Announcing children on a node that holds none marks it unloaded, so a later expand asks for
    // them; switching off, or already holding children, counts as loaded.
    m_loaded = !on || !m_children.empty();
    m_list->treeModel()->nodeChanged(this);
}

QVariant TreeListNode::value(int column) const
{
    return m_values.value(column);
}

void TreeListNode::setValue(int column, const QVariant &value)
{
    if (column < 0)
        return;
    while (m_values.size() <= column)
        m_values.append(QVariant());
    m_values[column] = value;
    m_list->treeModel()->nodeChanged(this);
    m_list->nodesChanged();
}

void TreeListNode::setImageIndex(int index)
{
    m_imageIndex = index;
    m_list->treeModel()->nodeChanged(this);
}

void TreeListNode::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    m_list->treeModel()->nodeChanged(this);
}

void TreeListNode::setCheckState(Qt::CheckState state)
{
    if (m_checkState == state)
        return;
    m_checkState = state;
    m_list->treeModel()->nodeChanged(this);
    if (m_list->OnNodeCheckChanged)
        m_list->OnNodeCheckChanged(m_list, this);
}

bool TreeListNode::expanded() const
{
    return m_list->view()->isExpanded(m_list->indexOf(this));
}

void TreeListNode::setExpanded(bool on)
{
    // The children are loaded before the view expands, so the expanded row already has its rows.
    if (on)
        m_list->loadChildren(this);
    m_list->view()->setExpanded(m_list->indexOf(this), on);
}

} // namespace qv::grid
