#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// Switches the selection of several records together with the indicator column. Data-aware controls
// allow it while their data set is browsing; a grid that does not hold all its records also keeps its
// selection by bookmarks (partial loading), which stays on when the selection is switched off.
class TdxDBControlMultiselect : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBControlMultiselect(QObject *parent = nullptr);

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
