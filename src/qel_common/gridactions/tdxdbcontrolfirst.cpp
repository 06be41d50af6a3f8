/*
 * Moves the focus to the first navigable node as TdxNodeNavigation::First finds it, so group
 * footers and the new-item row are skipped.
 */
#include "qel_common/gridactions/tdxdbcontrolfirst.h"

#include "platform/grid/treelistcontrol.h"
#include "qel_common/gridactions/tdxnodenavigation.h"

using qv::grid::TreeListControl;

TdxDBControlFirst::TdxDBControlFirst(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QStringLiteral("Первая запись"), QStringLiteral("Первая запись|Перейти на первую запись"));
}

void TdxDBControlFirst::UpdateControl(TreeListControl *control)
{
    // Disabled when the focus is already on the first node, and also when both indexes are
    // invalid, as in an empty control.
    setEnabled(control->focusedNode() != TdxNodeNavigation::First(control));
}

void TdxDBControlFirst::ExecuteControl(TreeListControl *control)
{
    control->setFocusedNode(TdxNodeNavigation::First(control));
}
