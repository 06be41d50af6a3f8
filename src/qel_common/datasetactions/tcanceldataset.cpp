/*
 * Implements the cancel action. UpdateTarget enables it only for an open, modifiable data set in
 * edit or insert state, and ExecuteTarget lets OnExecuteTarget veto before calling the data set's
 * cancel.
 */
#include "qel_common/datasetactions/tcanceldataset.h"

#include "platform/data/datasets/dataset.h"
#include <QCoreApplication>

TCancelDataSet::TCancelDataSet(QObject *parent) : TDataSetAction(parent)
{
    setToolTip(QCoreApplication::translate("tcanceldataset", "Отменить изменения"));
}

void TCancelDataSet::UpdateTarget(QObject *target)
{
    const qv::data::DataSet *ds = GetDataSet(target);
    applyUpdate(target, ds != nullptr && ds->active() && ds->canModify() && IsEditing(ds), OnUpdateTarget);
}

void TCancelDataSet::ExecuteTarget(QObject *target)
{
    bool accept = true;
    if (OnExecuteTarget)
        OnExecuteTarget(this, target, accept);
    // This relies on HandlesTarget having confirmed that the target has a data set, as Execute
    // does before calling here.
    if (accept)
        GetDataSet(target)->cancel();
}
