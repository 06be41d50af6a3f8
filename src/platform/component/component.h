#pragma once

#include "platform/component/persistent.h"

#include <QHash>
#include <QList>
#include <QString>

namespace qv {

class FormTextReader;

// The base of every component: an object with an owner, the components it owns, a name unique
// among its owner's components, and published properties that form text stores.
//
// Ownership: a component belongs to its owner, which is also its QObject parent, and is freed
// with it; a component frees what it owns (the last first) before its own QObject children go.
// Names compare without regard to case, as form text does.
//
// Nesting in form text follows the parent component, not the owner: the components owned by the
// root are written inside the block of their parent component (visual components give one through
// parentComponent()), and the ones without a parent inside the root's own block.
class Component : public Persistent {
    Q_OBJECT
    Q_PROPERTY(QString Name READ name WRITE setName STORED false)
    Q_PROPERTY(int Tag READ tag WRITE setTag)
    Q_CLASSINFO("Default:Tag", "0")

public:
    enum StateFlag {
        csLoading = 0x1,    // being read from form text; loaded() clears it
        csDesigning = 0x2,  // placed on a design surface
        csDestroying = 0x4, // its destructor runs
        csInline = 0x8,     // a nested root (a frame) written with the "inline" keyword
    };
    Q_DECLARE_FLAGS(State, StateFlag)

    explicit Component(Component *owner = nullptr);
    ~Component() override;

    Component *owner() const { return m_owner; }
    // Owned components in the order they were inserted.
    const QList<Component *> &components() const { return m_components; }
    int componentCount() const { return int(m_components.size()); }
    Component *component(int index) const { return m_components.at(index); }
    // The owned component with that name (case-insensitive), nullptr when none or when the name is empty.
    Component *findComponent(const QString &name) const;

    // Takes the component over from its current owner. Throws EComponentError when this owner already
    // has a component of the same name; nothing changes then.
    void insertComponent(Component *component);
    // Lets the component go; it has no owner afterwards.
    void removeComponent(Component *component);
    // Frees every owned component, the last first.
    void destroyComponents();

    QString name() const { return m_name; }
    // Throws EComponentError for a name that is not an identifier or that another component of the
    // owner already has. An empty name is allowed.
    void setName(const QString &name);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    State componentState() const { return m_state; }
    bool isLoading() const { return m_state.testFlag(csLoading); }
    bool isDesigning() const { return m_state.testFlag(csDesigning); }
    bool isDestroying() const { return m_state.testFlag(csDestroying); }
    bool isInline() const { return m_state.testFlag(csInline); }
    // Marks the component (and with withOwned everything it owns) as placed on a design surface or
    // not; designStateChanged() tells each one. A component created by a designing owner is designing.
    void setDesigning(bool designing, bool withOwned = true);
    void setInline(bool value);

    // The component inside whose block this one is written (visual components: the parent control).
    virtual Component *parentComponent() const;
    // Called by the reader with the enclosing block's component; nothing here.
    virtual void setParentComponent(Component *parent);
    // Puts the components written inside this one's block (those whose parent component it is) into
    // the order they are written in; reading them back in that order restores it. Visual components
    // give their z-order, so that what is in front stays in front. Nothing changes here.
    virtual void orderChildComponents(QList<Component *> &children) const;

    // True for letters, digits and '_' not starting with a digit (ASCII only), the names form text allows.
    static bool isValidIdent(const QString &name);

protected:
    // Called after the design state changed; nothing here.
    virtual void designStateChanged();
    // Called once after the whole form text was read and every reference resolved; clears csLoading.
    // Overrides call the base.
    virtual void loaded();

private:
    friend class FormTextReader;

    void setLoading(bool value) { m_state.setFlag(csLoading, value); }
    void checkFreeName(const QString &name, const Component *except) const;

    Component *m_owner = nullptr;
    QList<Component *> m_components;
    QHash<QString, Component *> m_byName; // lower-case name -> owned component
    QString m_name;
    int m_tag = 0;
    State m_state;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Component::State)

} // namespace qv
