#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// Switches the preview text under the records. Enabled for a data grid or data tree list whose data
// set has the field named by its PreviewFieldName, and for an unbound tree list with an
// OnGetPreviewText handler or of a class derived from the tree list.
class TdxDBControlShowPreview : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBControlShowPreview(QObject *parent = nullptr);

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void ExecuteControl(qv::grid::TreeListControl *control) override;

private:
    static bool CanPreview(qv::grid::TreeListControl *control);
};
