/*
 * Action that moves the focus to the next node in the order of TdxNodeNavigation. UpdateControl
 * enables it only when a node is focused and a next node exists, and ExecuteControl moves the
 * focus there.
 */
#include "qel_common/gridactions/navigation/tdxdbcontrolnext.h"

#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/gridactions/navigation/tdxnodenavigation.h"
#include <QCoreApplication>

using qv::grid::TreeListControl;

TdxDBControlNext::TdxDBControlNext(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbcontrolnext", "Следующая запись"), QCoreApplication::translate("tdxdbcontrolnext", "Следующая запись|Перейти на следующую запись"));
}

void TdxDBControlNext::UpdateControl(TreeListControl *control)
{
    const QModelIndex focused = control->focusedNode();
    setEnabled(focused.isValid() && TdxNodeNavigation::Next(control, focused).isValid());
}

void TdxDBControlNext::ExecuteControl(TreeListControl *control)
{
    // The next node is looked up again at run time instead of reusing the result of the last
    // update, so a tree that changed in between is handled. When no next node exists, the focus
    // stays where it is.
    const QModelIndex next = TdxNodeNavigation::Next(control, control->focusedNode());
    if (next.isValid())
        control->setFocusedNode(next);
}
