#include "platform/net/texceptionsendftp.h"

#include "platform/net/curltransfer.h"

#include <QCoreApplication>
#include <QUrl>

#include <curl/curl.h>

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
        const QString name = proxyType > 0 && proxyType < texts.size() ? texts.at(proxyType) : QString::number(proxyType);
        throw Exception(QCoreApplication::translate("TExceptionSendFtp",
                                                    "Тип прокси FTP «%1» не поддерживается; выберите «%2» или «%3»")
                            .arg(name, texts.at(TFtpProxySettings::NoProxy), texts.at(TFtpProxySettings::HttpProxyWithFtp)));
    }

    CurlTransfer transfer;
    CURL *curl = transfer.handle();
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(Host);
    url.setPort(Port);
    // A relative path: the file lands in the login folder.
    const QByteArray target =
        url.toEncoded() + '/' + QUrl::toPercentEncoding(ReportFileName());
    curl_easy_setopt(curl, CURLOPT_URL, target.constData());
    const QByteArray user = Username.toUtf8();
    const QByteArray password = Password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);

    const QByteArray proxy = "http://" + QUrl::toAce(ProxySettings.Host) + ':' + QByteArray::number(ProxySettings.Port);
    const QByteArray proxyUser = ProxySettings.UserName.toUtf8();
    const QByteArray proxyPassword = ProxySettings.Password.toUtf8();
    if (proxyType == TFtpProxySettings::HttpProxyWithFtp) {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    }
    transfer.setUploadData(Data);
    transfer.perform();
}

} // namespace qv
