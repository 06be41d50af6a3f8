#pragma once

#include "shell/tfocusedtextaction.h"

// Types one symbol into the focused text control, replacing its selection: the character CharCode (a
// code of code page 1251) when it is not 0, else the text CharString. The two exclude each other.
// Enabled while a text control that can be changed has the focus and is showing.
class TInsertCharAction : public TFocusedTextAction {
    Q_OBJECT
    Q_PROPERTY(int CharCode READ CharCode WRITE SetCharCode)
    Q_PROPERTY(QString CharString READ CharString WRITE SetCharString)
public:
    explicit TInsertCharAction(QObject *parent = nullptr);

    int CharCode() const { return m_charCode; }
    // A code other than 0 clears CharString.
    void SetCharCode(int code);
    const QString &CharString() const { return m_charString; }
    // A text that is not empty sets CharCode to 0.
    void SetCharString(const QString &text);
    // The text the action types.
    QString InsertedText() const;

protected:
    bool EnabledFor(QWidget *control) const override;
    void ExecuteTarget(QWidget *control) override;

private:
    int m_charCode = 0;
    QString m_charString;
};
