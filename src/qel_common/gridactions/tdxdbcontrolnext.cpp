/*
 * Moves the focus to the next navigable node after the focused one, skipping group footers and the
 * new-item row.
 */
#include "qel_common/gridactions/tdxdbcontrolnext.h"

#include "platform/grid/treelistcontrol.h"
#include "qel_common/gridactions/tdxnodenavigation.h"
#include <QCoreApplication>

using qv::grid::TreeListControl;

TdxDBControlNext::TdxDBControlNext(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbcontrolnext", "Следующая запись"), QCoreApplication::translate("tdxdbcontrolnext", "Следующая запись|Перейти на следующую запись"));
}

void TdxDBControlNext::UpdateControl(TreeListControl *control)
{
    const QModelIndex focused = control->focusedNode();
    // Disabled without a focused node, or on the last navigable node, where Next finds only an
    // invalid index.
    setEnabled(focused.isValid() && TdxNodeNavigation::Next(control, focused).isValid());
}

void TdxDBControlNext::ExecuteControl(TreeListControl *control)
{
    const QModelIndex next = TdxNodeNavigation::Next(control, control->focusedNode());
    // Checked again because the state can be stale when the action is triggered; an invalid index
    // leaves the focus where it is.
    if (next.isValid())
        control->setFocusedNode(next);
}
