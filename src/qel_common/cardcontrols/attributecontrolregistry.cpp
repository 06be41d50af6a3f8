/*
 * Keeps one process-wide set of card-control class lists and a name-to-meta-object map, and
 * reaches card controls through Qt's property and method system. Each Register function appends a
 * class to its list only if it is not already there, and records the class's last name segment,
 * lower-cased, in the map. PublishControlClassLists overwrites the lists wholesale and adds their
 * names to the map. The getters read these lists, and CardClass and InheritsCardClass resolve
 * classes by name. The control accessors check that a property or invokable method exists before
 * using it, and raise a translated error when it does not.
 */
#include "qel_common/cardcontrols/attributecontrolregistry.h"

#include "platform/core/exception.h"

#include <QHash>
#include <QMetaMethod>
#include <QObject>

#include <array>
#include <QCoreApplication>

namespace {

// Holds all registry state so that ClearControlClassRegistry can reset it with a single
// assignment.
struct ControlClassRegistry {
    TControlClassList cardControls;
    TControlClassList scripts;
    // Indexed by the TBaseType code; the range checks elsewhere allow only codes 0 to 6.
    std::array<TControlClassList, 7> attributeControls;
    // Index 0 holds the controls for a single link and index 1 those for several links.
    std::array<TControlClassList, 2> derivedControls;
    // Map keys are lower-cased so that lookups ignore case. A later class with the same short name
    // replaces the earlier one.
    QHash<QString, const QMetaObject *> cardClasses; // by lower-case name
};

ControlClassRegistry &controlClasses()
{
    // The registry is a function-local static, so it is built on first use. That holds even when
    // the first call is a registration made during another unit's static initialisation.
    static ControlClassRegistry registry;
    return registry;
}

[[noreturn]] void raiseListIndex(int index)
{
    throw qv::Exception(qv::formatMessage(QCoreApplication::translate("attributecontrolregistry", "Индекс списка вышел за границы (%d)"), {QString::number(index)}));
}

void registerByName(const QMetaObject &controlClass, const qv::ClassRegistry::Factory &create)
{
    // Keeps only the text after the last "::", so "ns::TZRFoo" is stored as "TZRFoo". A name
    // without "::" is kept whole.
    const QString name = QString::fromLatin1(controlClass.className()).section(QStringLiteral("::"), -1);
    controlClasses().cardClasses.insert(name.toLower(), &controlClass);
    // With a null factory, only the card-class map learns the name. PublishControlClassLists
    // relies on this, because it passes a null factory.
    if (create)
        qv::ClassRegistry::registerClass(name, controlClass, create);
}

void appendOnce(TControlClassList &list, const QMetaObject *controlClass)
{
    // Skipping a class already in the list keeps the first registration in place, and so keeps the
    // default control first.
    if (!list.contains(controlClass))
        list.append(controlClass);
}

QString controlName(const QObject *control)
{
    return control ? control->objectName() : QString();
}

QVariant readControlProperty(const QObject *control, const char *property)
{
    // A null control or a missing property raises the error; for a null control the name in the
    // message is empty.
    if (!control || control->metaObject()->indexOfProperty(property) < 0)
        throw qv::Exception(QCoreApplication::translate("attributecontrolregistry", "У элемента карточки \"%1\" нет свойства \"%2\"")
                                .arg(controlName(control), QString::fromLatin1(property)));
    return control->property(property);
}

void writeControlProperty(QObject *control, const char *property, const QVariant &value)
{
    // The read is done only for its existence check, so the write never happens on a control that
    // lacks the property.
    readControlProperty(control, property);
    control->setProperty(property, value);
}

[[noreturn]] void raiseNoMethod(const QObject *control, const char *method)
{
    throw qv::Exception(QCoreApplication::translate("attributecontrolregistry", "У элемента карточки \"%1\" нет метода \"%2\"")
                            .arg(controlName(control), QString::fromLatin1(method)));
}

} // namespace

const TControlClassList &GetCardControlClasses()
{
    return controlClasses().cardControls;
}

const TControlClassList &GetScriptClasses()
{
    return controlClasses().scripts;
}

const TControlClassList &GetAttributeControlClasses(TBaseType Kind)
{
    const int code = static_cast<int>(Kind);
    // The code is checked before it is used as an array index; an out-of-range code raises the
    // list error with that code.
    if (code < 0 || code > 6)
        raiseListIndex(code);
    return controlClasses().attributeControls[static_cast<std::size_t>(code)];
}

const TControlClassList &GetDerivedControlClasses(int Index)
{
    if (Index < 0 || Index > 1)
        raiseListIndex(Index);
    return controlClasses().derivedControls[static_cast<std::size_t>(Index)];
}

bool IsAttributeControlClass(TBaseType Kind, const QMetaObject *ControlClass)
{
    return ControlClass && GetAttributeControlClasses(Kind).contains(ControlClass);
}

const QMetaObject *GetDefaultAttributeControl(TBaseType Kind)
{
    const TControlClassList &list = GetAttributeControlClasses(Kind);
    // An empty list for the kind raises the list index error with index 0.
    if (list.isEmpty())
        raiseListIndex(0);
    return list.front();
}

void RegisterAttributeControl(const QMetaObject &ControlClass, qv::ClassRegistry::Factory Create,
                              const QList<TBaseType> &Codes)
{
    // The codes are checked one by one, so an invalid code raises only after the earlier valid
    // codes have already been added. In that case the class name is not recorded, because
    // registerByName runs after the loop.
    for (const TBaseType code : Codes) {
        const int i = static_cast<int>(code);
        if (i < 0 || i > 6)
            raiseListIndex(i);
        appendOnce(controlClasses().attributeControls[static_cast<std::size_t>(i)], &ControlClass);
    }
    registerByName(ControlClass, Create);
}

void RegisterDerivedControl(const QMetaObject &ControlClass, qv::ClassRegistry::Factory Create, int Index)
{
    if (Index < 0 || Index > 1)
        raiseListIndex(Index);
    appendOnce(controlClasses().derivedControls[static_cast<std::size_t>(Index)], &ControlClass);
    registerByName(ControlClass, Create);
}

void RegisterCardControl(const QMetaObject &ControlClass, qv::ClassRegistry::Factory Create)
{
    appendOnce(controlClasses().cardControls, &ControlClass);
    registerByName(ControlClass, Create);
}

void RegisterScriptClass(const QMetaObject &ControlClass, qv::ClassRegistry::Factory Create)
{
    appendOnce(controlClasses().scripts, &ControlClass);
    registerByName(ControlClass, Create);
}

void RegisterCardClass(const QMetaObject &ControlClass, qv::ClassRegistry::Factory Create)
{
    registerByName(ControlClass, Create);
}

void PublishControlClassLists(const TControlClassList &CardControls, const TControlClassList &Scripts,
                              const std::array<TControlClassList, 7> &AttributeControls,
                              const std::array<TControlClassList, 2> &DerivedControls)
{
    ControlClassRegistry &registry = controlClasses();
    registry.cardControls = CardControls;
    registry.scripts = Scripts;
    registry.attributeControls = AttributeControls;
    registry.derivedControls = DerivedControls;
    // The published lists already hold the classes, so only their names are recorded here; the
    // class registry is left to the card library.
    const auto remember = [](const TControlClassList &list) {
        for (const QMetaObject *controlClass : list)
            registerByName(*controlClass, nullptr);
    };
    remember(CardControls);
    remember(Scripts);
    for (const TControlClassList &list : AttributeControls)
        remember(list);
    for (const TControlClassList &list : DerivedControls)
        remember(list);
}

void ClearControlClassRegistry()
{
    // Assigning a freshly built registry empties all the lists and the name map.
    controlClasses() = ControlClassRegistry{};
}

const QMetaObject &CardClass(const QString &Name)
{
    // QHash::value returns a null pointer for a missing key, and that case raises the error.
    const QMetaObject *found = controlClasses().cardClasses.value(Name.toLower());
    if (!found)
        throw qv::Exception(
            QCoreApplication::translate("attributecontrolregistry", "Класс карточки \"%1\" недоступен: библиотека карточек не подключена").arg(Name));
    return *found;
}

bool InheritsCardClass(const QMetaObject *Class, const QString &BaseName)
{
    // Walks from the class up through its superclasses and compares only each class name's last
    // segment. A null Class returns false at once.
    for (const QMetaObject *m = Class; m; m = m->superClass()) {
        if (QString::fromLatin1(m->className()).section(QStringLiteral("::"), -1).compare(BaseName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList ModerationControlClassNames()
{
    return {QStringLiteral("TZRForumControl"),           QStringLiteral("TZRConferenceControl"),
            QStringLiteral("TZRUserControl"),            QStringLiteral("TZRTopicsModerateControl"),
            QStringLiteral("TZRMessagesModerateControl"), QStringLiteral("TZRQuestionsModerateControl"),
            QStringLiteral("TZRUserChangeControl"),      QStringLiteral("TZRStaticPageControl")};
}

QString GetControlAttribAlias(const QObject *Control)
{
    return readControlProperty(Control, "AttribAlias").toString();
}

void SetControlAttribAlias(QObject *Control, const QString &Alias)
{
    writeControlProperty(Control, "AttribAlias", Alias);
}

void SetControlRequired(QObject *Control, bool Required)
{
    writeControlProperty(Control, "Required", Required);
}

void SetControlCaption(QObject *Control, const QString &Caption)
{
    writeControlProperty(Control, "Caption", Caption);
}

void SetControlValue(QObject *Control, const QVariant &Value)
{
    // indexOfMethod needs the exact normalised signature, so a SetValue declared with other
    // parameter types is not found and raises the error.
    if (!Control || Control->metaObject()->indexOfMethod("SetValue(QVariant)") < 0)
        raiseNoMethod(Control, "SetValue");
    // A direct connection runs the method at once in the caller's thread, so the value is set
    // before this function returns.
    QMetaObject::invokeMethod(Control, "SetValue", Qt::DirectConnection, Q_ARG(QVariant, Value));
}

QVariant GetControlValue(QObject *Control)
{
    if (!Control || Control->metaObject()->indexOfMethod("GetValue()") < 0)
        raiseNoMethod(Control, "GetValue");
    QVariant value;
    // The call is synchronous, so value already holds the method's result when it is returned.
    QMetaObject::invokeMethod(Control, "GetValue", Qt::DirectConnection, Q_RETURN_ARG(QVariant, value));
    return value;
}
