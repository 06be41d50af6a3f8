/*
 * Implements the text control on a QLineEdit. TEditMask converts the stored edit mask into a Qt
 * input mask and converts between a value and its display text. With a mask, GetText reads the
 * value back from the display and SetText writes the mask's display of the value; without a mask
 * both pass the text through unchanged. SetEditMask and SetMaxLength share the line edit's maximum
 * length: a Qt mask fixes the length, and otherwise the limit is m_maxLength, or 32767 when that
 * is zero.
 */
#include "cards/standard/tzrtextcontrol.h"

#include <QLineEdit>

TZRTextControl::TZRTextControl(qv::Component *owner) : TZRCustomTextControl(owner)
{
}

TZRTextControl::~TZRTextControl() = default;

TZRComponent::TControlClass TZRTextControl::GetControlClass() const
{
    return &ControlClassOf<QLineEdit>;
}

void TZRTextControl::SetPasswordChar(QChar Value)
{
    m_passwordChar = Value;
    // Only a null character gives normal echo; any other character turns on password echo, and the
    // character itself is only stored.
    Edit()->setEchoMode(Value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

QChar TZRTextControl::GetPasswordChar() const
{
    return m_passwordChar;
}

QString TZRTextControl::GetEditMask() const
{
    return m_editMask;
}

void TZRTextControl::SetEditMask(const QString &Value)
{
    if (Value == m_editMask)
        return;
    // The text and modified flag are read under the old mask, then written back under the new one.
    const QString value = GetText();
    const bool modified = GetModified();
    m_editMask = Value;
    m_mask = TEditMask(Value);
    const QSignalBlocker blocker(Edit());
    Edit()->setInputMask(m_mask.qtInputMask());
    if (m_mask.qtInputMask().isEmpty())
        Edit()->setMaxLength(m_mask.isEmpty() && m_maxLength > 0 ? m_maxLength : 32767);
    SetText(value);
    Edit()->setModified(modified);
}

QString TZRTextControl::MaskDisplay() const
{
    // A Qt-masked edit shows its blanks only in the display text; a password edit shows bullets
    // there, and its text is the best there is.
    if (Edit()->inputMask().isEmpty() || Edit()->echoMode() != QLineEdit::Normal)
        return Edit()->text();
    return Edit()->displayText();
}

QString TZRTextControl::GetText() const
{
    if (m_mask.isEmpty())
        return Edit()->text();
    const QString display = MaskDisplay();
    // A display with nothing entered gives an empty text, not the mask's literal characters.
    return m_mask.hasInput(display) ? m_mask.valueOfDisplay(display) : QString();
}

void TZRTextControl::SetText(const QString &Value)
{
    Edit()->setText(m_mask.isEmpty() ? Value : m_mask.displayOfValue(Value));
}

void TZRTextControl::SetModified(bool Value)
{
    Edit()->setModified(Value);
}

int TZRTextControl::GetMaxLength() const
{
    return m_maxLength;
}

void TZRTextControl::SetMaxLength(int Value)
{
    // A negative length is stored as 0, which means no limit (32767 on the line edit).
    m_maxLength = qMax(0, Value);
    // A mask fixes the length itself.
    if (m_mask.isEmpty())
        Edit()->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

bool TZRTextControl::ValidateValue()
{
    if (m_mask.isEmpty())
        return true;
    const QString display = MaskDisplay();
    // A mask left untouched validates; a mask that is partly filled must be complete.
    return !m_mask.hasInput(display) || m_mask.isComplete(display);
}
