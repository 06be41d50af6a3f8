#pragma once

#include <QVariant>

#include <memory>
#include <vector>

namespace qv::grid {

class TreeList;

// A node of an unbound tree list: a value per column, an image, a check state and children. A node can
// announce children it does not hold yet (HasChildren): they are asked for (the tree list's
// OnExpanding) when it is first expanded. Owned by its parent; changes show at once.
class TreeListNode {
public:
    ~TreeListNode();
    TreeListNode(const TreeListNode &) = delete;
    TreeListNode &operator=(const TreeListNode &) = delete;

    TreeList *treeList() const { return m_list; }
    // The parent node; nullptr at the top.
    TreeListNode *parent() const;
    // Position among its siblings.
    int index() const;
    // Depth from 0 at the top.
    int level() const;

    // Children held.
    int count() const { return static_cast<int>(m_children.size()); }
    TreeListNode *item(int index) const { return m_children.at(static_cast<std::size_t>(index)).get(); }
    TreeListNode *addChild();
    TreeListNode *insertChild(int index);
    // A child that only makes the node show an expand button until the real children replace it: no
    // data, no images, the text in the first column.
    TreeListNode *addPlaceholder(const QString &text);
    bool isPlaceholder() const { return m_placeholder; }
    void deleteChildren();
    // Whether the node shows an expand button before its children are there.
    bool hasChildren() const { return m_hasChildren; }
    void setHasChildren(bool on);
    // Whether the children were asked for (or the node never announced any).
    bool childrenLoaded() const { return m_loaded; }

    QVariant value(int column) const;
    void setValue(int column, const QVariant &value);
    QString text(int column) const { return value(column).toString(); }
    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    Qt::CheckState checkState() const { return m_checkState; }
    void setCheckState(Qt::CheckState state);
    const QVariant &data() const { return m_data; }
    void setData(const QVariant &data) { m_data = data; }

    bool expanded() const;
    void setExpanded(bool on);

private:
    friend class TreeList;
    friend class TreeListModel;
    TreeListNode(TreeList *list, TreeListNode *parent);

    TreeList *m_list;
    TreeListNode *m_parent; // the tree list's invisible root above the top nodes
    std::vector<std::unique_ptr<TreeListNode>> m_children;
    QVariantList m_values;
    int m_imageIndex = -1;
    int m_selectedIndex = -1;
    Qt::CheckState m_checkState = Qt::Unchecked;
    QVariant m_data;
    bool m_hasChildren = false;
    bool m_loaded = true;
    bool m_placeholder = false;
};

} // namespace qv::grid
