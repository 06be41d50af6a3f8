#pragma once

// Qt's file dialog writes the dates and sizes of its entries in the system's locale, not in the
// application's. InstallFileDialogLocale makes every file dialog of the program that Qt draws itself
// write them in the default locale (the interface language's) from the moment it is shown; it is
// installed once, later calls do nothing.
void InstallFileDialogLocale();
