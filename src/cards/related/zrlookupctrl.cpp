/*
 * Puts the lookup grid and the lookup combo into the card framework's registry of control classes.
 */
#include "cards/related/zrlookupctrl.h"

#include "cards/framework/controlclassrows.h"
#include "cards/related/tzrlookupcombo.h"
#include "cards/related/tzrlookupgrid.h"

void RegisterLookupControls()
{
    zrobj::RegisterControlClass<TZRLookupGrid>();
    zrobj::RegisterControlClass<TZRLookupCombo>();
}
