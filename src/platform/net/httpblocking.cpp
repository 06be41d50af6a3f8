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

// Starts the request through start and waits for its end, the time-out or a failure.
QByteArray httpBlockingRun(QNetworkAccessManager &manager, const QUrl &url, int timeoutMs,
                           const std::function<QNetworkReply *()> &start)
{
    const QString where = httpBlockingWhere(url);
    std::unique_ptr<QNetworkReply> reply(start());
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    Q_UNUSED(manager);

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
    return reply->readAll();
}

} // namespace

QByteArray HttpGetBlocking(const QUrl &url, const QString &user, const QString &password, int timeoutMs)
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
    return httpBlockingRun(manager, url, timeoutMs, [&] { return manager.get(request); });
}

QByteArray HttpPostBlocking(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                            bool basicAuthentication, const QString &user, const QString &password, int timeoutMs)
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
    return httpBlockingRun(manager, url, timeoutMs, [&] { return manager.post(request, body); });
}

} // namespace qv
