/*
 * A tree-list action whose execution collapses the control's nodes through fullCollapse; its
 * caption and hint are the same text.
 */
#include "qel_common/gridactions/navigation/tdxdbcontrolcollapse.h"

#include "platform/grid/treelist/treelistcontrol.h"
#include <QCoreApplication>

using qv::grid::TreeListControl;

TdxDBControlCollapse::TdxDBControlCollapse(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbcontrolcollapse", "Свернуть все"), QCoreApplication::translate("tdxdbcontrolcollapse", "Свернуть все"));
}

void TdxDBControlCollapse::ExecuteControl(TreeListControl *control)
{
    // The control is used without a null check.
    control->fullCollapse();
}
