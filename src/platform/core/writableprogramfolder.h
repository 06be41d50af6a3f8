#pragma once

#include <QString>

namespace qv {

// The program's folder when it can be written, else the program's folder of the user's data
// (created when missing). Debug logs and error reports are written there.
QString WritableProgramFolder();

} // namespace qv
