/*
 * Registers the events, operations and configuration windows under their captions in the
 * form-class registry, skipping each class already registered, so a repeated call adds nothing.
 */
#include "shell/adminforms.h"

#include "shell/formregistry.h"
#include "shell/tfmactions.h"
#include "shell/tfmcfg.h"
#include "shell/tfmevents.h"

void RegisterAdministrationForms()
{
    if (!GetFormClass(QStringLiteral("TfmEvents")))
        RegisterForm<TfmEvents>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Просмотр событий")));
    if (!GetFormClass(QStringLiteral("TfmActions")))
        RegisterForm<TfmActions>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Управление операциями")));
    if (!GetFormClass(QStringLiteral("TfmCfg")))
        RegisterForm<TfmCfg>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Управление конфигурацией")));
}
