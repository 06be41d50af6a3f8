#pragma once

#include <QByteArray>
#include <QString>

namespace qv::xml {

// The byte encodings a document may declare: UTF-8 (also when nothing is declared), UTF-16,
// Windows-1251 and ISO-8859-1. Names are matched without regard to case.
class XmlEncoding {
public:
    enum Kind { Invalid, Utf8, Utf16, Windows1251, Latin1 };

    XmlEncoding() = default;
    explicit XmlEncoding(Kind kind) : m_kind(kind) {}
    // The encoding a name stands for; Invalid for a name this system cannot read or write.
    static XmlEncoding fromName(const QString &name);
    // The encoding that the bytes announce: a byte-order mark, else the encoding pseudo-attribute of
    // the XML declaration, else UTF-8. name receives the declared name (empty when none).
    static XmlEncoding detect(const QByteArray &bytes, QString *name = nullptr);

    Kind kind() const { return m_kind; }
    bool isValid() const { return m_kind != Invalid; }
    // True when the encoding has bytes for the code point.
    bool canEncode(char32_t codePoint) const;
    // The bytes of the text; every character must be encodable (see canEncode). UTF-16 gets a BOM.
    QByteArray encode(const QString &text) const;
    // The text of the bytes (a leading byte-order mark dropped). Returns false, with the offset of
    // the first undecodable character in errorOffset, when the bytes are not valid in this encoding.
    bool decode(const QByteArray &bytes, QString &text, qsizetype *errorOffset = nullptr) const;

private:
    Kind m_kind = Invalid;
};

} // namespace qv::xml
