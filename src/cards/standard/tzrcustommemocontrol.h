#pragma once

#include "cards/framework/tzrattributecontrol.h"

class QPlainTextEdit;
class TZRMemoMenu;

// The common ground of the two memo controls: a multi-line plain text whose values carry CR LF line
// breaks as stored; blank text is Null. The editor has the memo menu (open, save as, undo, cut, copy,
// paste, select all) and a double click shows it maximised.
class TZRCustomMemoControl : public TZRAttributeControl {
    Q_OBJECT

public:
    explicit TZRCustomMemoControl(qv::Component *owner);
    ~TZRCustomMemoControl() override;

    TControlClass GetControlClass() const override;
    QVariant GetValue() const override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;

    QPlainTextEdit *Memo() const;
    TZRMemoMenu *MemoMenu() const { return m_menu; }

    // The editor's text with CR LF line breaks, and a stored text with any line breaks for the editor.
    static QString StoredText(const QString &EditorText);
    static QString EditorText(const QString &StoredText);

protected:
    void Initialize() override;
    void CreateControl() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether paste waits for text on the clipboard.
    virtual bool PasteNeedsClipboard() const = 0;

private:
    TZRMemoMenu *m_menu = nullptr;
};
