#pragma once

#include "platform/controls/control.h"

#include <QPoint>

namespace qv {

// A bar between aligned controls ("TSplitter"): dragging it resizes the control aligned to the same
// side right before it, never below MinSize, and leaves at least MinSize for the rest.
class Splitter : public Control {
    Q_OBJECT
    Q_PROPERTY(bool AutoSnap READ autoSnap WRITE setAutoSnap)
    Q_PROPERTY(bool Beveled READ beveled WRITE setBeveled)
    Q_PROPERTY(int MinSize READ minSize WRITE setMinSize)
    Q_PROPERTY(qv::ControlTypes::TResizeStyle ResizeStyle READ resizeStyle WRITE setResizeStyle)
    Q_CLASSINFO("Default:Align", "alLeft")
    Q_CLASSINFO("Default:Cursor", "crHSplit")
    Q_CLASSINFO("Default:AutoSnap", "True")
    Q_CLASSINFO("Default:Beveled", "False")
    Q_CLASSINFO("Default:MinSize", "30")
    Q_CLASSINFO("Default:ResizeStyle", "rsPattern")
    Q_CLASSINFO("Unpublished:Anchors", "True")
    Q_CLASSINFO("Unpublished:BiDiMode", "True")
    Q_CLASSINFO("Unpublished:DragCursor", "True")
    Q_CLASSINFO("Unpublished:DragKind", "True")
    Q_CLASSINFO("Unpublished:DragMode", "True")
    Q_CLASSINFO("Unpublished:Enabled", "True")
    Q_CLASSINFO("Unpublished:Font", "True")
    Q_CLASSINFO("Unpublished:ParentBiDiMode", "True")
    Q_CLASSINFO("Unpublished:ParentFont", "True")
    Q_CLASSINFO("Unpublished:ParentShowHint", "True")
    Q_CLASSINFO("Unpublished:ShowHint", "True")

public:
    explicit Splitter(Component *owner = nullptr);

    bool autoSnap() const { return m_autoSnap; }
    void setAutoSnap(bool value) { m_autoSnap = value; }
    bool beveled() const { return m_beveled; }
    void setBeveled(bool value);
    int minSize() const { return m_minSize; }
    void setMinSize(int value) { m_minSize = qMax(1, value); }
    ControlTypes::TResizeStyle resizeStyle() const { return m_resizeStyle; }
    void setResizeStyle(ControlTypes::TResizeStyle value) { m_resizeStyle = value; }

    // The control that dragging resizes: the one aligned to the same side that touches the splitter
    // on the side it is aligned to; nullptr when there is none.
    Control *resizedControl() const;
    // Moves the splitter by delta pixels (towards right or bottom when positive), as a drag would.
    void moveBy(int delta);

    void paint(QPainter &painter) override;
    void mousePressed(QMouseEvent *event) override;
    void mouseMoved(QMouseEvent *event) override;
    void mouseReleased(QMouseEvent *event) override;

private:
    bool horizontal() const;

    bool m_autoSnap = true;
    bool m_beveled = false;
    int m_minSize = 30;
    ControlTypes::TResizeStyle m_resizeStyle = ControlTypes::rsPattern;
    bool m_dragging = false;
    QPoint m_dragStart;
};

} // namespace qv
