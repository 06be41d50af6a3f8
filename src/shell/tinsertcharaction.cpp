/*
 * Keeps CharCode and CharString exclusive in the setters, picks whichever is set in InsertedText,
 * and tests and edits the focused control through TFocusedText.
 */
#include "shell/tinsertcharaction.h"

#include "platform/core/codepage.h"
#include "qel_common/ui/uihelpers.h"
#include "shell/tfocusedtext.h"

TInsertCharAction::TInsertCharAction(QObject *parent) : TFocusedTextAction(parent) {}

void TInsertCharAction::SetCharCode(int code)
{
    // Only the low byte is kept: 0x1A9 becomes 0xA9, and 256 becomes 0, which leaves CharString as
    // it is.
    m_charCode = code & 0xFF;
    if (m_charCode != 0)
        m_charString.clear();
}

void TInsertCharAction::SetCharString(const QString &text)
{
    m_charString = text;
    if (!text.isEmpty())
        m_charCode = 0;
}

QString TInsertCharAction::InsertedText() const
{
    if (m_charCode != 0)
        return qv::fromCp1251(QByteArray(1, char(m_charCode)));
    return m_charString;
}

bool TInsertCharAction::EnabledFor(QWidget *control) const
{
    return IsControlShowing(control) && control->isVisible() && !TFocusedText::IsReadOnly(control);
}

void TInsertCharAction::ExecuteTarget(QWidget *control)
{
    TFocusedText::ReplaceSelection(control, InsertedText());
}
