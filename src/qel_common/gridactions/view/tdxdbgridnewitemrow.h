#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// Switches the row for new records of a data grid or data tree list that allows editing.
class TdxDBGridNewItemRow : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBGridNewItemRow(QObject *parent = nullptr);

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
