#pragma once

#include "cards/framework/tzrattributecontrol.h"

class QCheckBox;

// A Boolean on a check box that carries the caption itself (the control has no caption label). The
// value is never Null; every change of the box sets the control's own modified flag.
class TZRBoolControl : public TZRAttributeControl {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TZRBoolControl(qv::Component *owner);
    ~TZRBoolControl() override;

    TControlClass GetControlClass() const override;
    QVariant GetValue() const override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool CanStretch() const override;
    QString GetCaption() const override;
    void SetCaption(const QString &Value) override;

    QCheckBox *CheckBox() const;

protected:
    void Initialize() override;
    void CreateControl() override;

private:
    bool m_modified = false;
    bool m_readOnly = false;
};
