#pragma once

#include "cards/framework/tzrattributecontrol.h"

#include <functional>

class QFrame;
class QLineEdit;

// A number typed or worked out on a small calculator that drops down from the editor's button; the
// calculator closes as soon as its result is taken (= or Enter) and the result becomes the text.
// The value is the text as a string; blank text is Null.
class TZRCalcControl : public TZRAttributeControl {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TZRCalcControl(qv::Component *owner);
    ~TZRCalcControl() override;

    TControlClass GetControlClass() const override;
    QVariant GetValue() const override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool CanStretch() const override;

    QLineEdit *Edit() const;
    // Shows the calculator under the editor, started from the editor's number.
    void DropDown();
    // The calculator while it shows; nullptr otherwise.
    QFrame *Calculator() const;
    // Presses a calculator key ("0".."9", ",", "+", "-", "*", "/", "=", "C"); for the tests and the
    // keyboard.
    void PressCalculatorKey(const QString &Key);

protected:
    void CreateControl() override;

private:
    struct CalcState;
    CalcState *m_calc = nullptr;
};
