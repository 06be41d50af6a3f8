#pragma once

#include <QtGlobal>

class QWidget;

// The entry of the browser module (the program loads the browser with Qt WebEngine only when its first
// browser window opens): a new "Интернет навигатор" window without a parent, the engine prepared first.
// The module takes the shell from the program that loads it.
extern "C" Q_DECL_EXPORT QWidget *qvCreateBrowserWindow();
