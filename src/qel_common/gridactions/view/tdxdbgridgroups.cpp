/*
 * A checkable action over a data grid's group panel. UpdateControl enables it while the grid
 * allows ColumnMoving and ticks it while the panel shows. ExecuteControl flips the panel's
 * visibility and calls Update.
 */
#include "qel_common/gridactions/view/tdxdbgridgroups.h"

#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/ui/commandicons.h"
#include <QCoreApplication>

using qv::grid::DBGrid;
using qv::grid::TreeListControl;
using qv::grid::TreeListOption;

TdxDBGridGroups::TdxDBGridGroups(QObject *parent) : TdxDBGridAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbgridgroups", "Панель группировки"), QCoreApplication::translate("tdxdbgridgroups", "Панель группировки|Показать/скрыть панель группировки"));
    setIcon(CommandIcon(QStringLiteral("view-list-tree"), text()));
    setCheckable(true);
}

void TdxDBGridGroups::UpdateControl(TreeListControl *control)
{
    DBGrid *grid = GetGrid(control);
    // A shown panel on a grid without ColumnMoving gives a ticked but disabled action.
    SetToggleState(grid->testOption(TreeListOption::ColumnMoving), grid->showGroupPanel());
}

void TdxDBGridGroups::ExecuteControl(TreeListControl *control)
{
    DBGrid *grid = GetGrid(control);
    grid->setShowGroupPanel(!grid->showGroupPanel());
    Update();
}
