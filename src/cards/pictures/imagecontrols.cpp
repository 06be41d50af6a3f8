#include "cards/pictures/imagecontrols.h"

#include "cards/framework/controlclassrows.h"
#include "cards/pictures/tqelsimpleimage.h"
#include "cards/pictures/tzrimagemapcontrol.h"
#include "cards/pictures/tzrsimplegraphiccontrol.h"
#include "qel_common/cardcontrols/attributecontrolregistry.h"

void RegisterImageControls()
{
    zrobj::RegisterControlClass<TZRSimpleGraphicControl>();
    zrobj::RegisterControlClass<TZRImageMapControl>();
    // The frame is made through its meta-object (an invokable constructor taking the parent widget).
    RegisterCardClass(TQELSimpleImage::staticMetaObject);
}
