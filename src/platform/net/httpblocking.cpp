#include "platform/net/httpblocking.h"

#include "platform/core/exception.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <functional>
#include <memory>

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

// Starts the request through start and waits for its end, the time-out, a failure or an answer longer
// than maxBytes. The answer is taken from the reply as it arrives, so a long one is never held twice.
QByteArray httpBlockingRun(const QUrl &url, int timeoutMs, qint64 maxBytes,
                           const std::function<QNetworkReply *()> &start)
{
    const QString where = httpBlockingWhere(url);
    std::unique_ptr<QNetworkReply> reply(start());
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool tooLong = false;
    QByteArray answer;
    const auto stopWhenTooLong = [&](qint64 size) {
        if (maxBytes > 0 && size > maxBytes && !tooLong) {
            tooLong = true;
            reply->abort();
        }
    };
    const auto take = [&] {
        if (tooLong || !reply->isOpen())
            return;
        answer += reply->readAll();
        stopWhenTooLong(answer.size());
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // A length the server announces is checked before any of the body arrives.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        stopWhenTooLong(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    take();

    if (tooLong) {
        throw Exception(QCoreApplication::translate("httpgetblocking", "Ответ от %1 больше допустимого размера (%2): приём прерван")
                            .arg(where, httpBlockingSize(maxBytes)));
    }
    if (timedOut)
        throw Exception(QCoreApplication::translate("httpgetblocking", "Нет ответа от %1").arg(where));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (status == 0) {
            // Qt's texts may quote the address as it was given, credentials and all.
            reason = reply->errorString().replace(url.toString(), where);
        }
        throw Exception(QCoreApplication::translate("httpgetblocking", "Ошибка запроса к %1: %2%3")
                            .arg(where, status ? QString::number(status) + u' ' : QString(), reason));
    }
    return answer;
}

} // namespace

QByteArray HttpGetBlocking(const QUrl &url, const QString &user, const QString &password, int timeoutMs,
                           qint64 maxAnswerBytes)
{
    httpBlockingCheckUrl(url);
    QNetworkAccessManager manager;
    int challenges = 0;
    QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired, &manager,
                     [&](QNetworkReply *, QAuthenticator *auth) {
                         // Credentials are offered once; a second challenge means they were refused.
                         if (++challenges > 1)
                             return;
                         auth->setUser(user);
                         auth->setPassword(password);
                     });
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return httpBlockingRun(url, timeoutMs, maxAnswerBytes, [&] { return manager.get(request); });
}

QByteArray HttpPostBlocking(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                            bool basicAuthentication, const QString &user, const QString &password, int timeoutMs,
                            qint64 maxAnswerBytes)
{
    httpBlockingCheckUrl(url);
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    // Credentials are never sent in answer to a challenge: only the Basic header below carries them.
    QUrl target = url;
    target.setUserInfo(QString());
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (basicAuthentication)
        request.setRawHeader("Authorization", "Basic " + (user + u':' + password).toUtf8().toBase64());
    return httpBlockingRun(url, timeoutMs, maxAnswerBytes, [&] { return manager.post(request, body); });
}

} // namespace qv
