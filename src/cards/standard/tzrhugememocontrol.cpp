/*
 * A memo control whose value ends every line with CR LF, the last one included. SetValue drops one
 * final line break before loading, so a loaded value reads back unchanged.
 */
#include "cards/standard/tzrhugememocontrol.h"

#include "platform/core/variant.h"

#include <QPlainTextEdit>

TZRHugeMemoControl::TZRHugeMemoControl(qv::Component *owner) : TZRCustomMemoControl(owner)
{
}

TZRHugeMemoControl::~TZRHugeMemoControl() = default;

bool TZRHugeMemoControl::PasteNeedsClipboard() const
{
    return false;
}

QVariant TZRHugeMemoControl::GetValue() const
{
    const QString text = Memo()->toPlainText();
    if (text.trimmed().isEmpty())
        return qv::nullVariant();
    QString value;
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines)
        value += line + QLatin1String("\r\n");
    return value;
}

void TZRHugeMemoControl::SetValue(const QVariant &Value)
{
    if (qv::isNullOrEmpty(Value)) {
        TZRCustomMemoControl::SetValue(Value);
        return;
    }
    QString text = EditorText(Value.toString());
    if (text.endsWith(u'\n'))
        text.chop(1);
    TZRCustomMemoControl::SetValue(text);
}
