/*
 * Builds a TBaseTypeInfo from a BaseType element: the general values first, then every item of
 * BaseAttribs, DerivedAttribs and BaseMethods. Each item is parsed by its own class's
 * CreateFromNode and added to the matching collection under its Alias, in document order.
 */
#include "qel_common/basetypemodel/tbasetypeinfo.h"

#include "qel_common/xml/documentvalues.h"

TBaseTypeInfo::TBaseTypeInfo(int idBaseType, int idBaseTypeGroup, const QString &baseTypeAlias,
                             const QString &baseTypeName, const QString &baseTypeDescript)
    : IdBaseType(idBaseType),
      BaseTypeAlias(baseTypeAlias),
      BaseTypeName(baseTypeName),
      IdBaseTypeGroup(idBaseTypeGroup),
      BaseTypeDescript(baseTypeDescript)
{
}

std::unique_ptr<TBaseTypeInfo> TBaseTypeInfo::CreateFromNode(const QDomNode &baseTypeElement)
{
    const DocumentValues values(baseTypeElement);
    const QString name = values.Text(QStringLiteral("BaseTypeName"));
    const QString alias = values.Text(QStringLiteral("BaseTypeAlias"));
    const int idGroup = values.Int(QStringLiteral("IdBaseTypeGroup"));
    const int id = values.Int(QStringLiteral("IdBaseType"));
    const QString descript = values.Text(QStringLiteral("BaseTypeDescript"));
    auto info = std::make_unique<TBaseTypeInfo>(id, idGroup, alias, name, descript);

    // Items are every child element of a list, whatever its name.
    const auto items = [&](const char *list, auto add) {
        const QDomNode node = values.Node(QString::fromLatin1(list));
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            if (child.isElement())
                add(child);
    };
    items("BaseAttribs", [&](const QDomNode &item) {
        auto attrib = TBaseAttrib::CreateFromNode(item);
        // The alias is copied before the move, because attrib no longer points at the attribute
        // once it has been moved into Add.
        const QString key = attrib->Alias;
        info->BaseAttribs.Add(key, std::move(attrib));
    });
    items("DerivedAttribs", [&](const QDomNode &item) {
        auto attrib = TDerivedAttrib::CreateFromNode(item);
        const QString key = attrib->Alias;
        info->DerivedAttribs.Add(key, std::move(attrib));
    });
    items("BaseMethods", [&](const QDomNode &item) {
        auto method = TBaseMethod::CreateFromNode(item);
        const QString key = method->Alias;
        info->BaseMethods.Add(key, std::move(method));
    });
    return info;
}
