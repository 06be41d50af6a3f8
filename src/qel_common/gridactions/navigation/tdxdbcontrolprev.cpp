/*
 * Action that moves the focus to the previous node in the order of TdxNodeNavigation.
 * UpdateControl enables it only when a node is focused and a previous node exists, and
 * ExecuteControl moves the focus there.
 */
#include "qel_common/gridactions/navigation/tdxdbcontrolprev.h"

#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/gridactions/navigation/tdxnodenavigation.h"
#include <QCoreApplication>

using qv::grid::TreeListControl;

TdxDBControlPrev::TdxDBControlPrev(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbcontrolprev", "Предыдущая запись"), QCoreApplication::translate("tdxdbcontrolprev", "Предыдущая запись|Перейти на предыдущую запись"));
}

void TdxDBControlPrev::UpdateControl(TreeListControl *control)
{
    const QModelIndex focused = control->focusedNode();
    setEnabled(focused.isValid() && TdxNodeNavigation::Prev(control, focused).isValid());
}

void TdxDBControlPrev::ExecuteControl(TreeListControl *control)
{
    // The previous node is looked up again here instead of trusting the last update. On the first
    // top-level node Prev yields an invalid index, and the focus does not move.
    const QModelIndex prev = TdxNodeNavigation::Prev(control, control->focusedNode());
    if (prev.isValid())
        control->setFocusedNode(prev);
}
