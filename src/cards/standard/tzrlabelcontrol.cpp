/*
 * Specialises the text control as a permanently read-only label. It keeps its own modified flag,
 * so GetModified reflects SetModified calls rather than the editor. For a btDate attribute,
 * SetValue shows the loaded moment in the default date-time text and keeps the loaded value.
 * GetValue returns that kept value until the label is modified.
 */
#include "cards/standard/tzrlabelcontrol.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/displayformat.h"

#include <QDateTime>
#include <QLineEdit>

TZRLabelControl::TZRLabelControl(qv::Component *owner) : TZRTextControl(owner)
{
}

TZRLabelControl::~TZRLabelControl() = default;

void TZRLabelControl::Initialize()
{
    TZRTextControl::Initialize();
    // The label is read-only from the start, and SetReadOnly below forces true whatever it is
    // given.
    TZRTextControl::SetReadOnly(true);
}

void TZRLabelControl::SetModified(bool Value)
{
    m_modified = Value;
    TZRTextControl::SetModified(Value);
}

bool TZRLabelControl::GetModified() const
{
    return m_modified;
}

void TZRLabelControl::SetReadOnly(bool)
{
    TZRTextControl::SetReadOnly(true);
}

void TZRLabelControl::SetValue(const QVariant &Value)
{
    TZRTextControl::SetValue(Value);
    // A previous date is forgotten on every load, so a non-date or invalid value falls back to the
    // text.
    m_loadedDate = QVariant();
    if (DataType != btDate || qv::isNullOrEmpty(Value))
        return;
    const QDateTime moment = Value.toDateTime();
    if (!moment.isValid())
        return;
    m_loadedDate = Value;
    SetText(qv::data::DisplayFormat::defaultText(moment, qv::data::FieldType::DateTime));
    // Rewriting the text counts as a modification, so the flag is cleared after it.
    SetModified(false);
}

QVariant TZRLabelControl::GetValue() const
{
    if (m_loadedDate.isValid() && !m_modified)
        return m_loadedDate;
    return TZRTextControl::GetValue();
}
