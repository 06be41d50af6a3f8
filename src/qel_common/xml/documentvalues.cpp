/*
 * Answers named lookups on one element from its child elements gathered in one pass, reading text
 * or integers through the shared XML value helpers.
 */
#include "qel_common/xml/documentvalues.h"

#include "qel_common/util/utils.h"
#include "qel_common/xml/xmlhelpers.h"

DocumentValues::DocumentValues(const QDomNode &element)
{
    for (QDomNode c = element.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.isElement())
            m_children.append({c.nodeName(), c});
}

QDomNode DocumentValues::Node(const QString &name) const
{
    // A linear scan in document order, so a repeated name yields its first element.
    for (const auto &child : m_children)
        if (child.first == name)
            return child.second;
    return {};
}

QString DocumentValues::Text(const QString &name) const
{
    return ReadNodeText(Node(name));
}

int DocumentValues::Int(const QString &name) const
{
    return VarStrToIntDef(ReadNodeValue(Node(name)), 0);
}
