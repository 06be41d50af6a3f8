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

    // Set while the view lays all its rows out. The view asks every row for its flags then, and nothing
    // that decides them changes meanwhile, so a model may work them out once for rows of one kind.
    void setLayingOut(bool on)
    {
        m_layingOut = on;
        if (on)
            ++m_layouts;
    }
    bool layingOut() const { return m_layingOut; }
    // The layouts begun so far: what a model works out during one holds for that one alone.
    quint64 layouts() const { return m_layouts; }

protected:
    // Recomputes the row structure; called between beginResetModel and endResetModel.
    virtual void recompute() {}

private:
    TreeListControl *m_control;
    bool m_layingOut = false;
    quint64 m_layouts = 0;
};

} // namespace qv::grid
