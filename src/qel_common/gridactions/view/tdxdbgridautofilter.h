#pragma once

#include "qel_common/gridactions/tdxdbgridaction.h"

// Switches the filter of a data grid (its filter buttons and its conditions).
class TdxDBGridAutoFilter : public TdxDBGridAction {
    Q_OBJECT

public:
    explicit TdxDBGridAutoFilter(QObject *parent = nullptr);

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
