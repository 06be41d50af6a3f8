/*
 * An uncheckable action that opens the control's column customisation through columnsCustomize,
 * with its enabled state recomputed from the control on each update.
 */
#include "qel_common/gridactions/view/tdxdbgridcustomize.h"

#include "platform/grid/dbgrid/dbtreelistcontrol.h"
#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/ui/commandicons.h"
#include <QCoreApplication>

using qv::grid::DBTreeListControl;
using qv::grid::TreeListControl;
using qv::grid::TreeListOption;

TdxDBGridCustomize::TdxDBGridCustomize(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbgridcustomize", "Настроить вид списка..."), QCoreApplication::translate("tdxdbgridcustomize", "Настроить вид списка...|Настроить вид списка..."));
    setIcon(CommandIcon(QStringLiteral("preferences-system"), text()));
}

void TdxDBGridCustomize::UpdateControl(TreeListControl *control)
{
    const bool moving = control->testOption(TreeListOption::ColumnMoving);
    // A data-aware control needs both its header shown and ColumnMoving; any other control needs
    // ColumnMoving alone. For example, a DBTreeListControl with moving on but its header hidden is
    // disabled.
    setEnabled(qobject_cast<DBTreeListControl *>(control) != nullptr ? control->showHeader() && moving : moving);
}

void TdxDBGridCustomize::ExecuteControl(TreeListControl *control)
{
    control->columnsCustomize();
}
