#pragma once

#include <QDomNode>
#include <QList>
#include <QString>

namespace qv::xml {

// The XPath forms the system's documents are searched with, and only those:
// - "Name": the child elements of that name of the context node;
// - "//Name": every element of that name in the context node's document, in document order.
// Any other expression raises qv::Exception. Names compare exactly (case-sensitive).
QDomNode selectSingleNode(const QDomNode &context, const QString &expression);
QList<QDomNode> selectNodes(const QDomNode &context, const QString &expression);

} // namespace qv::xml
