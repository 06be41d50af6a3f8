#pragma once

#include "platform/component/classregistry.h"
#include "qel_common/data/basetype.h"

#include <QHash>
#include <QList>
#include <QMetaObject>

#include <array>

// The registry of card component classes: which exist and what each may be used for. Attribute
// controls stand under the TBaseType codes whose values they show, related-attribute controls under
// the kind of link they hold (0 one, 1 several), card buttons and script classes in lists of their
// own. The first class of a list is that code's or kind's default control. Every class in a list is
// also registered with the component class registry, so that a layout naming it can be read back.
//
// Every registration carries the row of the fixed registration table (see controlclassrows.h), and
// each list stays in row order whatever order the libraries register in; a class already in a list
// keeps its earliest row. After every change the lists are published to the common library's
// registry of card-control classes, which the code below the cards reads.
class TZRControlClasses {
public:
    using TClassList = QList<const QMetaObject *>;

    // Registers the platform classes that layouts may hold besides card components (TLabel, TPanel,
    // TSplitter, TGroupBox, TPageControl, TTabSheet, TCheckBox, TBevel, TImage, TShape).
    TZRControlClasses();

    TClassList CardControls() const;
    TClassList ScriptClasses() const;
    // The list of a code 0..6; empty for another code.
    TClassList AttributeControls(int Code) const;
    // The list of a kind 0..1; empty for another kind.
    TClassList DerivedControls(int Kind) const;

    void AddAttributeControl(int Code, const QMetaObject &Class, int Row);
    void AddDerivedControl(int Kind, const QMetaObject &Class, int Row);
    void AddCardControl(const QMetaObject &Class, int Row);
    void RemoveCardControl(const QMetaObject &Class);
    void AddScriptClass(const QMetaObject &Class, int Row);
    void RemoveScriptClass(const QMetaObject &Class);

    // Drops every list (tests); the platform classes stay registered.
    void Clear();

private:
    struct Entry {
        const QMetaObject *Class;
        int Row;
    };
    using EntryList = QList<Entry>;

    static void insertInRowOrder(EntryList &list, const QMetaObject &Class, int Row);
    static void remove(EntryList &list, const QMetaObject &Class);
    static TClassList classes(const EntryList &list);
    void publish() const;

    EntryList m_cardControls;
    EntryList m_scriptClasses;
    std::array<EntryList, 7> m_attributeControls;
    std::array<EntryList, 2> m_derivedControls;
};

namespace zrobj {

using TClassList = TZRControlClasses::TClassList;
using Factory = qv::ClassRegistry::Factory;

// The process-wide registry, created on first use.
TZRControlClasses &ControlClasses();

// Registration; each registers the class with the component class registry under its class name too.
// An attribute control must descend from TZRAttributeControl, a related-attribute control from
// TZRDerivedControl (its kind is its IsMultiple), a script class from TZRCustomScript, a card control
// from TZRComponent; anything else raises ECardError.
void RegisterAttributeControl(const QMetaObject &Class, const Factory &Create, const QList<TBaseType> &Codes, int Row);
void RegisterDerivedControl(const QMetaObject &Class, const Factory &Create, int Row);
void RegisterCardControl(const QMetaObject &Class, const Factory &Create, int Row);
void UnregisterCardControl(const QMetaObject &Class);
void RegisterScriptClass(const QMetaObject &Class, const Factory &Create, int Row);
void UnregisterScriptClass(const QMetaObject &Class);

TClassList GetCardControlClasses();
TClassList GetScriptClasses();
TClassList GetAttributeControlClasses(int Code);
TClassList GetDerivedControlClasses(int Kind);
// Whether the class itself (not a descendant) stands in the list of the code or kind.
bool IsAttributeControlClass(int Code, const QMetaObject *Class);
bool IsDerivedControlClass(int Kind, const QMetaObject *Class);
// The first class of the list; nullptr when the list is empty.
const QMetaObject *GetDefaultAttributeControl(int Code);
const QMetaObject *GetDefaultDerivedControl(int Kind);

// The factory of the class registry that makes card components of class T through TZRComponent::Create.
template <class T>
Factory CardFactory()
{
    return [](qv::Component *owner) -> qv::Component * { return T::template Create<T>(owner); };
}

} // namespace zrobj
