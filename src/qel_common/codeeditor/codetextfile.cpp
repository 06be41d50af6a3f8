#include "qel_common/codeeditor/codetextfile.h"

#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/filereplacement.h"

#include <QFile>
#include <QStringDecoder>
#include <QCoreApplication>

QString DecodeCodeText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder(bytes);
    return decoder.hasError() ? qv::fromCp1251(bytes) : text;
}

QStringList ReadCodeFileLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw qv::Exception(QCoreApplication::translate("codetextfile", "Не удалось прочитать файл \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw qv::Exception(QCoreApplication::translate("codetextfile", "Не удалось прочитать файл \"%1\": %2").arg(fileName, file.errorString()));
    QString text = DecodeCodeText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void WriteCodeFileLines(const QString &fileName, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes.append(line.toUtf8());
        bytes.append('\n');
    }
    qv::writeFileWhole(fileName, bytes);
}
