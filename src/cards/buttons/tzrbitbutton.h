#pragma once

#include "cards/framework/tzrcustombutton.h"

Q_MOC_INCLUDE("platform/controls/picture.h")

namespace qv {
class Picture;
}

// A card push button with a glyph beside its caption (Glyph.Data, its lower-left pixel colour
// transparent).
class TZRBitButton : public TZRCustomButton {
    Q_OBJECT
    Q_PROPERTY(qv::Picture *Glyph READ Glyph)

public:
    Q_INVOKABLE explicit TZRBitButton(qv::Component *owner);
    ~TZRBitButton() override;

    TControlClass GetControlClass() const override;
    qv::Picture *Glyph() const { return m_glyph; }

private:
    void GlyphChanged();

    qv::Picture *m_glyph;
};
