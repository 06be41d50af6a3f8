#pragma once

#include <QString>

namespace qv {

// Marks the settings file, as it is now, as broken for the rest of the process (damage found in its
// values rather than in its form): from the next Registry on it is treated like a file that does not
// parse, never written, and Registry::fileProblem() gives the problem.
void SetSettingsFileProblem(const QString &problem);

} // namespace qv
