/*
 * Constructs base attributes and reads one from a BaseAttribs item element. The kind comes from
 * DataType, then the default value is converted in that kind, and properties are appended from
 * BaseAttribProps.
 */
#include "qel_common/basetypemodel/tbaseattrib.h"

#include "platform/core/variant.h"
#include "qel_common/xml/documentvalues.h"
#include "qel_common/xml/xmlhelpers.h"

TBaseAttrib::TBaseAttrib(int idBaseAttrib, int idBaseAttribType, const QString &name, const QString &descript,
                         bool allowNull, const QString &alias, const QVariant &defaultValue)
    : TSomeAttrib(idBaseAttrib, alias, name, descript),
      IdBaseAttribType(idBaseAttribType),
      AllowNull(allowNull),
      DefaultValue(defaultValue)
{
}

std::unique_ptr<TBaseAttrib> TBaseAttrib::CreateFromNode(const QDomNode &element)
{
    const DocumentValues values(element);
    auto attrib = std::make_unique<TBaseAttrib>(
        values.Int(QStringLiteral("IdBaseAttrib")), values.Int(QStringLiteral("IdBaseAttribType")),
        values.Text(QStringLiteral("BaseAttribName")), values.Text(QStringLiteral("BaseAttribDescript")),
        values.Int(QStringLiteral("AllowNull")) > 0, values.Text(QStringLiteral("BaseAttribAlias")),
        qv::nullVariant());
    // Any std::exception from StrToBaseType falls back to btString instead of failing the whole
    // read.
    try {
        attrib->DataType = StrToBaseType(values.Text(QStringLiteral("DataType")));
    } catch (const std::exception &) {
        attrib->DataType = btString;
    }
    // This must follow the DataType step, since the default text is converted according to that
    // kind; it replaces the null default given to the constructor.
    attrib->DefaultValue = TextToTypedValue(values.Text(QStringLiteral("DefaultAttribValue")), attrib->DataType);
    ReadAttribProperties(attrib->Props, values.Node(QStringLiteral("BaseAttribProps")));
    return attrib;
}
