/*
 * A checkable action for the RowAutoHeight option. Updating enables it for any control and ticks
 * it from the option. Each run flips the option and then calls Update so the check mark follows.
 */
#include "qel_common/gridactions/view/tdxdbgridautoheight.h"

#include "platform/grid/treelist/treelistcontrol.h"
#include <QCoreApplication>

using qv::grid::TreeListControl;
using qv::grid::TreeListOption;

TdxDBGridAutoHeight::TdxDBGridAutoHeight(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbgridautoheight", "Подбирать высоту строк"), QCoreApplication::translate("tdxdbgridautoheight", "Подбирать высоту строк|Автоматический подбор высоты строк"));
    setCheckable(true);
}

void TdxDBGridAutoHeight::UpdateControl(TreeListControl *control)
{
    SetToggleState(true, control->testOption(TreeListOption::RowAutoHeight));
}

void TdxDBGridAutoHeight::ExecuteControl(TreeListControl *control)
{
    // Reads the option and writes its inverse, so two runs restore the original height mode.
    control->setOption(TreeListOption::RowAutoHeight, !control->testOption(TreeListOption::RowAutoHeight));
    Update();
}
