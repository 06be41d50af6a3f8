/*
 * A tree-list action that focuses the node TdxNodeNavigation::First returns for the control.
 * UpdateControl disables it while that node already has the focus.
 */
#include "qel_common/gridactions/navigation/tdxdbcontrolfirst.h"

#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/gridactions/navigation/tdxnodenavigation.h"
#include <QCoreApplication>

using qv::grid::TreeListControl;

TdxDBControlFirst::TdxDBControlFirst(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbcontrolfirst", "Первая запись"), QCoreApplication::translate("tdxdbcontrolfirst", "Первая запись|Перейти на первую запись"));
}

void TdxDBControlFirst::UpdateControl(TreeListControl *control)
{
    // Equal pointers disable the action; that includes both being null.
    setEnabled(control->focusedNode() != TdxNodeNavigation::First(control));
}

void TdxDBControlFirst::ExecuteControl(TreeListControl *control)
{
    // Execution focuses whatever First returns, without checking it.
    control->setFocusedNode(TdxNodeNavigation::First(control));
}
