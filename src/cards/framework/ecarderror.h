#pragma once

#include "platform/core/exception.h"

// The exception class of the card controls. The lookup grid takes one coming out of its
// open-linked-instance event as a quiet cancellation.
class ECardError : public qv::Exception {
public:
    using qv::Exception::Exception;
};
