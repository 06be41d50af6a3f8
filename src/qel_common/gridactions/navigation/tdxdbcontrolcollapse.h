#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// Collapses every node of the control inside one update.
class TdxDBControlCollapse : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBControlCollapse(QObject *parent = nullptr);

protected:
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
