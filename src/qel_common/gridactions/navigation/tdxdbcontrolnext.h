#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// Focuses the next node in tree order (the first child, else the next sibling of the node or of its
// nearest ancestor that has one; collapsed branches included).
class TdxDBControlNext : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBControlNext(QObject *parent = nullptr);

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
