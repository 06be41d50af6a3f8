#pragma once

// Registers the administrator's windows for the menu: "Просмотр событий" (TfmEvents), "Управление
// операциями" (TfmActions) and "Управление конфигурацией" (TfmCfg). Does nothing for a class already
// registered.
void RegisterAdministrationForms();
