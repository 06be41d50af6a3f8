/*
 * Applies the standard text control's read-only state and border style directly to the line edit.
 */
#include "cards/standard/tzrstandardtextcontrol.h"

#include <QLineEdit>

TZRStandardTextControl::TZRStandardTextControl(qv::Component *owner) : TZRTextControl(owner)
{
}

TZRStandardTextControl::~TZRStandardTextControl() = default;

void TZRStandardTextControl::SetReadOnly(bool Value)
{
    // The colour depends on Value alone, not on any other read-only setting.
    TZRAttributeControl::SetReadOnly(Value);
    Edit()->setReadOnly(Value);
    SetControlColor(Value ? qv::ControlTypes::clBtnFace : qv::ControlTypes::clWindow);
}

void TZRStandardTextControl::SetControlBorderStyle(qv::ControlTypes::TBorderStyle Value)
{
    m_borderStyle = Value;
    // Only bsNone removes the frame; every other style shows it.
    Edit()->setFrame(Value != qv::ControlTypes::bsNone);
}
