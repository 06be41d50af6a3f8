/*
 * Declares the number control. Every published numeric property forwards to the spin editor, so it
 * can be read or set only after CreateControl has made that editor.
 */
#pragma once

#include "cards/framework/tzrattributecontrol.h"

class QLineEdit;
class TQELSpinEdit;

// A number on a spin editor. An empty text is Null; bound to btInt the value is the number truncated
// toward zero (2.7 gives 2, -2.7 gives -2), otherwise the floating number.
class TZRNumControl : public TZRAttributeControl {
    Q_OBJECT
    Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(double Increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(bool ShowButton READ ShowButton WRITE SetShowButton)
    Q_PROPERTY(bool UseCtrlIncrement READ UseCtrlIncrement WRITE SetUseCtrlIncrement)
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(bool EditorEnabled READ EditorEnabled WRITE SetEditorEnabled)

public:
    Q_INVOKABLE explicit TZRNumControl(qv::Component *owner);
    ~TZRNumControl() override;

    TControlClass GetControlClass() const override;
    QVariant GetValue() const override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool CanStretch() const override;

    // The created control cast to the spin editor; it is null before CreateControl or when the
    // control is of another class.
    TQELSpinEdit *SpinEdit() const;
    // The spin editor's line edit.
    QLineEdit *Edit() const;

    double MinValue() const;
    void SetMinValue(double Value);
    double MaxValue() const;
    void SetMaxValue(double Value);
    double Increment() const;
    void SetIncrement(double Value);
    bool ShowButton() const;
    void SetShowButton(bool Value);
    bool UseCtrlIncrement() const;
    void SetUseCtrlIncrement(bool Value);
    QString DisplayFormat() const;
    void SetDisplayFormat(const QString &Value);
    bool EditorEnabled() const { return m_editorEnabled; }
    void SetEditorEnabled(bool Value);

protected:
    void CreateControl() override;

private:
    // Sets the line edit's read-only state from the spin editor's state and m_editorEnabled; it is
    // called after a change to either.
    void applyEditorState();

    // True by default, so the line edit follows the spin editor's read-only state until
    // EditorEnabled is turned off.
    bool m_editorEnabled = true;
};
