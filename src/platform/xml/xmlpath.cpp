/*
 * Supports two XPath forms by hand on top of the DOM: a bare name selects matching child elements,
 * and "//name" walks the whole owning document. Both entry points go through select, which checks
 * the name and passes each match to a callback. selectSingleNode stops at the first match, while
 * selectNodes collects all of them.
 */
#include "platform/xml/xmlpath.h"

#include "platform/core/exception.h"
#include "platform/xml/xmlnodes.h"

#include <QDomDocument>
#include <QCoreApplication>

namespace qv::xml {

namespace {

// Visits the elements named name below root in document order, without recursion; visit returns false
// to stop.
template<typename F>
void walkDescendants(const QDomNode &root, const QString &name, F visit)
{
    // The walk is pre-order: it moves to the first child when there is one, otherwise it climbs
    // until a node with a next sibling turns up. Reaching root ends the walk, and root itself is
    // never visited.
    QDomNode current = root.firstChild();
    while (!current.isNull()) {
        if (current.isElement() && current.nodeName() == name && !visit(current))
            return;
        if (!current.firstChild().isNull()) {
            current = current.firstChild();
            continue;
        }
        while (current != root && current.nextSibling().isNull())
            current = current.parentNode();
        if (current == root)
            return;
        current = current.nextSibling();
    }
}

template<typename F>
void select(const QDomNode &context, const QString &expression, F visit)
{
    const bool descendants = expression.startsWith(QLatin1String("//"));
    const QString name = descendants ? expression.mid(2) : expression;
    // Anything other than a plain XML name after an optional "//" (a path, a predicate, "*") is
    // refused here, even when the context is null.
    if (!isValidName(name))
        throw qv::Exception(qv::formatMessage(QCoreApplication::translate("xmlpath", "Выражение XPath не поддерживается: \"%s\""), {expression}));
    if (context.isNull())
        return;
    if (descendants) {
        // For "//" the search starts at the document, so a context deep in the tree still finds
        // elements elsewhere. A node with no owner document is searched from itself.
        const QDomNode document = context.isDocument() ? context : QDomNode(context.ownerDocument());
        walkDescendants(document.isNull() ? context : document, name, visit);
        return;
    }
    for (QDomNode c = context.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.isElement() && c.nodeName() == name && !visit(c))
            return;
}

} // namespace

QDomNode selectSingleNode(const QDomNode &context, const QString &expression)
{
    QDomNode found;
    select(context, expression, [&](const QDomNode &n) {
        found = n;
        // Returning false stops the search at the first match; when nothing matches, found stays a
        // null node.
        return false;
    });
    return found;
}

QList<QDomNode> selectNodes(const QDomNode &context, const QString &expression)
{
    QList<QDomNode> found;
    select(context, expression, [&](const QDomNode &n) {
        found.append(n);
        return true;
    });
    return found;
}

} // namespace qv::xml
