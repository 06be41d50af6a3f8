/*
 * Reads and writes code files as lists of lines. Text is decoded as UTF-8 with a Windows-1251
 * fallback, line endings are normalised to "\n", and files are written back as UTF-8 with every
 * line ending in "\n".
 */
#include "qel_common/codeeditor/codetextfile.h"

#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/filereplacement.h"
#include "platform/core/regularfile.h"
#include "qel_common/util/utils.h"

#include <QStringDecoder>
#include <QCoreApplication>

QString DecodeCodeText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder(bytes);
    // Any invalid UTF-8 sequence makes the whole buffer be decoded again as Windows-1251, not just
    // the bad part.
    return decoder.hasError() ? qv::fromCp1251(bytes) : text;
}

QStringList ReadCodeFileLines(const QString &fileName)
{
    QString reason;
    const std::optional<QByteArray> bytes = qv::readRegularFile(fileName, TextFileLimit, &reason);
    // A failed read raises an error that carries both the file name and the reason text filled in
    // by the reader.
    if (!bytes)
        throw qv::Exception(QCoreApplication::translate("codetextfile", "Не удалось прочитать файл \"%1\": %2").arg(fileName, reason));
    QString text = DecodeCodeText(*bytes);
    // CRLF pairs are replaced first so that each pair becomes a single newline; any lone CR left
    // over is then turned into a newline.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
    // Dropping one trailing newline makes "a\nb\n" split into two lines, not three. An empty file
    // yields no lines at all.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void WriteCodeFileLines(const QString &fileName, const QStringList &lines)
{
    QByteArray bytes;
    // Every line, including the last, gets a "\n" appended. A file ending in a newline therefore
    // reads back as the same line list.
    for (const QString &line : lines) {
        bytes.append(line.toUtf8());
        bytes.append('\n');
    }
    qv::writeFileWhole(fileName, bytes);
}
