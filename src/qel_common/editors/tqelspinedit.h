#pragma once

#include "platform/grid/editors/spinedit.h"

// A spin editor that shows and reads its value through a display format (see qv::grid::SpinEdit), with a
// switch that hides the spin buttons and the switch for Ctrl-key increments made visible.
class TQELSpinEdit : public qv::grid::SpinEdit {
    Q_OBJECT
    Q_PROPERTY(bool UseCtrlIncrement READ useCtrlIncrement WRITE setUseCtrlIncrement)
    Q_PROPERTY(bool ShowButton READ ShowButton WRITE setShowButton)

public:
    explicit TQELSpinEdit(QWidget *parent = nullptr);

    bool ShowButton() const { return m_showButton; }
    // The spin buttons take room and show only while this is on.
    void setShowButton(bool on);

private:
    bool m_showButton = true;
};
