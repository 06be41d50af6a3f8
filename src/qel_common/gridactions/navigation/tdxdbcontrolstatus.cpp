/*
 * Builds the position caption for the status action. When a real node is focused in a control that
 * holds all its records, the caption comes from the control's own record position and count.
 * Otherwise a data-aware control with an open, non-empty data set supplies its record number and
 * count. In every other case the caption is empty. UpdateControl shows the caption and enables the
 * action only when it is not empty.
 */
#include "qel_common/gridactions/navigation/tdxdbcontrolstatus.h"

#include "platform/data/datasets/dataset.h"
#include "platform/grid/dbgrid/dbtreelistcontrol.h"
#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/gridactions/navigation/tdxnodenavigation.h"
#include <QCoreApplication>

using qv::grid::DBTreeListControl;
using qv::grid::NodeKind;
using qv::grid::TreeListControl;

TdxDBControlStatus::TdxDBControlStatus(QObject *parent) : TdxDBControlAction(parent) {}

QString TdxDBControlStatus::StatusText(TreeListControl *control)
{
    if (control == nullptr)
        return QString();
    auto *data = qobject_cast<DBTreeListControl *>(control);
    const QModelIndex focused = control->focusedNode();
    // Group footers and the new-item row fail IsNode, so they fall through to the data-set branch.
    // Example: recordPosition 0 and recordCount 10 give "Запись 1 из 10", because the position is
    // shifted by one for display.
    if (focused.isValid() && TdxNodeNavigation::IsNode(control, focused) && control->holdsAllRecords()) {
        const int position = control->recordPosition(focused);
        const int count = control->recordCount();
        QString text = QCoreApplication::translate("tdxdbcontrolstatus", "Запись %1 из %2").arg(position + 1).arg(count);
        const QModelIndex parent = focused.parent();
        if (parent.isValid()) {
            int siblings = control->childCount(parent);
            // Only trailing children that are not nodes are dropped from the count. Example: a
            // parent with 5 children whose last one is a group footer counts 4, so its second
            // child shows " (2 из 4)".
            while (siblings > 0 && !TdxNodeNavigation::IsNode(control, control->childNode(parent, siblings - 1)))
                --siblings;
            text += QCoreApplication::translate("tdxdbcontrolstatus", " (%1 из %2)").arg(focused.row() + 1).arg(siblings);
        }
        return text;
    }
    // An open data set without records has no position to show.
    if (data != nullptr && data->dataActive() && !data->dataSet()->isEmpty())
        return QCoreApplication::translate("tdxdbcontrolstatus", "Запись %1 из %2").arg(data->dataSet()->recNo()).arg(data->dataSet()->recordCount());
    return QString();
}

void TdxDBControlStatus::UpdateControl(TreeListControl *control)
{
    const QString text = StatusText(control);
    setText(text);
    setEnabled(!text.isEmpty());
}

void TdxDBControlStatus::UpdateNoTarget()
{
    // With no target the caption is cleared as well as disabled, so stale text from the last
    // control does not remain.
    setText(QString());
    setEnabled(false);
}
