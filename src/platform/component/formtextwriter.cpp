/*
 * Turns a component and what it owns into a FormObject tree, and into text through
 * FormTextPrinter. Each static call makes a fresh writer. writeComponent picks the block kind,
 * gathers properties with writeProperties and recurses into the children that childrenOf groups
 * per context. writeProperties flattens sub-objects into dotted names and writes collections and
 * references relative to a context. With an ancestor, the same walk runs in step over the
 * ancestor's components, matched by name, and only differences are kept.
 */
#include "platform/component/formtextwriter.h"

#include "platform/component/classregistry.h"
#include "platform/component/collection.h"
#include "platform/component/collectionitem.h"
#include "platform/component/component.h"
#include "platform/component/formtextprinter.h"
#include "platform/component/propertytable.h"

#include <QStringList>

#include <iterator>

namespace qv {

FormTextWriter::FormTextWriter(const Component &root, const Component *ancestor) : m_root(root), m_ancestor(ancestor)
{
}

QString FormTextWriter::write(const Component &root, const Component *ancestor)
{
    return FormTextPrinter::print(toFormObject(root, ancestor));
}

FormObject FormTextWriter::toFormObject(const Component &root, const Component *ancestor)
{
    FormTextWriter writer(root, ancestor);
    return writer.writeComponent(root, ancestor, &root, ancestor);
}

FormValue FormTextWriter::collectionValue(const Collection &collection, const Component *context)
{
    // context is used as the writer's root and dereferenced, so it must not be null; with no
    // ancestor, items carry only their non-default values.
    FormTextWriter writer(*context, nullptr);
    return writer.encodeCollection(collection, context);
}

const QList<Component *> &FormTextWriter::childrenOf(const Component &component, const Component *context)
{
    // The blocks are built once per context and cached for the writer's life.
    auto it = m_children.find(context);
    if (it == m_children.end()) {
        // A component is written inside its parent component's block when that parent is written in
        // this context too; otherwise inside the context's own block.
        QHash<const Component *, QList<Component *>> blocks;
        for (Component *c : context->components()) {
            const Component *parent = c->parentComponent();
            // Edit1 with parent Panel1, both owned by Form1, is grouped under Panel1. A component
            // with no parent, with itself as parent, or with a parent outside the context goes
            // into the context's block.
            if (!parent || parent == c || (parent != context && parent->owner() != context))
                parent = context;
            blocks[parent].append(c);
        }
        for (auto block = blocks.begin(); block != blocks.end(); ++block)
            block.key()->orderChildComponents(block.value());
        it = m_children.insert(context, std::move(blocks));
    }
    static const QList<Component *> none;
    const auto block = it->constFind(&component);
    // A component with no block gets a shared empty list.
    return block == it->constEnd() ? none : *block;
}

FormObject FormTextWriter::writeComponent(const Component &component, const Component *ancestor,
                                          const Component *context, const Component *ancestorContext)
{
    FormObject object;
    // The root is an inherited block whenever an ancestor was given; other components are
    // inherited only when the ancestor context has one of the same name.
    if (&component == &m_root)
        object.kind = m_ancestor ? FormObject::Inherited : FormObject::Object;
    else if (ancestor)
        object.kind = FormObject::Inherited;
    else
        object.kind = component.isInline() ? FormObject::Inline : FormObject::Object;
    object.name = component.name();
    object.className = ClassRegistry::className(*component.metaObject());
    // Collected in a vector that keeps its room, then moved over in one allocation of the right size:
    // growing each component's vector step by step cost more than everything else together.
    m_scratch.clear();
    // m_scratch is reused by every component, so it is moved out before the children below write
    // into it again.
    writeProperties(component, ancestor, QString(), context, ancestorContext, m_scratch);
    object.properties.reserve(m_scratch.size());
    std::move(m_scratch.begin(), m_scratch.end(), std::back_inserter(object.properties));

    // An inline component is the context of what it owns, as the root is of the rest.
    const bool nestedRoot = &component != &m_root && component.isInline();
    // An inline component other than the root becomes the context of its children, and its
    // ancestor becomes theirs, so they are matched by name inside it.
    const Component *childContext = nestedRoot ? &component : context;
    const Component *childAncestorContext = nestedRoot ? ancestor : ancestorContext;
    const QList<Component *> &children = childrenOf(component, childContext);
    object.children.reserve(size_t(children.size()));
    for (const Component *child : children) {
        const Component *childAncestor =
            childAncestorContext ? childAncestorContext->findComponent(child->name()) : nullptr;
        FormObject childObject = writeComponent(*child, childAncestor, childContext, childAncestorContext);
        // An inherited child with no property and no child block differs in nothing and is left
        // out.
        if (childAncestor && childObject.properties.empty() && childObject.children.empty())
            continue;
        object.children.push_back(std::move(childObject));
    }
    return object;
}

void FormTextWriter::writeProperties(const QObject &object, const QObject *ancestor, const QString &prefix,
                                     const Component *context, const Component *ancestorContext,
                                     std::vector<FormProperty> &out)
{
    const PropertyTable &table = PropertyTable::of(*object.metaObject());
    const PropertyTable *ancestorTable = ancestor ? &PropertyTable::of(*ancestor->metaObject()) : nullptr;
    const auto *persistent = qobject_cast<const Persistent *>(&object);
    for (const PropertyEntry &entry : table.entries()) {
        // Only streamable stored properties are written, and a Persistent object can refuse any of
        // them by name.
        if (!entry.isStreamable() || !entry.property().isStored())
            continue;
        if (persistent && !persistent->isPropertyStored(entry.name()))
            continue;
        const PropertyEntry *ancestorEntry = nullptr;
        if (ancestorTable) {
            ancestorEntry = ancestorTable->find(QString::fromLatin1(entry.name()));
            // An ancestor property of another kind, or one that is not streamable, is not compared
            // against; the value is then measured against its default.
            if (ancestorEntry && (ancestorEntry->kind() != entry.kind() || !ancestorEntry->isStreamable()))
                ancestorEntry = nullptr;
        }
        // Built only for what is written: most values are defaults.
        const auto fullName = [&] { return prefix + QLatin1StringView(entry.name()); };

        switch (entry.kind()) {
        case PropertyKind::SubObject: {
            const QObject *sub = entry.readObject(&object);
            if (sub) {
                const QObject *ancestorSub = ancestorEntry ? ancestorEntry->readObject(ancestor) : nullptr;
                // Sub-objects are flattened: a font's Size is written as "Font.Size", compared
                // with the ancestor's matching sub-object when there is one.
                writeProperties(*sub, ancestorSub, fullName() + u'.', context, ancestorContext, out);
            }
            break;
        }
        case PropertyKind::Collection: {
            const auto *collection = qobject_cast<const Collection *>(entry.readObject(&object));
            if (!collection)
                break;
            FormValue value = encodeCollection(*collection, context);
            // Each collection is encoded relative to its own context before the two are compared;
            // without an ancestor an empty collection is left out.
            if (ancestorEntry) {
                const auto *ancestorCollection = qobject_cast<const Collection *>(ancestorEntry->readObject(ancestor));
                if (ancestorCollection && encodeCollection(*ancestorCollection, ancestorContext) == value)
                    break;
            } else if (collection->count() == 0) {
                break;
            }
            out.push_back(FormProperty{fullName(), std::move(value), 0});
            break;
        }
        case PropertyKind::Reference: {
            const QObject *target = entry.readObject(&object);
            const QString targetName = referenceName(target, context);
            // Without an ancestor only a set reference is written. Against an ancestor, a nil is
            // written as Nil when the ancestor's reference points somewhere. A target with no name
            // relative to the context is left out.
            if (ancestorEntry) {
                if (referenceName(ancestorEntry->readObject(ancestor), ancestorContext) == targetName)
                    break;
            } else if (!target) {
                break;
            }
            if (target && targetName.isEmpty())
                break;
            out.push_back(FormProperty{fullName(),
                                       target ? FormValue::ofIdent(targetName) : FormValue::ofKind(FormValue::Nil), 0});
            break;
        }
        default: {
            const QVariant raw = entry.read(&object);
            // Most values are their defaults: tell so without building their form value.
            if (!ancestorEntry && entry.isDefaultVariant(raw))
                break;
            FormValue value = entry.toFormValue(raw);
            if (ancestorEntry ? value == ancestorEntry->toFormValue(ancestorEntry->read(ancestor)) : entry.isDefault(value))
                break;
            out.push_back(FormProperty{entry.kind() == PropertyKind::StringList ? fullName() + QLatin1StringView(".Strings")
                                                                                : fullName(),
                                       std::move(value), 0});
            break;
        }
        }
    }
}

FormValue FormTextWriter::encodeCollection(const Collection &collection, const Component *context)
{
    FormValue value = FormValue::ofKind(FormValue::Collection);
    value.items.reserve(size_t(collection.count()));
    // Every item gets an entry, even one whose values are all default and so has no properties,
    // which keeps the item count.
    for (const CollectionItem *item : collection.items()) {
        std::vector<FormProperty> properties;
        writeProperties(*item, nullptr, QString(), context, nullptr, properties);
        value.items.push_back(std::move(properties));
    }
    return value;
}

QString FormTextWriter::referenceName(const QObject *target, const Component *context)
{
    const auto *component = qobject_cast<const Component *>(target);
    // A null or non-component target, or a null context, gives an empty name.
    if (!component || !context)
        return QString();
    if (component == context)
        return component->name();
    bool inside = false;
    for (const Component *c = component->owner(); c && !inside; c = c->owner())
        inside = c == context;
    // Inside the context the name is the owner chain below it: Edit1 owned by Frame1, owned by
    // Form1, gives "Frame1.Edit1" from Form1; any unnamed link makes the whole name empty.
    if (inside) {
        QStringList path;
        for (const Component *c = component; c != context; c = c->owner()) {
            if (c->name().isEmpty())
                return QString();
            path.prepend(c->name());
        }
        return path.join(u'.');
    }
    // Outside the context: named by its owner, as a component of another root.
    if (component->name().isEmpty())
        return QString();
    const Component *owner = component->owner();
    // Button1 owned by Form2 gives "Form2.Button1"; with no owner, or an unnamed owner, the result
    // is just "Button1".
    return owner && !owner->name().isEmpty() ? owner->name() + u'.' + component->name() : component->name();
}

} // namespace qv
