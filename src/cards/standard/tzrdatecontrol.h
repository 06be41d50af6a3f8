#pragma once

#include "cards/framework/tzrattributecontrol.h"

#include <QDateTime>

class QCalendarWidget;
class QLineEdit;

// A date typed in a line edit or picked on a calendar that drops down from the editor's button.
// Typed text is completed by CompleteDateText ("5" is the fifth of this month). Only an empty text
// (dots and blanks aside) is Null; a text that makes no date does not validate: a message says so, the
// focus stays and the card does not save, so the stored date is not lost. The value is the date at midnight.
class TZRDateControl : public TZRAttributeControl {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TZRDateControl(qv::Component *owner);
    ~TZRDateControl() override;

    TControlClass GetControlClass() const override;
    QVariant GetValue() const override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool CanStretch() const override;
    bool ValidateValue() override;
    // The card's save checks a date control's text again (TfrmInstanceCard::SaveValues).
    bool ChecksAgainOnSave() const override;

    QLineEdit *Edit() const;
    // Shows the calendar under the editor; nullptr from Calendar when none shows.
    void DropDown();
    QCalendarWidget *Calendar() const;

    // Whether the text stands for no date (empty once dots and blanks are gone).
    static bool IsEmptyDateText(const QString &Text);

protected:
    void CreateControl() override;
    // Whether the time of day is kept and shown.
    virtual bool KeepsTime() const;
    QString DisplayFormat() const;
    // The date the text makes; false when it makes none.
    bool TextToDate(const QString &Text, QDateTime &Value) const;

private:
    QCalendarWidget *m_calendar = nullptr;
    bool m_reporting = false;
};
