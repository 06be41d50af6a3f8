#pragma once

#include "qel_common/datasetactions/tdatasetaction.h"

// Cancels the changes of the record being edited or inserted. Enabled while the data set is open, can
// be modified and is being edited or inserted into. OnExecuteTarget may veto the cancel.
class TCancelDataSet : public TDataSetAction {
    Q_OBJECT
public:
    explicit TCancelDataSet(QObject *parent = nullptr);

    TQELTargetEvent OnUpdateTarget;
    TQELTargetEvent OnExecuteTarget;

    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};
