/*
 * Wraps a QPlainTextEdit as an attribute control whose value uses CR LF line breaks while the
 * editor uses LF. CreateControl attaches the memo menu, watches the viewport for double clicks
 * that call Maximize, and forwards each textChanged to Change. SetValue loads the text and clears
 * the document's modified flag, and SetNewValue sets that flag after the base call. GetModified
 * reads the same flag, so the document alone holds the control's modified state. The read-only
 * state combines the requested value with GetControlReadOnly and recolours the control to match.
 */
#include "cards/standard/tzrcustommemocontrol.h"

#include "cards/standard/zrmemomenu.h"
#include "platform/core/variant.h"

#include <QEvent>
#include <QPlainTextEdit>

TZRCustomMemoControl::TZRCustomMemoControl(qv::Component *owner) : TZRAttributeControl(owner)
{
}

TZRCustomMemoControl::~TZRCustomMemoControl() = default;

TZRComponent::TControlClass TZRCustomMemoControl::GetControlClass() const
{
    return &ControlClassOf<QPlainTextEdit>;
}

QPlainTextEdit *TZRCustomMemoControl::Memo() const
{
    return qobject_cast<QPlainTextEdit *>(Control());
}

void TZRCustomMemoControl::Initialize()
{
    TZRAttributeControl::Initialize();
    setWidth(400);
    setHeight(200);
}

void TZRCustomMemoControl::CreateControl()
{
    TZRAttributeControl::CreateControl();
    QPlainTextEdit *memo = Memo();
    m_menu = new TZRMemoMenu(memo, PasteNeedsClipboard());
    // The filter sits on the viewport, not the editor, because a scroll area's viewport receives
    // the mouse events; eventFilter compares against the viewport for the same reason.
    memo->viewport()->installEventFilter(this);
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { Change(); });
}

bool TZRCustomMemoControl::eventFilter(QObject *watched, QEvent *event)
{
    if (Memo() && watched == Memo()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Maximize();
        // Returning true consumes the double click, so the editor does not also act on it.
        return true;
    }
    return TZRAttributeControl::eventFilter(watched, event);
}

QString TZRCustomMemoControl::StoredText(const QString &EditorText)
{
    QString text = EditorText;
    // Each LF becomes CR LF: "a\nb" is stored as "a\r\nb".
    text.replace(u'\n', QLatin1String("\r\n"));
    return text;
}

QString TZRCustomMemoControl::EditorText(const QString &StoredText)
{
    QString text = StoredText;
    // Pairs are turned first so that one CR LF gives one LF, not two; lone CRs follow: "a\r\nb\rc"
    // becomes "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QVariant TZRCustomMemoControl::GetValue() const
{
    const QString text = Memo()->toPlainText();
    // Text of only blanks and line breaks gives Null; any other text is returned untrimmed, in
    // stored form.
    return text.trimmed().isEmpty() ? qv::nullVariant() : QVariant(StoredText(text));
}

void TZRCustomMemoControl::SetValue(const QVariant &Value)
{
    TZRAttributeControl::SetValue(Value);
    Memo()->setPlainText(qv::isNullOrEmpty(Value) ? QString() : EditorText(Value.toString()));
    Memo()->document()->setModified(false);
}

void TZRCustomMemoControl::SetNewValue(const QVariant &Value)
{
    TZRAttributeControl::SetNewValue(Value);
    Memo()->document()->setModified(true);
}

bool TZRCustomMemoControl::GetModified() const
{
    return Memo()->document()->isModified();
}

bool TZRCustomMemoControl::GetReadOnly() const
{
    return Memo()->isReadOnly();
}

void TZRCustomMemoControl::SetReadOnly(bool Value)
{
    TZRAttributeControl::SetReadOnly(Value);
    const bool readOnly = Value || GetControlReadOnly();
    Memo()->setReadOnly(readOnly);
    SetControlColor(readOnly ? qv::ControlTypes::clBtnFace : qv::ControlTypes::clWindow);
}
