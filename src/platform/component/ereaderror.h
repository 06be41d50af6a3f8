#pragma once

#include "platform/core/exception.h"

namespace qv {

// Reading form text failed. The message names the line of the text where reading stopped
// ("... (строка 12)"); reason() is the message without it.
class EReadError : public Exception {
public:
    EReadError(const QString &reason, int line);
    ~EReadError() override;

    const QString &reason() const noexcept { return m_reason; }
    // 1-based line of the text, 0 when the failure belongs to no line.
    int line() const noexcept { return m_line; }

private:
    QString m_reason;
    int m_line;
};

} // namespace qv
