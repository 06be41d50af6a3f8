#pragma once

#include "platform/net/texceptionsendkind.h"

namespace qv {

// The namespace of the error-report web service; the SOAP action of post_error is this + "post_error".
extern const char *const PostErrorNamespace;

// Calls the web service's post_error(product_name, product_code, sender, body) once per report.
class TExceptionSendWeb : public TExceptionSendKind {
public:
    using TExceptionSendKind::TExceptionSendKind;

    // The service's URL.
    QString Address;

    void Assign(const TExceptionSendKind &Source) override;
    // The report is Windows-1251 text; it goes to the service as the body argument.
    void Send(const QByteArray &Data) override;
};

// One call of post_error at Url; raises SoapFaultException for a fault.
void PostError(const QString &Url, const QString &ProductName, const QString &ProductCode,
               const QString &Sender, const QString &Body);

} // namespace qv
