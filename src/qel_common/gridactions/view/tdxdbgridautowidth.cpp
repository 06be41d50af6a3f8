/*
 * A plain, uncheckable command: each run asks the control to fit its column widths through
 * applyBestFit. It has no UpdateControl override, so its enabled state is left to the base action.
 */
#include "qel_common/gridactions/view/tdxdbgridautowidth.h"

#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/ui/commandicons.h"
#include <QCoreApplication>

using qv::grid::TreeListControl;

TdxDBGridAutoWidth::TdxDBGridAutoWidth(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbgridautowidth", "Подобрать ширину"), QCoreApplication::translate("tdxdbgridautowidth", "Подобрать ширину колонок|Подобрать ширину колонок на основе их содержимого"));
    setIcon(CommandIcon(QStringLiteral("zoom-fit-width"), text()));
}

void TdxDBGridAutoWidth::ExecuteControl(TreeListControl *control)
{
    control->applyBestFit();
}
