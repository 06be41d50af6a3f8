/*
 * Only the constructor, which passes the owner to TZRDerivedControl, and a defaulted destructor.
 */
#include "cards/framework/tzrderiveddbcontrol.h"

TZRDerivedDBControl::TZRDerivedDBControl(qv::Component *owner) : TZRDerivedControl(owner)
{
}

TZRDerivedDBControl::~TZRDerivedDBControl() = default;
