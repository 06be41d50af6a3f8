#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// Focuses the last visible node (the last top-level node, then its last child while it is expanded);
// enabled while another node has the focus.
class TdxDBControlLast : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBControlLast(QObject *parent = nullptr);

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
