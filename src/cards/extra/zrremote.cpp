/*
 * Adds TZRRemoteDataControl to the registered control classes.
 */
#include "cards/extra/zrremote.h"

#include "cards/framework/controlclassrows.h"
#include "cards/extra/tzrremotedatacontrol.h"

void RegisterRemoteDataControl()
{
    zrobj::RegisterControlClass<TZRRemoteDataControl>();
}
