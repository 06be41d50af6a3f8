#pragma once

#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/tdatasetaction.h"

// Reads the data set again under the hourglass cursor: through OnRefresh when it is given, else the
// data set's own refresh. Enabled while the data set is open.
class TRefreshDataSet : public TDataSetAction {
    Q_OBJECT
public:
    explicit TRefreshDataSet(QObject *parent = nullptr);

    TDataSetNotifyEvent OnRefresh;
    TQELTargetEvent OnUpdateTarget;

    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};
