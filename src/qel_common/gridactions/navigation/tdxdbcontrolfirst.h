#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// Focuses the first top-level node; enabled while another node has the focus.
class TdxDBControlFirst : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBControlFirst(QObject *parent = nullptr);

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
