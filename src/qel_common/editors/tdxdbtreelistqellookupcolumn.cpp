/*
 * Implements the lookup column with the second-button editor. createInplaceEditor fills the
 * editor's combo with the column's lookup texts and keys. prepareInplaceEditor copies ClickKey,
 * OnButtonClick, the list field index and the wheel setting onto the editor. The data methods map
 * between the cell's display text and an item key.
 */
#include "qel_common/editors/tdxdbtreelistqellookupcolumn.h"

#include "platform/core/variant.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "platform/grid/treelist/gridtypes.h"
#include "qel_common/editors/tdxinplaceqellookupedit.h"

#include <QAbstractItemModel>

TdxDBTreeListQELLookupColumn::TdxDBTreeListQELLookupColumn(qv::grid::TreeListControl *control)
    : qv::grid::GridColumn(control)
{
}

QWidget *TdxDBTreeListQELLookupColumn::createInplaceEditor(QWidget *parent) const
{
    // Non-lookup columns get no editor from this override.
    if (!isLookup())
        return nullptr;
    auto *editor = new TdxInplaceQELLookupEdit(parent);
    QStringList texts;
    QVariantList keys;
    for (const LookupEntry &e : lookupEntries()) {
        texts << e.text;
        keys << QVariant(e.keys);
    }
    editor->lookup()->setItems(texts, keys);
    editor->lookup()->setFrame(false);
    return editor;
}

void TdxDBTreeListQELLookupColumn::prepareInplaceEditor(QWidget *editor) const
{
    auto *lookup = qobject_cast<TdxInplaceQELLookupEdit *>(editor);
    if (!lookup)
        return;
    lookup->setClickKey(m_clickKey);
    lookup->OnButtonClick = OnButtonClick;
    lookup->setListFieldIndex(m_listFieldIndex);
    lookup->setMouseWheelScroll(m_mouseWheelScroll);
}

void TdxDBTreeListQELLookupColumn::setInplaceEditorData(QWidget *editor, const QModelIndex &cell) const
{
    auto *lookup = qobject_cast<TdxInplaceQELLookupEdit *>(editor);
    if (!lookup)
        return;
    // Matches the item by its displayed text, not by its key, then selects that item's key.
    const int index = lookup->lookup()->findText(cell.data(Qt::DisplayRole).toString());
    lookup->lookup()->setKeyValue(lookup->lookup()->keyOfItem(index));
}

void TdxDBTreeListQELLookupColumn::setInplaceModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &cell) const
{
    auto *lookup = qobject_cast<TdxInplaceQELLookupEdit *>(editor);
    if (!lookup)
        return;
    qv::grid::DBLookupComboBox *combo = lookup->lookup();
    // Nothing is written when no item is chosen or the chosen text equals the cell's shown text,
    // so an unchanged cell is not written back.
    if (combo->currentIndex() < 0 || combo->currentText() == cell.data(Qt::DisplayRole).toString())
        return;
    // Stores the item's key, not its text, under the grid's value role.
    model->setData(cell, combo->keyOfItem(combo->currentIndex()), qv::grid::Role::Value);
}
