/*
 * Registers the three administration windows with the form registry under their translatable menu
 * captions, checking for each class first, so a repeated call never registers any of them twice.
 */
#include "shell/admin/adminforms.h"

#include "shell/main/formregistry.h"
#include "shell/admin/tfmactions.h"
#include "shell/admin/tfmcfg.h"
#include "shell/admin/tfmevents.h"

void RegisterAdministrationForms()
{
    if (!GetFormClass(QStringLiteral("TfmEvents")))
        RegisterForm<TfmEvents>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Просмотр событий")));
    if (!GetFormClass(QStringLiteral("TfmActions")))
        RegisterForm<TfmActions>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Управление операциями")));
    if (!GetFormClass(QStringLiteral("TfmCfg")))
        RegisterForm<TfmCfg>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Управление конфигурацией")));
}
