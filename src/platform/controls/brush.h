/*
 * Declares the Brush sub-object, a Persistent with published Color and Style whose declared
 * defaults equal its initial values, plus a changed() signal.
 */
#pragma once

#include "platform/component/persistent.h"
#include "platform/controls/controltypes.h"

class QBrush;

namespace qv {

// The filling of a shape: the Brush sub-object.
class Brush : public Persistent {
    Q_OBJECT
    Q_PROPERTY(qv::ControlTypes::TColor Color READ color WRITE setColor)
    Q_PROPERTY(qv::ControlTypes::TBrushStyle Style READ style WRITE setStyle)
    Q_CLASSINFO("Default:Color", "clWhite")
    Q_CLASSINFO("Default:Style", "bsSolid")

public:
    explicit Brush(QObject *parent = nullptr);

    ControlTypes::TColor color() const { return m_color; }
    void setColor(ControlTypes::TColor value);
    ControlTypes::TBrushStyle style() const { return m_style; }
    void setStyle(ControlTypes::TBrushStyle value);

    QBrush toQBrush() const;

signals:
    void changed();

private:
    // Matches Default:Color and Default:Style, so an untouched brush writes neither.
    ControlTypes::TColor m_color = ControlTypes::clWhite;
    ControlTypes::TBrushStyle m_style = ControlTypes::bsSolid;
};

} // namespace qv
