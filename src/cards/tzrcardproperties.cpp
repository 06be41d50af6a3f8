/*
 * A hidden, fixed-size card component whose control is a flat 24×24 tool button showing the SCRIPT
 * resource icon and never taking focus. It tries to take the name FixedName when created and again
 * after loading, and gives way when the owner already has a component of that name.
 */
#include "cards/tzrcardproperties.h"

#include <QIcon>
#include <QToolButton>

namespace {

QWidget *TZRCardPropertiesGlyphButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(QStringLiteral(":/cards/SCRIPT")));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TZRCardProperties::TZRCardProperties(qv::Component *owner) : TZRComponent(owner)
{
    setVisible(false);
    SetFixedName(QString());
}

TZRCardProperties::~TZRCardProperties() = default;

TZRComponent::TControlClass TZRCardProperties::GetControlClass() const
{
    return &TZRCardPropertiesGlyphButton;
}

void TZRCardProperties::CreateControl()
{
    setWidth(24);
    setHeight(24);
    TZRComponent::CreateControl();
}

// Puts back the 24×24 size after any resize and lays the button over the whole area.
void TZRCardProperties::ArrangeControls()
{
    if (width() != 24 || height() != 24)
        setBounds(left(), top(), 24, 24);
    if (Control())
        Control()->setGeometry(0, 0, 24, 24);
}

// The argument is ignored; the only name ever set here is FixedName.
void TZRCardProperties::SetFixedName(const QString &)
{
    if (name() == FixedName)
        return;
    // A second settings component of the same owner keeps its own name rather than failing.
    if (owner() && owner()->findComponent(FixedName))
        return;
    setName(FixedName);
}

void TZRCardProperties::loaded()
{
    TZRComponent::loaded();
    SetFixedName(QString());
}
