#pragma once

#include "platform/grid/treelist/controlmodel.h"
#include "platform/grid/dbgrid/grouptree.h"

namespace qv::grid {

class DBGrid;

// The model of a data grid: records (flat, or under group rows of one level per grouped column, each
// group ending in its footer row when row footers are shown) and, on top, the row for new records.
// The rows are worked out by a GroupTree when the data or the grouping changes.
class DBGridModel : public ControlModel {
    Q_OBJECT

public:
    explicit DBGridModel(DBGrid *grid);

    const GroupTree &tree() const { return m_tree; }
    GroupTree &tree() { return m_tree; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    NodeKind kindOf(const QModelIndex &index) const;
    // The group of a group or group-footer node, -1 for others.
    int groupOf(const QModelIndex &index) const;
    // The position in the row order of a record node, -1 for others.
    int positionOf(const QModelIndex &index) const;
    QModelIndex nodeOfPosition(int position) const;
    QModelIndex nodeOfGroup(int group) const;
    QModelIndex newItemNode() const;
    // Rows before the groups or records at the top (the new-item row).
    int topOffset() const;

protected:
    void recompute() override;

private:
    static quintptr encode(int parentGroup, NodeKind kind);
    static int parentGroupOf(const QModelIndex &index);

    DBGrid *m_grid;
    GroupTree m_tree;
    // The flags of record rows of one column during one layout of the view's rows.
    mutable int m_layoutFlagsColumn = -1;
    mutable quint64 m_layoutFlagsLayout = 0;
    mutable Qt::ItemFlags m_layoutFlags;
};

} // namespace qv::grid
