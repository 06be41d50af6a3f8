#include "shell/adminforms.h"

#include "shell/formregistry.h"
#include "shell/tfmactions.h"
#include "shell/tfmcfg.h"
#include "shell/tfmevents.h"

void RegisterAdministrationForms()
{
    if (!GetFormClass(QStringLiteral("TfmEvents")))
        RegisterForm<TfmEvents>(QStringLiteral("Просмотр событий"));
    if (!GetFormClass(QStringLiteral("TfmActions")))
        RegisterForm<TfmActions>(QStringLiteral("Управление операциями"));
    if (!GetFormClass(QStringLiteral("TfmCfg")))
        RegisterForm<TfmCfg>(QStringLiteral("Управление конфигурацией"));
}
