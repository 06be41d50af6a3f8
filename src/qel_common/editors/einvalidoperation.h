#pragma once

#include "platform/core/exception.h"

// An operation that a control cannot do in its present state (a window that cannot take the focus).
class EInvalidOperation : public qv::Exception {
public:
    using qv::Exception::Exception;
};
