#pragma once

#include "platform/core/exception.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace qv {

// Raised by a blocking exchange that the user cancelled while it waited.
class HttpCancelled : public Exception {
public:
    using Exception::Exception;
};

// What the program shows while a blocking exchange of the main thread waits longer than a moment for
// its answer: made by the handler the program sets, given the address and a function that cancels the
// exchange. While it lives it holds the user's input back from everything but its own cancel; it goes
// when the exchange ends. Without a handler the wait shows nothing and takes no input.
class HttpWaitIndicator {
public:
    virtual ~HttpWaitIndicator() = default;
};
using HttpWaitHandler = std::function<std::unique_ptr<HttpWaitIndicator>(const QString &where, const std::function<void()> &cancel)>;
// Sets the handler; returns the one it replaces.
HttpWaitHandler SetHttpWaitHandler(HttpWaitHandler handler);
// How long an exchange waits before the indicator shows.
constexpr int HttpWaitIndicatorDelayMs = 500;

// The largest answer the blocking calls take unless told otherwise: 32 MB.
constexpr qint64 HttpDefaultMaxAnswerBytes = 32LL * 1024 * 1024;

// Fetches a document with an HTTP GET and waits for it: user input is held back meanwhile (once the wait
// indicator shows, it takes the cancel), other events (painting, timers, sockets) go on, and the answer
// is taken as it arrives. User and password
// answer the server's request for basic credentials (once; a second request is a failure). Raises
// qv::Exception for a network failure, an answer other than 2xx, no answer within timeoutMs, or an
// answer longer than maxAnswerBytes (0: no limit; the transfer stops as soon as it is known to be too
// long), and HttpCancelled when the user cancelled the wait; the message names the address without any
// credentials.
QByteArray HttpGetBlocking(const QUrl &url, const QString &user, const QString &password, int timeoutMs = 60000,
                           qint64 maxAnswerBytes = HttpDefaultMaxAnswerBytes);

// Posts body with the content type and waits for the answer the same way as HttpGetBlocking. With
// basicAuthentication the Basic header built from user and password goes with the request itself;
// without it no credentials are sent at all. Same failures as HttpGetBlocking.
QByteArray HttpPostBlocking(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                            bool basicAuthentication, const QString &user, const QString &password,
                            int timeoutMs = 60000, qint64 maxAnswerBytes = HttpDefaultMaxAnswerBytes);

} // namespace qv
