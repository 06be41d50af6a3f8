#pragma once

#include "platform/grid/treelist/gridcolumn.h"

#include <QKeySequence>

#include <functional>

// A lookup column of a data tree list whose in-place editor is TdxInplaceQELLookupEdit: the column hands
// ClickKey, OnButtonClick, the list field's position and MouseWheelScroll to the editor whenever the grid
// prepares it. Made with the control's addColumn.
class TdxDBTreeListQELLookupColumn : public qv::grid::GridColumn {
    Q_OBJECT
    Q_PROPERTY(bool MouseWheelScroll READ MouseWheelScroll WRITE setMouseWheelScroll)
    Q_PROPERTY(int ListFieldIndex READ ListFieldIndex WRITE setListFieldIndex)

public:
    explicit TdxDBTreeListQELLookupColumn(qv::grid::TreeListControl *control);

    const QKeySequence &ClickKey() const { return m_clickKey; }
    void setClickKey(const QKeySequence &key) { m_clickKey = key; }
    bool MouseWheelScroll() const { return m_mouseWheelScroll; }
    void setMouseWheelScroll(bool on) { m_mouseWheelScroll = on; }
    int ListFieldIndex() const { return m_listFieldIndex; }
    void setListFieldIndex(int index) { m_listFieldIndex = index; }

    std::function<void(QObject *sender)> OnButtonClick;

    QWidget *createInplaceEditor(QWidget *parent) const override;
    void prepareInplaceEditor(QWidget *editor) const override;
    void setInplaceEditorData(QWidget *editor, const QModelIndex &cell) const override;
    void setInplaceModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &cell) const override;

private:
    QKeySequence m_clickKey{Qt::CTRL | Qt::Key_Return};
    bool m_mouseWheelScroll = true;
    int m_listFieldIndex = 0;
};

// The grid's version of the column (the grid's filter, grouping and summaries are those of every column).
class TdxDBGridQELLookupColumn : public TdxDBTreeListQELLookupColumn {
    Q_OBJECT

public:
    explicit TdxDBGridQELLookupColumn(qv::grid::TreeListControl *control) : TdxDBTreeListQELLookupColumn(control) {}
};
