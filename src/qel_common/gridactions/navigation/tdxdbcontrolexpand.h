#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// Expands every node of the control inside one update.
class TdxDBControlExpand : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBControlExpand(QObject *parent = nullptr);

protected:
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
