#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// Opens the column customisation box of the control; enabled while columns can be moved (and, for
// data-aware controls, the header is shown).
class TdxDBGridCustomize : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBGridCustomize(QObject *parent = nullptr);

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
