/*
 * Implements the edit action. It is enabled only for an open, modifiable data set that is in
 * neither edit nor insert state. Executing it lets OnExecuteTarget veto, then puts the data set
 * into edit.
 */
#include "qel_common/datasetactions/teditdataset.h"

#include "platform/data/datasets/dataset.h"
#include <QCoreApplication>

TEditDataSet::TEditDataSet(QObject *parent) : TDataSetAction(parent)
{
    setToolTip(QCoreApplication::translate("teditdataset", "Изменить запись"));
}

void TEditDataSet::UpdateTarget(QObject *target)
{
    const qv::data::DataSet *ds = GetDataSet(target);
    applyUpdate(target, ds != nullptr && ds->active() && ds->canModify() && !IsEditing(ds), OnUpdateTarget);
}

void TEditDataSet::ExecuteTarget(QObject *target)
{
    bool accept = true;
    if (OnExecuteTarget)
        OnExecuteTarget(this, target, accept);
    if (accept)
        GetDataSet(target)->edit();
}
