/*
 * Builds the VBScript editor: highlighting is set up at construction from a highlighter class that
 * pairs the .vbs file filter with a factory for the VBScript lexer.
 */
#include "qel_common/codeeditor/languages/tqelvbscriptsynedit.h"

#include "qel_common/codeeditor/languages/tqelvbscriptlexer.h"

TQELVBScriptSynEdit::TQELVBScriptSynEdit(QWidget *parent)
    : TQELSynEdit(parent)
{
    InitHighlighter();
}

THighlighterClass TQELVBScriptSynEdit::GetHighlighterClass() const
{
    // The factory creates a new lexer owned by the object passed in.
    return {QStringLiteral("VBScript Files (*.vbs)"), [](QObject *owner) -> QsciLexer * { return new TQELVBScriptLexer(owner); }};
}
