#pragma once

#include "cards/standard/tzrstandardtextcontrol.h"

#include <QDate>

// A date typed as digits with DateSeparator between day, month and four-digit year (the user's date
// separator at first, whatever the locale uses elsewhere). Only digits and the separator can be typed
// (control characters such as Backspace edit as usual); leaving the control completes the text
// ("5" is the fifth of this month) or keeps the focus when it is no date; the right mouse button opens
// the calendar. The value is the date at midnight, Null for an empty text.
class TZRStandardDateControl : public TZRStandardTextControl {
    Q_OBJECT
    Q_PROPERTY(QChar DateSeparator READ DateSeparator WRITE SetDateSeparator)

public:
    Q_INVOKABLE explicit TZRStandardDateControl(qv::Component *owner);
    ~TZRStandardDateControl() override;

    // Raises ECardError "'<text>' не является допустимой датой" for a text that is no date.
    QVariant GetValue() const override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;
    bool ValidateValue() override;
    void ControlKeyPress(QKeyEvent *Event) override;
    void ControlMouseDown(QMouseEvent *Event) override;

    QChar DateSeparator() const { return m_dateSeparator; }
    void SetDateSeparator(QChar Value);
    // The date of a text of day, month and year joined by the separator; an invalid date when it is none.
    QDate TextToDate(const QString &Text) const;
    QString DateToText(const QDate &Date) const;

    // The calendar: gets the starting date, true with the chosen date on OK. Replaceable in tests.
    static std::function<bool(QWidget *Parent, QDate &Date)> &ChooseDate();

protected:
    void Initialize() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QChar m_dateSeparator;
    bool m_dropKey = false;
};
