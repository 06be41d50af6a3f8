#pragma once

#include "platform/xml/xmlencoding.h"
#include "platform/xml/xmlparseerror.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace qv::xml {

// A DOM document with the operations the system's documents are exchanged by: parsing from text,
// bytes or a file with a parse-error record, and writing to text, bytes or a file. Bytes are in the
// encoding that the document's XML declaration names (UTF-8 when it names none).
class XmlDocument {
public:
    XmlDocument();

    QDomDocument &dom() { return m_dom; }
    const QDomDocument &dom() const { return m_dom; }
    QDomElement documentElement() const { return m_dom.documentElement(); }

    // Parses a whole document. On failure the document is empty and parseError() tells why and where;
    // on success parseError() has the code 0.
    bool loadXML(const QString &text);
    // Parses bytes in the encoding announced by a byte-order mark or the XML declaration.
    bool load(const QByteArray &bytes);
    // Parses the file's bytes; a file that cannot be read is a parse error with line 0.
    bool loadFile(const QString &fileName);
    const XmlParseError &parseError() const { return m_error; }

    // Documents from outside (files of another system, the clipboard): with refuse set, a text with a
    // document type declaration is a parse error (XmlParseError::CodeDocumentType) before anything is
    // parsed, so no entity of the document's own is ever expanded and nothing external is read. See
    // platform/xml/safexml.h.
    void setRefuseDocumentType(bool refuse) { m_refuseDocumentType = refuse; }
    bool refusesDocumentType() const { return m_refuseDocumentType; }
    // Limits for documents from outside: a text of more than maxChars characters (a file or bytes of more
    // than maxChars bytes), or with elements nested deeper than maxDepth, is a parse error
    // (XmlParseError::CodeLimit) found before a DOM is built: the DOM's time grows with the square of the
    // depth and its teardown recurses. 0 is no limit.
    void setLimits(int maxDepth, qsizetype maxChars)
    {
        m_maxDepth = maxDepth;
        m_maxChars = maxChars;
    }

    // Removes every node.
    void clear();

    // The XML text of the whole document (see XmlWriter).
    QString xml() const;
    // The encoding the document's XML declaration names; UTF-8 without a declaration or without an
    // encoding in it; invalid for a name this system does not know.
    XmlEncoding encoding() const;
    // The document as bytes in its declared encoding; raises qv::Exception for an unknown encoding.
    QByteArray save() const;
    // Writes save() to the file, replacing it; raises qv::Exception when the file cannot be written.
    void saveFile(const QString &fileName) const;

private:
    void fail(const QString &text, const QString &reason, int line, int column, int code);

    QDomDocument m_dom;
    XmlParseError m_error;
    bool failsLimits(const QString &text);
    void failTooLarge();

    bool m_refuseDocumentType = false;
    int m_maxDepth = 0;
    qsizetype m_maxChars = 0;
};

} // namespace qv::xml
