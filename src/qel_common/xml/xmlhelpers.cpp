/*
 * Reads and writes the values of the system's XML documents through Qt DOM handles. Writers find
 * or create a child element, empty it and put in one CDATA section or text node, while readers
 * descend to the deepest first child and take its value. Typed values pass through
 * TextToTypedValue and TypedValueToText, which fall back to DecodeStoredText and VariantToXmlText
 * for integers and strings, so both directions share the same text rules. Parse errors become a
 * qv::Exception or a TXMLErrorInfo record.
 */
#include "qel_common/xml/xmlhelpers.h"

#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/xml/xmlnodes.h"
#include "platform/xml/xmlpath.h"
#include "qel_common/util/econverterror.h"
#include "qel_common/util/utils.h"

#include <QDateTime>
#include <QDomDocument>

#include <cmath>
#include <QCoreApplication>

namespace {

QDomDocument documentOf(const QDomNode &node)
{
    // A document node has no owner document, so a node that is itself the document is used as is,
    // which FindOrCreateElement needs when it is handed a document.
    return node.isDocument() ? node.toDocument() : node.ownerDocument();
}

QString floatText(double value)
{
    // The shortest text that reads back to the same double, in C-locale form, so 0.1 gives "0.1"
    // rather than a long expansion.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

void CheckXMLParseError(const qv::xml::XmlDocument &doc)
{
    const qv::xml::XmlParseError &e = doc.parseError();
    if (e.errorCode == 0)
        return;
    // The reason and source line fill the two %s, and the line and position fill the two %d, in
    // that order.
    throw qv::Exception(qv::formatMessage(
        QCoreApplication::translate("xmlhelpers", "Ошибка при загруке XML документа.\r\n%s%s\r\n(строка %d, символ %d)"),
        {e.reason, e.srcText, QString::number(e.line), QString::number(e.linePos)}));
}

void GetXMLErrorInfo(const QString &text, TXMLErrorInfo &info)
{
    qv::xml::XmlDocument doc;
    doc.loadXML(text);
    const qv::xml::XmlParseError &e = doc.parseError();
    info.ErrorCode = e.errorCode;
    info.Reason = e.reason;
    info.SrcText = e.srcText;
    info.Line = e.line;
    info.LinePos = e.linePos;
}

QDomElement FindOrCreateElement(QDomNode node, const QString &name, bool alwaysCreate)
{
    QDomElement element;
    if (!alwaysCreate)
        element = qv::xml::selectSingleNode(node, name).toElement();
    if (element.isNull()) {
        // Reached only when a new element must be made: a document that already has its root
        // element cannot take a second one, so the request is refused before anything is appended.
        if (node.isDocument() && !node.toDocument().documentElement().isNull())
            throw qv::Exception(QCoreApplication::translate("xmlhelpers", "XML документ может иметь только один корневой элемент"));
        element = qv::xml::createElement(documentOf(node), name);
        node.appendChild(element);
    }
    return element;
}

void ClearChildNodes(QDomNode node)
{
    while (!node.firstChild().isNull())
        node.removeChild(node.firstChild());
}

QDomCDATASection SetNodeCDATA(QDomNode node, const QVariant &value)
{
    ClearChildNodes(node);
    if (qv::isNull(value))
        return {};
    QDomCDATASection section = node.ownerDocument().createCDATASection(VariantToXmlText(value));
    node.appendChild(section);
    return section;
}

QDomNode SetChildElementValue(QDomNode node, const QString &name, const QVariant &value, bool asText,
                              bool alwaysCreate)
{
    QDomElement element = FindOrCreateElement(node, name, alwaysCreate);
    if (asText) {
        ClearChildNodes(element);
        const QString text = VariantToXmlText(value);
        // An empty text adds no text node and leaves the element without children, which
        // ReadNodeValue reads back as Null.
        if (!text.isEmpty())
            element.appendChild(node.ownerDocument().createTextNode(text));
        return element;
    }
    return SetNodeCDATA(element, value);
}

QDomAttr SetAttributeValue(QDomNode node, const QString &name, const QVariant &value)
{
    QDomElement element = node.toElement();
    // Attributes exist only on elements, so any other kind of node raises an error naming it.
    if (element.isNull())
        throw qv::Exception(qv::formatMessage(QCoreApplication::translate("xmlhelpers", "Узел XML \"%s\" не может иметь атрибутов"),
                                              {node.nodeName()}));
    QDomAttr attr = element.attributeNode(name);
    if (attr.isNull()) {
        attr = qv::xml::createAttribute(node.ownerDocument(), name);
        element.setAttributeNode(attr);
    }
    if (!qv::isNull(value))
        attr.setValue(VariantToXmlText(value));
    return attr;
}

QVariant ReadNodeValue(const QDomNode &node)
{
    if (node.isNull())
        return qv::nullVariant();
    QDomNode current = node;
    // Follows first children only: for <a><b>x</b><c>y</c></a> the walk ends at the text "x", and
    // siblings are never looked at.
    while (!current.firstChild().isNull())
        current = current.firstChild();
    switch (current.nodeType()) {
    case QDomNode::TextNode:
    case QDomNode::CDATASectionNode:
    case QDomNode::AttributeNode:
    case QDomNode::CommentNode:
    case QDomNode::ProcessingInstructionNode:
        return current.nodeValue();
    // Reached for an element without children, which holds no value.
    default:
        return qv::nullVariant();
    }
}

QString ReadNodeText(const QDomNode &node)
{
    const QVariant value = ReadNodeValue(node);
    return qv::isNullOrEmpty(value) ? QString() : value.toString();
}

QString EncodeBase64Text(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray DecodeBase64Text(const QString &text)
{
    return QByteArray::fromBase64(text.toLatin1());
}

QVariant DecodeStoredText(const QString &text, bool isBase64)
{
    if (isBase64 && !text.isEmpty()) {
        QByteArray bytes = DecodeBase64Text(text);
        if (bytes.size() == 1 && bytes.at(0) == '\0')
            bytes.clear();
        return bytes;
    }
    if (text.size() == 1 && text.at(0) == QChar(0))
        return QString();
    return text;
}

QVariant TextToTypedValue(const QString &text, TBaseType dataType)
{
    if (text.isEmpty())
        return qv::nullVariant();
    switch (dataType) {
    case btFloat: {
        // QString::toDouble reads the C locale: '.' only, no group separators, whatever the user's locale.
        const QString trimmed = text.trimmed();
        bool ok = false;
        const double value = trimmed.toDouble(&ok);
        // Non-finite results are refused along with unparsable text, so only ordinary numbers
        // leave this branch.
        if (!ok || !std::isfinite(value))
            throw EConvertError(qv::formatMessage(
                QCoreApplication::translate("xmlhelpers", "'%s' не является правильным значением с плавающей точкой"), {text}));
        return value;
    }
    case btDate:
        return IsoTextToDate(text, true);
    case btBool:
        // Any other text, including "True" as VariantToXmlText writes it, reads as false.
        return text == QLatin1String("1");
    case btBlob:
        return DecodeStoredText(text, true);
    case btInt:
    case btText:
    case btString:
        break;
    }
    // Integers, texts and strings arrive here and stay text; a single zero character reads as an
    // empty string.
    return DecodeStoredText(text, false);
}

QString TypedValueToText(const QVariant &value, TBaseType dataType)
{
    if (qv::isNullOrEmpty(value))
        return {};
    switch (dataType) {
    case btFloat:
        return floatText(value.toDouble());
    case btDate:
        return DateToIsoText(value.toDateTime());
    case btBool:
        // Booleans are written as "1"/"0" here, unlike the "True"/"False" of VariantToXmlText, so
        // that they read back through TextToTypedValue.
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case btBlob:
        return EncodeBase64Text(value.toByteArray());
    case btInt:
    case btText:
    case btString:
        break;
    }
    return VariantToXmlText(value);
}

QString VariantToXmlText(const QVariant &value)
{
    if (qv::isNullOrEmpty(value))
        return {};
    // The branch follows the variant's own type rather than a declared data kind, so an integer
    // variant falls through to its plain toString text.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return floatText(value.toDouble());
    case QMetaType::QDateTime:
        return DateToIsoText(value.toDateTime());
    case QMetaType::QDate:
        // A bare date is written as the start of that day, so its time part is all zeros.
        return DateToIsoText(value.toDate().startOfDay());
    case QMetaType::QByteArray:
        // Raw bytes are taken as 8-bit text in code page 1251, not as Base64; TypedValueToText is
        // the path that produces Base64.
        return qv::fromCp1251(value.toByteArray());
    default:
        return value.toString();
    }
}
