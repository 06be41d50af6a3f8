#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

namespace qv::grid {
class DBGrid;
}

// The base of the actions that need a data grid: the target must be a grid with a data source and a
// data set (the bound grid when one is bound).
class TdxDBGridAction : public TdxDBControlAction {
    Q_OBJECT

public:
    explicit TdxDBGridAction(QObject *parent = nullptr);

    // Accepts only nullptr or a data grid; raises "Для этого свойства необходимо указать компонент
    // TdxDBGrid" for anything else.
    void SetControl(QWidget *control) override;
    // The target seen as a data grid (nullptr when it is not one).
    virtual qv::grid::DBGrid *GetGrid(QObject *target) const;

protected:
    bool HandlesControl(QObject *target) const override;
};
