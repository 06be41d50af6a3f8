#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text files of the code editors: written in UTF-8; read as UTF-8 (a byte-order mark is skipped) or,
// when the bytes are not valid UTF-8, as Windows-1251, the code page of older files.

QString DecodeCodeText(const QByteArray &bytes);
// The file's lines; a line break at the end of the file does not start another line. Line breaks may
// be "\r\n", "\n" or "\r". Raises qv::Exception when the file cannot be read.
QStringList ReadCodeFileLines(const QString &fileName);
// Writes each line followed by "\n". Raises qv::Exception when the file cannot be written.
void WriteCodeFileLines(const QString &fileName, const QStringList &lines);
