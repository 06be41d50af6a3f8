#pragma once

#include "platform/grid/treelist/controlmodel.h"
#include "platform/grid/dbgrid/grouptree.h"

#include <vector>

namespace qv::grid {

class DBTreeList;

// The model of a data tree list: one node per record of the data set, under the record whose key field
// holds its parent field's value (records whose parent is not found, or that would close a loop, are at
// the top). Siblings keep the data set's order. The tree is worked out once per change of the data.
class DBTreeListModel : public ControlModel {
    Q_OBJECT

public:
    explicit DBTreeListModel(DBTreeList *list);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The node of a displayed row of the data set.
    QModelIndex nodeOfRow(int displayRow) const;
    int rowOf(const QModelIndex &index) const;
    // Position of a record in tree order, and the parent record of one (-1 at the top).
    int treePosition(int displayRow) const;
    int parentRow(int displayRow) const;
    int recordCount() const { return static_cast<int>(m_parent.size()); }
    // Summaries over every record.
    GroupTree &summaries() { return m_summaries; }
    const GroupTree &summaries() const { return m_summaries; }

protected:
    void recompute() override;

private:
    int childAt(int parentRow, int row) const;
    int childCountOf(int parentRow) const;

    DBTreeList *m_list;
    std::vector<int> m_parent;     // per displayed row: the parent row, -1 at the top
    std::vector<int> m_rowInParent; // per displayed row: its position among its siblings
    std::vector<int> m_childStart; // per displayed row (+1): offset of its children in m_children
    std::vector<int> m_children;
    std::vector<int> m_roots;
    std::vector<int> m_preorder;   // per displayed row: position in tree order
    GroupTree m_summaries;
};

} // namespace qv::grid
