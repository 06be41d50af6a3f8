/*
 * ReadAttribProperties walks a properties element's child elements in document order. It appends
 * one owned TAttribProperty per child to the caller's list, after whatever the list already held.
 */
#include "qel_common/basetypemodel/tattribproperty.h"

#include "qel_common/xml/documentvalues.h"

TAttribProperty::TAttribProperty(const QString &propertyAlias, const QString &propertyValue, int idProperty)
    : PropertyAlias(propertyAlias), PropertyValue(propertyValue), IdProperty(idProperty)
{
}

void ReadAttribProperties(TAttribPropertyList &list, const QDomNode &propsNode)
{
    for (QDomNode child = propsNode.firstChild(); !child.isNull(); child = child.nextSibling()) {
        // Text, comment and other non-element children are skipped, so whitespace between items
        // adds nothing.
        if (!child.isElement())
            continue;
        const DocumentValues values(child);
        const QString value = values.Text(QStringLiteral("PropertyValue"));
        const int id = values.Int(QStringLiteral("IdProperty"));
        const QString alias = values.Text(QStringLiteral("PropertyAlias"));
        list.push_back(std::make_unique<TAttribProperty>(alias, value, id));
    }
}
