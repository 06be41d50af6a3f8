#pragma once

#include <QString>

#include <functional>

namespace qv {

// Told when the settings file could not be written (a full disk, no rights): the text names the file and
// the reason and says that the changed settings were not saved; the file stays as it was. Told once
// until a write of the file succeeds again. Returns the handler it replaces; without one nothing is said.
using RegistryWriteFailureHandler = std::function<void(const QString &text)>;
RegistryWriteFailureHandler SetRegistryWriteFailureHandler(RegistryWriteFailureHandler handler);

} // namespace qv
