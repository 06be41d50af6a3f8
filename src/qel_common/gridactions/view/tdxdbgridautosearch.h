#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// Switches the incremental search by the first letters of the focused column.
class TdxDBGridAutoSearch : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBGridAutoSearch(QObject *parent = nullptr);

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
