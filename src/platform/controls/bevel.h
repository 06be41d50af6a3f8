/*
 * Declares Bevel's two published properties with defaults that match the member initialisers, and
 * hides the inherited properties a bevel does not use from form text.
 */
#pragma once

#include "platform/controls/control.h"

namespace qv {

// A sunken or raised box, frame or line ("TBevel").
class Bevel : public Control {
    Q_OBJECT
    Q_PROPERTY(qv::ControlTypes::TBevelShape Shape READ shape WRITE setShape)
    Q_PROPERTY(qv::ControlTypes::TBevelStyle Style READ style WRITE setStyle)
    Q_CLASSINFO("Default:Shape", "bsBox")
    Q_CLASSINFO("Default:Style", "bsLowered")
    Q_CLASSINFO("Unpublished:BiDiMode", "True")
    Q_CLASSINFO("Unpublished:Color", "True")
    Q_CLASSINFO("Unpublished:DragCursor", "True")
    Q_CLASSINFO("Unpublished:DragKind", "True")
    Q_CLASSINFO("Unpublished:DragMode", "True")
    Q_CLASSINFO("Unpublished:Enabled", "True")
    Q_CLASSINFO("Unpublished:Font", "True")
    Q_CLASSINFO("Unpublished:ParentBiDiMode", "True")
    Q_CLASSINFO("Unpublished:ParentColor", "True")
    Q_CLASSINFO("Unpublished:ParentFont", "True")

public:
    explicit Bevel(Component *owner = nullptr);

    ControlTypes::TBevelShape shape() const { return m_shape; }
    void setShape(ControlTypes::TBevelShape value);
    ControlTypes::TBevelStyle style() const { return m_style; }
    void setStyle(ControlTypes::TBevelStyle value);

    void paint(QPainter &painter) override;

private:
    // Starts at the declared defaults, so a fresh bevel writes neither Shape nor Style.
    ControlTypes::TBevelShape m_shape = ControlTypes::bsBox;
    ControlTypes::TBevelStyle m_style = ControlTypes::bsLowered;
};

} // namespace qv
