#pragma once

#include "cards/framework/tzrderivedcontrol.h"

namespace qv::data {
class DataSource;
}

// A related-attribute control that shows its links in a data-aware grid.
class TZRDerivedDBControl : public TZRDerivedControl {
    Q_OBJECT
public:
    explicit TZRDerivedDBControl(qv::Component *owner);
    ~TZRDerivedDBControl() override;

    // The data source of the control's grid.
    virtual qv::data::DataSource *GetDataSource() const = 0;
};
