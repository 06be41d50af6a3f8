#pragma once

#include <QString>
#include <QStringList>

// The time-stamped debug log: the newest line first, at most MaxLines lines, the whole log written to
// its file after every line (UTF-8, one line per entry).
class TDebugLog {
public:
    static constexpr int MaxLines = 1000;

    explicit TDebugLog(QString fileName);

    const QString &FileName() const { return m_fileName; }
    const QStringList &Lines() const { return m_lines; }
    // Inserts Name TAB "hh:nn:ss.zzz" TAB Message at the top, drops the oldest lines beyond MaxLines and
    // saves the file. Line breaks of the message become spaces, and passwords in it are masked
    // (MaskSecrets). Never raises: the log serves the work it records and never stops it. When the file
    // cannot be written the log stops (later lines are dropped, the file keeps what it held) and says so
    // once, in a warning shown from the event loop, after the step that was logging has gone on.
    void Write(const QString &Name, const QString &Message);
    // Why the log stopped; empty while it is kept.
    const QString &Failure() const { return m_failure; }

    // The text with every password it holds replaced by "***": "Password=..." and "PWD=..." of
    // connection strings, "PASSWORD '...'" of statements.
    static QString MaskSecrets(const QString &text);

private:
    QString m_fileName;
    QStringList m_lines;
    QString m_failure;
};
