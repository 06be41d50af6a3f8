/*
 * Registers every group of card controls: the built-in groups in a fixed order, then the groups
 * added through AddCardControlGroup, in the order they were added.
 */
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

#include <QList>

namespace {

QList<void (*)()> &addedCardControlGroups()
{
    // Built on first use, so an addition made during static initialisation still finds a list.
    static QList<void (*)()> groups;
    return groups;
}

} // namespace

void AddCardControlGroup(void (*Register)())
{
    // A null or already added function is ignored, so each group runs once per registration.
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
