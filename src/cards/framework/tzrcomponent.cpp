/*
 * Builds the panel behind each card component and keeps its single inner widget in step with it.
 * The constructor checks the owner and sets panel defaults, Initialize makes the widget once and
 * places it, and every resize after that places it again. The ControlFont object feeds the
 * widget's font and text colour. Bevel and border settings reach the widget only when it is a
 * QFrame.
 */
#include "cards/framework/tzrcomponent.h"

#include "platform/controls/colors.h"
#include "platform/controls/font.h"
#include "platform/core/exception.h"

#include <QCoreApplication>
#include <QFrame>
#include <QWidget>

namespace {

// Runs in the member initializer list, so a wrong owner throws before the panel base is
// constructed.
qv::Component *TZRComponentCheckedOwner(qv::Component *owner)
{
    if (!dynamic_cast<qv::WinControl *>(owner))
        throw qv::Exception(QCoreApplication::translate("TZRComponent", "Этот компонент можно создать только на TWinControl"));
    return owner;
}

} // namespace

TZRComponent::TZRComponent(qv::Component *owner) : qv::CustomPanel(TZRComponentCheckedOwner(owner))
{
    m_controlFont = new qv::Font(this);
    connect(m_controlFont, &qv::Font::changed, this, &TZRComponent::onControlFontChanged);
    setParentColor(true);
    setParentFont(true);
    setParentBackground(true);
    setCaption(QStringLiteral(" "));
    setBevelOuter(qv::ControlTypes::bvNone);
    setParentControl(dynamic_cast<qv::WinControl *>(owner));
}

TZRComponent::~TZRComponent() = default;

void TZRComponent::Initialize()
{
    if (m_initialized)
        return;
    m_initialized = true;
    CreateControl();
    ArrangeControls();
}

void TZRComponent::CreateControl()
{
    // GetControlClass gives a factory; the widget is held through QPointer, so Control() turns
    // null if Qt deletes it.
    m_control = GetControlClass()(widget());
    m_followingFont = true;
    // The copy of the component's font is flagged as following, so onControlFontChanged does not
    // count it as a user-set ControlFont.
    m_controlFont->assign(*font());
    m_followingFont = false;
    m_controlFontColor = m_controlFont->color();
    applyControlFont();
    applyControlPalette();
    m_control->show();
    if (OnCreateControl)
        OnCreateControl(this, m_control);
}

void TZRComponent::ArrangeControls()
{
    if (!m_control)
        return;
    // Keeps the widget's own top so a descendant can leave room above it: a 200 x 60 component
    // with the widget at y 20 gives a 200 x 40 widget, and a height below that top gives 0.
    m_control->setGeometry(0, m_control->y(), width(), qMax(0, height() - m_control->y()));
}

void TZRComponent::ControlChanged(TZRBaseControl *)
{
}

bool TZRComponent::HasControlFrame() const
{
    return qobject_cast<QFrame *>(m_control.data()) != nullptr;
}

qv::ControlTypes::TBevelKind TZRComponent::GetControlBevelKind() const
{
    return HasControlFrame() ? m_controlBevelKind : qv::ControlTypes::bkNone;
}

qv::ControlTypes::TBevelEdges TZRComponent::GetControlBevelEdges() const
{
    return HasControlFrame() ? m_controlBevelEdges : qv::ControlTypes::TBevelEdges();
}

qv::ControlTypes::TBevelCut TZRComponent::GetControlBevelInner() const
{
    return HasControlFrame() ? m_controlBevelInner : qv::ControlTypes::bvNone;
}

qv::ControlTypes::TBevelCut TZRComponent::GetControlBevelOuter() const
{
    return HasControlFrame() ? m_controlBevelOuter : qv::ControlTypes::bvNone;
}

int TZRComponent::GetControlBevelWidth() const
{
    return HasControlFrame() ? m_controlBevelWidth : 0;
}

int TZRComponent::GetControlBorderWidth() const
{
    return HasControlFrame() ? m_controlBorderWidth : 0;
}

void TZRComponent::SetControlBevelEdges(qv::ControlTypes::TBevelEdges Value)
{
    // Before Initialize there is no widget, so a value set then is dropped rather than kept for
    // later.
    if (!HasControlFrame())
        return;
    m_controlBevelEdges = Value;
    applyControlFrame();
}

void TZRComponent::SetControlBevelInner(qv::ControlTypes::TBevelCut Value)
{
    if (!HasControlFrame())
        return;
    m_controlBevelInner = Value;
    applyControlFrame();
}

void TZRComponent::SetControlBevelKind(qv::ControlTypes::TBevelKind Value)
{
    if (!HasControlFrame())
        return;
    m_controlBevelKind = Value;
    applyControlFrame();
}

void TZRComponent::SetControlBevelOuter(qv::ControlTypes::TBevelCut Value)
{
    if (!HasControlFrame())
        return;
    m_controlBevelOuter = Value;
    applyControlFrame();
}

void TZRComponent::SetControlBevelWidth(int Value)
{
    if (!HasControlFrame())
        return;
    // The width is clamped to 1..MaxFrameWidth, so 0 becomes 1; the border below may be 0.
    m_controlBevelWidth = qBound(1, Value, qv::WinControl::MaxFrameWidth);
    applyControlFrame();
}

void TZRComponent::SetControlBorderWidth(int Value)
{
    if (!HasControlFrame())
        return;
    m_controlBorderWidth = qBound(0, Value, qv::WinControl::MaxFrameWidth);
    applyControlFrame();
}

void TZRComponent::applyControlFrame()
{
    auto *frame = qobject_cast<QFrame *>(m_control.data());
    if (!frame)
        return;
    // Only a bevel kind draws the bevels; without one the widget keeps its own frame.
    if (m_controlBevelKind != qv::ControlTypes::bkNone && m_controlBevelEdges) {
        frame->setFrameShape(QFrame::Panel);
        switch (m_controlBevelOuter) {
        case qv::ControlTypes::bvRaised:
            frame->setFrameShadow(QFrame::Raised);
            break;
        case qv::ControlTypes::bvLowered:
            frame->setFrameShadow(QFrame::Sunken);
            break;
        default:
            frame->setFrameShadow(QFrame::Plain);
            break;
        }
        frame->setLineWidth(qMin(m_controlBevelWidth, 64));
    }
    // The border becomes equal contents margins on all four sides, with or without a bevel kind.
    const int border = qMin(m_controlBorderWidth, 1024);
    frame->setContentsMargins(border, border, border, border);
}

void TZRComponent::SetControlColor(qv::ControlTypes::TColor Value)
{
    m_controlColor = Value;
    applyControlPalette();
}

void TZRComponent::SetControlFont(const qv::Font &Value)
{
    // The font is applied in onControlFontChanged, reached through the font's changed signal,
    // which also marks ControlFont as set.
    m_controlFont->assign(Value);
}

void TZRComponent::SetControlFontColor(qv::ControlTypes::TColor Value)
{
    m_controlFontColor = Value;
    applyControlPalette();
}

void TZRComponent::onControlFontChanged()
{
    if (!m_followingFont)
        m_controlFontSet = true;
    // Each font change resets the text colour to the font's, replacing an earlier
    // SetControlFontColor such as a changed-value colour.
    m_controlFontColor = m_controlFont->color();
    applyControlFont();
    applyControlPalette();
}

void TZRComponent::applyControlFont()
{
    if (m_control)
        m_control->setFont(m_controlFont->toQFont());
}

void TZRComponent::applyControlPalette()
{
    if (!m_control)
        return;
    // Starts from the widget's palette so other roles keep their values; background and text each
    // fill the roles of editors, windows and buttons.
    QPalette palette = m_control->palette();
    const QColor background = qv::toQColor(m_controlColor);
    const QColor text = qv::toQColor(m_controlFontColor);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Button, background);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    m_control->setPalette(palette);
}

bool TZRComponent::Focused() const
{
    return (widget() && widget()->hasFocus()) || (m_control && m_control->hasFocus());
}

bool TZRComponent::isPropertyStored(const char *name) const
{
    // ControlFont is written to a layout only after it was set other than by following the
    // component's font.
    if (qstrcmp(name, "ControlFont") == 0)
        return m_controlFontSet;
    return qv::CustomPanel::isPropertyStored(name);
}

void TZRComponent::boundsChanged(const QRect &old)
{
    qv::CustomPanel::boundsChanged(old);
    if (m_initialized)
        ArrangeControls();
}

void TZRComponent::fontChanged()
{
    qv::CustomPanel::fontChanged();
    // While ControlFont was never set, the inner control follows the component's font.
    if (!m_controlFontSet && m_control) {
        m_followingFont = true;
        m_controlFont->assign(*font());
        m_followingFont = false;
    }
}
