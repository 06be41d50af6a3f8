#pragma once

#include "qel_common/datasetactions/tdatasetaction.h"

// Puts the data set into edit state. Enabled while the data set is open, can be modified and is
// neither being edited nor inserted into. OnExecuteTarget may veto the edit.
class TEditDataSet : public TDataSetAction {
    Q_OBJECT
public:
    explicit TEditDataSet(QObject *parent = nullptr);

    TQELTargetEvent OnUpdateTarget;
    TQELTargetEvent OnExecuteTarget;

    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};
