#pragma once

#include "cards/dataaware/zrdbobj.h"

#include <QChar>
#include <QStringList>

class QLineEdit;
class TQELCheckBox;
class TQELEdit;
class TQELcxComboBox;

// A data-aware card control on a one-line edit (TQELEdit): the field's display text while the control
// is not being edited, its edit text while it is.
class TZRDBTextControl : public TZRDBControl {
    Q_OBJECT
    Q_PROPERTY(qv::ControlTypes::TBorderStyle ControlBorderStyle READ GetControlBorderStyle WRITE SetControlBorderStyle)
    Q_PROPERTY(QChar PasswordChar READ PasswordChar WRITE SetPasswordChar)
    Q_CLASSINFO("Unpublished:ControlBevelEdges", "False")
    Q_CLASSINFO("Unpublished:ControlBevelInner", "False")
    Q_CLASSINFO("Unpublished:ControlBevelKind", "False")
    Q_CLASSINFO("Unpublished:ControlBevelOuter", "False")
    Q_CLASSINFO("Unpublished:ControlBevelWidth", "False")
    Q_CLASSINFO("Unpublished:ControlBorderWidth", "False")
    Q_CLASSINFO("Default:ControlBorderStyle", "bsSingle")

public:
    explicit TZRDBTextControl(qv::Component *owner);
    ~TZRDBTextControl() override;

    // Fired after every change of the text (by the user or by the data shown).
    std::function<void(TZRDBTextControl *Sender)> OnChange;

    // New operations, in the order of the class's table.
    virtual qv::ControlTypes::TBorderStyle GetControlBorderStyle() const;
    virtual void ShowFieldText(bool DisplayMode);
    virtual void SetControlBorderStyle(qv::ControlTypes::TBorderStyle Value);
    virtual QString GetText() const;
    virtual void SetText(const QString &Value);

    TControlClass GetControlClass() const override;
    void UpdateData() override;
    void DataChange(bool DisplayMode) override;
    void FieldChanged() override;
    bool IsNull() const override;
    bool CheckValue() override;
    bool CanStretch() const override;
    bool GetControlReadOnly() const override;
    void SetControlReadOnly(bool Value) override;

    // The inner one-line edit; nullptr for the memo.
    TQELEdit *Edit() const;
    QChar PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(QChar Value);

protected:
    void CreateControl() override;
    void ControlTextChanged();
    // The alignment shown for the field: numbers to the right.
    static Qt::Alignment FieldAlignment(const qv::data::Field *Field);
    virtual void SetTextAlignment(Qt::Alignment Value);
    virtual Qt::Alignment TextAlignment() const;
    // Drops a typed character other than a control character, a digit or the separator, with a beep.
    void PassDigitsAnd(QKeyEvent *Event, QChar Separator);
    // The result of a normalising check: the normalised text shown, or the focus back on the text.
    bool TakeNormalizedText(bool Ok, const QString &Text);

private:
    QChar m_passwordChar;
    qv::ControlTypes::TBorderStyle m_borderStyle = qv::ControlTypes::bsSingle;
};

// A date typed as day, month and year with DateSeparator between them ("dd.mm.yyyy"); the right mouse
// button opens the calendar. Writing a date-time field keeps its time of day.
class TZRDBDateControl : public TZRDBTextControl {
    Q_OBJECT
    Q_PROPERTY(QChar DateSeparator READ DateSeparator WRITE SetDateSeparator)

public:
    explicit TZRDBDateControl(qv::Component *owner);

    QChar DateSeparator() const { return m_dateSeparator; }
    void SetDateSeparator(QChar Value) { m_dateSeparator = Value; }
    // "dd" + separator + "MM" + separator + "yyyy".
    QString DateFormat() const;

    void ControlMouseDown(QMouseEvent *Event) override;
    void ControlKeyPress(QKeyEvent *Event) override;
    bool ValidateValue() override;
    void ShowFieldText(bool DisplayMode) override;
    void UpdateData() override;

private:
    QChar m_dateSeparator;
};

// A time of day typed as "hh:nn"; "00:00" counts as no value.
class TZRDBTimeControl : public TZRDBTextControl {
    Q_OBJECT
public:
    explicit TZRDBTimeControl(qv::Component *owner);

    void ControlKeyPress(QKeyEvent *Event) override;
    bool ValidateValue() override;
    bool IsNull() const override;
    void ShowFieldText(bool DisplayMode) override;
    void UpdateData() override;
};

// The id field of a vocabulary control: by the "value" to "id" name rule (a field that must hold 64-bit
// integers) or by the field's KeyFields (a numeric field), tried in the given order.
qv::data::Field *ZRVocIdField(qv::data::Field *Field, bool KeyFieldsFirst);

// A text chosen from a vocabulary: the right mouse button asks OnVocabulary for a value, a typed text is
// checked by it; the chosen id goes into the id field beside the text field.
class TZRDBVocControl : public TZRDBTextControl {
    Q_OBJECT
public:
    explicit TZRDBVocControl(qv::Component *owner);

    // Validate false: the user asks for the vocabulary; true: the typed text is checked. True accepts
    // Id and Text.
    std::function<bool(TZRDBVocControl *Sender, qint64 &Id, QString &Text, bool Validate)> OnVocabulary;

    qv::data::Field *IdField() const;
    qint64 CurrentId() const;
    bool Chosen() const { return m_chosen; }

    void ControlMouseDown(QMouseEvent *Event) override;
    bool ValidateValue() override;
    void Change() override;

private:
    void WriteId(qint64 Id);
    bool m_chosen = false;
};

// A multi-line text field.
class TZRDBMemoControl : public TZRDBTextControl {
    Q_OBJECT
    Q_PROPERTY(TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE SetWantTabs)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE SetWantReturns)
    Q_CLASSINFO("Default:ScrollBars", "ssVertical")
    Q_CLASSINFO("Default:WordWrap", "True")
    Q_CLASSINFO("Default:WantTabs", "False")
    Q_CLASSINFO("Default:WantReturns", "True")

public:
    enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
    Q_ENUM(TScrollStyle)

    explicit TZRDBMemoControl(qv::Component *owner);

    TControlClass GetControlClass() const override;
    QString GetText() const override;
    void SetText(const QString &Value) override;
    bool GetControlReadOnly() const override;
    void SetControlReadOnly(bool Value) override;
    bool CanStretch() const override;
    void ControlKeyPress(QKeyEvent *Event) override;
    void SetControlBorderStyle(qv::ControlTypes::TBorderStyle Value) override;

    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool Value);
    bool WantTabs() const { return m_wantTabs; }
    void SetWantTabs(bool Value);
    bool WantReturns() const { return m_wantReturns; }
    void SetWantReturns(bool Value) { m_wantReturns = Value; }

protected:
    void CreateControl() override;
    void SetTextAlignment(Qt::Alignment Value) override;
    Qt::Alignment TextAlignment() const override;

private:
    TScrollStyle m_scrollBars = ssVertical;
    bool m_wordWrap = true;
    bool m_wantTabs = false;
    bool m_wantReturns = true;
};

// A check box over a field: a Boolean field takes the checked state, any other field ValueChecked or
// ValueUnchecked as its text. The box carries the caption itself (no caption label).
class TZRDBCheckBox : public TZRDBControl {
    Q_OBJECT
    Q_PROPERTY(QString ValueChecked READ ValueChecked WRITE SetValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ ValueUnchecked WRITE SetValueUnchecked)

public:
    explicit TZRDBCheckBox(qv::Component *owner);

    TQELCheckBox *CheckBox() const;
    const QString &ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString &Value) { m_valueChecked = Value; }
    const QString &ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString &Value) { m_valueUnchecked = Value; }

    TControlClass GetControlClass() const override;
    QString GetCaption() const override;
    void SetCaption(const QString &Value) override;
    void ArrangeControls() override;
    void UpdateData() override;
    void DataChange(bool DisplayMode) override;
    void SetControlReadOnly(bool Value) override;
    qv::ControlTypes::TColor GetEditColor() const override;
    void ControlKeyPress(QKeyEvent *Event) override;
    bool CanStretch() const override;

protected:
    void CreateControl() override;

private:
    QString m_valueChecked;
    QString m_valueUnchecked;
    bool m_clicksDisabled = false;
};

// A fixed list whose value is the position of the chosen item (from 1, or from 0 when an empty first
// item stands for no value). While the control cannot be edited a read-only edit shows the item text in
// place of the list.
class TZRDBComboControl : public TZRDBControl {
    Q_OBJECT
    Q_PROPERTY(qv::ControlTypes::TBorderStyle ControlBorderStyle READ GetControlBorderStyle WRITE SetControlBorderStyle)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_CLASSINFO("Unpublished:ControlBevelEdges", "False")
    Q_CLASSINFO("Unpublished:ControlBevelInner", "False")
    Q_CLASSINFO("Unpublished:ControlBevelKind", "False")
    Q_CLASSINFO("Unpublished:ControlBevelOuter", "False")
    Q_CLASSINFO("Unpublished:ControlBevelWidth", "False")
    Q_CLASSINFO("Unpublished:ControlBorderWidth", "False")
    Q_CLASSINFO("Default:ControlBorderStyle", "bsSingle")

public:
    explicit TZRDBComboControl(qv::Component *owner);
    ~TZRDBComboControl() override;

    // Fired after a value chosen by the user (not for values shown nor for arrow navigation).
    std::function<void(TZRDBComboControl *Sender)> OnChange;

    virtual QString GetValueText() const;
    virtual void SetValueText(const QString &Text);

    TQELcxComboBox *Combo() const;
    QLineEdit *ReadOnlyEdit() const { return m_readOnlyEdit; }
    QStringList Items() const;
    void SetItems(const QStringList &Value);
    qv::ControlTypes::TBorderStyle GetControlBorderStyle() const { return m_borderStyle; }
    void SetControlBorderStyle(qv::ControlTypes::TBorderStyle Value);

    TControlClass GetControlClass() const override;
    void UpdateData() override;
    void DataChange(bool DisplayMode) override;
    void EditingChange(bool Editable) override;
    void SetControlReadOnly(bool Value) override;
    void ArrangeControls() override;
    void SetControlColor(qv::ControlTypes::TColor Value) override;
    void SetControlFont(const qv::Font &Value) override;
    bool CanStretch() const override;
    void ControlKeyPress(QKeyEvent *Event) override;
    void ControlKeyDown(QKeyEvent *Event) override;
    void SetAttribAlias(const QString &Value) override;

protected:
    void CreateControl() override;
    bool IsValidChar(QChar Ch) const override;
    // Before the list drops down.
    virtual void PopupInit();
    void ComboChanged();

private:
    QLineEdit *m_readOnlyEdit = nullptr;
    qv::ControlTypes::TBorderStyle m_borderStyle = qv::ControlTypes::bsSingle;
};

// A list of vocabulary entries filled by OnFillItems (each item's data its id); the value is the id in
// the id field beside the text field.
class TZRDBVocComboControl : public TZRDBComboControl {
    Q_OBJECT
public:
    explicit TZRDBVocComboControl(qv::Component *owner);

    std::function<void(TZRDBVocComboControl *Sender, TQELcxComboBox *Combo)> OnFillItems;

    qv::data::Field *IdField() const;
    qint64 CurrentId() const;
    // Fills the list once: OnFillItems, an empty item for 0 first, the item of the current id chosen.
    void FillItems();

    QString GetValueText() const override;
    void SetValueText(const QString &Text) override;
    void DataChange(bool DisplayMode) override;
    bool ValidateValue() override;

protected:
    void PopupInit() override;
};

// Registers the eight data-aware controls in their list.
void RegisterDBControls();
