#include "platform/xml/xmlpath.h"

#include "platform/core/exception.h"
#include "platform/xml/xmlnodes.h"

#include <QDomDocument>

namespace qv::xml {

namespace {

struct Path {
    bool descendants = false;  // "//Name"
    QStringList steps;
};

Path parse(const QString &expression)
{
    Path path;
    QString rest = expression;
    if (rest.startsWith(QLatin1String("//"))) {
        path.descendants = true;
        rest = rest.mid(2);
    }
    path.steps = rest.split(QLatin1Char('/'));
    bool valid = !(path.descendants && path.steps.size() != 1);
    for (const QString &step : std::as_const(path.steps))
        valid = valid && isValidName(step);
    if (!valid)
        throw qv::Exception(qv::formatMessage(QStringLiteral("Выражение XPath не поддерживается: \"%s\""), {expression}));
    return path;
}

// Visits the elements named name in document order; visit returns false to stop.
template<typename F>
void walkDescendants(const QDomNode &root, const QString &name, F visit)
{
    QDomNode current = root.firstChild();
    while (!current.isNull()) {
        if (current.isElement() && current.nodeName() == name && !visit(current))
            return;
        if (!current.firstChild().isNull()) {
            current = current.firstChild();
            continue;
        }
        while (!current.isNull() && current != root && current.nextSibling().isNull())
            current = current.parentNode();
        if (current.isNull() || current == root)
            return;
        current = current.nextSibling();
    }
}

template<typename F>
void select(const QDomNode &context, const QString &expression, F visit)
{
    const Path path = parse(expression);
    if (context.isNull())
        return;
    if (path.descendants) {
        const QDomNode root = context.isDocument() ? context : QDomNode(context.ownerDocument());
        walkDescendants(root.isNull() ? context : root, path.steps.first(), visit);
        return;
    }
    // Step by step; each level stays in document order because the subtrees of a level are disjoint
    // and in order themselves.
    QList<QDomNode> level{context};
    for (const QString &name : std::as_const(path.steps)) {
        QList<QDomNode> next;
        for (const QDomNode &node : std::as_const(level))
            for (QDomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
                if (c.isElement() && c.nodeName() == name)
                    next.append(c);
        level.swap(next);
    }
    for (const QDomNode &node : std::as_const(level))
        if (!visit(node))
            return;
}

} // namespace

QDomNode selectSingleNode(const QDomNode &context, const QString &expression)
{
    QDomNode found;
    select(context, expression, [&](const QDomNode &n) {
        found = n;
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
