/*
 * Declares the scroll box: a WinControl whose widget is a QScrollArea and whose children sit in a
 * separate content widget sized by updateContentSize.
 */
#pragma once

#include "platform/controls/wincontrol.h"

class QScrollArea;

namespace qv {

// A container that scrolls its children ("TScrollBox"): with AutoScroll the scroll bars appear when
// the children reach beyond the visible area.
class ScrollBox : public WinControl {
    Q_OBJECT
    Q_PROPERTY(bool AutoScroll READ autoScroll WRITE setAutoScroll)
    Q_PROPERTY(qv::ControlTypes::TBorderStyle BorderStyle READ borderStyle WRITE setBorderStyle)
    Q_CLASSINFO("Default:AutoScroll", "True")
    Q_CLASSINFO("Default:BorderStyle", "bsSingle")
    Q_CLASSINFO("Unpublished:AutoSize", "False")
    Q_CLASSINFO("Unpublished:BorderWidth", "True")
    Q_CLASSINFO("Unpublished:DoubleBuffered", "True")
    Q_CLASSINFO("Unpublished:UseDockManager", "True")

public:
    explicit ScrollBox(Component *owner = nullptr);

    bool acceptsControls() const override { return true; }
    QScrollArea *scrollArea() const;
    // Overridden to return the content widget instead of the scroll area.
    QWidget *containerWidget() const override;
    QRect clientRect() const override;

    bool autoScroll() const { return m_autoScroll; }
    void setAutoScroll(bool value);
    ControlTypes::TBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(ControlTypes::TBorderStyle value);

protected:
    void appearanceChanged() override;
    void boundsChanged(const QRect &old) override;

private:
    void updateContentSize();

    // Handed to the scroll area by setWidget, which takes ownership of it.
    QWidget *m_content;
    // True by default, matching QScrollArea's own as-needed bar policy, so the constructor does
    // not need to call setAutoScroll.
    bool m_autoScroll = true;
    ControlTypes::TBorderStyle m_borderStyle = ControlTypes::bsSingle;
};

} // namespace qv
