/*
 * JavaScript editor whose highlighter class pairs a file filter with a factory making a
 * QsciLexerJavaScript owned by the given object.
 */
#include "qel_common/codeeditor/languages/tqeljscriptsynedit.h"

#include <Qsci/qscilexerjavascript.h>

TQELJScriptSynEdit::TQELJScriptSynEdit(QWidget *parent)
    : TQELSynEdit(parent)
{
    InitHighlighter();
}

THighlighterClass TQELJScriptSynEdit::GetHighlighterClass() const
{
    return {QStringLiteral("Javascript Files (*.js)"), [](QObject *owner) -> QsciLexer * { return new QsciLexerJavaScript(owner); }};
}
