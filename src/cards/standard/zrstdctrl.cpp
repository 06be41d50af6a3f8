/*
 * Hands TZRStandardTextControl, TZRStandardDateControl and TZRStandardDerivedControl to
 * zrobj::RegisterControlClass one after another, with no guard against a second call.
 */
#include "cards/standard/zrstdctrl.h"

#include "cards/framework/controlclassrows.h"
#include "cards/standard/tzrstandarddatecontrol.h"
#include "cards/related/tzrstandardderivedcontrol.h"
#include "cards/standard/tzrstandardtextcontrol.h"

void RegisterStandardLookControls()
{
    zrobj::RegisterControlClass<TZRStandardTextControl>();
    zrobj::RegisterControlClass<TZRStandardDateControl>();
    zrobj::RegisterControlClass<TZRStandardDerivedControl>();
}
