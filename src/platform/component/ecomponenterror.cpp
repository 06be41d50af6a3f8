/*
 * Defines EComponentError's defaulted destructor out of line.
 */
#include "platform/component/ecomponenterror.h"

namespace qv {

EComponentError::~EComponentError() = default;

} // namespace qv
