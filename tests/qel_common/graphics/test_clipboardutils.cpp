/*
 * Checks the clipboard helpers: registered format names map to MIME types and back, raw bytes put
 * under a format read back unchanged through a stream without dropping other held data, and text
 * set under a format also travels as plain text. clipboardStreamBytes wraps ClipboardGetStream so
 * each test sees both what the stream received and where it was left.
 */
#include "qel_common/graphics/clipboardutils.h"
#include "qel_common/graphics/graphicutils.h"

#include "platform/graphics/tgifimage.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Writes before into the buffer first, so the result shows that ClipboardGetStream appends at the
// current position rather than overwriting; the pos() expectation requires the stream to be
// rewound to its start afterwards, even when before is not empty.
QByteArray clipboardStreamBytes(const QString &format, const QByteArray &before = QByteArray())
{
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    stream.write(before);
    ClipboardGetStream(stream, format);
    EXPECT_EQ(stream.pos(), 0);
    return stream.data();
}

} // namespace

TEST(ClipboardUtils, NamesMapToOneMimeTypeEach)
{
    // The expected types show the mapping: the name is lower-cased, spaces become hyphens, and a
    // dot or a Cyrillic letter becomes an underscore plus the hex of its UTF-8 bytes, so "a.b"
    // gives a_2eb; ClipboardFormatName must turn each back exactly.
    const struct {
        const char *name;
        const char *type;
    } cases[] = {
        {"Quorvane Instance", "application/x-qv-quorvane-instance"},
        {"Simple Image Data", "application/x-qv-simple-image-data"},
        {"RichView XML Format", "application/x-qv-richview-xml-format"},
        {"a.b", "application/x-qv-a_2eb"},
        {"Вид", "application/x-qv-_d092_d0b8_d0b4"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RegisterClipboardFormat(QString::fromUtf8(c.name)), QString::fromLatin1(c.type));
        EXPECT_EQ(ClipboardFormatName(QString::fromLatin1(c.type)), QString::fromUtf8(c.name));
    }
    // Lookup by name ignores case, but a dot and a space stay distinct, and a type never
    // registered has no name.
    EXPECT_EQ(ClipboardFormatMimeType(QStringLiteral("QUORVANE instance")), ClipboardFormatMimeType(QStringLiteral("Quorvane Instance")));
    EXPECT_NE(ClipboardFormatMimeType(QStringLiteral("a.b")), ClipboardFormatMimeType(QStringLiteral("a b")));
    EXPECT_TRUE(ClipboardFormatName(QStringLiteral("application/x-qv-never")).isEmpty());
}

TEST(ClipboardUtils, RawBytesComeBackExactlyAndJoinWhatIsHeld)
{
    const QString image = RegisterClipboardFormat(QStringLiteral("Simple Image Data"));
    const QString other = RegisterClipboardFormat(QStringLiteral("Quorvane Instance"));
    // Holding text under another format first lets the last check show that ClipboardPutData adds
    // its format beside what the clipboard already holds.
    ClipboardSetTextAndFormat(QStringLiteral("held before"), other);

    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    TGIFImage gif;
    gif.setImage(picture);
    QByteArray bytes = gif.saveToData();
    // Wraps the GIF in an eight-byte header of little-endian fields: a 16-bit 1, a 16-bit 0x0100
    // and a 32-bit body size.
    QByteArray header(8, '\0');
    qToLittleEndian<quint16>(1, header.data());
    qToLittleEndian<quint16>(0x0100, header.data() + 2);
    qToLittleEndian<qint32>(qint32(bytes.size()), header.data() + 4);
    bytes.prepend(header);
    bytes.append(QByteArray("\0\xFF\0", 3)); // zero bytes inside the data travel too
    // The size is rewritten after appending because the header is skipped only when it matches the
    // body exactly: a GIF of N bytes ends up with N+3 in the field.
    qToLittleEndian<qint32>(qint32(bytes.size() - 8), bytes.data() + 4);

    ClipboardPutData(bytes.constData(), bytes.size(), image);
    EXPECT_EQ(clipboardStreamBytes(image), bytes);
    EXPECT_EQ(clipboardStreamBytes(image, "kept"), QByteArray("kept") + bytes);
    EXPECT_EQ(ClipboardGetText(other), QStringLiteral("held before"));

    // The bytes pasted still pass the graphic header test and load.
    std::unique_ptr<TGraphic> pasted = GraphicFromData(clipboardStreamBytes(image));
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->image().size(), QSize(3, 2));

    // A format never put on the clipboard leaves the stream empty.
    EXPECT_EQ(clipboardStreamBytes(RegisterClipboardFormat(QStringLiteral("Not Offered"))), QByteArray());
}

TEST(ClipboardUtils, TextTravelsAsPlainTextAndUnderItsFormat)
{
    const QString format = RegisterClipboardFormat(QStringLiteral("RichView XML Format"));
    const QString text = QStringLiteral("<rv>Строка и ещё одна</rv>");
    ClipboardSetTextAndFormat(text, format);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), text);
    // Under the named format the text is stored as UTF-8 with one trailing zero byte.
    EXPECT_EQ(data->data(format), text.toUtf8() + QByteArray(1, '\0'));
    EXPECT_EQ(ClipboardGetText(format), text);
    EXPECT_EQ(ClipboardGetText(ClipboardTextFormat()), text);

    // Plain text only: nothing under the other format any more.
    ClipboardSetTextAndFormat(QStringLiteral("just text"), ClipboardTextFormat());
    EXPECT_EQ(ClipboardGetText(ClipboardTextFormat()), QStringLiteral("just text"));
    EXPECT_TRUE(ClipboardGetText(format).isEmpty());
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(format));

    // Data under a format is read up to its first zero byte.
    const QByteArray withZero("first\0second", 12);
    ClipboardPutData(withZero.constData(), withZero.size(), format);
    EXPECT_EQ(ClipboardGetText(format), QStringLiteral("first"));
}
