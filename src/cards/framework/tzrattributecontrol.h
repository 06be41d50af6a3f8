#pragma once

#include "cards/framework/tzrbasecontrol.h"
#include "qel_common/data/basetype.h"

// A card control holding the value of one base attribute of a TBaseType kind. The value is a
// QVariant: Null (a QVariant holding nullptr) when the attribute has none. GetValue and SetValue are
// invokable, so that code below the cards reaches them through the meta-object.
class TZRAttributeControl : public TZRBaseControl {
    Q_OBJECT
public:
    explicit TZRAttributeControl(qv::Component *owner);
    ~TZRAttributeControl() override;

    // The value kind of the bound attribute, set by the card.
    TBaseType DataType = btString;

    Q_INVOKABLE virtual QVariant GetValue() const = 0;
    // The value as text; empty for Null.
    virtual QString GetStringValue() const;
    // Loads a value without marking it changed; here only the inner font colour goes back to the
    // layout's. Descendants put the value into their editor and clear their modified flag.
    Q_INVOKABLE virtual void SetValue(const QVariant &Value);
    // An empty text loads Null, any other the text.
    virtual void SetStringValue(const QString &Text);
    // Loads the value and marks it changed (the changed colour; descendants set their modified flag).
    virtual void SetNewValue(const QVariant &Value);

    bool IsNull() const override;
    void SetReadOnly(bool Value) override;
};
