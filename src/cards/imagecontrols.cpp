#include "cards/imagecontrols.h"

#include "cards/controlclassrows.h"
#include "cards/tqelsimpleimage.h"
#include "cards/tzrimagemapcontrol.h"
#include "cards/tzrsimplegraphiccontrol.h"
#include "qel_common/cardcontrols/attributecontrolregistry.h"

void RegisterImageControls()
{
    zrobj::RegisterControlClass<TZRSimpleGraphicControl>();
    zrobj::RegisterControlClass<TZRImageMapControl>();
    // The frame is made through its meta-object (an invokable constructor taking the parent widget).
    RegisterCardClass(TQELSimpleImage::staticMetaObject);
}
