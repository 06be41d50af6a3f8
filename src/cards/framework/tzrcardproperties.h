#pragma once

#include "cards/framework/tzrcomponent.h"

// The card's own settings inside a stored layout: an invisible component that the card designer shows
// as a 24 x 24 glyph button. Its name is always "CardProperties"; renaming it is ignored.
class TZRCardProperties : public TZRComponent {
    Q_OBJECT
    // The name stays "CardProperties": a rename through the property is ignored.
    Q_PROPERTY(QString Name READ name WRITE SetFixedName STORED false)
    Q_PROPERTY(bool PromptSaveOnClose READ PromptSaveOnClose WRITE SetPromptSaveOnClose)
    Q_CLASSINFO("Default:PromptSaveOnClose", "False")

public:
    static inline const QString FixedName = QStringLiteral("CardProperties");

    explicit TZRCardProperties(qv::Component *owner);
    ~TZRCardProperties() override;

    TControlClass GetControlClass() const override;
    void CreateControl() override;
    void ArrangeControls() override;

    // Whether closing a changed card asks before saving.
    bool PromptSaveOnClose() const { return m_promptSaveOnClose; }
    void SetPromptSaveOnClose(bool Value) { m_promptSaveOnClose = Value; }

    // Ignores the name given and keeps (or takes back) the fixed one.
    void SetFixedName(const QString &Ignored);

protected:
    void loaded() override;

private:
    bool m_promptSaveOnClose = false;
};
