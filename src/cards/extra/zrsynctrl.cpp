/*
 * Connects a text attribute to the code editor widget. The widget comes from the base's Control(),
 * cast to TQELSynEdit. Property reads and writes go straight to the editor; each one falls back to
 * a default, or does nothing, when there is no editor. The editor's OnChange callback marks the
 * control modified and calls Change(). It skips that while SetValue is putting text in, which the
 * m_loading flag signals. The language subclasses only pick the editor class, and
 * RegisterCodeControls registers them.
 */
#include "cards/extra/zrsynctrl.h"

#include "cards/framework/controlclassrows.h"
#include "qel_common/codeeditor/languages/tqelxmlsynedit.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/codeeditor/languages/tqelhtmlsynedit.h"
#include "qel_common/codeeditor/languages/tqelcsssynedit.h"
#include "qel_common/codeeditor/languages/tqelperlsynedit.h"
#include "qel_common/codeeditor/languages/tqelphpsynedit.h"
#include "qel_common/codeeditor/languages/tqeljscriptsynedit.h"
#include "qel_common/codeeditor/languages/tqelvbscriptsynedit.h"
#include "qel_common/codeeditor/languages/tqelvbsynedit.h"
#include "qel_common/codeeditor/languages/tqeljavasynedit.h"
#include "qel_common/codeeditor/languages/tqelcppsynedit.h"
#include "qel_common/codeeditor/languages/tqelpassynedit.h"
#include "qel_common/codeeditor/languages/tqelpythonsynedit.h"
#include "platform/core/variant.h"

TZRSynControl::TZRSynControl(qv::Component *owner) : TZRAttributeControl(owner)
{
}

TZRSynControl::~TZRSynControl()
{
    // The OnChange lambda captures this, so it is cleared here; an editor that lives on can then
    // no longer call into the destroyed control.
    if (TQELSynEdit *editor = Editor())
        editor->OnChange = nullptr;
}

TQELSynEdit *TZRSynControl::Editor() const
{
    // Null when there is no widget or it is not a code editor; the forwarders below check for
    // that.
    return qobject_cast<TQELSynEdit *>(Control());
}

void TZRSynControl::CreateControl()
{
    // The base makes the widget first; only after that is there an editor to hook.
    TZRAttributeControl::CreateControl();
    // Editor() is used unchecked here, so the widget the base creates for GetControlClass must be
    // a TQELSynEdit. The sender argument is ignored.
    Editor()->OnChange = [this](QObject *) {
        // SetValue sets m_loading around its SetText, so showing a loaded value is not reported as
        // a user change.
        if (m_loading)
            return;
        m_modified = true;
        Change();
    };
}

bool TZRSynControl::ShowToolbar() const
{
    // Each getter below answers a default-constructed value when there is no editor. Each setter
    // then does nothing, so a value set without an editor is not kept.
    return Editor() && Editor()->GetShowToolbar();
}

void TZRSynControl::SetShowToolbar(bool Value)
{
    if (Editor())
        Editor()->SetShowToolbar(Value);
}

TCodeEditControl::TSynEditorOptions TZRSynControl::Options() const
{
    return Editor() ? Editor()->GetOptions() : TCodeEditControl::TSynEditorOptions();
}

void TZRSynControl::SetOptions(TCodeEditControl::TSynEditorOptions Value)
{
    if (Editor())
        Editor()->SetOptions(Value);
}

TQELGutter TZRSynControl::Gutter() const
{
    return Editor() ? Editor()->GetGutter() : TQELGutter();
}

void TZRSynControl::SetGutter(const TQELGutter &Value)
{
    if (Editor())
        Editor()->SetGutter(Value);
}

QsciLexer *TZRSynControl::Highliter() const
{
    return Editor() ? Editor()->GetHighliter() : nullptr;
}

QVariant TZRSynControl::GetValue() const
{
    const QString text = Editor() ? Editor()->GetText() : QString();
    // Empty text reads as the null variant, so an emptied editor stores Null rather than an empty
    // string: "" gives nullVariant(), "x" gives "x".
    return text.isEmpty() ? qv::nullVariant() : QVariant(text);
}

void TZRSynControl::SetValue(const QVariant &Value)
{
    // The base takes the value first; the editor then shows it, with a null or empty value shown
    // as empty text.
    TZRAttributeControl::SetValue(Value);
    if (TQELSynEdit *editor = Editor()) {
        // Raised only for the SetText call, so the OnChange it fires is ignored.
        m_loading = true;
        editor->SetText(qv::isNullOrEmpty(Value) ? QString() : Value.toString());
        m_loading = false;
    }
    // A loaded value is never a modification, even when there is no editor.
    m_modified = false;
}

void TZRSynControl::SetNewValue(const QVariant &Value)
{
    // Unlike SetValue, a new value counts as a change and is announced at once; the editor's text
    // is not set here.
    TZRAttributeControl::SetNewValue(Value);
    m_modified = true;
    Change();
}

bool TZRSynControl::GetModified() const
{
    return m_modified;
}

bool TZRSynControl::GetReadOnly() const
{
    // Read back from the editor, so it reports the combined flag that SetReadOnly writes; false
    // without an editor.
    return Editor() && Editor()->GetReadOnly();
}

void TZRSynControl::SetReadOnly(bool Value)
{
    TZRAttributeControl::SetReadOnly(Value);
    // Either flag makes the editor read-only. For example, SetReadOnly(false) while
    // GetControlReadOnly() is true still leaves the editor read-only.
    if (Editor())
        Editor()->SetReadOnly(Value || GetControlReadOnly());
}

void TZRSynControl::SetCaption(const QString &Value)
{
    TZRAttributeControl::SetCaption(Value);
    if (Editor())
        Editor()->SetTitle(Value);
}

TZRComponent::TControlClass TZRXMLSynControl::GetControlClass() const
{
    // Each language subclass differs from the others only in the editor class it answers here.
    return &ControlClassOf<TQELXMLSynEdit>;
}

TZRComponent::TControlClass TZRSQLSynControl::GetControlClass() const
{
    return &ControlClassOf<TQELSQLSynEdit>;
}

TZRComponent::TControlClass TZRHTMLSynControl::GetControlClass() const
{
    return &ControlClassOf<TQELHTMLSynEdit>;
}

TZRComponent::TControlClass TZRCSSSynControl::GetControlClass() const
{
    return &ControlClassOf<TQELCSSSynEdit>;
}

TZRComponent::TControlClass TZRPerlSynControl::GetControlClass() const
{
    return &ControlClassOf<TQELPerlSynEdit>;
}

TZRComponent::TControlClass TZRPHPSynControl::GetControlClass() const
{
    return &ControlClassOf<TQELPHPSynEdit>;
}

TZRComponent::TControlClass TZRJScriptSynControl::GetControlClass() const
{
    return &ControlClassOf<TQELJScriptSynEdit>;
}

TZRComponent::TControlClass TZRVBScriptSynControl::GetControlClass() const
{
    return &ControlClassOf<TQELVBScriptSynEdit>;
}

TZRComponent::TControlClass TZRVBSynControl::GetControlClass() const
{
    return &ControlClassOf<TQELVBSynEdit>;
}

TZRComponent::TControlClass TZRJavaSynControl::GetControlClass() const
{
    return &ControlClassOf<TQELJavaSynEdit>;
}

TZRComponent::TControlClass TZRCPPSynControl::GetControlClass() const
{
    return &ControlClassOf<TQELCPPSynEdit>;
}

TZRComponent::TControlClass TZRPasSynControl::GetControlClass() const
{
    return &ControlClassOf<TQELPasSynEdit>;
}

TZRComponent::TControlClass TZRPythonSynControl::GetControlClass() const
{
    return &ControlClassOf<TQELPythonSynEdit>;
}

void RegisterCodeControls()
{
    // Each of the thirteen language subclasses is registered once. TZRSynControl itself is not
    // registered, since it answers no editor class of its own.
    zrobj::RegisterControlClass<TZRXMLSynControl>();
    zrobj::RegisterControlClass<TZRSQLSynControl>();
    zrobj::RegisterControlClass<TZRHTMLSynControl>();
    zrobj::RegisterControlClass<TZRCSSSynControl>();
    zrobj::RegisterControlClass<TZRPerlSynControl>();
    zrobj::RegisterControlClass<TZRPHPSynControl>();
    zrobj::RegisterControlClass<TZRJScriptSynControl>();
    zrobj::RegisterControlClass<TZRVBScriptSynControl>();
    zrobj::RegisterControlClass<TZRVBSynControl>();
    zrobj::RegisterControlClass<TZRJavaSynControl>();
    zrobj::RegisterControlClass<TZRCPPSynControl>();
    zrobj::RegisterControlClass<TZRPasSynControl>();
    zrobj::RegisterControlClass<TZRPythonSynControl>();
}
