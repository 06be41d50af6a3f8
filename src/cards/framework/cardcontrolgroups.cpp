/*
 * Runs the registration of each card control group at start-up: the fixed groups in a set order,
 * then the groups that other libraries added through AddCardControlGroup, in the order they were
 * added.
 */
#include "cards/framework/cardcontrolgroups.h"

#include "cards/pictures/imagecontrols.h"
#include "cards/dataaware/zrado.h"
#include "cards/buttons/zrbtn.h"
#include "cards/related/zrdrctrl.h"
#include "cards/extra/zrextctrls.h"
#include "cards/related/zrlookupctrl.h"
#include "cards/related/zrqrctrl.h"
#include "cards/extra/zrremote.h"
#include "cards/standard/zrstdctrl.h"
#include "cards/extra/zrsynctrl.h"

#include <QList>

namespace {

QList<void (*)()> &addedCardControlGroups()
{
    static QList<void (*)()> groups;
    return groups;
}

} // namespace

void AddCardControlGroup(void (*Register)())
{
    // A null function is ignored, and a function already in the list is not added again, so it
    // runs only once however often it is added.
    if (Register && !addedCardControlGroups().contains(Register))
        addedCardControlGroups().append(Register);
}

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
    for (void (*add)() : std::as_const(addedCardControlGroups()))
        add();
}
