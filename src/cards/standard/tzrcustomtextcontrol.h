#pragma once

#include "cards/standard/textencrypt.h"
#include "cards/framework/tzrattributecontrol.h"

class QLineEdit;

// A single-line text control whose value may be stored protected (Encrypt): a loaded value is shown
// through DecryptTextValue and returned as it stands while unmodified, so a stored digest is never
// digested again; a modified text goes through EncryptTextValue. On a new instance (IdInstance 0) a
// non-empty text is protected even when a program set it, since the card saves every value there.
// Blank text is Null; any other text is returned untrimmed. The inner control is a QLineEdit.
class TZRCustomTextControl : public TZRAttributeControl {
    Q_OBJECT
    Q_PROPERTY(QString EditMask READ GetEditMask WRITE SetEditMask)
    Q_PROPERTY(int MaxLength READ GetMaxLength WRITE SetMaxLength)

public:
    explicit TZRCustomTextControl(qv::Component *owner);
    ~TZRCustomTextControl() override;

    virtual void SetPasswordChar(QChar Value) = 0;
    virtual QChar GetPasswordChar() const = 0;
    virtual QString GetEditMask() const = 0;
    virtual void SetEditMask(const QString &Value) = 0;
    virtual QString GetText() const = 0;
    virtual void SetText(const QString &Value) = 0;
    virtual void SetModified(bool Value) = 0;
    virtual int GetMaxLength() const = 0;
    virtual void SetMaxLength(int Value) = 0;

    TTextEncryptMethod Encrypt = TextEncryptTypes::teNone;

    QVariant GetValue() const override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool CanStretch() const override;

    QLineEdit *Edit() const;

protected:
    void CreateControl() override;
};
