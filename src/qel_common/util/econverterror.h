#pragma once

#include "platform/core/exception.h"

// A text or value that cannot be converted to the kind asked for.
class EConvertError : public qv::Exception {
public:
    explicit EConvertError(QString message);
    ~EConvertError() override;
};
