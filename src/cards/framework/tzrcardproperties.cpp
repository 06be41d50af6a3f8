/*
 * Keeps the card's settings component hidden, shown as a 24 x 24 script glyph button, and holds it
 * to the fixed name, which it takes again after a layout load.
 */
#include "cards/framework/tzrcardproperties.h"

#include "cards/scripting/tzrcustomscript.h"

#include <QWidget>

TZRCardProperties::TZRCardProperties(qv::Component *owner) : TZRComponent(owner)
{
    setVisible(false);
    SetFixedName(QString());
}

TZRCardProperties::~TZRCardProperties() = default;

TZRComponent::TControlClass TZRCardProperties::GetControlClass() const
{
    return &TZRCustomScript::GlyphButton;
}

void TZRCardProperties::CreateControl()
{
    // The size is set before the inherited CreateControl makes the inner widget, so it starts at
    // glyph size.
    setWidth(24);
    setHeight(24);
    TZRComponent::CreateControl();
}

void TZRCardProperties::ArrangeControls()
{
    TZRCustomScript::KeepGlyphSize(*this);
}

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
    // A stored layout may carry another name; loading takes the fixed name back unless the owner
    // already has a component by that name.
    SetFixedName(QString());
}
