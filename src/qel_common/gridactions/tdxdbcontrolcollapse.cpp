/*
 * Collapses every node of the target control in one call; the caption and the hint are the same
 * text, with no "|" to split.
 */
#include "qel_common/gridactions/tdxdbcontrolcollapse.h"

#include "platform/grid/treelistcontrol.h"

using qv::grid::TreeListControl;

TdxDBControlCollapse::TdxDBControlCollapse(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QStringLiteral("Свернуть все"), QStringLiteral("Свернуть все"));
}

void TdxDBControlCollapse::ExecuteControl(TreeListControl *control)
{
    control->fullCollapse();
}
