#pragma once

#include <QString>

class QWidget;

// The program's printer settings (paper, orientation, margins), kept under "Application\PrintStyle" and
// used by every report link as its page setup.
namespace TPrintStyle {
// The registry key of the settings.
QString RegistryKey();
// Reads the settings into the report links' page setup; nothing changes when none are stored.
void Load();
// Writes the report links' page setup.
void Save();
// "Настройка принтера...": the page setup dialog on the settings; stores them when confirmed. True then.
bool Execute(QWidget *parent);
} // namespace TPrintStyle
