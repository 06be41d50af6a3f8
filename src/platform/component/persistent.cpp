/*
 * Base persistent object: QObject construction, and every property counts as stored unless a
 * subclass overrides that.
 */
#include "platform/component/persistent.h"

namespace qv {

Persistent::Persistent(QObject *parent) : QObject(parent) {}

Persistent::~Persistent() = default;

bool Persistent::isPropertyStored(const char *) const
{
    return true;
}

} // namespace qv
