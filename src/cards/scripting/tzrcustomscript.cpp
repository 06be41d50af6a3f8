/*
 * Implements the card script component, an invisible component of glyph size that holds script
 * text and hands it to RunCardScript, which each concrete script class supplies. Assigning text
 * compiles it, and a change of the target control can run it. ExecuteStep runs the script as part
 * of a card operation and returns the first failure that ReportRunFailure received, rather than
 * showing it.
 */
#include "cards/scripting/tzrcustomscript.h"

#include "cards/framework/tzrbasecontrol.h"
#include "qel_common/ui/messageboxes.h"

#include <QIcon>
#include <QToolButton>

#include <utility>

QWidget *TZRCustomScript::GlyphButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(QStringLiteral(":/cards/SCRIPT")));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TZRCustomScript::KeepGlyphSize(TZRComponent &Component)
{
    // Left and top stay. The bounds are reset only when the size differs, and the inner control
    // always fills the component.
    if (Component.width() != 24 || Component.height() != 24)
        Component.setBounds(Component.left(), Component.top(), 24, 24);
    if (Component.Control())
        Component.Control()->setGeometry(0, 0, 24, 24);
}

TZRCustomScript::TZRCustomScript(qv::Component *owner) : TZRComponent(owner)
{
    setVisible(false);
}

TZRCustomScript::~TZRCustomScript() = default;

TZRComponent::TControlClass TZRCustomScript::GetControlClass() const
{
    return &GlyphButton;
}

void TZRCustomScript::CreateControl()
{
    setWidth(24);
    setHeight(24);
    TZRComponent::CreateControl();
}

void TZRCustomScript::ArrangeControls()
{
    KeepGlyphSize(*this);
}

void TZRCustomScript::ControlChanged(TZRBaseControl *Sender)
{
    // Sender must be non-null, because the target is a QPointer that turns null once its control
    // is destroyed and would otherwise match a null Sender.
    if (m_actions.testFlag(ZRTypes::saControlChanged) && Sender && Sender == m_targetControl)
        ExecuteScript(false);
}

void TZRCustomScript::ExecuteScript(bool CompileOnly)
{
    if (!m_script.join(QString()).isEmpty())
        RunCardScript(CompileOnly);
}

QString TZRCustomScript::ExecuteStep()
{
    QPointer<TZRCustomScript> alive(this);
    // Keeping the outer flag lets a step run inside another step hand collection back to the outer
    // one.
    const bool outer = m_asStep;
    m_asStep = true;
    m_stepFailure.clear();
    try {
        ExecuteScript(false);
    } catch (...) {
        // The component may be gone after the run, so the flag is restored only while it exists.
        if (alive)
            m_asStep = outer;
        throw;
    }
    // A component that went with its card during the run did not finish its step.
    if (!alive)
        return StoppedText();
    m_asStep = outer;
    return std::exchange(m_stepFailure, QString());
}

QString TZRCustomScript::StoppedText()
{
    return tr("Выполнение сценария прервано");
}

void TZRCustomScript::ReportRunFailure(const QString &Text)
{
    if (!m_asStep) {
        ShowWarning(Text);
        return;
    }
    // Only the first failure of a step is kept, and an empty text counts as a stop.
    if (m_stepFailure.isEmpty())
        m_stepFailure = Text.isEmpty() ? StoppedText() : Text;
}

TZRBaseControl *TZRCustomScript::TargetControl() const
{
    return m_targetControl;
}

void TZRCustomScript::SetTargetControl(TZRBaseControl *Value)
{
    m_targetControl = Value;
}

void TZRCustomScript::SetScript(const QStringList &Value)
{
    m_script = Value;
    if (!isLoading() && !Value.join(QString()).isEmpty())
        RunCardScript(true);
}
