#include "qel_common/gridactions/tdxdbcontrolexpand.h"

#include "platform/grid/treelistcontrol.h"

using qv::grid::TreeListControl;

TdxDBControlExpand::TdxDBControlExpand(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QStringLiteral("Развернуть все"), QStringLiteral("Развернуть все"));
}

void TdxDBControlExpand::ExecuteControl(TreeListControl *control)
{
    control->fullExpand();
}
