#pragma once

#include <QChar>
#include <QList>
#include <QString>

// One node of a metadata tree as the presentation path sees it: its kind letter and alias.
struct TPathNode {
    QChar ItemType;
    QString Alias;
};

// The XPath literal of a text: between apostrophes; between double quotes when it holds an apostrophe;
// built with concat() when it holds both kinds of quote.
QString XPathLiteral(const QString &Text);

// The presentation path of a node that the generator reads, or an empty text when the node has none.
// Chain runs from the topmost ancestor down to the node itself (the node is its last entry).
// Containers, page templates and slots address themselves; base ('B') and related ('D') attributes
// add one step each for themselves and every attribute above them, joined with "/"; groups, types and
// methods add no step.
QString PresentationPath(const QList<TPathNode> &Chain);

// Whether "Взять x-path" applies to a node of that kind and alias.
bool HasPresentationPath(QChar ItemType, const QString &Alias);
