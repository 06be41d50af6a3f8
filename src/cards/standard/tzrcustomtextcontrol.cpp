/*
 * Holds the value logic shared by single-line text controls over the QLineEdit that Edit returns,
 * while subclasses supply text, modified flag, mask and length through the pure virtuals. SetValue
 * shows a stored value through DecryptTextValue and clears the modified flag. SetNewValue takes
 * the value as plain text and marks it modified. GetValue then chooses between returning the text
 * as it stands and passing it through EncryptTextValue.
 */
#include "cards/standard/tzrcustomtextcontrol.h"

#include "platform/core/variant.h"

#include <QLineEdit>

TZRCustomTextControl::TZRCustomTextControl(qv::Component *owner) : TZRAttributeControl(owner)
{
}

TZRCustomTextControl::~TZRCustomTextControl() = default;

QLineEdit *TZRCustomTextControl::Edit() const
{
    return qobject_cast<QLineEdit *>(Control());
}

void TZRCustomTextControl::CreateControl()
{
    TZRAttributeControl::CreateControl();
    connect(Edit(), &QLineEdit::textChanged, this, [this] { Change(); });
}

QVariant TZRCustomTextControl::GetValue() const
{
    const QString text = GetText();
    if (text.trimmed().isEmpty())
        return qv::nullVariant();
    // Unmodified text is returned as loaded on a saved instance or without protection; on an
    // instance whose IdInstance is 0 or less with protection set, or after any edit, the text goes
    // through EncryptTextValue.
    if (!GetModified() && (IdInstance() > 0 || Encrypt == TextEncryptTypes::teNone))
        return text;
    return EncryptTextValue(text, Encrypt);
}

void TZRCustomTextControl::SetValue(const QVariant &Value)
{
    TZRAttributeControl::SetValue(Value);
    const QString text = qv::isNullOrEmpty(Value) ? QString() : Value.toString();
    SetText(DecryptTextValue(text, Encrypt));
    SetModified(false);
}

void TZRCustomTextControl::SetNewValue(const QVariant &Value)
{
    TZRAttributeControl::SetNewValue(Value);
    // A new value is plain text, as if typed: it is not read as a stored (scrambled) form, so that
    // it is protected when it is read back.
    SetText(qv::isNullOrEmpty(Value) ? QString() : Value.toString());
    SetModified(true);
}

bool TZRCustomTextControl::GetModified() const
{
    // Before the line edit exists the control reports unmodified, and GetReadOnly reports not
    // read-only.
    return Edit() && Edit()->isModified();
}

bool TZRCustomTextControl::GetReadOnly() const
{
    return Edit() && Edit()->isReadOnly();
}

void TZRCustomTextControl::SetReadOnly(bool Value)
{
    TZRAttributeControl::SetReadOnly(Value);
    const bool readOnly = Value || GetControlReadOnly();
    Edit()->setReadOnly(readOnly);
    SetControlColor(readOnly ? qv::ControlTypes::clBtnFace : qv::ControlTypes::clWindow);
}

bool TZRCustomTextControl::CanStretch() const
{
    return false;
}
