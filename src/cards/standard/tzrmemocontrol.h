#pragma once

#include "cards/standard/tzrcustommemocontrol.h"

// The memo control: paste is offered when the clipboard holds text.
class TZRMemoControl : public TZRCustomMemoControl {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TZRMemoControl(qv::Component *owner);
    ~TZRMemoControl() override;

protected:
    bool PasteNeedsClipboard() const override;
};
