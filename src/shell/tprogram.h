#pragma once

#include <memory>

class TMainForm;
class Tdm;

// The main window and the data module while the program runs; the main window goes first.
struct TProgramObjects {
    std::unique_ptr<Tdm> DataModule;
    std::unique_ptr<TMainForm> MainForm;
    TProgramObjects();
    TProgramObjects(TProgramObjects &&) noexcept;
    ~TProgramObjects();
};

// Joins the main window to the parts of the program that it reaches only through hooks: the SQL
// console on its connection (EditSQLCommand with an empty text, execution allowed, the time-out fields
// shown, no OK and Cancel).
void JoinProgramParts(TMainForm &mainForm);

// The program block up to its message loop: sets the application title, shows the splash window,
// creates the main window and then the data module, runs the login dialog while the splash is shown and
// frees the splash, whatever the login gave.
TProgramObjects StartProgram();

// StartProgram, then the message loop until the main window closes. Returns the loop's exit code.
int RunProgram();
