/*
 * Puts the query grid control into the registry of control classes.
 */
#include "cards/related/zrqrctrl.h"

#include "cards/framework/controlclassrows.h"
#include "cards/related/tzrderivedquerycontrol.h"

void RegisterDerivedQueryControl()
{
    zrobj::RegisterControlClass<TZRDerivedQueryControl>();
}
