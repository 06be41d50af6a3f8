/*
 * Makes the card's glyph button a push button and shows the glyph's picture data on it again each
 * time the glyph changes.
 */
#include "cards/buttons/tzrbitbutton.h"

#include "platform/controls/picture.h"

#include <QAbstractButton>
#include <QPushButton>

TZRBitButton::TZRBitButton(qv::Component *owner) : TZRCustomButton(owner), m_glyph(new qv::Picture(this))
{
    connect(m_glyph, &qv::Picture::changed, this, [this] { GlyphChanged(); });
}

TZRBitButton::~TZRBitButton() = default;

TZRComponent::TControlClass TZRBitButton::GetControlClass() const
{
    return &ControlClassOf<QPushButton>;
}

void TZRBitButton::GlyphChanged()
{
    ShowGlyph(qobject_cast<QAbstractButton *>(Control()), m_glyph->data());
}
