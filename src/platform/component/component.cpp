/*
 * Keeps the ownership tree of components. Each owner lists its components in insertion order and
 * indexes the named ones by lower-cased name, so lookups and duplicate checks ignore case.
 * insertComponent, removeComponent and setName keep the list, the index, m_owner and the QObject
 * parent in step. Destruction frees owned components from the last one before the component
 * unhooks itself from its own owner.
 */
#include "platform/component/component.h"

#include "platform/component/ecomponenterror.h"
#include <QCoreApplication>

namespace qv {

namespace {
// '_' counts as a letter here, so isValidIdent accepts it as a first character; non-ASCII letters
// are rejected.
inline bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

inline QString nameKey(const QString &name)
{
    return name.toLower();
}
} // namespace

Component::Component(Component *owner)
{
    // The name is still empty at this point, so insertComponent cannot fail on a duplicate. The
    // new component starts out designing when its owner is.
    if (owner) {
        owner->insertComponent(this);
        m_state.setFlag(csDesigning, owner->isDesigning());
    }
}

Component::~Component()
{
    m_state |= csDestroying;
    destroyComponents();
    if (m_owner)
        m_owner->removeComponent(this);
}

Component *Component::findComponent(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    return m_byName.value(nameKey(name), nullptr);
}

void Component::checkFreeName(const QString &name, const Component *except) const
{
    if (name.isEmpty())
        return;
    const Component *other = findComponent(name);
    if (other && other != except)
        throw EComponentError(QCoreApplication::translate("component", "Компонент с именем %1 уже существует").arg(name));
}

void Component::insertComponent(Component *component)
{
    if (!component || component->m_owner == this)
        return;
    // Checked before anything moves, so a duplicate name throws while the component still belongs
    // to its old owner.
    checkFreeName(component->m_name, component);
    if (component->m_owner)
        component->m_owner->removeComponent(component);
    m_components.append(component);
    if (!component->m_name.isEmpty())
        m_byName.insert(nameKey(component->m_name), component);
    component->m_owner = this;
    component->setParent(this);
}

void Component::removeComponent(Component *component)
{
    if (!component || component->m_owner != this)
        return;
    m_components.removeOne(component);
    if (!component->m_name.isEmpty())
        m_byName.remove(nameKey(component->m_name));
    component->m_owner = nullptr;
    component->setParent(nullptr);
}

void Component::destroyComponents()
{
    while (!m_components.isEmpty()) {
        // The owner link is cut before delete, so the deleted component's destructor does not call
        // back into removeComponent. delete also drops it from this object's QObject children, so
        // it is not freed a second time.
        Component *last = m_components.takeLast();
        if (!last->m_name.isEmpty())
            m_byName.remove(nameKey(last->m_name));
        last->m_owner = nullptr;
        delete last;
    }
}

bool Component::isValidIdent(const QString &name)
{
    if (name.isEmpty() || !isAsciiLetter(name.at(0)))
        return false;
    for (QChar c : name) {
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

void Component::setName(const QString &name)
{
    if (name == m_name)
        return;
    if (!name.isEmpty() && !isValidIdent(name))
        throw EComponentError(QCoreApplication::translate("component", "\"%1\" не является допустимым именем компонента").arg(name));
    if (m_owner) {
        // For example, renaming "Button1" to "button1": the names differ, the check finds this
        // component itself and passes, and the key "button1" is removed and inserted again.
        m_owner->checkFreeName(name, this);
        if (!m_name.isEmpty())
            m_owner->m_byName.remove(nameKey(m_name));
        if (!name.isEmpty())
            m_owner->m_byName.insert(nameKey(name), this);
    }
    m_name = name;
    setObjectName(name);
}

void Component::setDesigning(bool designing, bool withOwned)
{
    if (isDesigning() != designing) {
        m_state.setFlag(csDesigning, designing);
        designStateChanged();
    }
    // Owned components are visited even when this one's state did not change, which brings them
    // into line with it.
    if (withOwned) {
        for (Component *c : std::as_const(m_components))
            c->setDesigning(designing, true);
    }
}

void Component::setInline(bool value)
{
    m_state.setFlag(csInline, value);
}

Component *Component::parentComponent() const
{
    return nullptr;
}

void Component::setParentComponent(Component *)
{
}

void Component::orderChildComponents(QList<Component *> &) const
{
}

void Component::designStateChanged()
{
}

void Component::loaded()
{
    m_state.setFlag(csLoading, false);
}

} // namespace qv
