/*
 * Declares the panel's published properties and their stream defaults, and hides inherited
 * properties through class info. BorderStyle is the one value the panel's own code reads, in
 * painting and in the margins, and setting it realigns the children and repaints. The FullRepaint
 * and Locked setters just store their values.
 */
#pragma once

#include "platform/controls/wincontrol.h"

namespace qv {

// The panel: a container with an outer and an inner bevel, a border of its own colour between
// them, and a caption. It is the base of the card controls, which publish only the panel
// properties listed here; Panel publishes the rest.
class CustomPanel : public WinControl {
    Q_OBJECT
    Q_PROPERTY(qv::ControlTypes::TBorderStyle BorderStyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(bool FullRepaint READ fullRepaint WRITE setFullRepaint)
    Q_PROPERTY(bool Locked READ locked WRITE setLocked)
    Q_CLASSINFO("Default:Alignment", "taCenter")
    Q_CLASSINFO("Default:BevelInner", "bvNone")
    Q_CLASSINFO("Default:BevelOuter", "bvRaised")
    Q_CLASSINFO("Default:BorderStyle", "bsNone")
    Q_CLASSINFO("Default:Color", "clBtnFace")
    Q_CLASSINFO("Default:ParentColor", "False")
    Q_CLASSINFO("Default:FullRepaint", "True")
    Q_CLASSINFO("Default:Locked", "False")
    Q_CLASSINFO("Default:UseDockManager", "True")
    Q_CLASSINFO("Unpublished:Caption", "False")
    Q_CLASSINFO("Unpublished:BiDiMode", "True")
    Q_CLASSINFO("Unpublished:Constraints", "True")
    Q_CLASSINFO("Unpublished:DragCursor", "True")
    Q_CLASSINFO("Unpublished:DragKind", "True")
    Q_CLASSINFO("Unpublished:DragMode", "True")
    Q_CLASSINFO("Unpublished:Enabled", "True")
    Q_CLASSINFO("Unpublished:ParentBiDiMode", "True")
    Q_CLASSINFO("Unpublished:ParentColor", "True")
    Q_CLASSINFO("Unpublished:ParentShowHint", "True")
    Q_CLASSINFO("Unpublished:ShowHint", "True")
    Q_CLASSINFO("Unpublished:BevelEdges", "True")
    Q_CLASSINFO("Unpublished:BevelKind", "True")
    Q_CLASSINFO("Unpublished:Ctl3D", "True")
    Q_CLASSINFO("Unpublished:ParentCtl3D", "True")
    Q_CLASSINFO("Unpublished:DoubleBuffered", "True")
    Q_CLASSINFO("Unpublished:DockSite", "True")
    Q_CLASSINFO("Unpublished:UseDockManager", "True")
    Q_CLASSINFO("Unpublished:ParentBackground", "True")
    Q_CLASSINFO("Unpublished:FullRepaint", "True")
    Q_CLASSINFO("Unpublished:Locked", "True")

public:
    // The constructor sets the values named in the Default entries above (alignment, bevels,
    // colour, ParentColor, UseDockManager), so the two must change together.
    explicit CustomPanel(Component *owner = nullptr);

    // Returning true lets child controls be placed inside the panel.
    bool acceptsControls() const override { return true; }

    ControlTypes::TBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(ControlTypes::TBorderStyle value);
    bool fullRepaint() const { return m_fullRepaint; }
    // Only stores the value; painting here does not read it.
    void setFullRepaint(bool value) { m_fullRepaint = value; }
    bool locked() const { return m_locked; }
    void setLocked(bool value) { m_locked = value; }

    void paint(QPainter &painter) override;

protected:
    QMargins bevelMargins() const override;

private:
    // These start values agree with the Default:BorderStyle, Default:FullRepaint and
    // Default:Locked entries; if one changed without the other, the declared default would no
    // longer match the real start value.
    ControlTypes::TBorderStyle m_borderStyle = ControlTypes::bsNone;
    bool m_fullRepaint = true;
    bool m_locked = false;
};

} // namespace qv
