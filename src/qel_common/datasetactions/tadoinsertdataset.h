#pragma once

#include "qel_common/datasetactions/tdatasetaction.h"

// Inserts a record (appends one with Append). Enabled while the data set is open and can be modified
// and, for the write-SQL data sets, allows inserts and holds fewer records than its MaxRecordCount (a
// negative count: no limit). OnExecuteTarget may veto the insert.
class TADOInsertDataset : public TDataSetAction {
    Q_OBJECT
    Q_PROPERTY(bool Append READ Append WRITE setAppend)

public:
    explicit TADOInsertDataset(QObject *parent = nullptr);

    bool Append() const { return m_append; }
    void setAppend(bool on) { m_append = on; }

    TQELTargetEvent OnUpdateTarget;
    TQELTargetEvent OnExecuteTarget;

    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;

private:
    bool m_append = false;
};
