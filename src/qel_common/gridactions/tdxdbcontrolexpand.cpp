/*
 * Expands every node of the target control; the caption and the hint are the same translated text
 * without "|", so the tool tip and the status tip both get all of it.
 */
#include "qel_common/gridactions/tdxdbcontrolexpand.h"

#include "platform/grid/treelistcontrol.h"
#include <QCoreApplication>

using qv::grid::TreeListControl;

TdxDBControlExpand::TdxDBControlExpand(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbcontrolexpand", "Развернуть все"), QCoreApplication::translate("tdxdbcontrolexpand", "Развернуть все"));
}

void TdxDBControlExpand::ExecuteControl(TreeListControl *control)
{
    control->fullExpand();
}
