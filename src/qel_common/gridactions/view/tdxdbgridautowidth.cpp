#include "qel_common/gridactions/view/tdxdbgridautowidth.h"

#include "platform/grid/treelist/treelistcontrol.h"
#include <QCoreApplication>

using qv::grid::TreeListControl;

TdxDBGridAutoWidth::TdxDBGridAutoWidth(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbgridautowidth", "Подобрать ширину"), QCoreApplication::translate("tdxdbgridautowidth", "Подобрать ширину колонок|Подобрать ширину колонок на основе их содержимого"));
}

void TdxDBGridAutoWidth::ExecuteControl(TreeListControl *control)
{
    control->applyBestFit();
}
