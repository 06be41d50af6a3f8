#pragma once

#include "platform/xml/xmlencoding.h"

#include <QDomNode>
#include <QString>

namespace qv::xml {

// Writes DOM nodes as XML text. The text stays well formed whatever the nodes hold:
// - a character that the target encoding has no byte for is written as a character reference
//   (in text and attribute values) instead of being dropped;
// - a CDATA section that cannot be written as one (its content holds "]]>", or a character the
//   target encoding lacks) is written as escaped character data, which reads back as the same text;
// - elements without content are written as empty-element tags; attributes in name order, so that
//   equal documents give equal text.
// Content that XML cannot carry at all (control characters, a name or comment the target encoding
// cannot spell) raises qv::Exception.
class XmlWriter {
public:
    explicit XmlWriter(XmlEncoding target = XmlEncoding(XmlEncoding::Utf8));

    // The XML text of the node and its descendants. A document gives its top-level nodes, each
    // followed by a line break (CR LF).
    QString write(const QDomNode &node) const;

    // Indentation: when not empty, the children of an element that holds only elements are each
    // written on a line of their own (CR LF), indented by this text once per level, and the element's
    // end tag on a line of its own. Text content is never touched. Empty (no indentation) at first.
    void setIndent(const QString &indent) { m_indent = indent; }

private:
    void writeNode(QString &out, const QDomNode &node, bool closing) const;
    void writeDeclaration(QString &out, const QString &data) const;
    void writeStartTag(QString &out, const QDomElement &element, bool empty) const;
    void writeEscaped(QString &out, const QString &text, bool attribute) const;
    void writeVerbatim(QString &out, const QString &text) const;
    bool fitsCData(const QString &text) const;

    XmlEncoding m_target;
    QString m_indent;
};

} // namespace qv::xml
