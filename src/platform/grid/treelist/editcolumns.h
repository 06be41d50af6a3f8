#pragma once

#include "platform/grid/treelist/gridcolumn.h"

#include <QStringList>

#include <functional>

namespace qv::grid {

// A text column whose editor is an editable combo box with a pick list that OnGetPickList fills each
// time the editor opens; the user picks a text or types one. An emptied text clears the value.
class GridPickColumn : public GridColumn {
    Q_OBJECT

public:
    explicit GridPickColumn(TreeListControl *control) : GridColumn(control) {}

    // Fills the list shown by the editor that is opening (the list is empty when it is not set).
    std::function<void(GridPickColumn *column, QStringList &items)> OnGetPickList;

    QWidget *createInplaceEditor(QWidget *parent) const override;
    void prepareInplaceEditor(QWidget *editor) const override;
    void setInplaceEditorData(QWidget *editor, const QModelIndex &cell) const override;
    void setInplaceModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &cell) const override;
};

// A text column with an ellipsis button in its editor. The button runs OnButtonClick, after which the
// editor shows the cell's value again (the handler usually writes the field itself). With
// HideEditCursor the text cannot be typed: only the button changes the value (the column of a memo,
// whose lines a one-line editor cannot keep).
class GridButtonColumn : public GridColumn {
    Q_OBJECT

public:
    explicit GridButtonColumn(TreeListControl *control) : GridColumn(control) {}

    std::function<void(GridButtonColumn *column)> OnButtonClick;

    QWidget *createInplaceEditor(QWidget *parent) const override;
    void setInplaceEditorData(QWidget *editor, const QModelIndex &cell) const override;
    void setInplaceModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &cell) const override;
};

} // namespace qv::grid
