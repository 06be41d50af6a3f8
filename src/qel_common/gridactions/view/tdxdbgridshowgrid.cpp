/*
 * A checkable action for grid lines. It is enabled only for data-aware controls and ticked from
 * showGrid; each run flips showGrid and calls Update.
 */
#include "qel_common/gridactions/view/tdxdbgridshowgrid.h"

#include "platform/grid/dbgrid/dbtreelistcontrol.h"
#include "platform/grid/treelist/treelistcontrol.h"
#include <QCoreApplication>

using qv::grid::DBTreeListControl;
using qv::grid::TreeListControl;

TdxDBGridShowGrid::TdxDBGridShowGrid(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbgridshowgrid", "Показывать сетку"), QCoreApplication::translate("tdxdbgridshowgrid", "Показывать сетку|Показывать сетку"));
    setCheckable(true);
}

void TdxDBGridShowGrid::UpdateControl(TreeListControl *control)
{
    // Other controls still pass their showGrid state as the tick.
    SetToggleState(qobject_cast<DBTreeListControl *>(control) != nullptr, control->showGrid());
}

void TdxDBGridShowGrid::ExecuteControl(TreeListControl *control)
{
    control->setShowGrid(!control->showGrid());
    Update();
}
