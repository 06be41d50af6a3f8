#pragma once

#include "platform/com/hresult.h"
#include "platform/core/exception.h"

namespace qv::com {

// A failed call of the object model (creating an object, asking for an interface) raised as an
// exception: the result code and the system's text for it.
class ComError : public qv::Exception {
public:
    explicit ComError(HRESULT code);
    ComError(HRESULT code, QString message);
    ~ComError() override;

    HRESULT errorCode() const noexcept { return m_code; }

    // The system's text for a result code ("Класс не зарегистрирован", ...); for a code it has no text
    // for, the code in hexadecimal.
    static QString messageOf(HRESULT code);
    // Raises ComError for a failed code; nothing for a success.
    static void check(HRESULT code);

private:
    HRESULT m_code;
};

} // namespace qv::com
