#pragma once

#include "platform/component/formobject.h"

#include <QHash>
#include <QObject>
#include <QList>
#include <QString>

namespace qv {

class Collection;
class Component;

// Writes a component and everything it owns as form text. Without an ancestor every stored property
// that differs from its default is written; with an ancestor (a component of the same kind) only
// what differs from the ancestor's, the root and the components that the ancestor also owns (found
// by name) then appear as "inherited" blocks, and those without differences are left out.
// References to other components are written as their names relative to the root ("Edit1",
// "Frame1.Edit1"); unnamed ones cannot be written and are left out.
class FormTextWriter {
public:
    static QString write(const Component &root, const Component *ancestor = nullptr);
    static FormObject toFormObject(const Component &root, const Component *ancestor = nullptr);
    // The value of a collection property as the writer puts it; references relative to context.
    static FormValue collectionValue(const Collection &collection, const Component *context);

private:
    FormTextWriter(const Component &root, const Component *ancestor);

    FormObject writeComponent(const Component &component, const Component *ancestor, const Component *context,
                              const Component *ancestorContext);
    void writeProperties(const QObject &object, const QObject *ancestor, const QString &prefix,
                         const Component *context, const Component *ancestorContext, std::vector<FormProperty> &out);
    FormValue encodeCollection(const Collection &collection, const Component *context);
    const QList<Component *> &childrenOf(const Component &component, const Component *context);
    static QString referenceName(const QObject *target, const Component *context);

    const Component &m_root;
    const Component *m_ancestor;
    // Per context (the root or an inline component): the components written inside each block.
    QHash<const Component *, QHash<const Component *, QList<Component *>>> m_children;
    std::vector<FormProperty> m_scratch;
};

} // namespace qv
