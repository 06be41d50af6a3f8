#pragma once

// The program block: sets the application title, shows the splash window, creates the main window and
// then the data module, runs the login dialog while the splash is shown, frees the splash and runs the
// message loop until the main window closes. Returns the loop's exit code.
int RunProgram();
