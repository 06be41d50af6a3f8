/*
 * Turns on KeepsTime, so the date control shows and keeps hours and minutes.
 */
#include "cards/standard/tzrdatetimecontrol.h"

TZRDateTimeControl::TZRDateTimeControl(qv::Component *owner) : TZRDateControl(owner)
{
}

TZRDateTimeControl::~TZRDateTimeControl() = default;

bool TZRDateTimeControl::KeepsTime() const
{
    return true;
}
