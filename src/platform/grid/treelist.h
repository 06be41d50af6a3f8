#pragma once

#include "platform/grid/treelistcontrol.h"

#include <functional>
#include <memory>

namespace qv::grid {

class TreeListModel;
class TreeListNode;

// The unbound tree list: nodes made in code, each with a value per column, an image (the node's image,
// or its selected image while focused) and a check box when ShowCheckBoxes is on. Children can be
// loaded when a node is first expanded (OnExpanding). Sorting by a header orders the siblings of every
// node; footer summaries cover every node held.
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

    bool showCheckBoxes() const { return m_showCheckBoxes; }
    void setShowCheckBoxes(bool on);

    bool canShowPreview() const override { return static_cast<bool>(OnGetPreviewText); }
    QString previewText(const QModelIndex &node) const override;
    void fullExpand() override;
    int recordCount() const override;
    QString footerText(const GridColumn *column) const override;
    QVariant footerValue(const GridColumn *column) const;

    // Called once for a node that announced children, before it first expands; it adds them.
    std::function<void(TreeList *, TreeListNode *)> OnExpanding;
    std::function<void(TreeList *, TreeListNode *, QString &)> OnGetPreviewText;
    std::function<void(TreeList *, TreeListNode *)> OnNodeCheckChanged;

    // Called by the nodes.
    TreeListModel *treeModel() const { return m_model; }
    TreeListNode *root() const { return m_root.get(); }
    void nodesChanged();

protected:
    void applySorting() override;
    void summariesChanged() override;

private:
    void computeSummaries() const;

    TreeListModel *m_model;
    std::unique_ptr<TreeListNode> m_root;
    bool m_showCheckBoxes = false;
    mutable bool m_summariesValid = false;
    mutable QList<QVariant> m_footer;
    mutable int m_nodeCount = -1;
};

} // namespace qv::grid
