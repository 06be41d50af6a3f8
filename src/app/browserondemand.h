#pragma once

#include <QString>

// The browser window "Интернет навигатор" lives in a module of its own (libqvbrowser.so, next to the
// program) with Qt WebEngine under it, which alone would more than double the libraries loaded at
// start-up. The program registers the window class under its name, and the first window made loads the
// module; the module takes the shell's classes and objects from the program, which exports them.

// Before the application object exists: what the engine needs set before then (shared OpenGL contexts).
void PrepareBrowserOnDemand();

// Registers "TfmBrowser" with the form registry; making a window loads the module, and a module that
// cannot be loaded is reported as an error naming the file and the reason.
void RegisterBrowserOnDemand();

// Where the module is looked for: next to the program, else where the build put it.
QString BrowserModulePath();
