#pragma once

#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/tdatasetaction.h"

// Deletes the current record after the question "Удалить запись?". Enabled when the data set is open,
// not inserting, can be modified and is not empty and, for the write-SQL data sets, allows the deletion
// (a query also by the row's "_dataset_candelete"). OnExecuteTarget works the other way round from the
// other actions: its flag comes in false, and setting it takes the deletion over (no question, no
// deletion here). OnDelete, when given, deletes instead of the data set's own delete.
class TADODeleteDataset : public TDataSetAction {
    Q_OBJECT
public:
    explicit TADODeleteDataset(QObject *parent = nullptr);

    TDataSetNotifyEvent OnDelete;
    TQELTargetEvent OnUpdateTarget;
    TQELTargetEvent OnExecuteTarget;
    // May change whether the action works on a target.
    TQELTargetEvent OnHandlesTarget;

    bool HandlesTarget(QObject *target) override;
    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};
