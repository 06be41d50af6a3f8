/*
 * Binds the plain card push button to a QPushButton control.
 */
#include "cards/buttons/tzrsimplebutton.h"

#include <QPushButton>

TZRSimpleButton::TZRSimpleButton(qv::Component *owner) : TZRCustomButton(owner)
{
}

TZRSimpleButton::~TZRSimpleButton() = default;

TZRComponent::TControlClass TZRSimpleButton::GetControlClass() const
{
    return &ControlClassOf<QPushButton>;
}
