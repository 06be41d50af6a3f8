#pragma once

#include "qel_common/gridactions/tdxdbgridaction.h"

// Shows or hides the group panel of a data grid; enabled while its columns can be moved.
class TdxDBGridGroups : public TdxDBGridAction {
    Q_OBJECT

public:
    explicit TdxDBGridGroups(QObject *parent = nullptr);

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
