#pragma once

#include "cards/framework/tzrderivedcontrol.h"

class TQELButtonEdit;

// The text control of a single link: the linked instance's name in a button edit with the buttons
// Open (the linked instance's card), Remove (clears the link) and Choose (the card's instance
// selection; the default button, also Ctrl+Enter). The text is never typed.
class TZRDerivedTextControl : public TZRDerivedControl {
    Q_OBJECT
    Q_CLASSINFO("IsMultiple", "False")

public:
    enum TButton { btnOpen = 0, btnRemove = 1, btnChoose = 2 };

    Q_INVOKABLE explicit TZRDerivedTextControl(qv::Component *owner);
    ~TZRDerivedTextControl() override;

    TControlClass GetControlClass() const override;
    TQELButtonEdit *Edit() const;

    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool GetModified() const override;
    void SetModified(bool Value) override;
    // Replaces the link (Id above 0 only).
    void AddValue(int Id, const QString &Name) override;
    void Delete(int Index) override;
    bool CanStretch() const override;

    // The buttons' actions.
    void OpenLink();
    void RemoveLink();
    void ChooseLink();
    // Shows the link's name and the buttons that apply.
    void UpdateDisplay();

protected:
    void Initialize() override;
    void CreateControl() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_modified = false;
    bool m_readOnly = false;
};
