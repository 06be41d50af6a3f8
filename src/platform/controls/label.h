/*
 * Declares the label with its published text properties and stream defaults; Alignment, AutoSize
 * and Caption are kept published. The private helpers give paint and autoSizeHint one shared flag
 * set and one shared shown text, so drawing and measuring stay consistent.
 */
#pragma once

#include "platform/controls/control.h"

// The FocusControl property names WinControl, which is only forward-declared here, so the
// generated meta-object code needs its header.
Q_MOC_INCLUDE("platform/controls/wincontrol.h")

namespace qv {

class WinControl;

// A caption drawn on its parent ("TLabel"): alignment, vertical layout, word wrapping, '&' as the
// accelerator mark. With AutoSize it takes the size of its text (with WordWrap, its width stays and
// the height follows).
class Label : public Control {
    Q_OBJECT
    Q_PROPERTY(qv::WinControl *FocusControl READ focusControl WRITE setFocusControl)
    Q_PROPERTY(qv::ControlTypes::TTextLayout Layout READ layout WRITE setLayout)
    Q_PROPERTY(bool ShowAccelChar READ showAccelChar WRITE setShowAccelChar)
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(bool WordWrap READ wordWrap WRITE setWordWrap)
    Q_CLASSINFO("Default:AutoSize", "True")
    Q_CLASSINFO("Default:Layout", "tlTop")
    Q_CLASSINFO("Default:ShowAccelChar", "True")
    Q_CLASSINFO("Default:Transparent", "False")
    Q_CLASSINFO("Default:WordWrap", "False")
    Q_CLASSINFO("Unpublished:Alignment", "False")
    Q_CLASSINFO("Unpublished:AutoSize", "False")
    Q_CLASSINFO("Unpublished:Caption", "False")

public:
    explicit Label(Component *owner = nullptr);

    WinControl *focusControl() const;
    void setFocusControl(WinControl *value);
    ControlTypes::TTextLayout layout() const { return m_layout; }
    void setLayout(ControlTypes::TTextLayout value);
    bool showAccelChar() const { return m_showAccelChar; }
    void setShowAccelChar(bool value);
    bool transparent() const { return m_transparent; }
    void setTransparent(bool value);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool value);

    void paint(QPainter &painter) override;

protected:
    QSize autoSizeHint() const override;

private:
    int textFlags() const;
    QString shownText() const;

    QPointer<WinControl> m_focusControl;
    ControlTypes::TTextLayout m_layout = ControlTypes::tlTop;
    // Starts true, matching Default:ShowAccelChar, so '&' marks an accelerator unless this is
    // turned off.
    bool m_showAccelChar = true;
    bool m_transparent = false;
    bool m_wordWrap = false;
};

} // namespace qv
