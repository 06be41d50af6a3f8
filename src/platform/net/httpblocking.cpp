#include "platform/net/httpblocking.h"

#include "platform/core/exception.h"
#include "platform/net/netmodule.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

namespace qv {

namespace {

QString httpBlockingWhere(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

void httpBlockingCheckUrl(const QUrl &url)
{
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw Exception(QCoreApplication::translate("httpgetblocking", "Неверный адрес: %1").arg(httpBlockingWhere(url)));
}

// A size in whole megabytes or kilobytes where it is one, else in bytes.
QString httpBlockingSize(qint64 bytes)
{
    if (bytes % (1024 * 1024) == 0)
        return QCoreApplication::translate("httpgetblocking", "%1 МБ").arg(bytes / (1024 * 1024));
    if (bytes % 1024 == 0)
        return QCoreApplication::translate("httpgetblocking", "%1 КБ").arg(bytes / 1024);
    return QCoreApplication::translate("httpgetblocking", "%1 байт").arg(bytes);
}

HttpWaitHandler &httpWaitHandler()
{
    static HttpWaitHandler handler;
    return handler;
}

// Makes the exchange through the network module and turns a failure, an answer other than 2xx, the
// time-out, a cancel or an answer longer than the limit into qv::Exception. On the main thread a slow
// answer shows the program's wait indicator.
QByteArray httpBlockingRun(const QUrl &url, netmodule::HttpExchangeRequest request)
{
    const QString where = httpBlockingWhere(url);
    std::unique_ptr<HttpWaitIndicator> indicator;
    const HttpWaitHandler handler = httpWaitHandler();
    if (handler && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        request.slowAfterMs = HttpWaitIndicatorDelayMs;
        request.onSlow = [&](const std::function<void()> &cancel) { indicator = handler(where, cancel); };
    }
    const netmodule::HttpExchangeResult result = RunHttpExchange(request);
    indicator.reset();
    if (result.cancelled)
        throw HttpCancelled(QCoreApplication::translate("httpgetblocking", "Запрос к %1 отменён").arg(where));
    if (result.tooLong) {
        throw Exception(QCoreApplication::translate("httpgetblocking", "Ответ от %1 больше допустимого размера (%2): приём прерван")
                            .arg(where, httpBlockingSize(request.maxAnswerBytes)));
    }
    if (result.timedOut)
        throw Exception(QCoreApplication::translate("httpgetblocking", "Нет ответа от %1").arg(where));
    const int status = result.status;
    if (result.networkError || status < 200 || status >= 300) {
        QString reason = result.reasonPhrase;
        if (status == 0) {
            // Qt's texts may quote the address as it was given, credentials and all.
            reason = QString(result.errorString).replace(url.toString(), where);
        }
        throw Exception(QCoreApplication::translate("httpgetblocking", "Ошибка запроса к %1: %2%3")
                            .arg(where, status ? QString::number(status) + u' ' : QString(), reason));
    }
    return result.answer;
}

} // namespace

HttpWaitHandler SetHttpWaitHandler(HttpWaitHandler handler)
{
    return std::exchange(httpWaitHandler(), std::move(handler));
}

QByteArray HttpGetBlocking(const QUrl &url, const QString &user, const QString &password, int timeoutMs,
                           qint64 maxAnswerBytes)
{
    httpBlockingCheckUrl(url);
    netmodule::HttpExchangeRequest request;
    request.url = url;
    request.answerChallenge = true;
    request.user = user;
    request.password = password;
    request.timeoutMs = timeoutMs;
    request.maxAnswerBytes = maxAnswerBytes;
    return httpBlockingRun(url, request);
}

QByteArray HttpPostBlocking(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                            bool basicAuthentication, const QString &user, const QString &password, int timeoutMs,
                            qint64 maxAnswerBytes)
{
    httpBlockingCheckUrl(url);
    netmodule::HttpExchangeRequest request;
    request.post = true;
    request.body = body;
    request.noProxy = true;
    // Credentials are never sent in answer to a challenge: only the Basic header below carries them.
    request.url = url;
    request.url.setUserInfo(QString());
    request.contentType = contentType;
    if (basicAuthentication)
        request.rawHeaders.append({"Authorization", "Basic " + (user + u':' + password).toUtf8().toBase64()});
    request.timeoutMs = timeoutMs;
    request.maxAnswerBytes = maxAnswerBytes;
    return httpBlockingRun(url, request);
}

} // namespace qv
