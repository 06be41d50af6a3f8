/*
 * Declares the Pen sub-object. It keeps four properties as fields, each setter reports through
 * changed, and toQPen builds the Qt pen used when painting.
 */
#pragma once

#include "platform/component/persistent.h"
#include "platform/controls/controltypes.h"

class QPen;

namespace qv {

// The outline of a shape: the Pen sub-object.
class Pen : public Persistent {
    Q_OBJECT
    Q_PROPERTY(qv::ControlTypes::TColor Color READ color WRITE setColor)
    Q_PROPERTY(qv::ControlTypes::TPenMode Mode READ mode WRITE setMode)
    Q_PROPERTY(qv::ControlTypes::TPenStyle Style READ style WRITE setStyle)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_CLASSINFO("Default:Color", "clBlack")
    Q_CLASSINFO("Default:Mode", "pmCopy")
    Q_CLASSINFO("Default:Style", "psSolid")
    Q_CLASSINFO("Default:Width", "1")

public:
    explicit Pen(QObject *parent = nullptr);

    ControlTypes::TColor color() const { return m_color; }
    void setColor(ControlTypes::TColor value);
    ControlTypes::TPenMode mode() const { return m_mode; }
    void setMode(ControlTypes::TPenMode value);
    ControlTypes::TPenStyle style() const { return m_style; }
    void setStyle(ControlTypes::TPenStyle value);
    int width() const { return m_width; }
    void setWidth(int value);

    // Uses Color, Style and Width only; Mode plays no part in the QPen it builds.
    QPen toQPen() const;

signals:
    // Emitted on every setter call, even when the value did not change; Shape connects to it to
    // redraw.
    void changed();

private:
    ControlTypes::TColor m_color = ControlTypes::clBlack;
    ControlTypes::TPenMode m_mode = ControlTypes::pmCopy;
    ControlTypes::TPenStyle m_style = ControlTypes::psSolid;
    // May hold 0 after setWidth, although the declared default is 1.
    int m_width = 1;
};

} // namespace qv
