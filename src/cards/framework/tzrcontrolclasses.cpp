/*
 * Keeps ordered lists of component classes by purpose and republishes them after every change.
 * Each list holds (class, row) entries: insertInRowOrder keeps a list sorted by row with one entry
 * per class, and classes strips the rows to give the plain class lists that the getters and
 * publish hand out. The zrobj free functions check a class's base type and add it to the
 * process-wide instance returned by ControlClasses. When a factory is given, they also register it
 * under the class name. Lookups such as GetDefaultAttributeControl read the front of a list, so
 * the class with the lowest row is the default.
 */
#include "cards/framework/tzrcontrolclasses.h"

#include "cards/framework/controlclassrows.h"
#include "cards/framework/ecarderror.h"
#include "cards/framework/tzrattributecontrol.h"
#include "cards/scripting/tzrcustomscript.h"
#include "cards/framework/tzrderivedcontrol.h"
#include "platform/controls/bevel.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/groupbox.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/shape.h"
#include "platform/controls/splitter.h"
#include "platform/controls/tabsheet.h"
#include "qel_common/cardcontrols/attributecontrolregistry.h"

#include <QCoreApplication>

// Registers the ten platform classes with the component class registry by name only. None of them
// joins a list, so Clear leaves them registered.
TZRControlClasses::TZRControlClasses()
{
    using qv::ClassRegistry;
    ClassRegistry::registerClass<qv::Label>(QStringLiteral("TLabel"));
    ClassRegistry::registerClass<qv::Panel>(QStringLiteral("TPanel"));
    ClassRegistry::registerClass<qv::Splitter>(QStringLiteral("TSplitter"));
    ClassRegistry::registerClass<qv::GroupBox>(QStringLiteral("TGroupBox"));
    ClassRegistry::registerClass<qv::PageControl>(QStringLiteral("TPageControl"));
    ClassRegistry::registerClass<qv::TabSheet>(QStringLiteral("TTabSheet"));
    ClassRegistry::registerClass<qv::CheckBox>(QStringLiteral("TCheckBox"));
    ClassRegistry::registerClass<qv::Bevel>(QStringLiteral("TBevel"));
    ClassRegistry::registerClass<qv::Image>(QStringLiteral("TImage"));
    ClassRegistry::registerClass<qv::Shape>(QStringLiteral("TShape"));
}

TZRControlClasses::TClassList TZRControlClasses::classes(const EntryList &list)
{
    // Keeps the list's row order and length; an empty list gives an empty result.
    TClassList result;
    result.reserve(list.size());
    for (const Entry &entry : list)
        result.append(entry.Class);
    return result;
}

TZRControlClasses::TClassList TZRControlClasses::CardControls() const
{
    return classes(m_cardControls);
}

TZRControlClasses::TClassList TZRControlClasses::ScriptClasses() const
{
    return classes(m_scriptClasses);
}

TZRControlClasses::TClassList TZRControlClasses::AttributeControls(int Code) const
{
    // A code outside 0..6 gives an empty list instead of indexing past the seven-element array;
    // for example, Code 7 returns {}.
    return Code >= 0 && Code < 7 ? classes(m_attributeControls[size_t(Code)]) : TClassList();
}

TZRControlClasses::TClassList TZRControlClasses::DerivedControls(int Kind) const
{
    return Kind >= 0 && Kind < 2 ? classes(m_derivedControls[size_t(Kind)]) : TClassList();
}

void TZRControlClasses::insertInRowOrder(EntryList &list, const QMetaObject &Class, int Row)
{
    // A class stands at most once in a list. If it is already present at an equal or lower row,
    // the call does nothing, so the earliest row wins. A lower row than the stored one moves the
    // entry.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).Class != &Class)
            continue;
        if (list.at(i).Row <= Row)
            return;
        list.removeAt(i);
        break;
    }
    qsizetype at = 0;
    // Goes past every entry whose row is <= Row, so equal rows keep arrival order. Example: rows
    // [10, 20, 20, 30] with Row 20 give position 3, after both 20s.
    while (at < list.size() && list.at(at).Row <= Row)
        ++at;
    list.insert(at, Entry{&Class, Row});
}

void TZRControlClasses::remove(EntryList &list, const QMetaObject &Class)
{
    // Drops every entry for the class; removing an absent class changes nothing, but the caller
    // still publishes.
    list.removeIf([&Class](const Entry &entry) { return entry.Class == &Class; });
}

void TZRControlClasses::AddAttributeControl(int Code, const QMetaObject &Class, int Row)
{
    // An invalid code throws before any list changes, and the message carries the code.
    if (Code < 0 || Code >= 7)
        throw ECardError(QCoreApplication::translate("TZRControlClasses", "Недопустимый код типа данных %1").arg(Code));
    insertInRowOrder(m_attributeControls[size_t(Code)], Class, Row);
    // Publishes on every call, including one that left the list unchanged because the class
    // already had an earlier row.
    publish();
}

void TZRControlClasses::AddDerivedControl(int Kind, const QMetaObject &Class, int Row)
{
    // Only kinds 0 and 1 exist; any other kind throws before any list changes.
    if (Kind < 0 || Kind >= 2)
        throw ECardError(QCoreApplication::translate("TZRControlClasses", "Недопустимый вид связи %1").arg(Kind));
    insertInRowOrder(m_derivedControls[size_t(Kind)], Class, Row);
    publish();
}

void TZRControlClasses::AddCardControl(const QMetaObject &Class, int Row)
{
    insertInRowOrder(m_cardControls, Class, Row);
    publish();
}

void TZRControlClasses::RemoveCardControl(const QMetaObject &Class)
{
    remove(m_cardControls, Class);
    publish();
}

void TZRControlClasses::AddScriptClass(const QMetaObject &Class, int Row)
{
    insertInRowOrder(m_scriptClasses, Class, Row);
    publish();
}

void TZRControlClasses::RemoveScriptClass(const QMetaObject &Class)
{
    remove(m_scriptClasses, Class);
    publish();
}

void TZRControlClasses::Clear()
{
    // Empties all eleven lists (card, script, seven attribute codes, two derived kinds), then
    // publishes them empty.
    m_cardControls.clear();
    m_scriptClasses.clear();
    for (EntryList &list : m_attributeControls)
        list.clear();
    for (EntryList &list : m_derivedControls)
        list.clear();
    publish();
}

void TZRControlClasses::publish() const
{
    // Each array index matches the member array, so every code and kind keeps its position in what
    // is published.
    std::array<TControlClassList, 7> attributes;
    for (size_t i = 0; i < attributes.size(); ++i)
        attributes[i] = classes(m_attributeControls[i]);
    std::array<TControlClassList, 2> derived;
    for (size_t i = 0; i < derived.size(); ++i)
        derived[i] = classes(m_derivedControls[i]);
    PublishControlClassLists(classes(m_cardControls), classes(m_scriptClasses), attributes, derived);
}

namespace {

// Throws when Class does not descend from Base. QMetaObject::inherits counts a class as inheriting
// itself, so Base itself passes.
void TZRControlClassesRequire(const QMetaObject &Class, const QMetaObject &Base)
{
    if (!Class.inherits(&Base))
        throw ECardError(QCoreApplication::translate("TZRControlClasses", "Класс \"%1\" не является наследником \"%2\"")
                             .arg(qv::ClassRegistry::className(Class), qv::ClassRegistry::className(Base)));
}

void TZRControlClassesRegisterByName(const QMetaObject &Class, const zrobj::Factory &Create)
{
    // An empty factory skips name registration, but the callers still put the class in its list.
    if (Create)
        qv::ClassRegistry::registerClass(qv::ClassRegistry::className(Class), Class, Create);
}

} // namespace

namespace zrobj {

TZRControlClasses &ControlClasses()
{
    // A function-local static: it is built on the first call (its constructor registers the
    // platform classes), and C++ makes that initialisation thread-safe.
    static TZRControlClasses registry;
    return registry;
}

void RegisterAttributeControl(const QMetaObject &Class, const Factory &Create, const QList<TBaseType> &Codes, int Row)
{
    TZRControlClassesRequire(Class, TZRAttributeControl::staticMetaObject);
    // Each code is added and published separately. An invalid code throws after the earlier codes
    // are already in their lists, and the factory is then never registered.
    for (const TBaseType code : Codes)
        ControlClasses().AddAttributeControl(int(code), Class, Row);
    TZRControlClassesRegisterByName(Class, Create);
}

void RegisterDerivedControl(const QMetaObject &Class, const Factory &Create, int Row)
{
    TZRControlClassesRequire(Class, TZRDerivedControl::staticMetaObject);
    // A class without IsMultiple class info is rejected rather than treated as single. With it,
    // the kind is 1 when the value is True, else 0.
    if (!TZRDerivedControl::DeclaresMultiple(Class))
        throw ECardError(QCoreApplication::translate("TZRControlClasses", "Класс \"%1\" не указывает, сколько связей он хранит")
                             .arg(qv::ClassRegistry::className(Class)));
    ControlClasses().AddDerivedControl(TZRDerivedControl::IsMultipleClass(Class) ? 1 : 0, Class, Row);
    TZRControlClassesRegisterByName(Class, Create);
}

void RegisterCardControl(const QMetaObject &Class, const Factory &Create, int Row)
{
    TZRControlClassesRequire(Class, TZRComponent::staticMetaObject);
    ControlClasses().AddCardControl(Class, Row);
    TZRControlClassesRegisterByName(Class, Create);
}

void UnregisterCardControl(const QMetaObject &Class)
{
    // Removes the list entry first, then the name registration, even when the class was registered
    // without a factory.
    ControlClasses().RemoveCardControl(Class);
    qv::ClassRegistry::unregisterClass(qv::ClassRegistry::className(Class));
}

void RegisterScriptClass(const QMetaObject &Class, const Factory &Create, int Row)
{
    TZRControlClassesRequire(Class, TZRCustomScript::staticMetaObject);
    ControlClasses().AddScriptClass(Class, Row);
    TZRControlClassesRegisterByName(Class, Create);
}

void UnregisterScriptClass(const QMetaObject &Class)
{
    ControlClasses().RemoveScriptClass(Class);
    qv::ClassRegistry::unregisterClass(qv::ClassRegistry::className(Class));
}

void RegisterClassOnly(const QMetaObject &Class, const Factory &Create)
{
    // Called only for its side effect: it builds the registry first, so the platform classes are
    // registered before this class. The class joins no list.
    ControlClasses();
    TZRControlClassesRegisterByName(Class, Create);
    RegisterCardClass(Class);
}

TClassList GetCardControlClasses()
{
    return ControlClasses().CardControls();
}

TClassList GetScriptClasses()
{
    return ControlClasses().ScriptClasses();
}

TClassList GetAttributeControlClasses(int Code)
{
    return ControlClasses().AttributeControls(Code);
}

TClassList GetDerivedControlClasses(int Kind)
{
    return ControlClasses().DerivedControls(Kind);
}

bool IsAttributeControlClass(int Code, const QMetaObject *Class)
{
    // A null Class gives false without reaching the registry.
    return Class && ControlClasses().AttributeControls(Code).contains(Class);
}

bool IsDerivedControlClass(int Kind, const QMetaObject *Class)
{
    return Class && ControlClasses().DerivedControls(Kind).contains(Class);
}

const QMetaObject *GetDefaultAttributeControl(int Code)
{
    const TClassList list = ControlClasses().AttributeControls(Code);
    // The front entry carries the lowest row. An out-of-range code also gives nullptr, because its
    // list is empty.
    return list.isEmpty() ? nullptr : list.front();
}

const QMetaObject *GetDefaultDerivedControl(int Kind)
{
    const TClassList list = ControlClasses().DerivedControls(Kind);
    return list.isEmpty() ? nullptr : list.front();
}

} // namespace zrobj
