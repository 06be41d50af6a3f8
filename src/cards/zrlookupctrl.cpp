/*
 * Registers TZRLookupGrid, then TZRLookupCombo, through zrobj::RegisterControlClass.
 */
#include "cards/zrlookupctrl.h"

#include "cards/controlclassrows.h"
#include "cards/tzrlookupcombo.h"
#include "cards/tzrlookupgrid.h"

void RegisterLookupControls()
{
    zrobj::RegisterControlClass<TZRLookupGrid>();
    zrobj::RegisterControlClass<TZRLookupCombo>();
}
