#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// Focuses the previous node in tree order (the deepest last child of the previous sibling, else the
// parent).
class TdxDBControlPrev : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBControlPrev(QObject *parent = nullptr);

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
