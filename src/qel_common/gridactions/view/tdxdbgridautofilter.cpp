/*
 * A checkable action over the filter of the grid that GetGrid yields for the control. It is always
 * enabled when updated and ticked while the filter is active. Each run flips GridFilter::active
 * and refreshes the action.
 */
#include "qel_common/gridactions/view/tdxdbgridautofilter.h"

#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/gridfilter.h"
#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/ui/commandicons.h"
#include <QCoreApplication>

using qv::grid::DBGrid;
using qv::grid::GridFilter;
using qv::grid::TreeListControl;

TdxDBGridAutoFilter::TdxDBGridAutoFilter(QObject *parent) : TdxDBGridAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbgridautofilter", "Режим фильтра"), QCoreApplication::translate("tdxdbgridautofilter", "Режим фильтра|Включение/Отключение режима автофильтра"));
    setIcon(CommandIcon(QStringLiteral("view-filter"), text()));
    setCheckable(true);
}

void TdxDBGridAutoFilter::UpdateControl(TreeListControl *control)
{
    // Enabled unconditionally; only the check mark follows the filter state.
    SetToggleState(true, GetGrid(control)->filter()->active());
}

void TdxDBGridAutoFilter::ExecuteControl(TreeListControl *control)
{
    GridFilter *filter = GetGrid(control)->filter();
    filter->setActive(!filter->active());
    Update();
}
