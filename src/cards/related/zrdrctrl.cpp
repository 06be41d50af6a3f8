/*
 * Puts the text, grid and file controls of related attributes into the card framework's registry
 * of control classes, one call each.
 */
#include "cards/related/zrdrctrl.h"

#include "cards/framework/controlclassrows.h"
#include "cards/related/tzrderivedfilecontrol.h"
#include "cards/related/tzrderivedgridcontrol.h"
#include "cards/related/tzrderivedtextcontrol.h"

void RegisterDerivedLinkControls()
{
    zrobj::RegisterControlClass<TZRDerivedTextControl>();
    zrobj::RegisterControlClass<TZRDerivedGridControl>();
    zrobj::RegisterControlClass<TZRDerivedFileControl>();
}
