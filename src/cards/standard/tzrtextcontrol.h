#pragma once

#include "cards/standard/teditmask.h"
#include "cards/standard/tzrcustomtextcontrol.h"

// The text control: a line edit with the stored layouts' edit mask (see TEditMask), a password
// character and a length limit. A masked value is read from the display by the mask's rules; a text
// that leaves required positions of the mask unfilled does not validate.
class TZRTextControl : public TZRCustomTextControl {
    Q_OBJECT
    Q_PROPERTY(QChar PasswordChar READ GetPasswordChar WRITE SetPasswordChar)
    Q_PROPERTY(TextEncryptTypes::TTextEncryptMethod Encrypt READ GetEncrypt WRITE SetEncrypt)
    Q_CLASSINFO("Default:Encrypt", "teNone")

public:
    Q_INVOKABLE explicit TZRTextControl(qv::Component *owner);
    ~TZRTextControl() override;

    TControlClass GetControlClass() const override;
    void SetPasswordChar(QChar Value) override;
    QChar GetPasswordChar() const override;
    QString GetEditMask() const override;
    void SetEditMask(const QString &Value) override;
    QString GetText() const override;
    void SetText(const QString &Value) override;
    void SetModified(bool Value) override;
    int GetMaxLength() const override;
    void SetMaxLength(int Value) override;
    bool ValidateValue() override;

    TTextEncryptMethod GetEncrypt() const { return Encrypt; }
    void SetEncrypt(TTextEncryptMethod Value) { Encrypt = Value; }
    const TEditMask &Mask() const { return m_mask; }

private:
    // The edit's text with the mask's blanks in place.
    QString MaskDisplay() const;

    QString m_editMask;
    TEditMask m_mask;
    QChar m_passwordChar;
    int m_maxLength = 0;
};
