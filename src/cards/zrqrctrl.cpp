/*
 * Registers the single TZRDerivedQueryControl class through zrobj::RegisterControlClass.
 */
#include "cards/zrqrctrl.h"

#include "cards/controlclassrows.h"
#include "cards/tzrderivedquerycontrol.h"

void RegisterDerivedQueryControl()
{
    zrobj::RegisterControlClass<TZRDerivedQueryControl>();
}
