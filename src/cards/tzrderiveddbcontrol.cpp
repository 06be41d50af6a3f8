/*
 * Adds nothing to TZRDerivedControl beyond its own constructor and destructor.
 */
#include "cards/tzrderiveddbcontrol.h"

TZRDerivedDBControl::TZRDerivedDBControl(qv::Component *owner) : TZRDerivedControl(owner)
{
}

TZRDerivedDBControl::~TZRDerivedDBControl() = default;
