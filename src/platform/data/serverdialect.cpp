/*
 * Defines ServerDialect's destructor out of line, with the default body.
 */
#include "platform/data/serverdialect.h"

namespace qv::data {

ServerDialect::~ServerDialect() = default;

} // namespace qv::data
