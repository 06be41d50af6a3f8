/*
 * Loads, checks, edits and serialises the XML description of one base type. LoadXML and Load parse
 * into a local document and adopt it only after CheckXMLParseError and checkShape pass. Every
 * reader and writer then reaches the BaseType element through BaseTypeElement, which re-checks the
 * shape on each call. WriteIdentity and WriteGeneral set single child values in place. The three
 * list writers go through ItemWriter, which empties a list element and rebuilds its items. XML and
 * Bytes serialise the root element; Bytes also adds the declaration and encodes the result in
 * Windows-1251.
 */
#include "qel_common/basetypemodel/basetypedocument.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/xml/xmlencoding.h"
#include "platform/xml/xmlpath.h"
#include "platform/xml/xmlwriter.h"
#include "qel_common/xml/xmlhelpers.h"
#include <QCoreApplication>

// Names Windows-1251 because Bytes encodes the whole text in that code page and prepends this
// line; XML() leaves it out.
const QString BaseTypeDocument::Declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>");

namespace {

// Translated where they are shown, in the language the user chose.
QString noRootMessage()
{
    return QCoreApplication::translate("basetypedocument", "В описании объекта отсутствует корневой элемент");
}

QString noBaseTypeMessage()
{
    return QCoreApplication::translate("basetypedocument", "Не найден элемент описания объекта (<BaseType>)");
}

// Action flag derived from an id: any id below 1 means not yet stored, so 0 and -5 give "0" and 42
// gives "1".
QString actionCode(int id)
{
    return id < 1 ? QStringLiteral("0") : QStringLiteral("1");
}

// Sets a child's value in the element-text form, used here for numbers and action codes;
// writeCData uses the CDATA form for free text such as names and descriptions.
void writeText(const QDomNode &item, const char *name, const QVariant &value)
{
    SetChildElementValue(item, QString::fromLatin1(name), value, true, false);
}

void writeCData(const QDomNode &item, const char *name, const QString &value)
{
    SetChildElementValue(item, QString::fromLatin1(name), value, false, false);
}

// Builds the new item elements of a rewritten list. Every child of a new item is new, so values are
// appended directly, in the two forms SetChildElementValue writes (element text, or one CDATA section).
class ItemWriter {
public:
    // FindOrCreateElement reuses the existing list element or adds a missing one. ClearChildNodes
    // then drops every old item, so the list holds only what is appended through this writer
    // afterwards.
    ItemWriter(const QDomElement &baseType, const char *listName)
        : m_doc(baseType.ownerDocument()), m_list(FindOrCreateElement(baseType, QString::fromLatin1(listName), false))
    {
        ClearChildNodes(m_list);
    }

    QDomElement newItem(const QString &name) { return element(m_list, name); }
    QDomElement element(QDomElement &parent, const QString &name)
    {
        QDomElement e = m_doc.createElement(name);
        parent.appendChild(e);
        return e;
    }

    // An empty value leaves an empty element with no text node; WriteDerivedAttribs relies on this
    // to write a missing IdBaseMethod.
    void text(QDomElement &item, const QString &name, const QString &value)
    {
        QDomElement e = element(item, name);
        if (!value.isEmpty())
            e.appendChild(m_doc.createTextNode(value));
    }
    void text(QDomElement &item, const QString &name, int value) { text(item, name, QString::number(value)); }
    // Unlike text, this always adds a CDATA section, even for an empty value.
    void cdata(QDomElement &item, const QString &name, const QString &value)
    {
        element(item, name).appendChild(m_doc.createCDATASection(value));
    }
    // Writes the list element even when props is empty, then one item per property: an action code
    // derived from IdProperty, the id, the alias and the value. Base and derived attributes share
    // this and differ only in the three element names.
    void properties(QDomElement &item, const TAttribPropertyList &props, const QString &listName,
                    const QString &itemName, const QString &actionName)
    {
        QDomElement list = element(item, listName);
        for (const auto &prop : props) {
            QDomElement p = element(list, itemName);
            text(p, actionName, actionCode(prop->IdProperty));
            text(p, QStringLiteral("IdProperty"), prop->IdProperty);
            cdata(p, QStringLiteral("PropertyAlias"), prop->PropertyAlias);
            cdata(p, QStringLiteral("PropertyValue"), prop->PropertyValue);
        }
    }

private:
    QDomDocument m_doc;
    QDomElement m_list;
};

} // namespace

BaseTypeDocument::BaseTypeDocument() = default;

// The root test comes first, so a document with no root gets its own message rather than the
// BaseType one.
void BaseTypeDocument::checkShape(const qv::xml::XmlDocument &doc)
{
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        throw qv::Exception(noRootMessage());
    if (qv::xml::selectSingleNode(root, QStringLiteral("BaseType")).isNull())
        throw qv::Exception(noBaseTypeMessage());
}

// Parsing into a local document and assigning m_doc only at the end keeps the previously loaded
// document when the parse check or the shape check throws.
void BaseTypeDocument::LoadXML(const QString &text)
{
    qv::xml::XmlDocument doc;
    doc.loadXML(text);
    CheckXMLParseError(doc);
    checkShape(doc);
    m_doc = doc;
}

// Same steps as LoadXML, but load() takes raw bytes, so the encoding comes from the bytes' own
// declaration.
void BaseTypeDocument::Load(const QByteArray &bytes)
{
    qv::xml::XmlDocument doc;
    doc.load(bytes);
    CheckXMLParseError(doc);
    checkShape(doc);
    m_doc = doc;
}

// Because the shape is re-checked on every call, each Write method and CreateBaseTypeInfo throws
// the same two messages when the held document lacks its root or BaseType.
QDomElement BaseTypeDocument::BaseTypeElement() const
{
    checkShape(m_doc);
    return qv::xml::selectSingleNode(m_doc.documentElement(), QStringLiteral("BaseType")).toElement();
}

std::unique_ptr<TBaseTypeInfo> BaseTypeDocument::CreateBaseTypeInfo() const
{
    return TBaseTypeInfo::CreateFromNode(BaseTypeElement());
}

void BaseTypeDocument::WriteIdentity(int idBaseType)
{
    const QDomElement baseType = BaseTypeElement();
    // Action is written before IdBaseType; idBaseType 0 gives Action "0" and IdBaseType "0", 17
    // gives "1" and "17".
    writeText(baseType, "Action", actionCode(idBaseType));
    writeText(baseType, "IdBaseType", QString::number(idBaseType));
}

void BaseTypeDocument::WriteGeneral(int idBaseTypeGroup, const QString &name, const QString &alias,
                                    const QString &descript)
{
    const QDomElement baseType = BaseTypeElement();
    writeText(baseType, "IdBaseTypeGroup", QString::number(idBaseTypeGroup));
    writeCData(baseType, "BaseTypeName", name);
    writeCData(baseType, "BaseTypeAlias", alias);
    writeCData(baseType, "BaseTypeDescript", descript);
}

void BaseTypeDocument::WriteBaseAttribs(const QList<const TBaseAttrib *> &items)
{
    // Each attribute gets one BaseAttrib item, with AllowNull written as 1 or 0.
    // DefaultAttribValue appears only when the value is set and its text form is non-empty;
    // otherwise the element is left out altogether.
    ItemWriter w(BaseTypeElement(), "BaseAttribs");
    for (const TBaseAttrib *attrib : items) {
        QDomElement item = w.newItem(QStringLiteral("BaseAttrib"));
        w.text(item, QStringLiteral("BaseAttribAction"), actionCode(attrib->Id));
        w.text(item, QStringLiteral("IdBaseAttrib"), attrib->Id);
        w.text(item, QStringLiteral("IdBaseAttribType"), attrib->IdBaseAttribType);
        w.cdata(item, QStringLiteral("BaseAttribName"), attrib->Name);
        w.cdata(item, QStringLiteral("BaseAttribAlias"), attrib->Alias);
        w.cdata(item, QStringLiteral("BaseAttribDescript"), attrib->Descript);
        w.text(item, QStringLiteral("AllowNull"), attrib->AllowNull ? 1 : 0);
        const QString value = TypedValueToText(attrib->DefaultValue, attrib->DataType);
        if (!qv::isNullOrEmpty(attrib->DefaultValue) && !value.isEmpty()) {
            // Float, bool and int defaults are written as element text, like the other numbers;
            // every other kind goes as CDATA.
            if (attrib->DataType == btFloat || attrib->DataType == btBool || attrib->DataType == btInt)
                w.text(item, QStringLiteral("DefaultAttribValue"), value);
            else
                w.cdata(item, QStringLiteral("DefaultAttribValue"), value);
        }
        w.properties(item, attrib->Props, QStringLiteral("BaseAttribProps"), QStringLiteral("BaseAttribProp"),
                     QStringLiteral("BaseAttribPropAction"));
    }
}

void BaseTypeDocument::WriteDerivedAttribs(const QList<const TDerivedAttrib *> &items)
{
    ItemWriter w(BaseTypeElement(), "DerivedAttribs");
    for (const TDerivedAttrib *attrib : items) {
        QDomElement item = w.newItem(QStringLiteral("DerivedAttrib"));
        w.text(item, QStringLiteral("DerivedAttribAction"), actionCode(attrib->Id));
        w.text(item, QStringLiteral("IdDerivedAttrib"), attrib->Id);
        w.text(item, QStringLiteral("IdBaseTypeDerived"), attrib->IdBaseTypeDerived);
        w.text(item, QStringLiteral("IdRelationType"), attrib->IdRelationType);
        w.cdata(item, QStringLiteral("DerivedAttribName"), attrib->Name);
        w.cdata(item, QStringLiteral("DerivedAttribAlias"), attrib->Alias);
        w.cdata(item, QStringLiteral("DerivedAttribDescript"), attrib->Descript);
        // No default method is an empty element, not "0".
        w.text(item, QStringLiteral("IdBaseMethod"),
               attrib->IdBaseMethod < 1 ? QString() : QString::number(attrib->IdBaseMethod));
        w.properties(item, attrib->Props, QStringLiteral("DerivedAttribProps"), QStringLiteral("DerivedAttribProp"),
                     QStringLiteral("DerivedAttribPropAction"));
    }
}

void BaseTypeDocument::WriteMethods(const QList<const TBaseMethod *> &items)
{
    // BaseMethodParams is written only for a method that has parameters. It holds one
    // IdBaseMethodParam CDATA element per entry of Params, in order; a method without parameters
    // gets no such element.
    ItemWriter w(BaseTypeElement(), "BaseMethods");
    for (const TBaseMethod *method : items) {
        QDomElement item = w.newItem(QStringLiteral("BaseMethod"));
        w.text(item, QStringLiteral("BaseMethodAction"), actionCode(method->IdBaseMethod));
        w.text(item, QStringLiteral("IdBaseMethod"), method->IdBaseMethod);
        w.cdata(item, QStringLiteral("BaseMethodName"), method->Name);
        w.cdata(item, QStringLiteral("BaseMethodAlias"), method->Alias);
        w.cdata(item, QStringLiteral("BaseMethodDescript"), method->Descript);
        w.cdata(item, QStringLiteral("ParsedValue"), method->ParsedValue);
        w.text(item, QStringLiteral("IsParamSet"), method->IsParamSet ? 1 : 0);
        if (!method->Params.isEmpty()) {
            QDomElement params = w.element(item, QStringLiteral("BaseMethodParams"));
            for (const QString &param : method->Params)
                w.cdata(params, QStringLiteral("IdBaseMethodParam"), param);
        }
    }
}

QString BaseTypeDocument::XML() const
{
    // Serialises from the root element, so no XML declaration is included.
    return qv::xml::XmlWriter().write(m_doc.documentElement());
}

QByteArray BaseTypeDocument::Bytes() const
{
    // The writer is given the same encoding, so characters missing from Windows-1251 become
    // character references before encode turns the text into bytes.
    const qv::xml::XmlEncoding cp1251(qv::xml::XmlEncoding::Windows1251);
    return cp1251.encode(Declaration + QLatin1String("\r\n") + qv::xml::XmlWriter(cp1251).write(m_doc.documentElement()));
}
