/*
 * Registers twelve control classes, from TZRNumControl to TZRLabelControl, with one
 * zrobj::RegisterControlClass call each in the order written. Unlike RegisterCardButtons it keeps
 * no flag and adds no shutdown step, so calling it twice repeats every one of the twelve calls.
 */
#include "cards/zrctrls.h"

#include "cards/controlclassrows.h"
#include "cards/tzrblobcontrol.h"
#include "cards/tzrboolcontrol.h"
#include "cards/tzrcalccontrol.h"
#include "cards/tzrcolorcontrol.h"
#include "cards/tzrdatecontrol.h"
#include "cards/tzrdatetimecontrol.h"
#include "cards/tzrhugememocontrol.h"
#include "cards/tzrhyperlinkcontrol.h"
#include "cards/tzrlabelcontrol.h"
#include "cards/tzrmemocontrol.h"
#include "cards/tzrnumcontrol.h"
#include "cards/tzrtextcontrol.h"

void RegisterStandardControls()
{
    zrobj::RegisterControlClass<TZRNumControl>();
    zrobj::RegisterControlClass<TZRCalcControl>();
    zrobj::RegisterControlClass<TZRHugeMemoControl>();
    zrobj::RegisterControlClass<TZRBlobControl>();
    zrobj::RegisterControlClass<TZRDateControl>();
    zrobj::RegisterControlClass<TZRDateTimeControl>();
    zrobj::RegisterControlClass<TZRBoolControl>();
    zrobj::RegisterControlClass<TZRTextControl>();
    zrobj::RegisterControlClass<TZRMemoControl>();
    zrobj::RegisterControlClass<TZRColorControl>();
    zrobj::RegisterControlClass<TZRHyperLinkControl>();
    zrobj::RegisterControlClass<TZRLabelControl>();
}
