#include "richtext/rvfattribfields.h"

#include "richtext/rvfstandardpanels.h"

namespace qv {

std::function<bool(TZRRVBaseAttrib *)> TZRRVBaseAttrib::EditBaseHook;
std::function<bool(TZRRVDerivedAttrib *, int &)> TZRRVDerivedAttrib::SelectInstanceHook;
std::function<QString(int, const QString &)> TZRRVDerivedAttrib::ValueTextHook;

TZRRVAttributeControl::TZRRVAttributeControl(QObject *view) : TRVFPanelControl(view) {}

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

TZRRVBaseAttrib::TZRRVBaseAttrib(QObject *view) : TZRRVAttributeControl(view) {}

bool TZRRVBaseAttrib::Edit()
{
    return EditBaseHook ? EditBaseHook(this) : false;
}

bool TZRRVBaseAttrib::HasValueToApply(QString &alias) const
{
    alias = objName();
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
    if (alias == QLatin1String("InstanceName"))
        DisplayName = tr("Наименование");
    Relayout();
}

void TZRRVDerivedAttrib::setDerivedInstance(int id)
{
    if (id == m_derivedInstance)
        return;
    m_derivedInstance = id;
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
