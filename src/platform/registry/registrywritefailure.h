#pragma once

#include <QString>

#include <functional>

namespace qv {

// Told when the settings file could not be written (a full disk, a read-only folder, no rights): the
// text names the file and the reason and says that the changed settings were not saved; the file stays
// as it was. Told once until a write that changes the file succeeds again (syncs with nothing to write
// do not count). Returns the handler it replaces.
using RegistryWriteFailureHandler = std::function<void(const QString &text)>;
RegistryWriteFailureHandler SetRegistryWriteFailureHandler(RegistryWriteFailureHandler handler);

// The text of a failure that came while no handler was set (it counts as told all the same), once;
// empty when there was none or it was taken.
QString TakeUntoldRegistryWriteFailure();

} // namespace qv
