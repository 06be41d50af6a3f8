#pragma once

#include "platform/controls/wincontrol.h"

namespace qv {

// A captioned frame around child controls ("TGroupBox"); the children share the area below the caption.
class GroupBox : public WinControl {
    Q_OBJECT
    Q_CLASSINFO("Unpublished:Caption", "False")
    Q_CLASSINFO("Unpublished:BevelEdges", "True")
    Q_CLASSINFO("Unpublished:BevelInner", "True")
    Q_CLASSINFO("Unpublished:BevelKind", "True")
    Q_CLASSINFO("Unpublished:BevelOuter", "True")
    Q_CLASSINFO("Unpublished:BevelWidth", "True")
    Q_CLASSINFO("Unpublished:BorderWidth", "True")
    Q_CLASSINFO("Unpublished:DoubleBuffered", "True")
    Q_CLASSINFO("Unpublished:UseDockManager", "True")

public:
    explicit GroupBox(Component *owner = nullptr);

    bool acceptsControls() const override { return true; }
    QRect alignRect() const override;
    void paint(QPainter &painter) override;

protected:
    void fontChanged() override;
};

} // namespace qv
