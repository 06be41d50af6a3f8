#pragma once

#include <QString>
#include <QtGlobal>

namespace qv {

// Parts of the program that bring large libraries of their own (the web engine, the office's UNO
// libraries) are built as modules that the program loads the first time it needs them, so that starting
// the program does not load those libraries. A module takes the program's own classes and objects from
// the program, which exports them.

// Where the module FileName is looked for: next to the program, else BuiltPath (where the build put it,
// for programs that do not live next to it: tests, benchmarks), else next to the program all the same.
QString ProgramModulePath(const QString &fileName, const QString &builtPath);

// Loads the module at Path once (it stays loaded for the rest of the run), every symbol bound at once so
// that a part the program lacks shows up here and not as a crash later, and answers its function Entry.
// A module that does not load throws NotLoaded, one without Entry throws NotAModule; both texts take the
// file as %1 and the reason as %2.
QFunctionPointer LoadProgramModule(const QString &path, const char *entry, const QString &notLoaded,
                                   const QString &notAModule);

} // namespace qv
