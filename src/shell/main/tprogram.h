#pragma once

#include <QString>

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

// What is wrong with the settings the program starts with (a settings file that does not parse, a
// damaged count of connection configurations), in Russian; empty when nothing is. A damaged count
// marks the file as broken (SetSettingsFileProblem), so that it is not written either.
QString SettingsProblem();

// Installs the program's translations: the translation of the interface language the user chose
// (TAvailaleLanguages, Russian when none), that language's locale as the default one for dates and
// numbers, and Qt's own texts (dialog buttons, the file dialog, parser messages) in that language,
// replacing those of an earlier call. The program block calls it first.
void InstallProgramTranslations();

// The program block up to its message loop: sets the application title, shows the splash window,
// creates the main window and then the data module, runs the login dialog while the splash is shown and
// frees the splash, whatever the login gave.
TProgramObjects StartProgram();

// Makes the program's message loop end once the main window has closed, whatever other top-level
// windows are still open.
void EndWithMainWindow(TMainForm &mainForm);

// The message loop until the main window closes (EndWithMainWindow), then the main window and the data
// module go; a settings file that did not take what was written while they closed is told then, in a
// warning box. Returns the loop's exit code.
int RunUntilMainWindowCloses(TProgramObjects program);

// StartProgram, then RunUntilMainWindowCloses. Returns the loop's exit code.
int RunProgram();
