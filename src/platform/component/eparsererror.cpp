/*
 * Defines EParserError's defaulted destructor out of line; its constructors come from EReadError.
 */
#include "platform/component/eparsererror.h"

namespace qv {

EParserError::~EParserError() = default;

} // namespace qv
