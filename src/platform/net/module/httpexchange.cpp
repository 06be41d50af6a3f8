// The network module: every use of Qt Network in the program. It is loaded the first time the program
// makes an HTTP exchange (platform/net/netmodule.h), so that starting the program does not load Qt
// Network and the proxy and Kerberos libraries behind it. It links Qt alone and takes nothing from the
// program.

#include "platform/net/module/httpexchange.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <exception>
#include <memory>

namespace {

using qv::netmodule::HttpExchangeRequest;
using qv::netmodule::HttpExchangeResult;

// Starts the request and waits for its end, the time-out, a failure or an answer longer than the limit:
// user input is held back meanwhile, other events go on. The answer is taken from the reply as it
// arrives, so a long one is never held twice.
void run(const HttpExchangeRequest &request, HttpExchangeResult &result)
{
    QNetworkAccessManager manager;
    if (request.noProxy)
        manager.setProxy(QNetworkProxy::NoProxy);
    int challenges = 0;
    if (request.answerChallenge) {
        QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired, &manager,
                         [&](QNetworkReply *, QAuthenticator *auth) {
                             // Credentials are offered once; a second challenge means they were refused.
                             if (++challenges > 1)
                                 return;
                             auth->setUser(request.user);
                             auth->setPassword(request.password);
                         });
    }
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!request.contentType.isEmpty())
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    for (const auto &[name, value] : request.rawHeaders)
        networkRequest.setRawHeader(name, value);
    if (request.transferTimeoutMs > 0)
        networkRequest.setTransferTimeout(request.transferTimeoutMs);

    std::unique_ptr<QNetworkReply> reply(request.post ? manager.post(networkRequest, request.body)
                                                      : manager.get(networkRequest));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    const qint64 maxBytes = request.maxAnswerBytes;
    const auto stopWhenTooLong = [&](qint64 size) {
        if (maxBytes > 0 && size > maxBytes && !result.tooLong) {
            result.tooLong = true;
            reply->abort();
        }
    };
    const auto take = [&] {
        if (result.tooLong || !reply->isOpen())
            return;
        result.answer += reply->readAll();
        stopWhenTooLong(result.answer.size());
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        result.timedOut = true;
        reply->abort();
    });
    // A length the server announces is checked before any of the body arrives.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop,
                     [&] { stopWhenTooLong(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()); });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (request.timeoutMs >= 0)
        timer.start(request.timeoutMs);
    // A slow answer ends the first wait; the caller is told, and the wait goes on taking input.
    QTimer slow;
    slow.setSingleShot(true);
    bool slowNow = false;
    QObject::connect(&slow, &QTimer::timeout, &loop, [&] {
        slowNow = true;
        loop.quit();
    });
    if (request.onSlow && request.slowAfterMs >= 0)
        slow.start(request.slowAfterMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    slow.stop();
    if (slowNow && !reply->isFinished()) {
        request.onSlow([&] {
            if (!reply->isFinished()) {
                result.cancelled = true;
                reply->abort();
            }
        });
        if (!reply->isFinished())
            loop.exec(QEventLoop::AllEvents);
    }
    timer.stop();
    take();

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    result.networkError = reply->error() != QNetworkReply::NoError;
    result.errorString = reply->errorString();
}

} // namespace

extern "C" Q_DECL_EXPORT void qvHttpExchange2(const HttpExchangeRequest &request, HttpExchangeResult &result) noexcept
{
    result = HttpExchangeResult();
    try {
        run(request, result);
    } catch (const std::exception &e) {
        result.failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        result.failure = QStringLiteral("unknown exception");
    }
}
