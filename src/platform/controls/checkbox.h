/*
 * Declares CheckBox's published properties. State is the stored value, and Checked is a view of it
 * marked STORED false. The class info gives the defaults and keeps Alignment and Caption published
 * with "False", overriding any ancestor that hides them. It also hides the layout and docking
 * properties a check box does not use.
 */
#pragma once

#include "platform/controls/wincontrol.h"

class QCheckBox;

namespace qv {

// A check box with its caption ("TCheckBox"); State (unchecked, checked, greyed) is what is stored.
class CheckBox : public WinControl {
    Q_OBJECT
    Q_PROPERTY(bool AllowGrayed READ allowGrayed WRITE setAllowGrayed)
    Q_PROPERTY(bool Checked READ isChecked WRITE setChecked STORED false)
    Q_PROPERTY(qv::ControlTypes::TCheckBoxState State READ state WRITE setState)
    Q_PROPERTY(bool WordWrap READ wordWrap WRITE setWordWrap)
    Q_CLASSINFO("Default:Alignment", "taRightJustify")
    Q_CLASSINFO("Default:AllowGrayed", "False")
    Q_CLASSINFO("Default:State", "cbUnchecked")
    Q_CLASSINFO("Default:TabStop", "True")
    Q_CLASSINFO("Default:WordWrap", "False")
    Q_CLASSINFO("Unpublished:Alignment", "False")
    Q_CLASSINFO("Unpublished:Caption", "False")
    Q_CLASSINFO("Unpublished:Align", "True")
    Q_CLASSINFO("Unpublished:BevelEdges", "True")
    Q_CLASSINFO("Unpublished:BevelInner", "True")
    Q_CLASSINFO("Unpublished:BevelKind", "True")
    Q_CLASSINFO("Unpublished:BevelOuter", "True")
    Q_CLASSINFO("Unpublished:BevelWidth", "True")
    Q_CLASSINFO("Unpublished:BorderWidth", "True")
    Q_CLASSINFO("Unpublished:DoubleBuffered", "True")
    Q_CLASSINFO("Unpublished:DockSite", "True")
    Q_CLASSINFO("Unpublished:UseDockManager", "True")
    Q_CLASSINFO("Unpublished:ParentBackground", "True")
    Q_CLASSINFO("Unpublished:DesignSize", "True")

public:
    explicit CheckBox(Component *owner = nullptr);

    bool allowGrayed() const { return m_allowGrayed; }
    void setAllowGrayed(bool value);
    // True only for cbChecked; a greyed box reads as unchecked.
    bool isChecked() const { return m_state == ControlTypes::cbChecked; }
    void setChecked(bool value);
    ControlTypes::TCheckBoxState state() const { return m_state; }
    void setState(ControlTypes::TCheckBoxState value);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool value) { m_wordWrap = value; }

    QCheckBox *checkBox() const;

signals:
    // The user changed the state.
    void clicked();

protected:
    void appearanceChanged() override;

private:
    void syncFromWidget();

    bool m_allowGrayed = false;
    ControlTypes::TCheckBoxState m_state = ControlTypes::cbUnchecked;
    bool m_wordWrap = false;
    // Raised while setState writes to the widget, so the stateChanged handler ignores the echo.
    bool m_syncing = false;
};

} // namespace qv
