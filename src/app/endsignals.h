#pragma once

// The end the system asks for: SIGTERM (a shutdown, a plain kill, the end of a session) and SIGHUP (the
// terminal or session gone) close the program as its own "Выход" does when no one is there to answer.
// Open dialogs are closed first (a content editor's unsaved text is saved into its card first, which keeps
// it as a recovery copy); then the main window closes its windows from the last opened to the first,
// every question answered as no one can answer it (nothing is saved, "Нет"), so that the cards give their
// instances back; the program then ends as usual and closes its connections. A program whose dialogs do
// not close within EndSignalGraceMs ends at once.

// Turns SIGTERM and SIGHUP into that close. Called once the application object exists.
void EndOnTerminationSignals();

constexpr int EndSignalGraceMs = 30000;
