/*
 * Implements the attribute fields of content panels: a base field shows an attribute value of the
 * instance, or of a bound card control, and a derived field shows an attribute of a chosen related
 * instance. Everything that needs the application's metadata or dialogs goes through static
 * std::function hooks; while a hook is empty, lookups find nothing and edits return false.
 * Changing a field's alias looks its attribute up again. A new value or instance is copied to
 * sibling fields of the same class under the same parent that share the alias, and for derived
 * fields also the group. The register functions add the four panel classes with
 * RegisterPanelControlClass or remove them.
 */
#include "richtext/rvfattribfields.h"

#include "richtext/rvfstandardpanels.h"

namespace qv {

// Each static hook starts empty, and every call site below tests it before calling.
std::function<bool(const QString &, TRVAttribInfo &)> TZRRVAttributeControl::BaseAttribLookup;
std::function<bool(const QString &, TRVAttribInfo &)> TZRRVAttributeControl::DerivedAttribLookup;
std::function<bool(int, bool, const QStringList &, TRVInsertAttribChoice &)> TZRRVAttributeControl::InsertAttribHook;
std::function<bool(TZRRVBaseAttrib *)> TZRRVBaseAttrib::EditBaseHook;
std::function<bool(QObject *, QString &)> TZRRVBaseAttrib::ControlTextHook;
std::function<bool(TZRRVDerivedAttrib *, int &)> TZRRVDerivedAttrib::SelectInstanceHook;
std::function<QString(int, const QString &)> TZRRVDerivedAttrib::ValueTextHook;

TZRRVAttributeControl::TZRRVAttributeControl(QObject *view) : TRVFPanelControl(view) {}

// The display text comes from the first non-empty of three: the shown value, then the attribute
// name, then the base class's text.
QString TZRRVAttributeControl::GetDisplayText() const
{
    if (!ValueText.isEmpty())
        return ValueText;
    const QString name = GetAttribName();
    return name.isEmpty() ? TRVFPanelControl::GetDisplayText() : name;
}

bool TZRRVAttributeControl::HasValueToApply(QString &alias) const
{
    alias = objName();
    return true;
}

void TZRRVAttributeControl::setObjName(const QString &name)
{
    // The lookup runs only for a new, non-empty alias, and the virtual isDerivedField picks which
    // table it uses. A failed lookup resets the info, so a renamed field drops the previous
    // attribute's name instead of keeping it.
    if (name != objName() && !name.isEmpty()) {
        const auto &lookup = isDerivedField() ? DerivedAttribLookup : BaseAttribLookup;
        TRVAttribInfo info;
        if (!lookup || !lookup(name, info))
            info = TRVAttribInfo();
        SetAttribInfo(info);
    }
    // The name is stored even when it is empty or unchanged; only the lookup is skipped.
    TRVFPanelControl::setObjName(name);
}

bool TZRRVAttributeControl::EditNew()
{
    if (!InsertAttribHook)
        return false;
    QStringList groups;
    // Only derived fields offer groups: the non-empty groups of the other derived fields under the
    // same parent, each once, in child order.
    if (isDerivedField())
        for (TZRRVDerivedAttrib *other : parent()
                                             ? parent()->findChildren<TZRRVDerivedAttrib *>(Qt::FindDirectChildrenOnly)
                                             : QList<TZRRVDerivedAttrib *>())
            if (other != this && !other->group().isEmpty() && !groups.contains(other->group()))
                groups.append(other->group());
    TRVInsertAttribChoice choice;
    if (!InsertAttribHook(IdBaseType, isDerivedField(), groups, choice))
        return false;
    // The alias is set first so that the lookup has filled the attribute info before a derived
    // field takes its display alias and group from the choice.
    setObjName(choice.Alias);
    setProtect(choice.Locked);
    takeInsertChoice(choice);
    return true;
}

TZRRVBaseAttrib::TZRRVBaseAttrib(QObject *view) : TZRRVAttributeControl(view) {}

bool TZRRVBaseAttrib::Edit()
{
    // Editing needs both a bound card control and an editor hook; otherwise it returns false and
    // nothing changes.
    return BoundControl && EditBaseHook ? EditBaseHook(this) : false;
}

void TZRRVBaseAttrib::BindControl(QObject *control)
{
    QString text;
    // With no hook, or when the hook rejects the object, the field is unbound: BoundControl
    // becomes null and the shown text becomes empty.
    if (control == nullptr || !ControlTextHook || !ControlTextHook(control, text)) {
        control = nullptr;
        text.clear();
    }
    BoundControl = control;
    // An unchanged text skips the relayout.
    if (text == ValueText)
        return;
    ValueText = text;
    Relayout();
}

bool TZRRVBaseAttrib::HasValueToApply(QString &alias) const
{
    alias = objName();
    // True from applyEditedValue until ValueApplied clears PendingValue.
    return PendingValue;
}

bool TZRRVBaseAttrib::GetBoundAlias(QString &alias) const
{
    alias = objName();
    return true;
}

void TZRRVBaseAttrib::applyEditedValue(const QVariant &value)
{
    Value = value;
    PendingValue = true;
    // A non-string value is stored and marked pending but leaves the text as it is, and an equal
    // string skips the relayout. Siblings receive only the text; their Value and PendingValue stay
    // as they were.
    if (value.typeId() != QMetaType::QString || value.toString() == ValueText)
        return;
    const QString text = value.toString();
    ValueText = text;
    Relayout();
    for (TZRRVBaseAttrib *other : siblings<TZRRVBaseAttrib>()) {
        other->ValueText = text;
        other->Relayout();
    }
}

TZRRVDerivedAttrib::TZRRVDerivedAttrib(QObject *view) : TZRRVAttributeControl(view) {}

void TZRRVDerivedAttrib::setDisplayAlias(const QString &alias)
{
    m_displayAlias = alias;
    // "InstanceName" gets a fixed caption without a lookup; any other alias takes its name from
    // the base lookup, or stays empty when the lookup fails.
    if (alias == QLatin1String("InstanceName")) {
        DisplayName = tr("Наименование");
    } else {
        TRVAttribInfo info;
        DisplayName = BaseAttribLookup && BaseAttribLookup(alias, info) ? info.Name : QString();
    }
    Relayout();
}

void TZRRVDerivedAttrib::SetAttribInfo(const TRVAttribInfo &info)
{
    AttribName = info.Name;
    IdBaseTypeDerived = info.IdBaseTypeDerived;
    IdBaseTypeRoot = info.IdBaseTypeRoot;
}

void TZRRVDerivedAttrib::takeInsertChoice(const TRVInsertAttribChoice &choice)
{
    // An empty display alias in the dialog's answer falls back to "InstanceName".
    setDisplayAlias(choice.DisplayAlias.isEmpty() ? QStringLiteral("InstanceName") : choice.DisplayAlias);
    setGroup(choice.GroupName);
}

void TZRRVDerivedAttrib::setDerivedInstance(int id)
{
    // This equality test ends the propagation: a sibling that passes the id back finds it already
    // stored and returns at once.
    if (id == m_derivedInstance)
        return;
    m_derivedInstance = id;
    // An id of zero or less means no instance and shows an empty text, as does a missing hook.
    ValueText = id <= 0 || !ValueTextHook ? QString() : ValueTextHook(id, m_displayAlias);
    Relayout();
    for (TZRRVDerivedAttrib *other : siblings<TZRRVDerivedAttrib>())
        if (other->group() == m_group)
            other->setDerivedInstance(id);
}

void TZRRVDerivedAttrib::setGroup(const QString &group)
{
    if (group == m_group)
        return;
    m_group = group;
    Relayout();
}

QString TZRRVDerivedAttrib::GetAttribName() const
{
    // No attribute yet: the field draws its default caption.
    if (AttribName.isEmpty())
        return QString();
    // Example: attribute "Owner" with display name "Наименование" in group "G" gives "G
    // (Owner.Наименование)"; with an empty display name and no group it gives "Owner.?".
    const QString name = AttribName + (DisplayName.isEmpty() ? QStringLiteral(".?") : QLatin1Char('.') + DisplayName);
    return m_group.isEmpty() ? name : m_group + QLatin1String(" (") + name + QLatin1Char(')');
}

bool TZRRVDerivedAttrib::Edit()
{
    int id = m_derivedInstance;
    if (!SelectInstanceHook || !SelectInstanceHook(this, id))
        return false;
    setDerivedInstance(id);
    return true;
}

// The four panel classes are registered here and removed in the same order by the unregister
// function below.
void registerStandardPanelControls()
{
    RegisterPanelControlClass(&TRVFTextControl::staticMetaObject);
    RegisterPanelControlClass(&TRVFTopicControl::staticMetaObject);
    RegisterPanelControlClass(&TZRRVBaseAttrib::staticMetaObject);
    RegisterPanelControlClass(&TZRRVDerivedAttrib::staticMetaObject);
}

void unregisterStandardPanelControls()
{
    UnregisterPanelControlClass(&TRVFTextControl::staticMetaObject);
    UnregisterPanelControlClass(&TRVFTopicControl::staticMetaObject);
    UnregisterPanelControlClass(&TZRRVBaseAttrib::staticMetaObject);
    UnregisterPanelControlClass(&TZRRVDerivedAttrib::staticMetaObject);
}

} // namespace qv
