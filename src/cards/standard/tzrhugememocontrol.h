#pragma once

#include "cards/standard/tzrcustommemocontrol.h"

// The memo control for large texts: its value is the text line by line, each line ended by CR LF (a
// loaded value comes back in that form); paste is offered whenever the editor is editable.
class TZRHugeMemoControl : public TZRCustomMemoControl {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TZRHugeMemoControl(qv::Component *owner);
    ~TZRHugeMemoControl() override;

    QVariant GetValue() const override;
    // A final line break ends the last line; it starts no empty one.
    void SetValue(const QVariant &Value) override;

protected:
    bool PasteNeedsClipboard() const override;
};
