/*
 * Adds shared value handling on top of the abstract GetValue: a text form in which Null reads as
 * empty text, and font colour resets that mark a value as loaded or changed.
 */
#include "cards/framework/tzrattributecontrol.h"

#include "platform/core/variant.h"

TZRAttributeControl::TZRAttributeControl(qv::Component *owner) : TZRBaseControl(owner)
{
}

TZRAttributeControl::~TZRAttributeControl() = default;

QString TZRAttributeControl::GetStringValue() const
{
    const QVariant value = GetValue();
    return qv::isNullOrEmpty(value) ? QString() : value.toString();
}

void TZRAttributeControl::SetValue(const QVariant &)
{
    SetControlFontColor(DefaultFontColor());
}

void TZRAttributeControl::SetStringValue(const QString &Text)
{
    if (Text.isEmpty())
        SetValue(qv::nullVariant());
    else
        SetValue(Text);
}

void TZRAttributeControl::SetNewValue(const QVariant &Value)
{
    SetValue(Value);
    // Set after SetValue, because SetValue resets the colour to the default and would otherwise
    // overwrite the changed colour.
    SetControlFontColor(ChangedColor());
}

bool TZRAttributeControl::IsNull() const
{
    return qv::isNull(GetValue());
}

void TZRAttributeControl::SetReadOnly(bool Value)
{
    TZRBaseControl::SetReadOnly(Value);
    SetControlFontColor(DefaultFontColor());
}
