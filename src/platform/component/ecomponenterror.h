#pragma once

#include "platform/core/exception.h"

namespace qv {

// A component refused an operation on its ownership or its name (a duplicate or invalid name).
class EComponentError : public Exception {
public:
    using Exception::Exception;
    ~EComponentError() override;
};

} // namespace qv
