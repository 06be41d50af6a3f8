#pragma once

#include <QString>

// A file dialog opened without a folder of its own (Qt then shows the process's working folder, the
// folder the program was started in) starts in the folder last used in a file dialog of this program,
// else in the user's home folder; every file dialog that ends with a choice makes the folder of that
// choice the last one used. InstallFileDialogStartFolder installs this once for every file dialog
// that Qt draws itself; later calls do nothing.
void InstallFileDialogStartFolder();

// The folder a file dialog without a folder of its own starts in.
QString FileDialogStartFolder();
