#pragma once

#include "cards/standard/tzrtextcontrol.h"

// A text control that only shows its value: always read-only whatever it is told. A value given by a
// script (SetNewValue) counts as a change through the control's own modified flag. A date is shown as
// the system writes dates (06.02.2024 9:30:00), while the value it gives back unchanged is the one loaded.
class TZRLabelControl : public TZRTextControl {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TZRLabelControl(qv::Component *owner);
    ~TZRLabelControl() override;

    void SetModified(bool Value) override;
    bool GetModified() const override;
    void SetReadOnly(bool Value) override;
    QVariant GetValue() const override;
    void SetValue(const QVariant &Value) override;

protected:
    void Initialize() override;

private:
    bool m_modified = false;
    QVariant m_loadedDate;
};
