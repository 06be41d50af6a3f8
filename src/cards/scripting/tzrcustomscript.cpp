#include "cards/scripting/tzrcustomscript.h"

#include "cards/framework/tzrbasecontrol.h"

#include <QIcon>
#include <QToolButton>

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
    if (m_actions.testFlag(ZRTypes::saControlChanged) && Sender && Sender == m_targetControl)
        ExecuteScript(false);
}

void TZRCustomScript::ExecuteScript(bool CompileOnly)
{
    if (!m_script.join(QString()).isEmpty())
        RunCardScript(CompileOnly);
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
