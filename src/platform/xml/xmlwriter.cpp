/*
 * Serialises DOM trees to a QString meant to be stored in the target encoding, choosing per
 * character between the literal character and a decimal reference. write drives an iterative
 * depth-first walk: it writes start tags itself and hands every other node, and each end tag, to
 * writeNode. Attribute and text values go through writeEscaped. Names, comments and instructions
 * go through writeVerbatim, which has no fallback and throws. fitsCData decides whether a CDATA
 * section keeps its form, and indentation is added only between the children of elements that hold
 * only elements.
 */
#include "platform/xml/xmlwriter.h"

#include "platform/core/exception.h"

#include <QDomDocumentType>
#include <QDomElement>
#include <QList>
#include <QRegularExpression>
#include <QDomNamedNodeMap>
#include <QDomProcessingInstruction>

#include <algorithm>
#include <QCoreApplication>

namespace qv::xml {

namespace {

bool isXmlChar(char32_t c)
{
    // This is the XML 1.0 Char production; a lone surrogate passed on by forEachCodePoint lies in
    // 0xD800-0xDFFF and fails it.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Calls f(codePoint, index, length) for each code point of the text; a lone surrogate is passed as
// itself (and fails isXmlChar).
template<typename F>
void forEachCodePoint(const QString &text, F f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            f(QChar::surrogateToUcs4(c, text.at(i + 1).unicode()), i, 2);
            ++i;
        } else {
            f(char32_t(c), i, 1);
        }
    }
}

[[noreturn]] void raiseBadChar(char32_t c)
{
    throw qv::Exception(qv::formatMessage(QCoreApplication::translate("xmlwriter", "Символ с кодом %d недопустим в XML документе"),
                                          {QString::number(c)}));
}

bool holdsOnlyElements(const QDomNode &node)
{
    // Line breaks go only into an element with at least one child where every child is an element;
    // an element holding a text child stays on one line.
    if (!node.isElement() || !node.hasChildNodes())
        return false;
    for (QDomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
        if (!c.isElement())
            return false;
    return true;
}

bool hasContent(const QDomNode &node)
{
    for (QDomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.nodeType() != QDomNode::TextNode || !c.nodeValue().isEmpty())
            return true;
    return false;
}

} // namespace

// An Invalid target falls back to UTF-8, so m_target is always a valid encoding.
XmlWriter::XmlWriter(XmlEncoding target) : m_target(target.isValid() ? target : XmlEncoding(XmlEncoding::Utf8)) {}

QString XmlWriter::write(const QDomNode &node) const
{
    QString out;
    if (node.isNull())
        return out;
    if (node.isDocument()) {
        for (QDomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling()) {
            // Comparing lengths skips the line break after a node that wrote nothing, such as a
            // document type without a name.
            const qsizetype before = out.size();
            out += write(c);
            if (out.size() != before)
                out += QLatin1String("\r\n");
        }
        return out;
    }
    if (node.isAttr()) {
        const QDomAttr attr = node.toAttr();
        // A lone attribute node is written as name="value", with the value escaped the same way as
        // in a start tag.
        writeVerbatim(out, attr.name());
        out += QLatin1String("=\"");
        writeEscaped(out, attr.value(), true);
        out += QLatin1Char('"');
        return out;
    }
    // Depth-first without recursion, so that deeply nested input cannot exhaust the stack.
    QDomNode current = node;
    int depth = 0;
    // The caller has already set depth for the node being started. For example, with an indent of
    // two blanks, a child of the starting element (depth 1) is preceded by CR LF and two blanks,
    // provided its parent holds only elements.
    const auto newLine = [&](const QDomNode &parent) {
        if (!m_indent.isEmpty() && holdsOnlyElements(parent)) {
            out += QLatin1String("\r\n");
            for (int i = 0; i < depth; ++i)
                out += m_indent;
        }
    };
    while (true) {
        bool descend = false;
        // The starting node itself gets no leading break.
        if (current != node)
            newLine(current.parentNode());
        if (current.isElement()) {
            descend = hasContent(current);
            // An element with content opens and descends. An empty element is closed by its own
            // tag and then treated as a leaf.
            writeStartTag(out, current.toElement(), !descend);
        } else {
            writeNode(out, current, false);
        }
        if (descend) {
            current = current.firstChild();
            ++depth;
            continue;
        }
        // Climbing back, each ancestor that is left gets its end tag after a break at its own
        // depth, until a node with a further sibling, or the starting node, is reached. The
        // starting node's end tag is written here as well, before the loop stops.
        while (current != node && current.nextSibling().isNull()) {
            current = current.parentNode();
            --depth;
            newLine(current);
            writeNode(out, current, true);
        }
        if (current == node)
            break;
        current = current.nextSibling();
    }
    return out;
}

void XmlWriter::writeNode(QString &out, const QDomNode &node, bool closing) const
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode:
        // Start tags are written by write(), which decides whether the element has content.
        if (closing) {
            out += QLatin1String("</");
            out += node.toElement().tagName();
            out += QLatin1Char('>');
        }
        break;
    case QDomNode::TextNode:
        writeEscaped(out, node.nodeValue(), false);
        break;
    case QDomNode::CDATASectionNode: {
        const QString data = node.nodeValue();
        // Otherwise the data is written as escaped text, which reads back as the same characters
        // without the CDATA wrapper.
        if (fitsCData(data)) {
            out += QLatin1String("<![CDATA[");
            out += data;
            out += QLatin1String("]]>");
        } else {
            writeEscaped(out, data, false);
        }
        break;
    }
    case QDomNode::CommentNode:
        // Both "--" and a trailing "-" (which would form "--->") throw, rather than produce a
        // comment that cannot be read back.
        if (node.nodeValue().contains(QLatin1String("--")) || node.nodeValue().endsWith(QLatin1Char('-')))
            throw qv::Exception(QCoreApplication::translate("xmlwriter", "Комментарий XML не может содержать \"--\""));
        out += QLatin1String("<!--");
        writeVerbatim(out, node.nodeValue());
        out += QLatin1String("-->");
        break;
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        // The XML declaration is rebuilt by writeDeclaration, not copied.
        if (pi.target() == QLatin1String("xml")) {
            writeDeclaration(out, pi.data());
            break;
        }
        out += QLatin1String("<?");
        writeVerbatim(out, pi.target());
        if (!pi.data().isEmpty()) {
            out += QLatin1Char(' ');
            writeVerbatim(out, pi.data());
        }
        out += QLatin1String("?>");
        break;
    }
    case QDomNode::EntityReferenceNode:
        out += QLatin1Char('&');
        writeVerbatim(out, node.nodeName());
        out += QLatin1Char(';');
        break;
    case QDomNode::DocumentTypeNode: {
        const QDomDocumentType type = node.toDocumentType();
        // A document type without a name writes nothing at all.
        if (type.name().isEmpty())
            break;
        out += QLatin1String("<!DOCTYPE ");
        writeVerbatim(out, type.name());
        // A public identifier is always followed by the system identifier, even when that is
        // empty; a system identifier on its own uses SYSTEM.
        if (!type.publicId().isEmpty()) {
            out += QLatin1String(" PUBLIC \"");
            writeVerbatim(out, type.publicId());
            out += QLatin1String("\" \"");
            writeVerbatim(out, type.systemId());
            out += QLatin1Char('"');
        } else if (!type.systemId().isEmpty()) {
            out += QLatin1String(" SYSTEM \"");
            writeVerbatim(out, type.systemId());
            out += QLatin1Char('"');
        }
        if (!type.internalSubset().isEmpty()) {
            out += QLatin1String(" [");
            writeVerbatim(out, type.internalSubset());
            out += QLatin1Char(']');
        }
        out += QLatin1Char('>');
        break;
    }
    default:
        // Entity and notation declarations are part of the document type's internal subset.
        break;
    }
}

void XmlWriter::writeDeclaration(QString &out, const QString &data) const
{
    // The parser keeps the declaration as pseudo-attribute text with its own quoting; written in one
    // form, a document reads and writes back to the same text.
    static const QRegularExpression pseudoAttr(QStringLiteral(R"((\w+)\s*=\s*(["'])([^"']*)\2)"));
    out += QLatin1String("<?xml");
    // Pseudo-attributes come out in this fixed order with double quotes, whatever order and quotes
    // the data had. Other names are dropped, and only the first occurrence of each name is used.
    // For example, "standalone='yes' version='1.0'" gives <?xml version="1.0" standalone="yes"?>.
    for (const char *name : {"version", "encoding", "standalone"}) {
        QRegularExpressionMatchIterator it = pseudoAttr.globalMatch(data);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1) == QLatin1String(name)) {
                out += QLatin1Char(' ') + m.captured(1) + QLatin1String("=\"");
                writeVerbatim(out, m.captured(3));
                out += QLatin1Char('"');
                break;
            }
        }
    }
    out += QLatin1String("?>");
}

void XmlWriter::writeStartTag(QString &out, const QDomElement &element, bool empty) const
{
    out += QLatin1Char('<');
    writeVerbatim(out, element.tagName());
    if (element.hasAttributes()) {
        const QDomNamedNodeMap attrs = element.attributes();
        QList<QDomAttr> list;
        list.reserve(attrs.count());
        for (int i = 0; i < attrs.count(); ++i)
            list.append(attrs.item(i).toAttr());
        // Sorting by name makes the output independent of the DOM's attribute order. Names compare
        // by UTF-16 code unit, so "B" sorts before "a".
        std::sort(list.begin(), list.end(), [](const QDomAttr &a, const QDomAttr &b) { return a.name() < b.name(); });
        for (const QDomAttr &attr : std::as_const(list)) {
            out += QLatin1Char(' ');
            writeVerbatim(out, attr.name());
            out += QLatin1String("=\"");
            writeEscaped(out, attr.value(), true);
            out += QLatin1Char('"');
        }
    }
    out += empty ? QLatin1String("/>") : QLatin1String(">");
}

void XmlWriter::writeEscaped(QString &out, const QString &text, bool attribute) const
{
    // Most values need no escaping at all: copy them whole.
    bool plain = true;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // This is the fast path: any control, markup or quote character, surrogate unit or
        // unencodable unit sends the text to the per-code-point loop. A '"' in text content takes
        // the slow path too, but is copied unchanged there.
        if (c < 0x20 || c == '&' || c == '<' || c == '>' || c == '"' || c >= 0xD800 || !m_target.canEncode(c)) {
            plain = false;
            break;
        }
    }
    if (plain) {
        out += text;
        return;
    }
    forEachCodePoint(text, [&](char32_t c, qsizetype i, int len) {
        // Control characters other than tab, LF and CR, and lone surrogates, throw instead of
        // being escaped.
        if (!isXmlChar(c))
            raiseBadChar(c);
        switch (c) {
        case '&':
            out += QLatin1String("&amp;");
            return;
        case '<':
            out += QLatin1String("&lt;");
            return;
        case '>':
            // '>' is escaped only in text content and copied as it is in attributes; '"' is
            // escaped only in attributes.
            if (!attribute) {
                out += QLatin1String("&gt;");
                return;
            }
            break;
        case '"':
            if (attribute) {
                out += QLatin1String("&quot;");
                return;
            }
            break;
        case '\r':
            // A literal CR would come back as a line feed.
            out += QLatin1String("&#13;");
            return;
        case '\n':
        case '\t':
            if (attribute) {
                // Attribute values are normalised to blanks unless the break is a reference.
                out += QLatin1String("&#") + QString::number(c) + QLatin1Char(';');
                return;
            }
            break;
        default:
            break;
        }
        // A character that reaches this point is copied, both units for a pair, or written as a
        // decimal reference when the target lacks it. Under Latin-1, for example, 'Я' (U+042F)
        // becomes "&#1071;".
        if (m_target.canEncode(c))
            out += QStringView(text).mid(i, len);
        else
            out += QLatin1String("&#") + QString::number(c) + QLatin1Char(';');
    });
}

void XmlWriter::writeVerbatim(QString &out, const QString &text) const
{
    // Names, comments and instructions have no character references: what the encoding lacks fails.
    forEachCodePoint(text, [&](char32_t c, qsizetype, int) {
        if (!isXmlChar(c))
            raiseBadChar(c);
        if (!m_target.canEncode(c))
            throw qv::Exception(qv::formatMessage(
                QCoreApplication::translate("xmlwriter", "Символ с кодом %d в тексте \"%s\" не может быть записан в кодировке документа"),
                {QString::number(c), text}));
    });
    // Every code point is checked before anything is appended, so a throw leaves out as it was
    // before this call.
    out += text;
}

bool XmlWriter::fitsCData(const QString &text) const
{
    // A "]]>" inside the data would end the section early.
    if (text.contains(QLatin1String("]]>")))
        return false;
    bool plain = true;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // This fast path mirrors writeEscaped's but lets tab and LF through. CR is not let
        // through, because inside CDATA it would read back as a line feed.
        if ((c < 0x20 && c != '\n' && c != '\t') || c >= 0xD800 || !m_target.canEncode(c)) {
            plain = false;
            break;
        }
    }
    if (plain)
        return true;
    bool fits = true;
    forEachCodePoint(text, [&](char32_t c, qsizetype, int) {
        // Characters XML cannot carry throw here, before any fallback to escaping.
        if (!isXmlChar(c))
            raiseBadChar(c);
        if (c == '\r' || !m_target.canEncode(c))
            fits = false;
    });
    return fits;
}

} // namespace qv::xml
