#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// Switches the grid lines of a data grid or data tree list.
class TdxDBGridShowGrid : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBGridShowGrid(QObject *parent = nullptr);

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
