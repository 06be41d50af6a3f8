/*
 * Builds base-type XML texts for the tests and reduces stored documents to an outline that can be
 * compared. The builders text, cdata and element only join strings and never parse, so their
 * output is exactly as well formed as the names and children given. declared puts the declaration
 * line in front. canonical, valueOf and valuesOf parse with XmlDocument. On a parse failure they
 * give a marker text, a null text or an empty list, so a broken document shows up in a comparison
 * rather than aborting the test.
 */
#include "basetypexml.h"

#include "platform/xml/xmldocument.h"
#include "platform/xml/xmlpath.h"

#include <QSet>

namespace basetypexml {

namespace {

// Only &, < and > are replaced, with & first so that the & of an entity added for < or > is not
// escaped again; quotes stay as they are, which element text allows.
QString escaped(const QString &value)
{
    QString s = value;
    return s.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

// The set is built once on the first call; matching is on the tag alone, at any depth.
bool dropped(const QDomElement &e)
{
    static const QSet<QString> always{QStringLiteral("Action"),
                                      QStringLiteral("BaseAttribAction"),
                                      QStringLiteral("BaseAttribPropAction"),
                                      QStringLiteral("DerivedAttribAction"),
                                      QStringLiteral("DerivedAttribPropAction"),
                                      QStringLiteral("BaseMethodAction"),
                                      QStringLiteral("IdBaseType"),
                                      QStringLiteral("IdBaseAttrib"),
                                      QStringLiteral("IdDerivedAttrib"),
                                      QStringLiteral("IdProperty"),
                                      QStringLiteral("DataType"),
                                      QStringLiteral("BaseTypeDerivedAlias")};
    if (always.contains(e.tagName()))
        return true;
    // IdBaseMethod is dropped only as a direct child of BaseMethod; anywhere else it stays in the
    // outline.
    return e.tagName() == QLatin1String("IdBaseMethod") && e.parentNode().nodeName() == QLatin1String("BaseMethod");
}

// One line per element, indented two spaces a level: a leaf as "Tag = [text]", a parent as its tag
// followed by its kept children, so <BaseType><Name>x</Name></BaseType> at depth 0 gives
// "BaseType\n  Name = [x]\n".
void write(QString &out, const QDomElement &e, int depth)
{
    // The loop only tells whether any child element exists; a parent's own text between its
    // children is never written.
    bool hasElements = false;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        hasElements = true;
    out += QString(depth * 2, u' ') + e.tagName();
    if (!hasElements) {
        // text() returns the content of a CDATA section as plain text, so a CDATA and a plain text
        // with the same content, or two empty elements, give the same line.
        out += QStringLiteral(" = [") + e.text() + QStringLiteral("]\n");
        return;
    }
    out += u'\n';
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (!dropped(c))
            write(out, c, depth + 1);
    }
}

} // namespace

QString text(const QString &name, const QString &value)
{
    return u'<' + name + u'>' + escaped(value) + QStringLiteral("</") + name + u'>';
}

QString cdata(const QString &name, const QString &value)
{
    return u'<' + name + QStringLiteral("><![CDATA[") + value + QStringLiteral("]]></") + name + u'>';
}

QString element(const QString &name, const QStringList &children)
{
    return u'<' + name + u'>' + children.join(QString()) + QStringLiteral("</") + name + u'>';
}

QString declared(const QString &xml)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n") + xml;
}

QString canonical(const QString &xml)
{
    qv::xml::XmlDocument doc;
    if (!doc.loadXML(xml))
        return QStringLiteral("unreadable: ") + doc.parseError().reason;
    QString out;
    // Only the first BaseType under the root is written; the root's other children are left out.
    write(out, doc.documentElement().firstChildElement(QStringLiteral("BaseType")), 0);
    return out;
}

QString valueOf(const QString &xml, const QString &elementName)
{
    // A null text when nothing matches, an unreadable document included, so a caller can tell a
    // missing element from an empty one.
    const QStringList all = valuesOf(xml, elementName);
    return all.isEmpty() ? QString() : all.first();
}

QStringList valuesOf(const QString &xml, const QString &elementName)
{
    qv::xml::XmlDocument doc;
    QStringList out;
    if (!doc.loadXML(xml))
        return out;
    // The "//" prefix selects matching elements at any depth, in document order.
    for (const QDomNode &n : qv::xml::selectNodes(doc.documentElement(), QStringLiteral("//") + elementName))
        out.append(n.toElement().text());
    return out;
}

} // namespace basetypexml
