#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Raw bytes and text under named clipboard formats. A format is registered by its name and travels
// as the MIME type that ClipboardFormatMimeType makes from the name; plain text is "text/plain".

// The MIME type of a named format: "application/x-qv-" followed by the name in lower case, spaces,
// hyphens and underscores as "-", every other character but Latin letters and digits as "_" and the
// hex of its UTF-8 bytes. Names differing only in the case of Latin letters share a type, as
// registered clipboard format names do.
QString ClipboardFormatMimeType(const QString &name);
// Registers the name (so that ClipboardFormatName finds it again) and gives its MIME type.
QString RegisterClipboardFormat(const QString &name);
// The registered name of a MIME type; empty when none was registered for it.
QString ClipboardFormatName(const QString &mimeType);
QString ClipboardTextFormat();

// Adds the bytes under the format to what the clipboard holds.
void ClipboardPutData(const void *buffer, qsizetype size, const QString &format);
// Replaces the clipboard's contents with the text as plain text and, unless the format is plain
// text, the text's UTF-8 bytes with a terminating zero under the format.
void ClipboardSetTextAndFormat(const QString &text, const QString &format);
// The clipboard's data under the format read up to its first zero byte (plain text as text); empty
// when the format is not offered.
QString ClipboardGetText(const QString &format);
// Appends exactly the bytes the clipboard holds under the format to the stream and rewinds it;
// nothing when the format is not offered.
void ClipboardGetStream(QIODevice &stream, const QString &format);
