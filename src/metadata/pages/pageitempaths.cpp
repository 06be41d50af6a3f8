/*
 * Builds XPath expressions that find a metadata node's presentation in the generator's data, and
 * quotes aliases so that any text forms a valid literal.
 */
#include "metadata/pages/pageitempaths.h"

#include <QStringList>

QString XPathLiteral(const QString &Text)
{
    const bool apostrophe = Text.contains(u'\'');
    const bool quote = Text.contains(u'"');
    if (!apostrophe)
        return u'\'' + Text + u'\'';
    if (!quote)
        return u'"' + Text + u'"';
    // Both kinds: the pieces between apostrophes are quoted with apostrophes, each apostrophe with
    // double quotes.
    QStringList parts;
    // Splitting on apostrophes keeps empty pieces, which are skipped below. For a'b"c this gives
    // concat('a', "'", 'b"c'). The double quote always sits in some non-empty piece and at least
    // one apostrophe part is added, so concat always gets two or more arguments.
    const QStringList pieces = Text.split(u'\'');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            parts << QStringLiteral("\"'\"");
        if (!pieces[i].isEmpty())
            parts << u'\'' + pieces[i] + u'\'';
    }
    return QStringLiteral("concat(") + parts.join(QStringLiteral(", ")) + u')';
}

bool HasPresentationPath(QChar ItemType, const QString &Alias)
{
    if (Alias.isEmpty())
        return false;
    // The letter is compared in upper case, so 'c' counts the same as 'C'.
    const char16_t kind = ItemType.toUpper().unicode();
    return kind == u'B' || kind == u'C' || kind == u'D' || kind == u'P' || kind == u'S';
}

QString PresentationPath(const QList<TPathNode> &Chain)
{
    if (Chain.isEmpty())
        return {};
    const TPathNode &node = Chain.last();
    if (!HasPresentationPath(node.ItemType, node.Alias))
        return {};
    // Containers, templates and slots are addressed by their own alias alone, whatever lies above
    // them in the chain.
    switch (node.ItemType.toUpper().unicode()) {
    case u'C':
        return QStringLiteral("containers/container[@ContainerAlias=") + XPathLiteral(node.Alias) + u']';
    case u'P':
        return QStringLiteral("references/reference[@TemplateAlias=") + XPathLiteral(node.Alias) +
               QStringLiteral("]/@PageInstanceName");
    case u'S':
        return QStringLiteral("slots/slot[@SlotAlias=") + XPathLiteral(node.Alias) + u']';
    default:
        break;
    }
    // For 'B' and 'D', every attribute in the chain adds a step and other kinds add none. A chain
    // of a group, 'B' x and 'D' y gives
    // attributes/attribute[@BaseAttribAlias='x']/attributes/attribute[@DerivedAttribAlias=
    // 'y']/meta_data_instance.
    QStringList steps;
    for (const TPathNode &n : Chain) {
        const char16_t kind = n.ItemType.toUpper().unicode();
        if (kind == u'B')
            steps << QStringLiteral("attributes/attribute[@BaseAttribAlias=") + XPathLiteral(n.Alias) + u']';
        else if (kind == u'D')
            steps << QStringLiteral("attributes/attribute[@DerivedAttribAlias= ") + XPathLiteral(n.Alias) +
                         QStringLiteral("]/meta_data_instance");
    }
    return steps.join(u'/');
}
