#include "cards/framework/cardslibrary.h"

#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/tzrbinarycontrol.h"
#include "cards/card/tfminstancecard.h"
#include "cards/framework/tzrcardproperties.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "cards/framework/controlclassrows.h"
#include "cards/framework/tzrcustombutton.h"
#include "cards/scripting/tzrcustomscript.h"
#include "cards/framework/tzrderiveddbcontrol.h"
#include "cards/dataaware/zrdbctrl.h"
#include "cards/moderation/zrmoderationcontrols.h"
#include "qel_common/cardcontrols/attributecontrolregistry.h"

static void InitCardsResources()
{
    Q_INIT_RESOURCE(cards);
}

void RegisterCardsLibrary()
{
    InitCardsResources();
    zrobj::ControlClasses();
    // The bases are used by reference only (no factory): the card designer and the dialogs of the
    // metadata test a class against them by name.
    for (const QMetaObject *base :
         {&TZRComponent::staticMetaObject, &TZRCustomControl::staticMetaObject, &TZRBaseControl::staticMetaObject,
          &TZRAttributeControl::staticMetaObject, &TZRBinaryControl::staticMetaObject,
          &TZRDerivedControl::staticMetaObject, &TZRDerivedDBControl::staticMetaObject,
          &TZRCustomButton::staticMetaObject, &TZRCustomScript::staticMetaObject})
        RegisterCardClass(*base);
    // Stored layouts may hold the card's settings component.
    zrobj::RegisterControlClass<TZRCardProperties>();
    // The data-aware controls go into their own list only.
    RegisterDBControls();
    // The card windows serve the program's instance-card service.
    RegisterInstanceCardWindows();
    // The forum moderation components: named by layouts only.
    RegisterModerationControls();
}
