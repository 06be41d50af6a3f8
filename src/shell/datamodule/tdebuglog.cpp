#include "shell/datamodule/tdebuglog.h"

#include "platform/core/exception.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSaveFile>
#include <QCoreApplication>

TDebugLog::TDebugLog(QString fileName) : m_fileName(std::move(fileName)) {}

QString TDebugLog::MaskSecrets(const QString &text)
{
    static const QRegularExpression assigned(QStringLiteral(R"(\b(password|pwd)(\s*=\s*)("[^"]*"|'[^']*'|[^;]*))"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quoted(QStringLiteral(R"(\b(password)(\s+)('(?:[^']|'')*'?))"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(assigned, QStringLiteral("\\1\\2***"));
    out.replace(quoted, QStringLiteral("\\1\\2***"));
    return out;
}

void TDebugLog::Write(const QString &Name, const QString &Message)
{
    QString message = MaskSecrets(Message);
    message.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    message.replace(u'\n', u' ');
    message.replace(u'\r', u' ');
    m_lines.prepend(Name + u'\t' + QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + u'\t' + message);
    while (m_lines.size() > MaxLines)
        m_lines.removeLast();
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw qv::Exception(QCoreApplication::translate("tdebuglog", "Не удалось записать файл %1: %2").arg(m_fileName, file.errorString()));
    for (const QString &line : std::as_const(m_lines)) {
        file.write(line.toUtf8());
        file.write("\n");
    }
    if (!file.commit())
        throw qv::Exception(QCoreApplication::translate("tdebuglog", "Не удалось записать файл %1: %2").arg(m_fileName, file.errorString()));
}
