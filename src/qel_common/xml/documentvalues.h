#pragma once

#include <QDomNode>
#include <QString>
#include <QVarLengthArray>

#include <utility>

// The values of one element of the base-type document, read the way every scalar value of the document
// is read: the first child element of that name (what selectSingleNode(name) finds), its value at the
// deepest first child. A missing element reads as '' or 0; integers take VarStrToIntDef with default 0.
// The child elements are gathered in one pass, since an item is asked for each of its values.
class DocumentValues {
public:
    explicit DocumentValues(const QDomNode &element);

    QDomNode Node(const QString &name) const;
    QString Text(const QString &name) const;
    int Int(const QString &name) const;

private:
    QVarLengthArray<std::pair<QString, QDomNode>, 16> m_children;
};
