/*
 * Passes TZRDerivedTextControl, TZRDerivedGridControl and TZRDerivedFileControl to
 * zrobj::RegisterControlClass, one call each, in that order.
 */
#include "cards/zrdrctrl.h"

#include "cards/controlclassrows.h"
#include "cards/tzrderivedfilecontrol.h"
#include "cards/tzrderivedgridcontrol.h"
#include "cards/tzrderivedtextcontrol.h"

void RegisterDerivedLinkControls()
{
    zrobj::RegisterControlClass<TZRDerivedTextControl>();
    zrobj::RegisterControlClass<TZRDerivedGridControl>();
    zrobj::RegisterControlClass<TZRDerivedFileControl>();
}
