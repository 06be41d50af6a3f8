/*
 * Gives each editor command an icon by pairing it with a desktop icon name in one static table and
 * handing that name, with the action's caption, to CommandIcon. Some commands share a name: Paste
 * and PasteSpecial both use "edit-paste", and CellAlignTop and CellAlignDefault both use
 * "format-align-vertical-top".
 */
#include "richtext/rvfactionicons.h"

#include "qel_common/ui/commandicons.h"
#include "richtext/rvfcommands.h"

#include <QAction>

#include <utility>

void SetRvfCommandIcons(const RvfCommands &commands)
{
    using C = RvfCommands;
    // The table is built on the first call and reused. action(command) is dereferenced without a
    // check, so each listed command needs an action already made by the RvfCommands constructor.
    static const std::pair<C::Command, const char *> names[] = {
        {C::FileOpen, "document-open"},
        {C::FileSaveAs, "document-save-as"},
        {C::PrintPreview, "document-print-preview"},
        {C::Print, "document-print"},
        {C::Cut, "edit-cut"},
        {C::Copy, "edit-copy"},
        {C::Paste, "edit-paste"},
        {C::PasteSpecial, "edit-paste"},
        {C::Find, "edit-find"},
        {C::FindNext, "edit-find-next"},
        {C::Replace, "edit-find-replace"},
        {C::HorizontalLine, "insert-horizontal-rule"},
        {C::InsertPageBreak, "insert-page-break"},
        {C::RemovePageBreak, "remove-page-break"},
        {C::InsertPicture, "insert-image"},
        {C::FillColor, "color-fill"},
        {C::BackgroundColor, "format-fill-color"},
        {C::ObjectProperties, "document-properties"},
        {C::TableProperties, "table-properties"},
        {C::Hyperlink, "insert-link"},
        {C::TableInsert, "insert-table"},
        {C::RowsAbove, "table-insert-row-above"},
        {C::RowsBelow, "table-insert-row-below"},
        {C::ColumnsLeft, "table-insert-column-left"},
        {C::ColumnsRight, "table-insert-column-right"},
        {C::DeleteRows, "table-delete-row"},
        {C::DeleteColumns, "table-delete-column"},
        {C::DeleteTable, "table-delete"},
        {C::MergeCells, "table-merge-cells"},
        {C::SplitCells, "table-split-cells"},
        {C::SelectTable, "table-select"},
        {C::SelectRow, "table-select-row"},
        {C::SelectColumn, "table-select-column"},
        {C::SelectCell, "table-select-cell"},
        {C::CellAlignTop, "format-align-vertical-top"},
        {C::CellAlignMiddle, "format-align-vertical-center"},
        {C::CellAlignBottom, "format-align-vertical-bottom"},
        {C::CellAlignDefault, "format-align-vertical-top"},
        {C::BorderLeft, "table-border-left"},
        {C::BorderTop, "table-border-top"},
        {C::BorderRight, "table-border-right"},
        {C::BorderBottom, "table-border-bottom"},
        {C::BorderAll, "table-border-all"},
        {C::BorderNone, "table-border-none"},
        {C::ShowGrid, "table-show-grid"},
    };
    for (const auto &[command, name] : names) {
        QAction *action = commands.action(command);
        // The name is widened from Latin-1. The action's current caption is the second argument,
        // so the caption must already be set (the RvfCommands constructor sets it) before this
        // runs.
        action->setIcon(CommandIcon(QString::fromLatin1(name), action->text()));
    }
}
