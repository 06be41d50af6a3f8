#pragma once

#include "platform/component/ereaderror.h"

namespace qv {

// Form text that does not follow the format (a missing "end", an unterminated string...).
class EParserError : public EReadError {
public:
    using EReadError::EReadError;
    ~EParserError() override;
};

} // namespace qv
