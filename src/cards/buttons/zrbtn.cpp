/*
 * Registers the three card button classes on every call. Their removal at program exit is queued
 * only on the first call, guarded by the static flag, so repeated calls add no second post
 * routine.
 */
#include "cards/buttons/zrbtn.h"

#include "cards/buttons/tzrbitbutton.h"
#include "cards/framework/controlclassrows.h"
#include "cards/buttons/tzrsimplebutton.h"
#include "cards/buttons/tzrspeedbutton.h"

#include <QCoreApplication>

void RegisterCardButtons()
{
    static bool registered = false;
    zrobj::RegisterControlClass<TZRSpeedButton>();
    zrobj::RegisterControlClass<TZRSimpleButton>();
    zrobj::RegisterControlClass<TZRBitButton>();
    if (registered)
        return;
    registered = true;
    qAddPostRoutine([] {
        zrobj::UnregisterCardControl(TZRSpeedButton::staticMetaObject);
        zrobj::UnregisterCardControl(TZRSimpleButton::staticMetaObject);
        zrobj::UnregisterCardControl(TZRBitButton::staticMetaObject);
    });
}
