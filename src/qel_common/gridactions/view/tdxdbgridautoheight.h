/*
 * Declares the row auto-height action with its update and execute overrides.
 */
#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// Switches the automatic height of rows.
class TdxDBGridAutoHeight : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBGridAutoHeight(QObject *parent = nullptr);

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
