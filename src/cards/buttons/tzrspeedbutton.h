#pragma once

#include "cards/framework/tzrcustombutton.h"

Q_MOC_INCLUDE("platform/controls/picture.h")

namespace qv {
class Picture;
}

// A card speed button: flat or raised, with a glyph (Glyph.Data, its lower-left pixel colour
// transparent). Buttons of one GroupIndex above 0 under the same parent stay down when clicked, one at
// a time; AllowAllUp lets the down one come up again. GroupIndex 0 is a plain button that never stays down.
class TZRSpeedButton : public TZRCustomButton {
    Q_OBJECT
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(qv::Picture *Glyph READ Glyph)

public:
    Q_INVOKABLE explicit TZRSpeedButton(qv::Component *owner);
    ~TZRSpeedButton() override;

    TControlClass GetControlClass() const override;
    void ImportCompileTimeClass(qv::ps::ScriptHost &Host) override;

    bool Flat() const { return m_flat; }
    void SetFlat(bool Value);
    bool Down() const;
    // Down only within a group; the others of the group come up.
    void SetDown(bool Value);
    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool Value) { m_allowAllUp = Value; }
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int Value);
    qv::Picture *Glyph() const { return m_glyph; }

    // The click of the inner button before its handlers run: the group's rules for Down.
    void ToggleDown();
    // The other speed buttons of the same group under the same parent.
    QList<TZRSpeedButton *> GroupMembers() const;

protected:
    void CreateControl() override;
    void loaded() override;

private:
    void ApplyDown(bool Value);
    void GlyphChanged();

    qv::Picture *m_glyph;
    bool m_flat = false;
    bool m_down = false;
    bool m_allowAllUp = false;
    int m_groupIndex = 0;
};
