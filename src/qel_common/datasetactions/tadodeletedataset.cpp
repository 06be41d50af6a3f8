/*
 * The three hooks split the delete action's work: HandlesTarget lets OnHandlesTarget override the
 * base decision, UpdateTarget computes enablement from the data set's state, and ExecuteTarget
 * asks before deleting.
 */
#include "qel_common/datasetactions/tadodeletedataset.h"

#include "qel_common/data/tqeladotable.h"
#include "qel_common/ui/messageboxes.h"
#include <QCoreApplication>

TADODeleteDataset::TADODeleteDataset(QObject *parent) : TDataSetAction(parent)
{
    setToolTip(QCoreApplication::translate("tadodeletedataset", "Удалить запись"));
}

bool TADODeleteDataset::HandlesTarget(QObject *target)
{
    bool accept = TDataSetAction::HandlesTarget(target);
    if (OnHandlesTarget)
        OnHandlesTarget(this, target, accept);
    return accept;
}

void TADODeleteDataset::UpdateTarget(QObject *target)
{
    const qv::data::DataSet *ds = GetDataSet(target);
    // bof and eof both true means the data set has no rows.
    bool accept = ds != nullptr && ds->active() && ds->state() != qv::data::DataSetState::Insert && ds->canModify() &&
                  !(ds->bof() && ds->eof());
    if (accept) {
        // Any other data set type keeps the result of the generic checks.
        if (const auto *query = qobject_cast<const TQELADOQuery *>(ds))
            accept = query->AllowDelete();
        else if (const auto *table = qobject_cast<const TQELADOTable *>(ds))
            accept = table->AllowDelete();
    }
    applyUpdate(target, accept, OnUpdateTarget);
}

void TADODeleteDataset::ExecuteTarget(QObject *target)
{
    bool handled = false;
    if (OnExecuteTarget)
        OnExecuteTarget(this, target, handled);
    qv::data::DataSet *ds = GetDataSet(target);
    // OnExecuteTarget is called even when the target has no data set. A No answer ends the action
    // without deleting.
    if (handled || ds == nullptr || !AskYesNo(QCoreApplication::translate("tadodeletedataset", "Удалить запись?")))
        return;
    if (OnDelete)
        OnDelete(ds);
    else
        ds->deleteRecord();
}
