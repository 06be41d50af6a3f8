#pragma once

// The routines every XML document of the system is read and written with. They fix three rules the
// documents share: text values are written as CDATA sections unless the caller asks for element text;
// a value is read from the deepest first child of a node; typed values travel as text (decimals with a
// point, dates in the ISO form of DateToIsoText, booleans as "1", raw bytes as Base64).
//
// Nodes are Qt DOM handles; a null handle stands for "no node". Values are variants: Null
// (qv::nullVariant()) stands for a missing value, strings read from the DOM are QString variants.

#include "platform/xml/xmldocument.h"
#include "qel_common/data/basetype.h"

#include <QByteArray>
#include <QDomAttr>
#include <QDomCDATASection>
#include <QDomElement>
#include <QDomNode>
#include <QString>
#include <QVariant>

// A document's parse error, as GetXMLErrorInfo reports it.
struct TXMLErrorInfo {
    int ErrorCode = 0;  // 0 when the text is well formed
    QString Reason;     // the parser's description of the error
    QString SrcText;    // the text of the line that holds the error
    int Line = 0;
    int LinePos = 0;
};

// Nothing when the document parsed; otherwise raises qv::Exception
// "Ошибка при загруке XML документа.\r\n<reason><source line>\r\n(строка <line>, символ <position>)".
void CheckXMLParseError(const qv::xml::XmlDocument &doc);
// Parses the text in a document of its own and reports its parse error; never raises for bad text.
void GetXMLErrorInfo(const QString &text, TXMLErrorInfo &info);

// The child element name of node, created and appended as node's last child when missing or when
// alwaysCreate. node may be a document.
QDomElement FindOrCreateElement(QDomNode node, const QString &name, bool alwaysCreate);
// Removes every child of node.
void ClearChildNodes(QDomNode node);
// Replaces the children of node by one CDATA section holding the value's text and returns it; a Null
// value leaves node without children and returns a null section.
QDomCDATASection SetNodeCDATA(QDomNode node, const QVariant &value);
// Writes the value into the child element name of node (created when missing, or always with
// alwaysCreate). With asText the element's text becomes the value's text (Null gives '') and the element
// is returned; otherwise the value goes into one CDATA section (SetNodeCDATA), which is returned.
QDomNode SetChildElementValue(QDomNode node, const QString &name, const QVariant &value, bool asText,
                              bool alwaysCreate);
// Writes the value's text into the attribute name of the element node, creating it when missing; a
// Null value leaves an existing attribute unchanged and a new one empty.
QDomAttr SetAttributeValue(QDomNode node, const QString &name, const QVariant &value);
// The value at the deepest first child of node: the text of a text node or CDATA section exactly as
// stored, the value of another kind of node, Null for an element without children or a null node.
QVariant ReadNodeValue(const QDomNode &node);
// ReadNodeValue as text; '' for Null and Unassigned.
QString ReadNodeText(const QDomNode &node);

// Base64 as RFC 2045 has it, without line breaks; an empty input gives an empty output.
QString EncodeBase64Text(const QByteArray &bytes);
QByteArray DecodeBase64Text(const QString &text);
// The stored text decoded: with isBase64 and a non-empty text the decoded bytes (a QByteArray
// variant), otherwise the text (a QString variant). A result of exactly one zero character or byte is
// empty: an empty value is stored as one zero byte.
QVariant DecodeStoredText(const QString &text, bool isBase64);

// The value of the text as the value kind dataType names; Null for an empty text.
// Decimals take '.' whatever the user's locale and raise EConvertError when the text is not a number;
// a text that is no date shows the error box of IsoTextToDate and gives Null; a boolean is True only
// for "1"; binary values are Base64-decoded (QByteArray); integers, texts and strings stay text.
QVariant TextToTypedValue(const QString &text, TBaseType dataType);
// The XML text of a value of the kind dataType: the inverse of TextToTypedValue. Null and Unassigned
// give ''; a decimal with '.', a date in ISO form with milliseconds, a boolean "1" or "0", binary data
// in Base64, anything else its text.
QString TypedValueToText(const QVariant &value, TBaseType dataType);
// The text of a value as the documents write it: '' for Null and Unassigned, "True"/"False" for a
// boolean, a decimal with '.', a date in ISO form, 8-bit bytes read as code page 1251.
QString VariantToXmlText(const QVariant &value);
