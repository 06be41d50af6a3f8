#pragma once

#include <QString>

// The instance an "id:<number>" address of a page stands for: the prefix "id:" in any case, then the
// number read from at most 100 characters. 0 when the address has no prefix, the characters are no
// number, the number does not fit or is not above 0: such an address is an ordinary one.
int InstanceIdOfAddress(const QString &address);
