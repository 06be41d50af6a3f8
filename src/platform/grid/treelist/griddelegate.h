#pragma once

#include <QStyledItemDelegate>

namespace qv::grid {

class TreeListControl;
class TreeListView;

// Paints and edits the cells of a grid or tree list by the kind of their column: text (a drop-down list
// for lookup fields), check boxes, images; leaves room for the preview text under each record.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    GridDelegate(TreeListControl *control, TreeListView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QRect checkRect(const QStyleOptionViewItem &option) const;
    QRect cellRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    TreeListControl *m_control;
    TreeListView *m_view;
};

} // namespace qv::grid
