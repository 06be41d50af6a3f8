/*
 * A tree-list action that focuses the node TdxNodeNavigation::LastVisible returns for the control.
 * UpdateControl disables it while that node already has the focus.
 */
#include "qel_common/gridactions/navigation/tdxdbcontrollast.h"

#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/gridactions/navigation/tdxnodenavigation.h"
#include <QCoreApplication>

using qv::grid::TreeListControl;

TdxDBControlLast::TdxDBControlLast(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbcontrollast", "Последняя запись"), QCoreApplication::translate("tdxdbcontrollast", "Последняя запись|Перейти на последнюю запись"));
}

void TdxDBControlLast::UpdateControl(TreeListControl *control)
{
    // Equal pointers disable the action; that includes both being null.
    setEnabled(control->focusedNode() != TdxNodeNavigation::LastVisible(control));
}

void TdxDBControlLast::ExecuteControl(TreeListControl *control)
{
    // Execution focuses whatever LastVisible returns, without checking it.
    control->setFocusedNode(TdxNodeNavigation::LastVisible(control));
}
