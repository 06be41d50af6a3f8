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
    // What is known beyond the system's text: for a class that could not be created, the registry file
    // or library and the reason (LastClassFailure); may be empty.
    const QString &detail() const noexcept { return m_detail; }
    void setDetail(const QString &detail) { m_detail = detail; }

    // The system's text for a result code ("Класс не зарегистрирован", ...); for a code it has no text
    // for, the code in hexadecimal.
    static QString messageOf(HRESULT code);
    // Raises ComError for a failed code, with LastClassFailure as the detail of REGDB_E_CLASSNOTREG;
    // nothing for a success.
    static void check(HRESULT code);

private:
    HRESULT m_code;
    QString m_detail;
};

} // namespace qv::com
