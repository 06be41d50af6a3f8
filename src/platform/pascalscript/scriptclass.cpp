/*
 * Describes a script-visible class and resolves its members. Properties and methods are owned
 * through unique pointers in vectors, and pointers to them are kept in hashes keyed by the
 * upper-cased name. That makes each lookup case-insensitive, and the pointers stay valid while the
 * class lives. findProperty, findMethod, defaultProperty and inheritsFrom walk the parent chain
 * from the class itself upward, so a member of a derived class hides one of the same name in an
 * ancestor. Members come either from host callables through addProperty, addIndexedProperty,
 * addMethod and addConstructor, or from the QObject binding through addMetaProperty and
 * addMetaMethod. The class embeds its own ScriptType, whose cls points back at it.
 */
#include "platform/pascalscript/scriptclass.h"

#include <QRegularExpression>

namespace qv::ps {

ScriptClass::ScriptClass(QString name, const ScriptClass *parent, Binding binding, const QMetaObject *meta)
    : m_name(std::move(name)), m_parent(parent), m_binding(binding), m_meta(meta), m_type(TypeKind::Class, m_name)
{
    // The back pointer lets a variable's type lead to its class. Because the type lives inside
    // this object, the class cannot be copied.
    m_type.cls = this;
}

bool ScriptClass::inheritsFrom(const ScriptClass *other) const
{
    // The chain starts at this class, so a class counts as inheriting from itself.
    for (const ScriptClass *c = this; c; c = c->m_parent)
        if (c == other)
            return true;
    return false;
}

ScriptClass &ScriptClass::addProperty(const QString &name, const QString &typeName, HostGetter get, HostSetter set)
{
    auto p = std::make_unique<Property>();
    p->name = name;
    p->typeName = typeName;
    // Readability and writability follow from which callables were given.
    p->readable = bool(get);
    p->writable = bool(set);
    p->get = std::move(get);
    p->set = std::move(set);
    // QHash::insert replaces an earlier entry under the same upper-case name, so the later
    // property is the one found.
    m_propertyIndex.insert(name.toUpper(), p.get());
    m_properties.push_back(std::move(p));
    return *this;
}

ScriptClass &ScriptClass::addIndexedProperty(const QString &name, const QString &indexTypeName,
                                             const QString &typeName, HostIndexedGetter getAt, HostIndexedSetter setAt,
                                             bool isDefault)
{
    auto p = std::make_unique<Property>();
    p->name = name;
    p->typeName = typeName;
    p->indexed = true;
    p->indexTypeName = indexTypeName;
    p->readable = bool(getAt);
    p->writable = bool(setAt);
    p->getAt = std::move(getAt);
    p->setAt = std::move(setAt);
    // A later default on the same class replaces an earlier one.
    if (isDefault)
        m_default = p.get();
    m_propertyIndex.insert(name.toUpper(), p.get());
    m_properties.push_back(std::move(p));
    return *this;
}

const ScriptClass::Property *ScriptClass::defaultProperty() const
{
    // The nearest class with a default wins over its ancestors.
    for (const ScriptClass *c = this; c; c = c->m_parent)
        if (c->m_default)
            return c->m_default;
    return nullptr;
}

void ScriptClass::addMetaProperty(Property p)
{
    auto owned = std::make_unique<Property>(std::move(p));
    // Unlike addMetaMethod, a property of the same name replaces the earlier one in the index.
    m_propertyIndex.insert(owned->name.toUpper(), owned.get());
    m_properties.push_back(std::move(owned));
}

namespace {

// The routine name of a declaration: the word after procedure/function/constructor.
QString declaredName(const QString &declaration)
{
    // Static, so the pattern is compiled once and matched case-insensitively against the leading
    // keyword.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:procedure|function|constructor)\\s+([A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(declaration);
    // A declaration that does not start with one of the three keywords gets an empty name.
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

void ScriptClass::indexMethod(std::unique_ptr<Method> m)
{
    // Insert replaces an earlier method of the same name, so for addMethod and addConstructor the
    // last one registered is found.
    m_methodIndex.insert(m->name.toUpper(), m.get());
    m_methods.push_back(std::move(m));
}

ScriptClass &ScriptClass::addMethod(const QString &declaration, HostFunction fn)
{
    auto m = std::make_unique<Method>();
    m->name = declaredName(declaration);
    m->declaration = declaration;
    m->fn = std::move(fn);
    indexMethod(std::move(m));
    return *this;
}

ScriptClass &ScriptClass::addConstructor(const QString &declaration, HostFunction fn)
{
    auto m = std::make_unique<Method>();
    m->name = declaredName(declaration);
    m->declaration = declaration;
    m->fn = std::move(fn);
    m->constructor = true;
    indexMethod(std::move(m));
    return *this;
}

void ScriptClass::addMetaMethod(Method m)
{
    // Invokable overloads share a name; the first one (the one with most parameters, as moc lists
    // default-argument variants after it) wins.
    if (m_methodIndex.contains(m.name.toUpper()))
        return;
    indexMethod(std::make_unique<Method>(std::move(m)));
}

const ScriptClass::Property *ScriptClass::findProperty(const QString &name) const
{
    // With an upper-case key, "caption" and "Caption" find the same member.
    const QString key = name.toUpper();
    for (const ScriptClass *c = this; c; c = c->m_parent)
        if (const Property *p = c->m_propertyIndex.value(key))
            return p;
    return nullptr;
}

const ScriptClass::Method *ScriptClass::findMethod(const QString &name) const
{
    const QString key = name.toUpper();
    for (const ScriptClass *c = this; c; c = c->m_parent)
        if (const Method *m = c->m_methodIndex.value(key))
            return m;
    return nullptr;
}

} // namespace qv::ps
