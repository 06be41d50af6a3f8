#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// A caption-only action with the position of the focused record: "Запись N из M" (with " (i из n)"
// for a node below the top level) counted in tree order over the nodes of a control that holds all its
// records (group rows do not count), else the data set's record number and count. Enabled exactly
// when the caption is not empty.
class TdxDBControlStatus : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBControlStatus(QObject *parent = nullptr);

    // The caption for a control (empty when there is nothing to show).
    static QString StatusText(qv::grid::TreeListControl *control);

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void UpdateNoTarget() override;
};
