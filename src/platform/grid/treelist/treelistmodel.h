#pragma once

#include "platform/grid/treelist/controlmodel.h"

namespace qv::grid {

class TreeList;
class TreeListNode;

// The model of an unbound tree list over its nodes (the internal pointer of an index is its node).
// Children that a node announces are fetched when the view expands it.
class TreeListModel : public ControlModel {
    Q_OBJECT

public:
    explicit TreeListModel(TreeList *list);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    // Dragging nodes inside the tree (TreeList::setNodeDragging).
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    void fetchMore(const QModelIndex &parent) override;

    TreeListNode *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const TreeListNode *node, int column = 0) const;

    // Called by the nodes around changes of their children and values.
    void beginInsert(TreeListNode *parent, int first, int last);
    void endInsert();
    void beginRemove(TreeListNode *parent, int first, int last);
    void endRemove();
    void nodeChanged(TreeListNode *node);
    // Orders the children of every node by the comparison, keeping the indexes the views hold.
    void sortNodes(const std::function<bool(const TreeListNode *, const TreeListNode *)> &less);

private:
    // The node a drop at (row, parent) lands on: the parent itself, or the row between which it falls.
    TreeListNode *dropTarget(int row, const QModelIndex &parent) const;

    TreeList *m_list;
};

} // namespace qv::grid
