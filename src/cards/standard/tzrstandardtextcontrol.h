/*
 * Declares the standard text control. Its bevel kind, edges, cuts, bevel width and border width
 * are only stored in fields, so the layout can read them back through the published properties.
 * Only the border style reaches the widget, as the line edit's frame, and the read-only colour
 * depends on the read-only flag alone.
 */
#pragma once

#include "cards/standard/tzrtextcontrol.h"

// The plain-look text control: the text control's line edit (edit mask, password character, length
// limit, protected values) with the border and bevel settings of the edit published, and the
// read-only colour taken from the read-only state alone.
class TZRStandardTextControl : public TZRTextControl {
    Q_OBJECT
    Q_PROPERTY(qv::ControlTypes::TBorderStyle ControlBorderStyle READ ControlBorderStyle WRITE SetControlBorderStyle)
    // The line edit is no framed widget: the bevel settings are kept here for the layout.
    Q_PROPERTY(qv::ControlTypes::TBevelEdges ControlBevelEdges READ StdBevelEdges WRITE SetControlBevelEdges)
    Q_PROPERTY(qv::ControlTypes::TBevelCut ControlBevelInner READ StdBevelInner WRITE SetControlBevelInner)
    Q_PROPERTY(qv::ControlTypes::TBevelKind ControlBevelKind READ GetControlBevelKind WRITE SetControlBevelKind)
    Q_PROPERTY(qv::ControlTypes::TBevelCut ControlBevelOuter READ StdBevelOuter WRITE SetControlBevelOuter)
    Q_PROPERTY(int ControlBevelWidth READ StdBevelWidth WRITE SetControlBevelWidth)
    Q_PROPERTY(int ControlBorderWidth READ StdBorderWidth WRITE SetControlBorderWidth)
    Q_CLASSINFO("Unpublished:ControlBevelEdges", "False")
    Q_CLASSINFO("Unpublished:ControlBevelInner", "False")
    Q_CLASSINFO("Unpublished:ControlBevelKind", "False")
    Q_CLASSINFO("Unpublished:ControlBevelOuter", "False")
    Q_CLASSINFO("Unpublished:ControlBevelWidth", "False")
    Q_CLASSINFO("Unpublished:ControlBorderWidth", "False")

public:
    Q_INVOKABLE explicit TZRStandardTextControl(qv::Component *owner);
    ~TZRStandardTextControl() override;

    void SetReadOnly(bool Value) override;

    qv::ControlTypes::TBorderStyle ControlBorderStyle() const { return m_borderStyle; }
    void SetControlBorderStyle(qv::ControlTypes::TBorderStyle Value);

    // GetControlBevelKind is the only getter here that overrides a base method; the other
    // published bevel properties read their fields through the Std getters below.
    qv::ControlTypes::TBevelKind GetControlBevelKind() const override { return m_bevelKind; }
    void SetControlBevelEdges(qv::ControlTypes::TBevelEdges Value) override { m_bevelEdges = Value; }
    void SetControlBevelInner(qv::ControlTypes::TBevelCut Value) override { m_bevelInner = Value; }
    void SetControlBevelKind(qv::ControlTypes::TBevelKind Value) override { m_bevelKind = Value; }
    void SetControlBevelOuter(qv::ControlTypes::TBevelCut Value) override { m_bevelOuter = Value; }
    // Values are clamped when stored: a bevel width of 0 or -3 is kept as 1, and a border width of
    // -3 as 0.
    void SetControlBevelWidth(int Value) override { m_bevelWidth = qMax(1, Value); }
    void SetControlBorderWidth(int Value) override { m_borderWidth = qMax(0, Value); }
    qv::ControlTypes::TBevelEdges StdBevelEdges() const { return m_bevelEdges; }
    qv::ControlTypes::TBevelCut StdBevelInner() const { return m_bevelInner; }
    qv::ControlTypes::TBevelCut StdBevelOuter() const { return m_bevelOuter; }
    int StdBevelWidth() const { return m_bevelWidth; }
    int StdBorderWidth() const { return m_borderWidth; }

private:
    // The default is a single border, so a new control shows the line edit's frame.
    qv::ControlTypes::TBorderStyle m_borderStyle = qv::ControlTypes::bsSingle;
    // By default all four edges are set.
    qv::ControlTypes::TBevelEdges m_bevelEdges =
        qv::ControlTypes::beLeft | qv::ControlTypes::beTop | qv::ControlTypes::beRight | qv::ControlTypes::beBottom;
    qv::ControlTypes::TBevelCut m_bevelInner = qv::ControlTypes::bvRaised;
    qv::ControlTypes::TBevelKind m_bevelKind = qv::ControlTypes::bkNone;
    qv::ControlTypes::TBevelCut m_bevelOuter = qv::ControlTypes::bvLowered;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
};
