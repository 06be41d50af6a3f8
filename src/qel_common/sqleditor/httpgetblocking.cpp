/*
 * Fetches a URL with HTTP GET and blocks in a local event loop that skips user input, returning
 * the body or throwing qv::Exception. Only valid http and https URLs are accepted. The given
 * credentials are offered on the first authentication challenge, redirects are followed only when
 * not less safe, and a single-shot timer aborts the reply after timeoutMs. Every error text names
 * the address without its user info.
 */
#include "qel_common/sqleditor/httpgetblocking.h"

#include "platform/core/exception.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>
#include <QCoreApplication>

QByteArray HttpGetBlocking(const QUrl &url, const QString &user, const QString &password, int timeoutMs)
{
    // Computed first, so every message, including the invalid-address one, leaves out the user and
    // password.
    const QString where = url.toDisplayString(QUrl::RemoveUserInfo);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw qv::Exception(QCoreApplication::translate("httpgetblocking", "Неверный адрес: %1").arg(where));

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
    // The reply is declared after the manager, so it is deleted before the manager when the
    // function returns or throws.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        // abort() ends the reply, which emits finished and so quits the loop; timedOut tells this
        // case apart from a normal finish.
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // Guards against a reply that has already finished; without this check the loop would wait for
    // a finished signal that was already sent, until the timer fires.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    if (timedOut)
        throw qv::Exception(QCoreApplication::translate("httpgetblocking", "Нет ответа от %1").arg(where));
    // The status is 0 when no HTTP response arrived, which the zero branch below handles with Qt's
    // error string.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (status == 0) {
            // Qt's texts may quote the address as it was given, credentials and all.
            reason = reply->errorString().replace(url.toString(), where);
        }
        // Example: a 404 gives "…: 404 Not Found". With no status, the number is left out and only
        // the cleaned error string follows the address.
        throw qv::Exception(QCoreApplication::translate("httpgetblocking", "Ошибка запроса к %1: %2%3")
                                .arg(where, status ? QString::number(status) + u' ' : QString(), reason));
    }
    return reply->readAll();
}
