/*
 * Defines the dialect base's virtual destructor out of line.
 */
#include "platform/data/drivers/serverdialect.h"

namespace qv::data {

ServerDialect::~ServerDialect() = default;

} // namespace qv::data
