#include "cards/standard/tzrlabelcontrol.h"

#include <QLineEdit>

TZRLabelControl::TZRLabelControl(qv::Component *owner) : TZRTextControl(owner)
{
}

TZRLabelControl::~TZRLabelControl() = default;

void TZRLabelControl::Initialize()
{
    TZRTextControl::Initialize();
    TZRTextControl::SetReadOnly(true);
}

void TZRLabelControl::SetModified(bool Value)
{
    m_modified = Value;
    TZRTextControl::SetModified(Value);
}

bool TZRLabelControl::GetModified() const
{
    return m_modified;
}

void TZRLabelControl::SetReadOnly(bool)
{
    TZRTextControl::SetReadOnly(true);
}
