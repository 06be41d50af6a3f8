/*
 * Makes paste in the memo menu depend on text being on the clipboard.
 */
#include "cards/standard/tzrmemocontrol.h"

TZRMemoControl::TZRMemoControl(qv::Component *owner) : TZRCustomMemoControl(owner)
{
}

TZRMemoControl::~TZRMemoControl() = default;

bool TZRMemoControl::PasteNeedsClipboard() const
{
    return true;
}
