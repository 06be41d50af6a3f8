#pragma once

#include "platform/net/texceptionsendkind.h"

#include <QStringList>

namespace qv {

// The FTP proxy settings of the FTP destination. ProxyType indexes FtpProxyTypeTexts(): 0 connects
// directly, 8 goes through an HTTP proxy; 1 to 7 are FTP-proxy command dialects that are kept but
// cannot be used for sending.
struct TFtpProxySettings {
    enum { NoProxy = 0, HttpProxyWithFtp = 8, TypeCount = 9 };
    int ProxyType = NoProxy;
    QString Host;
    int Port = 0;
    QString UserName;
    QString Password;

    bool operator==(const TFtpProxySettings &) const = default;
};

// The nine proxy types as the proxy dialog lists them.
QStringList FtpProxyTypeTexts();

// Uploads the report under ReportFileName() into the login folder of Host:Port.
class TExceptionSendFtp : public TExceptionSendKind {
public:
    using TExceptionSendKind::TExceptionSendKind;

    QString Host;
    int Port = 21;
    QString Username;
    QString Password;
    TFtpProxySettings ProxySettings;

    void Assign(const TExceptionSendKind &Source) override;
    void Send(const QByteArray &Data) override;
};

} // namespace qv
