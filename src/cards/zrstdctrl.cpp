/*
 * Passes TZRStandardTextControl, TZRStandardDateControl and TZRStandardDerivedControl to
 * zrobj::RegisterControlClass in turn; nothing stops a repeated call from repeating all three.
 */
#include "cards/zrstdctrl.h"

#include "cards/controlclassrows.h"
#include "cards/tzrstandarddatecontrol.h"
#include "cards/tzrstandardderivedcontrol.h"
#include "cards/tzrstandardtextcontrol.h"

void RegisterStandardLookControls()
{
    zrobj::RegisterControlClass<TZRStandardTextControl>();
    zrobj::RegisterControlClass<TZRStandardDateControl>();
    zrobj::RegisterControlClass<TZRStandardDerivedControl>();
}
