/*
 * Toggles automatic row height on the target control; the checked state mirrors the RowAutoHeight
 * option.
 */
#include "qel_common/gridactions/tdxdbgridautoheight.h"

#include "platform/grid/treelistcontrol.h"

using qv::grid::TreeListControl;
using qv::grid::TreeListOption;

TdxDBGridAutoHeight::TdxDBGridAutoHeight(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QStringLiteral("Подбирать высоту строк"), QStringLiteral("Подбирать высоту строк|Автоматический подбор высоты строк"));
    setCheckable(true);
}

void TdxDBGridAutoHeight::UpdateControl(TreeListControl *control)
{
    // Always enabled for a handled target; only Checked follows the option.
    SetToggleState(true, control->testOption(TreeListOption::RowAutoHeight));
}

void TdxDBGridAutoHeight::ExecuteControl(TreeListControl *control)
{
    control->setOption(TreeListOption::RowAutoHeight, !control->testOption(TreeListOption::RowAutoHeight));
    // Refreshes Checked at once from the option's new value.
    Update();
}
