#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

// Sets the width of every column to fit its content.
class TdxDBGridAutoWidth : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBGridAutoWidth(QObject *parent = nullptr);

protected:
    void ExecuteControl(qv::grid::TreeListControl *control) override;
};
