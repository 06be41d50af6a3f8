/*
 * Uploads the report to an FTP server through the curl wrapper, either directly or tunnelled
 * through an HTTP proxy. FtpProxyTypeTexts() supplies the translated names of the proxy types, and
 * Send() also uses them to name an unsupported type in its error. Send() rejects the FTP-proxy
 * dialects before any network work. It then sets the URL, login, upload mode and optional proxy on
 * one CurlTransfer and performs it.
 */
#include "platform/net/texceptionsendftp.h"

#include "platform/net/curltransfer.h"

#include <QCoreApplication>
#include <QUrl>

namespace qv {

// Texts of the list below, translated in the context of the window that shows them.
struct FtpProxyText {
    Q_DECLARE_TR_FUNCTIONS(TFtpProxySettings)
};

QStringList FtpProxyTypeTexts()
{
    return {FtpProxyText::tr("Нет"),
            FtpProxyText::tr("UserSite - использует команду USER"),
            FtpProxyText::tr("Site - использует команду SITE"),
            FtpProxyText::tr("Open - использует команду OPEN"),
            FtpProxyText::tr("UserPass - использует команды USER/PASS"),
            FtpProxyText::tr("Transparent - использует команды USER/PASS для прокси и для FTP сервера"),
            FtpProxyText::tr("UserHostFireWallID - использует команду USER и идентификатор клиента"),
            FtpProxyText::tr("NovellBorder - использует Novell BorderManager прокси"),
            FtpProxyText::tr("HttpProxyWithFtp - использует HTTP прокси")};
}

void TExceptionSendFtp::Assign(const TExceptionSendKind &Source)
{
    TExceptionSendKind::Assign(Source);
    if (const auto *ftp = dynamic_cast<const TExceptionSendFtp *>(&Source)) {
        Host = ftp->Host;
        Port = ftp->Port;
        Username = ftp->Username;
        Password = ftp->Password;
        ProxySettings = ftp->ProxySettings;
    }
}

void TExceptionSendFtp::Send(const QByteArray &Data)
{
    const int proxyType = ProxySettings.ProxyType;
    if (proxyType != TFtpProxySettings::NoProxy && proxyType != TFtpProxySettings::HttpProxyWithFtp) {
        const QStringList texts = FtpProxyTypeTexts();
        // A type outside the list, negative included, is shown as its number: 12 gives "12", while
        // 3 gives the OPEN text.
        const QString name = proxyType > 0 && proxyType < texts.size() ? texts.at(proxyType) : QString::number(proxyType);
        throw Exception(QCoreApplication::translate("TExceptionSendFtp",
                                                    "Тип прокси FTP «%1» не поддерживается; выберите «%2» или «%3»")
                            .arg(name, texts.at(TFtpProxySettings::NoProxy), texts.at(TFtpProxySettings::HttpProxyWithFtp)));
    }

    CurlTransfer transfer;
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(Host);
    url.setPort(Port);
    // A relative path: the file lands in the login folder.
    const QByteArray target =
        url.toEncoded() + '/' + QUrl::toPercentEncoding(ReportFileName());
    transfer.setOption(CURLOPT_URL, target.constData());
    // The UTF-8 buffers are locals, so their bytes stay alive until Send returns, after perform().
    const QByteArray user = Username.toUtf8();
    const QByteArray password = Password.toUtf8();
    transfer.setOption(CURLOPT_USERNAME, user.constData());
    transfer.setOption(CURLOPT_PASSWORD, password.constData());
    transfer.setOption(CURLOPT_UPLOAD, 1L);

    // This is built on every send but handed to curl only for the HTTP proxy type. toAce turns an
    // international host name into ASCII.
    const QByteArray proxy = "http://" + QUrl::toAce(ProxySettings.Host) + ':' + QByteArray::number(ProxySettings.Port);
    const QByteArray proxyUser = ProxySettings.UserName.toUtf8();
    const QByteArray proxyPassword = ProxySettings.Password.toUtf8();
    if (proxyType == TFtpProxySettings::HttpProxyWithFtp) {
        transfer.setOption(CURLOPT_PROXY, proxy.constData());
        transfer.setOption(CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        // Tunnelling makes curl open a CONNECT tunnel through the HTTP proxy and speak FTP inside
        // it, rather than sending the transfer as an HTTP request.
        transfer.setOption(CURLOPT_HTTPPROXYTUNNEL, 1L);
        // Proxy credentials go out only when a proxy user name is set; an empty password is then
        // still sent.
        if (!proxyUser.isEmpty()) {
            transfer.setOption(CURLOPT_PROXYUSERNAME, proxyUser.constData());
            transfer.setOption(CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    }
    transfer.setUploadData(Data);
    transfer.perform();
}

} // namespace qv
