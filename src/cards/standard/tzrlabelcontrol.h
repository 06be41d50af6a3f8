#pragma once

#include "cards/standard/tzrtextcontrol.h"

// A text control that only shows its value: always read-only whatever it is told. A value given by a
// script (SetNewValue) counts as a change through the control's own modified flag.
class TZRLabelControl : public TZRTextControl {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TZRLabelControl(qv::Component *owner);
    ~TZRLabelControl() override;

    void SetModified(bool Value) override;
    bool GetModified() const override;
    void SetReadOnly(bool Value) override;

protected:
    void Initialize() override;

private:
    bool m_modified = false;
};
