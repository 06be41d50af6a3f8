/*
 * Implements the refresh action, enabled for any open data set with no modify check. Executing it
 * shows the hourglass and passes the data set to OnRefresh, or refreshes the data set itself when
 * no handler is set.
 */
#include "qel_common/datasetactions/trefreshdataset.h"

#include "platform/data/datasets/dataset.h"
#include "qel_common/ui/guardedcall.h"
#include <QCoreApplication>

TRefreshDataSet::TRefreshDataSet(QObject *parent) : TDataSetAction(parent)
{
    setToolTip(QCoreApplication::translate("trefreshdataset", "Обновить данные"));
}

void TRefreshDataSet::UpdateTarget(QObject *target)
{
    const qv::data::DataSet *ds = GetDataSet(target);
    applyUpdate(target, ds != nullptr && ds->active(), OnUpdateTarget);
}

void TRefreshDataSet::ExecuteTarget(QObject *target)
{
    const THourglass hourglass;
    qv::data::DataSet *ds = GetDataSet(target);
    if (OnRefresh)
        OnRefresh(ds);
    else
        ds->refresh();
}
