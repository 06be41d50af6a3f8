/*
 * Shows a Boolean attribute on a check box whose own text is the caption. Every toggle sets the
 * control's modified flag and calls Change. SetValue fills the box from a loaded value and clears
 * the flag only afterwards, so only changes made after loading leave it set. Read-only is shown by
 * making the box ignore the mouse and the focus.
 */
#include "cards/standard/tzrboolcontrol.h"

#include "platform/core/variant.h"

#include <QCheckBox>

TZRBoolControl::TZRBoolControl(qv::Component *owner) : TZRAttributeControl(owner)
{
}

TZRBoolControl::~TZRBoolControl() = default;

TZRComponent::TControlClass TZRBoolControl::GetControlClass() const
{
    return &ControlClassOf<QCheckBox>;
}

QCheckBox *TZRBoolControl::CheckBox() const
{
    return qobject_cast<QCheckBox *>(Control());
}

void TZRBoolControl::Initialize()
{
    TZRAttributeControl::Initialize();
    FreeCaptionLabel();
    // The control takes the height the check box asks for.
    setHeight(CheckBox()->sizeHint().height());
    ArrangeControls();
}

void TZRBoolControl::CreateControl()
{
    TZRAttributeControl::CreateControl();
    connect(CheckBox(), &QCheckBox::toggled, this, [this] {
        m_modified = true;
        Change();
    });
}

QString TZRBoolControl::GetCaption() const
{
    // Without a check box the caption is empty, and setting one does nothing.
    return CheckBox() ? CheckBox()->text() : QString();
}

void TZRBoolControl::SetCaption(const QString &Value)
{
    if (CheckBox())
        CheckBox()->setText(Value);
}

QVariant TZRBoolControl::GetValue() const
{
    return CheckBox()->isChecked();
}

void TZRBoolControl::SetValue(const QVariant &Value)
{
    TZRAttributeControl::SetValue(Value);
    if (qv::isNullOrEmpty(Value)) {
        CheckBox()->setChecked(false);
    } else {
        // A string counts only as true, false, 1, 0 or -1, in any case and with spaces around it;
        // 1, -1 and true check the box. Any other string, or a value that cannot become a bool,
        // leaves the box as it was.
        bool ok = Value.canConvert<bool>();
        bool checked = Value.toBool();
        if (Value.metaType().id() == QMetaType::QString) {
            const QString text = Value.toString().trimmed().toLower();
            ok = text == QLatin1String("true") || text == QLatin1String("false") || text == QLatin1String("1")
                 || text == QLatin1String("0") || text == QLatin1String("-1");
            checked = ok && text != QLatin1String("false") && text != QLatin1String("0");
        }
        if (ok)
            CheckBox()->setChecked(checked);
    }
    // This must come after setChecked, because the toggled signal has just set the flag.
    m_modified = false;
}

void TZRBoolControl::SetNewValue(const QVariant &Value)
{
    TZRAttributeControl::SetNewValue(Value);
    // A new value counts as a change even though the base call went through SetValue's reset.
    m_modified = true;
}

bool TZRBoolControl::GetModified() const
{
    return m_modified;
}

bool TZRBoolControl::GetReadOnly() const
{
    return m_readOnly;
}

void TZRBoolControl::SetReadOnly(bool Value)
{
    TZRAttributeControl::SetReadOnly(Value);
    // The control's own read-only setting also makes the box read-only.
    m_readOnly = Value || GetControlReadOnly();
    // A check box has no read-only state of its own: it stops taking the mouse and the focus.
    CheckBox()->setAttribute(Qt::WA_TransparentForMouseEvents, m_readOnly);
    CheckBox()->setFocusPolicy(m_readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

bool TZRBoolControl::CanStretch() const
{
    return false;
}
