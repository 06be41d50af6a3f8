#pragma once

#include "platform/grid/treelist/treelistcontrol.h"

#include <QColor>

#include <functional>
#include <memory>

class QMimeData;

namespace qv::grid {

class TreeListModel;
class TreeListNode;

// The unbound tree list: nodes made in code, each with a value per column, an image (the node's image,
// or its selected image while focused) and a check box when ShowCheckBoxes is on. Children can be
// loaded when a node is first expanded (OnExpanding), or a node can hold a placeholder child that the
// expanding hook (OnBeforeExpand) replaces each time. Sorting by a header orders the siblings of every
// node; footer summaries cover every node held.
//
// Nodes can be dragged inside the tree (setNodeDragging): the drag carries the tree's own format and
// whatever OnGetDragData adds for other windows; OnDragOverNode decides where a node may be dropped and
// OnDragDropNode does the drop (the tree itself moves nothing).
class TreeList : public TreeListControl {
    Q_OBJECT

public:
    explicit TreeList(QWidget *parent = nullptr);
    ~TreeList() override;

    // ---- nodes
    int count() const;
    TreeListNode *item(int index) const;
    TreeListNode *add();
    TreeListNode *insert(int index);
    void clearNodes();
    void deleteNode(TreeListNode *node);
    TreeListNode *focusedTreeNode() const;
    void setFocusedTreeNode(TreeListNode *node);
    TreeListNode *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const TreeListNode *node) const;
    // Asks for the children a node announced (nothing when they are there).
    void loadChildren(TreeListNode *node);
    // Expands the node (with recursive, its whole subtree as far as the nodes allow). Each node that
    // expands asks OnBeforeExpand first; the node itself is asked as an expand of its own, the nodes
    // below it as parts of a recursive expand.
    void expandNode(TreeListNode *node, bool recursive);
    // True while the nodes below the first of a recursive expand are being expanded.
    bool inRecursiveExpand() const { return m_recursiveExpand > 0; }

    bool showCheckBoxes() const { return m_showCheckBoxes; }
    void setShowCheckBoxes(bool on);

    bool canShowPreview() const override { return static_cast<bool>(OnGetPreviewText); }
    QString previewText(const QModelIndex &node) const override;
    void fullExpand() override;
    // The node and, as one recursive expand, the nodes below it.
    void expandSubtree(const QModelIndex &node) override;
    int recordCount() const override;
    QString footerText(const GridColumn *column) const override;
    QVariant footerValue(const GridColumn *column) const;

    // Called once for a node that announced children, before it first expands; it adds them.
    std::function<void(TreeList *, TreeListNode *)> OnExpanding;
    // Asked before every expansion of a node (by the user, by code or within a recursive expand);
    // clearing allow keeps the node collapsed. An exception keeps it collapsed and passes on (to the
    // error box of the tree when the user expanded the node).
    std::function<void(TreeList *, TreeListNode *, bool &allow)> OnBeforeExpand;
    // Called for every node that goes (deleted alone, with its parent or with the tree), children
    // before their parent, while the node still holds its data.
    std::function<void(TreeList *, TreeListNode *)> OnDeletion;
    // The colour of a cell's text (left invalid: the usual one); selected is true for a selected or
    // focused node.
    std::function<void(TreeList *, TreeListNode *, int column, bool selected, QColor &color)> OnGetCellColor;

    // ---- dragging nodes
    bool nodeDragging() const { return m_nodeDragging; }
    void setNodeDragging(bool on);
    // The data a drag of the node carries: the tree's own format and what OnGetDragData adds.
    QMimeData *dragData(TreeListNode *node) const;
    // The node of this tree that the data names (its own format); nullptr for data of another tree, of
    // a node that has gone, or of no tree at all.
    TreeListNode *draggedNode(const QMimeData *data) const;
    // Whether the data may be dropped on the target: a node of this tree is dragged, there is a target,
    // and OnDragOverNode (when set) accepts.
    bool acceptsDrop(const QMimeData *data, TreeListNode *target) const;
    // Drops the data on the target when acceptsDrop: runs OnDragDropNode. True when it ran.
    bool dropOn(const QMimeData *data, TreeListNode *target);
    std::function<void(TreeList *, TreeListNode *node, QMimeData *data)> OnGetDragData;
    std::function<void(TreeList *, TreeListNode *source, TreeListNode *target, bool &accept)> OnDragOverNode;
    std::function<void(TreeList *, TreeListNode *source, TreeListNode *target)> OnDragDropNode;

    // ---- layout
    // Whether the layout in the registry also keeps the Boolean "ShowPreview" (read with the default
    // True), which switches the preview text.
    bool storesShowPreview() const { return m_storesShowPreview; }
    void setStoresShowPreview(bool on) { m_storesShowPreview = on; }

    // The text colour of a cell by OnGetCellColor; invalid for the usual one.
    QColor cellColor(TreeListNode *node, int column, bool selected) const;
    // Called by the nodes before children go.
    void notifyDeletion(TreeListNode *node);
    std::function<void(TreeList *, TreeListNode *, QString &)> OnGetPreviewText;
    std::function<void(TreeList *, TreeListNode *)> OnNodeCheckChanged;
    // Called after the user changed a cell's value (an editor or a check-column click), with the column.
    std::function<void(TreeList *, TreeListNode *, int column)> OnNodeValueEdited;
    // May replace a column's footer text (given the summary's text, empty without a summary). Footers
    // that do not come from a summary are shown again by nodesChanged().
    std::function<void(const TreeList *, const GridColumn *column, QString &text)> OnGetFooterText;

    // Called by the nodes.
    TreeListModel *treeModel() const { return m_model; }
    TreeListNode *root() const { return m_root.get(); }
    void nodesChanged();

protected:
    void applySorting() override;
    void summariesChanged() override;
    void saveExtraLayout(Registry &registry) const override;
    void restoreExtraLayout(Registry &registry) override;

private:
    void computeSummaries() const;
    // Asks the hook and expands one node; false when it stays collapsed (refused, or nothing below it).
    bool expandOne(TreeListNode *node);
    // Asks OnBeforeExpand; a refused node (or one whose hook failed, the failure passed on) is collapsed.
    bool askExpand(TreeListNode *node);
    void viewExpanded(const QModelIndex &index);

    TreeListModel *m_model;
    std::unique_ptr<TreeListNode> m_root;
    bool m_showCheckBoxes = false;
    mutable bool m_summariesValid = false;
    mutable QList<QVariant> m_footer;
    mutable int m_nodeCount = -1;
    int m_recursiveExpand = 0;
    int m_expandingByCode = 0;
    bool m_nodeDragging = false;
    bool m_storesShowPreview = false;
};

} // namespace qv::grid
