/*
 * Registers TZRRemoteDataControl alone, with one zrobj::RegisterControlClass call.
 */
#include "cards/zrremote.h"

#include "cards/controlclassrows.h"
#include "cards/tzrremotedatacontrol.h"

void RegisterRemoteDataControl()
{
    zrobj::RegisterControlClass<TZRRemoteDataControl>();
}
