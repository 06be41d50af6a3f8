/*
 * A checkable action for the new-record row. UpdateControl enables it only for a data-aware
 * control whose Editing option is set, and ticks it from showNewItemRow. ExecuteControl flips that
 * row and calls Update.
 */
#include "qel_common/gridactions/view/tdxdbgridnewitemrow.h"

#include "platform/grid/dbgrid/dbtreelistcontrol.h"
#include "platform/grid/treelist/treelistcontrol.h"
#include <QCoreApplication>

using qv::grid::DBTreeListControl;
using qv::grid::TreeListControl;
using qv::grid::TreeListOption;

TdxDBGridNewItemRow::TdxDBGridNewItemRow(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbgridnewitemrow", "Строка для новой записи"), QCoreApplication::translate("tdxdbgridnewitemrow", "Строка для новой записи|Показывать строку для новой записи"));
    setCheckable(true);
}

void TdxDBGridNewItemRow::UpdateControl(TreeListControl *control)
{
    // A non-data-aware control, or one with Editing off, leaves the action disabled but still
    // ticked if the row shows.
    SetToggleState(qobject_cast<DBTreeListControl *>(control) != nullptr && control->testOption(TreeListOption::Editing),
                   control->showNewItemRow());
}

void TdxDBGridNewItemRow::ExecuteControl(TreeListControl *control)
{
    control->setShowNewItemRow(!control->showNewItemRow());
    Update();
}
