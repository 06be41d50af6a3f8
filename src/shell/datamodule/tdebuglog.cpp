/*
 * Keeps a rolling in-memory log of at most MaxLines entries, newest first, and rewrites the whole
 * file after every entry. Write masks password values and turns line breaks into spaces, so each
 * entry stays on one line. After the first failed write, logging stops for good, and the failure
 * is reported once after Write returns.
 */
#include "shell/datamodule/tdebuglog.h"

#include "platform/core/exception.h"
#include "platform/core/filereplacement.h"
#include "qel_common/ui/messageboxes.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QTimer>

TDebugLog::TDebugLog(QString fileName) : m_fileName(std::move(fileName)) {}

QString TDebugLog::MaskSecrets(const QString &text)
{
    // Example: "Server=x;Password=abc;User=y" becomes "Server=x;Password=***;User=y"; an unquoted
    // value ends at the next semicolon.
    static const QRegularExpression assigned(QStringLiteral(R"(\b(password|pwd)(\s*=\s*)("[^"]*"|'[^']*'|[^;]*))"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Covers a quoted literal after whitespace, with doubled quotes inside; e.g. "password 'a''b'"
    // becomes "password ***".
    static const QRegularExpression quoted(QStringLiteral(R"(\b(password)(\s+)('(?:[^']|'')*'?))"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(assigned, QStringLiteral("\\1\\2***"));
    out.replace(quoted, QStringLiteral("\\1\\2***"));
    return out;
}

void TDebugLog::Write(const QString &Name, const QString &Message)
{
    // After a failure, every later call returns at once, so the warning appears only once.
    if (!m_failure.isEmpty())
        return;
    QString message = MaskSecrets(Message);
    message.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    message.replace(u'\n', u' ');
    message.replace(u'\r', u' ');
    // Newest entry first, tab-separated: name, time to the millisecond, message.
    m_lines.prepend(Name + u'\t' + QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + u'\t' + message);
    // The oldest entries drop off the end once MaxLines is exceeded.
    while (m_lines.size() > MaxLines)
        m_lines.removeLast();
    QByteArray bytes;
    for (const QString &line : std::as_const(m_lines)) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    qv::FileReplacement::Options options;
    options.cannotCreate = options.cannotWrite = [this](const QString &reason) {
        return QCoreApplication::translate("tdebuglog", "Не удалось записать файл %1: %2").arg(m_fileName, reason);
    };
    try {
        qv::writeFileWhole(m_fileName, bytes, std::move(options));
    } catch (const qv::Exception &e) {
        m_failure = e.message();
        const QString text =
            e.message() + QStringLiteral("\n\n") +
            QCoreApplication::translate("tdebuglog", "Отладочный журнал больше не ведётся; работа программы продолжается.");
        // Deferred with a zero timer, so the box opens from the event loop after Write has
        // returned, not inside its caller.
        QTimer::singleShot(0, QCoreApplication::instance(), [text] { ShowWarning(text); });
    }
}
