/*
 * Keeps the newest log lines in memory, newest first, up to MaxLines, and rewrites the whole file
 * on each Write.
 */
#include "shell/tdebuglog.h"

#include "platform/core/exception.h"

#include <QDateTime>
#include <QSaveFile>

TDebugLog::TDebugLog(QString fileName) : m_fileName(std::move(fileName)) {}

void TDebugLog::Write(const QString &Name, const QString &Message)
{
    // Each line is the name, a tab, the time with milliseconds, a tab, then the message.
    m_lines.prepend(Name + u'\t' + QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + u'\t' + Message);
    while (m_lines.size() > MaxLines)
        m_lines.removeLast();
    // QSaveFile replaces the file only on commit, so a failed write keeps the earlier file; a
    // failure throws.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw qv::Exception(QStringLiteral("Не удалось записать файл %1: %2").arg(m_fileName, file.errorString()));
    for (const QString &line : std::as_const(m_lines)) {
        file.write(line.toUtf8());
        file.write("\n");
    }
    if (!file.commit())
        throw qv::Exception(QStringLiteral("Не удалось записать файл %1: %2").arg(m_fileName, file.errorString()));
}
