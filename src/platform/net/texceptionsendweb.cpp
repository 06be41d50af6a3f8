/*
 * Sends the report to the error-report web service as one SOAP post_error call. WriteSoapRequest
 * builds the request and PostSoapRequest posts it.
 */
#include "platform/net/texceptionsendweb.h"

#include "platform/net/soapcodec.h"
#include "platform/core/codepage.h"

namespace qv {

const char *const PostErrorNamespace = "http://quorvane.localhost/errorreports/";

void TExceptionSendWeb::Assign(const TExceptionSendKind &Source)
{
    TExceptionSendKind::Assign(Source);
    if (const auto *web = dynamic_cast<const TExceptionSendWeb *>(&Source))
        Address = web->Address;
}

void TExceptionSendWeb::Send(const QByteArray &Data)
{
    // The product code is always "0" and the sender empty. The report bytes are read as
    // windows-1251 into a QString, which the SOAP writer then encodes as UTF-8.
    PostError(Address, Manager().GetProgramFileName(), QStringLiteral("0"), QString(), fromCp1251(Data));
}

void PostError(const QString &Url, const QString &ProductName, const QString &ProductCode,
               const QString &Sender, const QString &Body)
{
    const QString ns = QString::fromLatin1(PostErrorNamespace);
    const QByteArray request = WriteSoapRequest(ns, QStringLiteral("post_error"),
                                                {{QStringLiteral("product_name"), ProductName},
                                                 {QStringLiteral("product_code"), ProductCode},
                                                 {QStringLiteral("sender"), Sender},
                                                 {QStringLiteral("body"), Body}});
    PostSoapRequest(Url, QByteArray(PostErrorNamespace) + "post_error", request);
}

} // namespace qv
