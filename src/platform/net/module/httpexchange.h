#pragma once

// One HTTP exchange over Qt Network, as the network module (libqvnet.so) makes it for the program. The
// program and the module share these types and Qt itself, so only Qt value types cross between them.
// The program keeps the texts a user sees; the module reports what happened and never lets an exception
// out.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

namespace qv::netmodule {

struct HttpExchangeRequest {
    QUrl url;
    bool post = false;
    QByteArray body;        // posted as it is
    QByteArray contentType; // the Content-Type of a post; empty: none
    QList<QPair<QByteArray, QByteArray>> rawHeaders;
    // Without it the application's proxy settings apply.
    bool noProxy = false;
    // The user and password given once when the server asks for credentials; a second request is not
    // answered.
    bool answerChallenge = false;
    QString user;
    QString password;
    // The whole exchange is aborted after timeoutMs (negative: never); transferTimeoutMs is Qt's time-out
    // of a transfer that stops moving (0: none).
    int timeoutMs = -1;
    int transferTimeoutMs = 0;
    // The exchange is aborted as soon as the answer is known to be longer (0: no limit).
    qint64 maxAnswerBytes = 0;
    // Called once when no answer has come after slowAfterMs (negative: never), with a function that
    // cancels the exchange (result.cancelled then says so) while it runs. Until then the wait holds the
    // user's input back; from then on it takes it, and the caller holds it back from all but its cancel.
    int slowAfterMs = -1;
    std::function<void(const std::function<void()> &cancel)> onSlow;
};

struct HttpExchangeResult {
    QByteArray answer; // the body as far as it came
    int status = 0;    // the HTTP status; 0 when no answer came
    QString reasonPhrase;
    bool networkError = false; // Qt Network reported a failure (errorString says which)
    QString errorString;
    bool timedOut = false;
    bool tooLong = false;
    bool cancelled = false;
    // Non-empty when the exchange could not be made at all (an exception inside the module).
    QString failure;
};

// The module's entry. The number in its name changes whenever the two types above change, so that a
// module of another build is refused instead of being called with types it does not know.
using HttpExchangeFunction = void (*)(const HttpExchangeRequest &request, HttpExchangeResult &result);
inline constexpr char HttpExchangeEntry[] = "qvHttpExchange2";

} // namespace qv::netmodule
