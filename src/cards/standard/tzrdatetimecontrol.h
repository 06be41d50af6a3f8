#pragma once

#include "cards/standard/tzrdatecontrol.h"

// The date control that keeps the time of day, shown "dd.mm.yyyy hh:nn".
class TZRDateTimeControl : public TZRDateControl {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TZRDateTimeControl(qv::Component *owner);
    ~TZRDateTimeControl() override;

protected:
    bool KeepsTime() const override;
};
