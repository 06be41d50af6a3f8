/*
 * Gives the pick and button columns their own in-place editors. createInplaceEditor builds the
 * widget, and setInplaceEditorData copies the cell's edit value into it. setInplaceModelData
 * writes the text back only when it differs from the cell's, so an unchanged editor causes no
 * setData call. The pick column also refills its combo list in prepareInplaceEditor, each time the
 * editor is prepared.
 */
#include "platform/grid/treelist/editcolumns.h"

#include "platform/data/datasets/field.h"
#include "platform/grid/editors/buttonedit.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace qv::grid {

QWidget *GridPickColumn::createInplaceEditor(QWidget *parent) const
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setFrame(false);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

void GridPickColumn::prepareInplaceEditor(QWidget *editor) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    QStringList items;
    if (OnGetPickList)
        OnGetPickList(const_cast<GridPickColumn *>(this), items);
    // The typed text is saved before clear() empties it, and restored once the new items are in.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setEditText(text);
}

void GridPickColumn::setInplaceEditorData(QWidget *editor, const QModelIndex &cell) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setEditText(cell.data(Qt::EditRole).toString());
}

void GridPickColumn::setInplaceModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &cell) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo || combo->currentText() == cell.data(Qt::EditRole).toString())
        return;
    model->setData(cell, combo->currentText(), Qt::EditRole);
}

QWidget *GridButtonColumn::createInplaceEditor(QWidget *parent) const
{
    auto *edit = new ButtonEdit(parent);
    edit->setFrame(false);
    edit->setReadOnly(hideEditCursor());
    edit->addButton(QStringLiteral("…"));
    // Lets the lambda see whether the editor was destroyed while OnButtonClick ran, before it
    // touches the editor.
    QPointer<ButtonEdit> guard(edit);
    connect(edit, &ButtonEdit::buttonClicked, edit, [this, guard](int) {
        if (OnButtonClick)
            OnButtonClick(const_cast<GridButtonColumn *>(this));
        // The handler wrote the field: the editor must not write its old text back.
        if (guard)
            guard->setText(field() ? field()->text() : QString());
    });
    return edit;
}

void GridButtonColumn::setInplaceEditorData(QWidget *editor, const QModelIndex &cell) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(cell.data(Qt::EditRole).toString());
}

void GridButtonColumn::setInplaceModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &cell) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    // A read-only editor (HideEditCursor) never writes back, so only the button handler changes
    // the value.
    if (!edit || edit->isReadOnly() || edit->text() == cell.data(Qt::EditRole).toString())
        return;
    model->setData(cell, edit->text(), Qt::EditRole);
}

} // namespace qv::grid
