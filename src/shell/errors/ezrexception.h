#pragma once

#include "platform/core/exception.h"

// The program's own exception for expected failures (the metadata editors raise it); the error-report
// manager ignores it.
class EZRException : public qv::Exception {
public:
    using qv::Exception::Exception;
    ~EZRException() override;
};
