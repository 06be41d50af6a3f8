/*
 * A tree-list action whose execution expands the control's nodes through fullExpand; its caption
 * and hint are the same text.
 */
#include "qel_common/gridactions/navigation/tdxdbcontrolexpand.h"

#include "platform/grid/treelist/treelistcontrol.h"
#include <QCoreApplication>

using qv::grid::TreeListControl;

TdxDBControlExpand::TdxDBControlExpand(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbcontrolexpand", "Развернуть все"), QCoreApplication::translate("tdxdbcontrolexpand", "Развернуть все"));
}

void TdxDBControlExpand::ExecuteControl(TreeListControl *control)
{
    // The control is used without a null check.
    control->fullExpand();
}
