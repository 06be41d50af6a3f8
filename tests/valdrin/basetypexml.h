#pragma once

#include <QString>
#include <QStringList>

// Texts of base-type documents for the tests, written as the base-type card writes them.
namespace basetypexml {

// <name>text</name> and <name><![CDATA[text]]></name>.
QString text(const QString &name, const QString &value);
QString cdata(const QString &name, const QString &value);
QString element(const QString &name, const QStringList &children);

// The declaration the data module puts in front of a stored document, with its line break.
QString declared(const QString &xml);

// The document reduced to what must survive storing and serialising: every element with its text,
// without the action elements, without the item's own ids (IdBaseType, IdBaseAttrib, IdDerivedAttrib,
// IdProperty, the IdBaseMethod of a method) and without what only the serialiser adds (DataType,
// BaseTypeDerivedAlias). Empty texts and CDATA sections read alike.
QString canonical(const QString &xml);

// The text of the first element of that name in the document; a null text when there is none.
QString valueOf(const QString &xml, const QString &elementName);
// The texts of every element of that name, in document order.
QStringList valuesOf(const QString &xml, const QString &elementName);

} // namespace basetypexml
