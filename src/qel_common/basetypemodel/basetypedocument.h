#pragma once

#include "platform/xml/xmldocument.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/basetypemodel/tbasemethod.h"
#include "qel_common/basetypemodel/tbasetypeinfo.h"
#include "qel_common/basetypemodel/tderivedattrib.h"

#include <QByteArray>
#include <QDomElement>
#include <QList>
#include <QString>

#include <memory>

// The base-type document: the XML in which one base type travels between the base-type card, the data
// module and the base-type controller, and which export and import keep in their folders.
//
// A root element (named by the serialiser) holds one BaseType element with the general data, the lists
// BaseAttribs, DerivedAttribs and BaseMethods, and whatever else the serialiser put there. The writer
// works on the loaded document: it replaces the content of the elements it writes, appends those that
// are missing as last children of BaseType, rewrites a list completely with new item elements, and
// leaves everything else as it was. Values are child elements: names, aliases, descriptions and SQL texts
// as CDATA, numbers, action codes and flags as element text. The reader takes either form.
class BaseTypeDocument {
public:
    // The declaration put in front of the document when it is stored or written to bytes.
    static const QString Declaration;

    BaseTypeDocument();

    // Loads a document text (with or without XML declaration). A malformed text raises qv::Exception
    // with the parser's reason, line and column; a document without root element raises
    // "В описании объекта отсутствует корневой элемент", one without BaseType under its root
    // "Не найден элемент описания объекта (<BaseType>)". On failure the document loaded before stays.
    void LoadXML(const QString &text);
    // The same from bytes in the encoding their XML declaration names.
    void Load(const QByteArray &bytes);
    // The BaseType element under the root; raises the two texts of LoadXML when there is none.
    QDomElement BaseTypeElement() const;
    // A new description read from the BaseType element.
    std::unique_ptr<TBaseTypeInfo> CreateBaseTypeInfo() const;

    // Action ("0" for a type not yet stored, its id below 1, else "1") and IdBaseType.
    void WriteIdentity(int idBaseType);
    // IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript.
    void WriteGeneral(int idBaseTypeGroup, const QString &name, const QString &alias, const QString &descript);
    // Each rewrites its list from the items in the given order, one new item element per item.
    void WriteBaseAttribs(const QList<const TBaseAttrib *> &items);
    void WriteDerivedAttribs(const QList<const TDerivedAttrib *> &items);
    void WriteMethods(const QList<const TBaseMethod *> &items);

    // The XML text of the root element: what is exchanged with the controller.
    QString XML() const;
    // Declaration, line break and XML() in Windows-1251; characters outside it as character references.
    QByteArray Bytes() const;

    const qv::xml::XmlDocument &Document() const { return m_doc; }

private:
    static void checkShape(const qv::xml::XmlDocument &doc);

    qv::xml::XmlDocument m_doc;
};
