/*
 * Declares the code-editor attribute control and its language variants. TZRSynControl keeps no
 * text of its own: its properties, value, read-only flag and caption all go to the TQELSynEdit
 * widget. It only tracks whether a user edit or SetNewValue changed the value. Each subclass fixes
 * the editor class through GetControlClass and has a Q_INVOKABLE constructor taking the owner, so
 * QMetaObject::newInstance can build it.
 */
#pragma once

#include "cards/framework/tzrattributecontrol.h"
#include "qel_common/codeeditor/tqelsynedit.h"

// A text attribute edited in the code editor with syntax highlighting. The value is the editor's text,
// Null when it is empty; loading a value is no change. The caption is the editor's title (printing
// uses it). Each language has its own subclass, which only names its editor class.
class TZRSynControl : public TZRAttributeControl {
    Q_OBJECT
    Q_PROPERTY(bool ShowToolbar READ ShowToolbar WRITE SetShowToolbar)
    Q_PROPERTY(TCodeEditControl::TSynEditorOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(TQELGutter Gutter READ Gutter WRITE SetGutter)
    Q_PROPERTY(QsciLexer *Highliter READ Highliter)

public:
    // Does nothing beyond the base; the editor is hooked only later, in CreateControl.
    explicit TZRSynControl(qv::Component *owner);
    // Unhooks the editor's OnChange before the control goes away.
    ~TZRSynControl() override;

    // The base's widget cast to the code editor; null when it is absent or of another class.
    TQELSynEdit *Editor() const;

    // Without an editor the getters give defaults and the setters drop the value.
    bool ShowToolbar() const;
    void SetShowToolbar(bool Value);
    TCodeEditControl::TSynEditorOptions Options() const;
    void SetOptions(TCodeEditControl::TSynEditorOptions Value);
    TQELGutter Gutter() const;
    void SetGutter(const TQELGutter &Value);
    // The editor's lexer, only readable; null without an editor.
    QsciLexer *Highliter() const;

    // Null for empty text.
    QVariant GetValue() const override;
    // Shows the value without counting it as a change.
    void SetValue(const QVariant &Value) override;
    // Counts as a change and calls Change() at once.
    void SetNewValue(const QVariant &Value) override;
    // True after a user edit or SetNewValue, false again after SetValue.
    bool GetModified() const override;
    bool GetReadOnly() const override;
    // Also applies the control's own read-only flag, so either one locks the editor.
    void SetReadOnly(bool Value) override;
    void SetCaption(const QString &Value) override;

protected:
    // Hooks the editor's OnChange once the base has created the widget.
    void CreateControl() override;

private:
    // Set by edits and by SetNewValue, cleared by SetValue.
    bool m_modified = false;
    // True only while SetValue writes the editor's text, so OnChange ignores that write.
    bool m_loading = false;
};

class TZRXMLSynControl : public TZRSynControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZRXMLSynControl(qv::Component *owner) : TZRSynControl(owner) {}
    // Answers the XML editor class; every subclass below differs only in this answer.
    TControlClass GetControlClass() const override;
};

class TZRSQLSynControl : public TZRSynControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZRSQLSynControl(qv::Component *owner) : TZRSynControl(owner) {}
    TControlClass GetControlClass() const override;
};

class TZRHTMLSynControl : public TZRSynControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZRHTMLSynControl(qv::Component *owner) : TZRSynControl(owner) {}
    TControlClass GetControlClass() const override;
};

class TZRCSSSynControl : public TZRSynControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZRCSSSynControl(qv::Component *owner) : TZRSynControl(owner) {}
    TControlClass GetControlClass() const override;
};

class TZRPerlSynControl : public TZRSynControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZRPerlSynControl(qv::Component *owner) : TZRSynControl(owner) {}
    TControlClass GetControlClass() const override;
};

class TZRPHPSynControl : public TZRSynControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZRPHPSynControl(qv::Component *owner) : TZRSynControl(owner) {}
    TControlClass GetControlClass() const override;
};

class TZRJScriptSynControl : public TZRSynControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZRJScriptSynControl(qv::Component *owner) : TZRSynControl(owner) {}
    TControlClass GetControlClass() const override;
};

class TZRVBScriptSynControl : public TZRSynControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZRVBScriptSynControl(qv::Component *owner) : TZRSynControl(owner) {}
    TControlClass GetControlClass() const override;
};

class TZRVBSynControl : public TZRSynControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZRVBSynControl(qv::Component *owner) : TZRSynControl(owner) {}
    TControlClass GetControlClass() const override;
};

class TZRJavaSynControl : public TZRSynControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZRJavaSynControl(qv::Component *owner) : TZRSynControl(owner) {}
    TControlClass GetControlClass() const override;
};

class TZRCPPSynControl : public TZRSynControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZRCPPSynControl(qv::Component *owner) : TZRSynControl(owner) {}
    TControlClass GetControlClass() const override;
};

class TZRPasSynControl : public TZRSynControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZRPasSynControl(qv::Component *owner) : TZRSynControl(owner) {}
    TControlClass GetControlClass() const override;
};

class TZRPythonSynControl : public TZRSynControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZRPythonSynControl(qv::Component *owner) : TZRSynControl(owner) {}
    TControlClass GetControlClass() const override;
};

// Registers the thirteen code controls (their rows of the registration table decide their lists).
void RegisterCodeControls();
