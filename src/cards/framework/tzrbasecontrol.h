#pragma once

#include "cards/framework/tzrcustomcontrol.h"
#include "cards/framework/zrtypes.h"

#include <QVariant>

class QKeyEvent;
class QLabel;
class QMouseEvent;
class TZRDerivedControl;

// A card control bound to an attribute, base or related, by its alias (AttribAlias). It owns a
// caption label beside or above its inner control (LabelPosition, LeftMargin), shows the label in
// bold while the attribute is required and editable, paints a changed value in ChangedColor, checks
// the value when the focus leaves the inner control and reports every change through Change.
//
// A value loaded by the card is "unchanged" (GetModified false, the layout's font colour); an edit by
// the user or a value set as new is "changed" until the next load or AfterSave. A descendant connects
// its editor's change notification to Change: a value set by program (SetValue, SetNewValue, a script)
// then reports a change as an edit does, and the card clears its own modified flag after loading.
// While the card loads it brackets the control with BeginUpdate/EndUpdate; UpdateFinished marks the end.
class TZRBaseControl : public TZRCustomControl {
    Q_OBJECT
    Q_PROPERTY(QString AttribAlias READ GetAttribAlias WRITE SetAttribAlias)
    Q_PROPERTY(bool Required READ GetRequired WRITE SetRequired)
    Q_PROPERTY(ZRTypes::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LeftMargin READ LeftMargin WRITE SetLeftMargin)
    Q_PROPERTY(qv::ControlTypes::TColor ChangedColor READ ChangedColor WRITE SetChangedColor)
    Q_PROPERTY(bool ControlReadOnly READ GetControlReadOnly WRITE SetControlReadOnly)
    Q_CLASSINFO("Default:Required", "False")

public:
    // The alias by which a control asks the card for the card itself.
    static inline const QString ParentFormAlias = QStringLiteral("__^^ParentForm@%__");

    explicit TZRBaseControl(qv::Component *owner);
    ~TZRBaseControl() override;

    // Ask the card for a value taken from another instance.
    std::function<void(TZRBaseControl *Sender, TZRDerivedControl *DerivedControl, QString &Text, int &Id, const QString &Alias)> OnSelectValue;
    // Ask the card to add an instance to a related-attribute control.
    std::function<void(TZRBaseControl *Sender, TZRDerivedControl *DerivedControl, const QString &Text, int &Id, const QString &Alias)> OnAddLinkedValue;
    // Fired by Change (the card sets its modified flag).
    std::function<void(TZRBaseControl *Sender)> OnChanged;
    // Ask the card to save the instance.
    std::function<void(TZRBaseControl *Sender)> OnSaveInstance;
    // The control's own exit event, fired after a successful validation.
    std::function<void(TZRBaseControl *Sender)> OnExit;
    std::function<void(TZRBaseControl *Sender, int IdInstance, QString &Name)> OnGetInstanceName;

    // Virtual operations in the order of the class's table.
    virtual void UpdateValueColor();
    virtual bool GetControlReadOnly() const;
    virtual void SetControlReadOnly(bool Value);
    virtual void SetAttribAlias(const QString &Value);
    virtual QString GetAttribAlias() const;
    virtual bool GetRequired() const;
    virtual bool GetReadOnly() const = 0;
    virtual bool IsNull() const = 0;
    virtual bool GetModified() const = 0;
    // False for single-line editors: the inner control keeps its height and shows its full text as a
    // hint when the text is wider than the control.
    virtual bool CanStretch() const;
    virtual void SetIdInstance(int Id);
    // After a value change: OnChanged, ControlChanged on every card component of the owner, the change
    // handler, the value colour and the hint of a truncated text, in this order.
    virtual void Change();
    virtual void ControlMouseDown(QMouseEvent *Event);
    // When the value was changed and does not validate, the focus goes back to the control and the
    // exit is abandoned (false); true otherwise.
    virtual bool CheckValue();
    virtual void ControlEnter();
    virtual void ControlKeyPress(QKeyEvent *Event);
    virtual void ControlKeyDown(QKeyEvent *Event);
    virtual void SetRequired(bool Value);
    virtual void SetReadOnly(bool Value);
    virtual void UpdateFinished();
    virtual bool ValidateValue();
    // True for a control whose exit check the card's save repeats: leaving the card's layout (for its
    // buttons, its window's close button, another window, a box) then leaves the check to the save, so
    // that "Отмена" and closing without saving are never held up by it.
    virtual bool ChecksAgainOnSave() const;
    // Shows the inner control alone in a maximised modal window (not again while it shows).
    virtual void Maximize();
    virtual bool IsChanged() const;
    // Called on every control after the card saved the instance.
    virtual void AfterSave();

    QString GetCaption() const override;
    void SetCaption(const QString &Value) override;
    void ArrangeControls() override;

    void BeginUpdate();
    // Never below 0; UpdateFinished when the count returns to 0.
    void EndUpdate();
    bool IsUpdating() const { return m_updateCount > 0; }
    int UpdateCount() const { return m_updateCount; }

    // The value of another card control: an attribute control's value, a related-attribute control's
    // first linked id, Null for anything else or nothing found.
    QVariant GetAttribValue(const QString &Alias);
    // The card component bound to the alias through OnFindControl; nullptr without a handler.
    QObject *FindControl(const QString &Alias);
    void DoSelectValue(TZRDerivedControl *DerivedControl, QString &Text, int &Id, const QString &Alias);
    void DoAddLinkedValue(TZRDerivedControl *DerivedControl, const QString &Text, int &Id, const QString &Alias);
    // Brings the control's tab sheets to the front and focuses the control and its inner control.
    void SetFocus();

    int IdInstance() const { return m_idInstance; }
    int IdBaseType() const { return m_idBaseType; }
    void SetIdBaseType(int Value) { m_idBaseType = Value; }
    TLabelPosition LabelPosition() const { return m_labelPosition; }
    void SetLabelPosition(TLabelPosition Value);
    int LeftMargin() const { return m_leftMargin; }
    void SetLeftMargin(int Value);
    qv::ControlTypes::TColor ChangedColor() const { return m_changedColor; }
    void SetChangedColor(qv::ControlTypes::TColor Value) { m_changedColor = Value; }
    qv::ControlTypes::TColor DefaultFontColor() const { return m_defaultFontColor; }
    QLabel *CaptionLabel() const { return m_captionLabel; }

protected:
    void Initialize() override;
    void CreateControl() override;
    void loaded() override;
    void fontChanged() override;
    // Placed on a design surface, the control shows its alias (also one read before the surface came).
    void designStateChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The exit of the inner control: validation, then OnExit.
    void ControlExit();
    // The hint of a single-line editor whose text is wider than the editor.
    void UpdateTruncatedHint();
    // The text of the inner control (an editor's, a button's or a combo box's).
    QString ControlText() const;
    // The label font: the component's, bold when asked.
    void UpdateLabelFont(bool Bold);
    // Frees the caption label for a control that shows its caption itself.
    void FreeCaptionLabel();

private:
    QString m_attribAlias;
    bool m_maximizing = false;
    bool m_required = false;
    int m_idInstance = 0;
    int m_updateCount = 0;
    TLabelPosition m_labelPosition = ZRTypes::lpTop;
    int m_leftMargin = 0;
    qv::ControlTypes::TColor m_changedColor = qv::ControlTypes::clBlack;
    qv::ControlTypes::TColor m_defaultFontColor = qv::ControlTypes::clBlack;
    bool m_controlReadOnly = false;
    int m_idBaseType = 0;
    bool m_validating = false;
    QLabel *m_captionLabel = nullptr;
    bool m_labelBold = false;
    bool m_arranging = false;
};
