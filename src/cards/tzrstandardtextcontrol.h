#pragma once

#include "cards/tzrtextcontrol.h"

// The plain-look text control: the text control's line edit (edit mask, password character, length
// limit, protected values) with the border and bevel settings of the edit published, and the
// read-only colour taken from the read-only state alone.
class TZRStandardTextControl : public TZRTextControl {
    Q_OBJECT
    Q_PROPERTY(qv::ControlTypes::TBorderStyle ControlBorderStyle READ ControlBorderStyle WRITE SetControlBorderStyle)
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

private:
    qv::ControlTypes::TBorderStyle m_borderStyle = qv::ControlTypes::bsSingle;
};
