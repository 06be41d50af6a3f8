/*
 * Declares a page scroller that keeps its scrolling settings as plain fields while acting as an
 * ordinary container. acceptsControls lets it hold children, and paint only fills the colour. None
 * of the setters touches the widget or asks for a repaint, so the values are only kept for reading
 * back.
 */
#pragma once

#include "platform/controls/wincontrol.h"

namespace qv {

// A strip that scrolls one windowed control ("TPageScroller"); here a plain container.
class PageScroller : public WinControl {
    Q_OBJECT
    Q_PROPERTY(bool AutoScroll READ autoScroll WRITE setAutoScroll)
    Q_PROPERTY(int ButtonSize READ buttonSize WRITE setButtonSize)
    Q_PROPERTY(qv::WinControl *Control READ control WRITE setControl)
    Q_PROPERTY(bool DragScroll READ dragScroll WRITE setDragScroll)
    Q_PROPERTY(int Margin READ margin WRITE setMargin)
    Q_PROPERTY(qv::ControlTypes::TPageScrollerOrientation Orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(int Position READ position WRITE setPosition)
    Q_CLASSINFO("Default:AutoScroll", "False")
    Q_CLASSINFO("Default:ButtonSize", "12")
    Q_CLASSINFO("Default:DragScroll", "True")
    Q_CLASSINFO("Default:Margin", "0")
    Q_CLASSINFO("Default:Orientation", "soHorizontal")
    Q_CLASSINFO("Default:Position", "0")
    Q_CLASSINFO("Unpublished:BevelEdges", "True")
    Q_CLASSINFO("Unpublished:BevelInner", "True")
    Q_CLASSINFO("Unpublished:BevelKind", "True")
    Q_CLASSINFO("Unpublished:BevelOuter", "True")
    Q_CLASSINFO("Unpublished:BevelWidth", "True")
    Q_CLASSINFO("Unpublished:BiDiMode", "True")
    Q_CLASSINFO("Unpublished:ParentBiDiMode", "True")
    Q_CLASSINFO("Unpublished:Ctl3D", "True")
    Q_CLASSINFO("Unpublished:ParentCtl3D", "True")
    Q_CLASSINFO("Unpublished:DoubleBuffered", "True")
    Q_CLASSINFO("Unpublished:DockSite", "True")
    Q_CLASSINFO("Unpublished:UseDockManager", "True")
    Q_CLASSINFO("Unpublished:ParentBackground", "True")

public:
    explicit PageScroller(Component *owner = nullptr);

    // Returning true lets the scroller hold children directly, whatever Control names.
    bool acceptsControls() const override { return true; }

    bool autoScroll() const { return m_autoScroll; }
    void setAutoScroll(bool value) { m_autoScroll = value; }
    int buttonSize() const { return m_buttonSize; }
    // A negative size is stored as 0, and Margin and Position are clamped the same way.
    // AutoScroll, DragScroll and Orientation are stored as given.
    void setButtonSize(int value) { m_buttonSize = qMax(0, value); }
    WinControl *control() const { return m_control.data(); }
    // Only the pointer is kept; the control is neither reparented nor moved into the scroller.
    void setControl(WinControl *value) { m_control = value; }
    bool dragScroll() const { return m_dragScroll; }
    void setDragScroll(bool value) { m_dragScroll = value; }
    int margin() const { return m_margin; }
    void setMargin(int value) { m_margin = qMax(0, value); }
    ControlTypes::TPageScrollerOrientation orientation() const { return m_orientation; }
    void setOrientation(ControlTypes::TPageScrollerOrientation value) { m_orientation = value; }
    int position() const { return m_position; }
    void setPosition(int value) { m_position = qMax(0, value); }

    void paint(QPainter &painter) override;

private:
    bool m_autoScroll = false;
    int m_buttonSize = 12;
    // QPointer clears itself when the referenced control is destroyed, so control() then returns
    // nullptr instead of a dangling pointer.
    QPointer<WinControl> m_control;
    bool m_dragScroll = true;
    int m_margin = 0;
    ControlTypes::TPageScrollerOrientation m_orientation = ControlTypes::soHorizontal;
    // The field initialisers match the Default class-info entries, so a newly built scroller
    // already holds every listed default.
    int m_position = 0;
};

} // namespace qv
