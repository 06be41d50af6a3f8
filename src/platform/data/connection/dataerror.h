#pragma once

#include "platform/core/exception.h"

namespace qv::data {

// A failure of the data layer that does not come from a server: a missing field, a value that does not
// convert, an operation in the wrong state. The message is the Russian text shown to the user.
class DataError : public qv::Exception {
public:
    explicit DataError(QString message);
    ~DataError() override;
    // "EDatabaseError": the class that exclusion lists name for the data layer's own failures.
    QString ClassName() const override;
};

// The silent abort: ends the current operation without any message (a vetoed insert or delete, a
// cancelled save question). Callers at the boundaries catch it and show nothing.
class SilentAbort : public qv::Exception {
public:
    SilentAbort();
    ~SilentAbort() override;
    QString ClassName() const override;
};

} // namespace qv::data
