/*
 * Maps encoding names and byte-order marks to one of four supported encodings, and converts text
 * to and from their bytes. detect looks for a BOM first, then for the encoding pseudo-attribute of
 * the XML declaration, and otherwise assumes UTF-8. For a declared name it defers to fromName,
 * which yields Invalid for any name it does not know. canEncode, encode and decode all switch on
 * the same kind, so a writer can call canEncode before encode to avoid characters the target
 * lacks.
 */
#include "platform/xml/xmlencoding.h"

#include "platform/core/codepage.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QtEndian>

namespace qv::xml {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

} // namespace

XmlEncoding XmlEncoding::fromName(const QString &name)
{
    // Trimming and lower-casing first lets " UTF-8 " and "Utf8" both match, since every comparison
    // below is against lower-case text.
    const QString n = name.trimmed().toLower();
    if (n == u"utf-8" || n == u"utf8")
        return XmlEncoding(Utf8);
    if (n == u"utf-16" || n == u"utf16" || n == u"ucs-2")
        return XmlEncoding(Utf16);
    if (n == u"windows-1251" || n == u"cp1251" || n == u"x-cp1251" || n == u"cp-1251")
        return XmlEncoding(Windows1251);
    if (n == u"iso-8859-1" || n == u"latin1" || n == u"iso_8859-1" || n == u"l1")
        return XmlEncoding(Latin1);
    return XmlEncoding(Invalid);
}

XmlEncoding XmlEncoding::detect(const QByteArray &bytes, QString *name)
{
    if (name)
        name->clear();
    if (bytes.startsWith(kUtf8Bom))
        return XmlEncoding(Utf8);
    if (bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom))
        return XmlEncoding(Utf16);
    // Without a BOM or an XML declaration at the very first byte, the document is taken as UTF-8;
    // even a leading blank before "<?xml" counts as no declaration.
    if (!bytes.startsWith("<?xml"))
        return XmlEncoding(Utf8);
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return XmlEncoding(Utf8);
    static const QRegularExpression encodingAttr(QStringLiteral(R"(\sencoding\s*=\s*(["'])([^"']*)\1)"));
    // Only the declaration text before "?>" is searched, read as Latin-1 so each byte becomes one
    // character. For example, <?xml version="1.0" encoding='cp1251'?> captures cp1251 as group 2,
    // and the quote caught in group 1 must also close the value.
    const QRegularExpressionMatch m = encodingAttr.match(QString::fromLatin1(bytes.left(end)));
    if (!m.hasMatch())
        return XmlEncoding(Utf8);
    if (name)
        *name = m.captured(2);
    return fromName(m.captured(2));
}

bool XmlEncoding::canEncode(char32_t codePoint) const
{
    switch (m_kind) {
    case Utf8:
    case Utf16:
        return true;
    case Windows1251:
        // The cp1251 test takes a single UTF-16 unit, so code points above U+FFFF are refused
        // before the cast could truncate them.
        return codePoint < 0x10000 && qv::fitsCp1251(QChar(static_cast<char16_t>(codePoint)));
    case Latin1:
        return codePoint < 0x100;
    case Invalid:
        break;
    }
    return false;
}

QByteArray XmlEncoding::encode(const QString &text) const
{
    switch (m_kind) {
    case Utf8:
        return text.toUtf8();
    case Utf16: {
        // The output is the little-endian BOM followed by two bytes per UTF-16 code unit (a
        // surrogate pair counts as two units), converted to little-endian straight after the mark.
        QByteArray out = kUtf16LeBom;
        out.resize(2 + text.size() * 2);
        qToLittleEndian<char16_t>(text.utf16(), text.size(), out.data() + 2);
        return out;
    }
    case Windows1251:
        return qv::toCp1251(text);
    case Latin1:
        return text.toLatin1();
    case Invalid:
        break;
    }
    return {};
}

bool XmlEncoding::decode(const QByteArray &bytes, QString &text, qsizetype *errorOffset) const
{
    if (errorOffset)
        *errorOffset = -1;
    switch (m_kind) {
    case Utf8: {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // The decoder is stateless and decodes the whole buffer at once; a leading UTF-8 BOM is
        // cut off so that it does not turn into U+FEFF at the start of the text.
        text = decoder(bytes.startsWith(kUtf8Bom) ? bytes.mid(3) : bytes);
        if (!decoder.hasError())
            return true;
        if (errorOffset)
            *errorOffset = text.indexOf(QChar(QChar::ReplacementCharacter));
        return false;
    }
    case Utf16: {
        // The bytes are read as big-endian only when they start with FE FF; without any BOM they
        // are read as little-endian.
        QStringDecoder decoder(bytes.startsWith(kUtf16BeBom) ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                               QStringConverter::Flag::Stateless);
        const bool bom = bytes.startsWith(kUtf16BeBom) || bytes.startsWith(kUtf16LeBom);
        text = decoder(bom ? bytes.mid(2) : bytes);
        // An odd byte count fails even when the decoder reports no error; the offset then falls
        // back to the length of the decoded text.
        if (!decoder.hasError() && bytes.size() % 2 == 0)
            return true;
        if (errorOffset) {
            const qsizetype bad = text.indexOf(QChar(QChar::ReplacementCharacter));
            *errorOffset = bad >= 0 ? bad : text.size();
        }
        return false;
    }
    case Windows1251:
        // Both single-byte branches always return true and never set an error offset.
        text = qv::fromCp1251(bytes);
        return true;
    case Latin1:
        text = QString::fromLatin1(bytes);
        return true;
    case Invalid:
        break;
    }
    // An Invalid kind yields empty text, error offset 0 and false.
    text.clear();
    if (errorOffset)
        *errorOffset = 0;
    return false;
}

} // namespace qv::xml
