#pragma once

#include "cards/card/tfrminstancecard.h"
#include "cards/framework/tzrattributecontrol.h"

class TQELRVStyleEdit;

// The card control of a style attribute: the style editor frame holds the attribute's style text.
// Null when the frame holds no style; changed when the user changed the sheet since the last SetValue.
// With the rich-text converter on, the card stores the style text beside the value and the value is the
// CSS of its styles.
class TZRRVStyleControl : public TZRAttributeControl, public IZRRichTextCardControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZRRVStyleControl(qv::Component *owner);
    ~TZRRVStyleControl() override;

    TQELRVStyleEdit *StyleEdit() const;

    TControlClass GetControlClass() const override;
    QVariant GetValue() const override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;
    bool IsNull() const override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;

    void SetConverterSettings(const QStringList *) override {}
    QString TextBrowseTypeAlias() const override { return QString(); }
    QString TextTypeAlias() const override { return QString(); }
    QString RichStorageText() const override;
    // The CSS of the style text; a style the converter cannot read stops the save with its message.
    QString RichHtmlText() override;

protected:
    void CreateControl() override;

private:
    bool m_modified = false;
};

// Registers the control for string and text attributes, at its place among the card controls.
void RegisterRVStyleControl();
