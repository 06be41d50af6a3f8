/*
 * Registers twelve control classes with zrobj::RegisterControlClass, one call for each class, in
 * the order written here.
 */
#include "cards/standard/zrctrls.h"

#include "cards/framework/controlclassrows.h"
#include "cards/extra/tzrblobcontrol.h"
#include "cards/standard/tzrboolcontrol.h"
#include "cards/standard/tzrcalccontrol.h"
#include "cards/standard/tzrcolorcontrol.h"
#include "cards/standard/tzrdatecontrol.h"
#include "cards/standard/tzrdatetimecontrol.h"
#include "cards/standard/tzrhugememocontrol.h"
#include "cards/standard/tzrhyperlinkcontrol.h"
#include "cards/standard/tzrlabelcontrol.h"
#include "cards/standard/tzrmemocontrol.h"
#include "cards/standard/tzrnumcontrol.h"
#include "cards/standard/tzrtextcontrol.h"

void RegisterStandardControls()
{
    zrobj::RegisterControlClass<TZRNumControl>();
    zrobj::RegisterControlClass<TZRCalcControl>();
    zrobj::RegisterControlClass<TZRHugeMemoControl>();
    // The binary file control comes from the extra cards but is registered together with the
    // standard ones.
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
