/*
 * Sizes the target control's columns to their content with applyBestFit; SetCaptionHint splits the
 * hint at "|" into a tool tip and a longer status text.
 */
#include "qel_common/gridactions/tdxdbgridautowidth.h"

#include "platform/grid/treelistcontrol.h"

using qv::grid::TreeListControl;

TdxDBGridAutoWidth::TdxDBGridAutoWidth(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QStringLiteral("Подобрать ширину"), QStringLiteral("Подобрать ширину колонок|Подобрать ширину колонок на основе их содержимого"));
}

void TdxDBGridAutoWidth::ExecuteControl(TreeListControl *control)
{
    control->applyBestFit();
}
