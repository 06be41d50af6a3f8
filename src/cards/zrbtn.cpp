/*
 * Registers the three button classes on every call, but schedules their unregistering only once,
 * to run when the application object is destroyed.
 */
#include "cards/zrbtn.h"

#include "cards/tzrbitbutton.h"
#include "cards/controlclassrows.h"
#include "cards/tzrsimplebutton.h"
#include "cards/tzrspeedbutton.h"

#include <QCoreApplication>

void RegisterCardButtons()
{
    static bool registered = false;
    zrobj::RegisterControlClass<TZRSpeedButton>();
    zrobj::RegisterControlClass<TZRSimpleButton>();
    zrobj::RegisterControlClass<TZRBitButton>();
    // The flag stops only a second post routine; the registration above runs each time.
    if (registered)
        return;
    registered = true;
    qAddPostRoutine([] {
        zrobj::UnregisterCardControl(TZRSpeedButton::staticMetaObject);
        zrobj::UnregisterCardControl(TZRSimpleButton::staticMetaObject);
        zrobj::UnregisterCardControl(TZRBitButton::staticMetaObject);
    });
}
