/*
 * Enables the insert action only for an open, modifiable data set that, when it is one of the
 * write-SQL sets, also allows inserts and is below its record limit; executing it inserts or
 * appends.
 */
#include "qel_common/datasetactions/tadoinsertdataset.h"

#include "qel_common/data/tqeladoquery.h"
#include "qel_common/data/tqeladotable.h"
#include <QCoreApplication>

namespace {

// A negative limit means none. With limit 3, counts 0 to 2 pass and 3 fails, the same point at
// which the data sets' doBeforeInsert aborts.
bool belowLimit(int count, int maxCount)
{
    return maxCount < 0 || count < maxCount;
}

} // namespace

TADOInsertDataset::TADOInsertDataset(QObject *parent) : TDataSetAction(parent)
{
    setToolTip(QCoreApplication::translate("tadoinsertdataset", "Вставить запись"));
}

void TADOInsertDataset::UpdateTarget(QObject *target)
{
    const qv::data::DataSet *ds = GetDataSet(target);
    bool accept = ds != nullptr && ds->active() && ds->canModify();
    if (accept) {
        if (const auto *query = qobject_cast<const TQELADOQuery *>(ds))
            accept = query->AllowInsert() && belowLimit(query->recordCount(), query->MaxRecordCount());
        else if (const auto *table = qobject_cast<const TQELADOTable *>(ds))
            accept = table->AllowInsert() && belowLimit(table->recordCount(), table->MaxRecordCount());
    }
    applyUpdate(target, accept, OnUpdateTarget);
}

void TADOInsertDataset::ExecuteTarget(QObject *target)
{
    // Unlike the delete action's flag, this one starts true, and clearing it stops the insert.
    bool accept = true;
    if (OnExecuteTarget)
        OnExecuteTarget(this, target, accept);
    if (!accept)
        return;
    // m_append chooses append over insert.
    if (m_append)
        GetDataSet(target)->append();
    else
        GetDataSet(target)->insert();
}
