/*
 * Declares the shape control, which owns its Brush and Pen sub-objects and repaints when either
 * changes or the shape type is set.
 */
#pragma once

#include "platform/controls/control.h"

// moc needs the full Brush and Pen types for the pointer properties, while this header only
// forward-declares them.
Q_MOC_INCLUDE("platform/controls/brush.h")
Q_MOC_INCLUDE("platform/controls/pen.h")

namespace qv {

class Brush;
class Pen;

// A rectangle, square, rounded rectangle, ellipse or circle drawn with a pen and a brush ("TShape").
class Shape : public Control {
    Q_OBJECT
    Q_PROPERTY(qv::Brush *Brush READ brush)
    Q_PROPERTY(qv::Pen *Pen READ pen)
    Q_PROPERTY(qv::ControlTypes::TShapeType Shape READ shape WRITE setShape)
    Q_CLASSINFO("Default:Shape", "stRectangle")
    Q_CLASSINFO("Unpublished:BiDiMode", "True")
    Q_CLASSINFO("Unpublished:Color", "True")
    Q_CLASSINFO("Unpublished:Font", "True")
    Q_CLASSINFO("Unpublished:ParentBiDiMode", "True")
    Q_CLASSINFO("Unpublished:ParentColor", "True")
    Q_CLASSINFO("Unpublished:ParentFont", "True")

public:
    explicit Shape(Component *owner = nullptr);

    // Brush and Pen have no setters. The objects are created with the shape as parent and are
    // edited in place.
    qv::Brush *brush() const { return m_brush; }
    qv::Pen *pen() const { return m_pen; }
    ControlTypes::TShapeType shape() const { return m_shape; }
    void setShape(ControlTypes::TShapeType value);

    void paint(QPainter &painter) override;

private:
    qv::Brush *m_brush;
    qv::Pen *m_pen;
    ControlTypes::TShapeType m_shape = ControlTypes::stRectangle;
};

} // namespace qv
