#pragma once

#include "cards/standard/tzrcustomtextcontrol.h"

class QMouseEvent;

// A text control holding a link. The link opens from the editor's link button or with Ctrl and a
// click: Protocol's prefix goes in front of a text without it, and only http, https, ftp and mailto
// links are handed to the desktop; anything else is refused with a message. Password character and
// edit mask have no effect here.
class TZRHyperLinkControl : public TZRCustomTextControl {
    Q_OBJECT
    Q_PROPERTY(THyperlinkProtocol Protocol READ Protocol WRITE SetProtocol)

public:
    enum THyperlinkProtocol : int { hpNone, hpHttp, hpFtp, hpMailTo };
    Q_ENUM(THyperlinkProtocol)

    Q_INVOKABLE explicit TZRHyperLinkControl(qv::Component *owner);
    ~TZRHyperLinkControl() override;

    TControlClass GetControlClass() const override;
    void SetPasswordChar(QChar Value) override;
    QChar GetPasswordChar() const override;
    QString GetEditMask() const override;
    void SetEditMask(const QString &Value) override;
    QString GetText() const override;
    void SetText(const QString &Value) override;
    void SetModified(bool Value) override;
    int GetMaxLength() const override;
    void SetMaxLength(int Value) override;
    void ControlMouseDown(QMouseEvent *Event) override;

    THyperlinkProtocol Protocol() const { return m_protocol; }
    void SetProtocol(THyperlinkProtocol Value) { m_protocol = Value; }

    // The link a text opens as: the trimmed text with the protocol's prefix put in front when it
    // names no scheme of its own.
    static QString LinkOfText(const QString &Text, THyperlinkProtocol Protocol);
    // Whether a link may go to the desktop (http, https, ftp, mailto).
    static bool IsOpenableLink(const QString &Link);
    // Opens the editor's link; false when nothing was opened.
    bool OpenLink();

protected:
    void CreateControl() override;

private:
    THyperlinkProtocol m_protocol = hpNone;
    int m_maxLength = 0;
};
