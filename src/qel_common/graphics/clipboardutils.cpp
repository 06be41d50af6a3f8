/*
 * Names clipboard formats by MIME type and moves text or raw bytes through the application
 * clipboard. Registered names are kept in one process-wide hash from MIME type to name, filled
 * only by RegisterClipboardFormat. Writers build a new QMimeData and hand it to the clipboard.
 * ClipboardPutData first copies every format the clipboard already holds, while
 * ClipboardSetTextAndFormat replaces everything. Readers go through clipboardOffering, which
 * yields the clipboard's data only when it has the format.
 */
#include "qel_common/graphics/clipboardutils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QIODevice>
#include <QMimeData>

namespace {

QHash<QString, QString> &clipboardFormatNames()
{
    // Built on the first call and shared by all callers.
    static QHash<QString, QString> names;
    return names;
}

const QMimeData *clipboardOffering(const QString &format)
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Null when the clipboard holds no data or lacks the format.
    return data && data->hasFormat(format) ? data : nullptr;
}

} // namespace

QString ClipboardFormatMimeType(const QString &name)
{
    QString type = QStringLiteral("application/x-qv-");
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        // For example, "My Format" becomes "application/x-qv-my-format", and "é" adds "_c3a9".
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            type += ch;
        else if (c >= u'A' && c <= u'Z')
            type += QChar(c - u'A' + u'a');
        else if (c == u' ' || c == u'-' || c == u'_')
            type += QLatin1Char('-');
        else
            type += QLatin1Char('_') + QString::fromLatin1(QString(ch).toUtf8().toHex());
    }
    return type;
}

QString RegisterClipboardFormat(const QString &name)
{
    const QString type = ClipboardFormatMimeType(name);
    // Names that map to one type overwrite each other here; the last one registered is what
    // ClipboardFormatName returns.
    clipboardFormatNames().insert(type, name);
    return type;
}

QString ClipboardFormatName(const QString &mimeType)
{
    return clipboardFormatNames().value(mimeType);
}

QString ClipboardTextFormat()
{
    return QStringLiteral("text/plain");
}

void ClipboardPutData(const void *buffer, qsizetype size, const QString &format)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // setMimeData hands ownership of this object to the clipboard.
    auto *data = new QMimeData;
    if (const QMimeData *held = clipboard->mimeData()) {
        const QStringList formats = held->formats();
        // Copying happens before the new bytes are set, so a format already held is replaced by
        // the new bytes.
        for (const QString &f : formats)
            data->setData(f, held->data(f));
    }
    data->setData(format, QByteArray(static_cast<const char *>(buffer), size));
    clipboard->setMimeData(data);
}

void ClipboardSetTextAndFormat(const QString &text, const QString &format)
{
    auto *data = new QMimeData;
    data->setText(text);
    // Plain text is stored once, through setText.
    if (format != ClipboardTextFormat()) {
        QByteArray bytes = text.toUtf8();
        // The trailing zero is where ClipboardGetText stops reading.
        bytes.append('\0');
        data->setData(format, bytes);
    }
    QGuiApplication::clipboard()->setMimeData(data);
}

QString ClipboardGetText(const QString &format)
{
    const QMimeData *data = clipboardOffering(format);
    if (!data)
        return QString();
    if (format == ClipboardTextFormat())
        return data->text();
    const QByteArray bytes = data->data(format);
    const qsizetype end = bytes.indexOf('\0');
    // Without a zero byte, all the bytes are decoded.
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

void ClipboardGetStream(QIODevice &stream, const QString &format)
{
    const QMimeData *data = clipboardOffering(format);
    if (!data)
        return;
    // Exactly the data's bytes: padding after a picture would fail the graphic header's size test.
    const QByteArray bytes = data->data(format);
    // The bytes go after whatever the stream already holds; the rewind then makes reading start at
    // 0, before those earlier bytes.
    stream.seek(stream.size());
    stream.write(bytes);
    stream.seek(0);
}
