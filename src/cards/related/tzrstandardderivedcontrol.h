#pragma once

#include "cards/framework/tzrderivedcontrol.h"

class QLineEdit;

// A single link shown as its instance's name in a plain line edit. Typing over the name makes the
// link unresolved (id 0, the typed name); leaving the control, the right mouse button or saving the
// card then runs the card's instance selection. An empty text clears the link when the control is
// left; an empty selection clears it too.
class TZRStandardDerivedControl : public TZRDerivedControl {
    Q_OBJECT
    Q_CLASSINFO("IsMultiple", "False")

public:
    Q_INVOKABLE explicit TZRStandardDerivedControl(qv::Component *owner);
    ~TZRStandardDerivedControl() override;

    TControlClass GetControlClass() const override;
    void AddValue(int Id, const QString &Name) override;
    void Delete(int Index) override;
    void SetModified(bool Value) override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool CanStretch() const override;
    void ControlMouseDown(QMouseEvent *Event) override;
    bool CheckValue() override;
    bool ValidateValue() override;
    // A link still unresolved is resolved by the selection first; when it stays unresolved (or a
    // required link was cleared by it) the save stops silently with the focus on the control.
    void BeforeSave() override;

    // The card's instance selection for the current text.
    void SelectInstance();
    // Whether the link was typed and not yet chosen.
    bool IsUnresolved() const;

    QLineEdit *Edit() const;

protected:
    void CreateControl() override;

private:
    void TextEdited(const QString &Text);
    void ShowLinkName();

    bool m_modified = false;
    bool m_showing = false;
};
