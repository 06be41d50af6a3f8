#include "cards/cardcontrolgroups.h"

#include "cards/imagecontrols.h"
#include "cards/zrado.h"
#include "cards/zrbtn.h"
#include "cards/zrdrctrl.h"
#include "cards/zrextctrls.h"
#include "cards/zrlookupctrl.h"
#include "cards/zrqrctrl.h"
#include "cards/zrremote.h"
#include "cards/zrstdctrl.h"
#include "cards/zrsynctrl.h"

void RegisterCardControlGroups()
{
    RegisterImageControls();
    RegisterCodeControls();
    RegisterExternalControls();
    RegisterSqlListControls();
    RegisterCardButtons();
    RegisterStandardLookControls();
    RegisterDerivedQueryControl();
    RegisterDerivedLinkControls();
    RegisterLookupControls();
    RegisterRemoteDataControl();
}
