#pragma once

#include <QAbstractItemModel>

namespace qv::grid {

class TreeListControl;

// The base of the models behind grids and tree lists: one model column per column of the control
// (hidden ones included), header texts from the columns.
class ControlModel : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit ControlModel(TreeListControl *control);

    TreeListControl *control() const { return m_control; }
    // Works the rows out again and resets the model.
    virtual void rebuild();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // Recomputes the row structure; called between beginResetModel and endResetModel.
    virtual void recompute() {}

private:
    TreeListControl *m_control;
};

} // namespace qv::grid
