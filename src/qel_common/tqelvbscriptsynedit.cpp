/*
 * An editor set up for VBScript: its highlighter class pairs a .vbs file filter with a factory
 * creating TQELVBScriptLexer.
 */
#include "qel_common/tqelvbscriptsynedit.h"

#include "qel_common/tqelvbscriptlexer.h"

TQELVBScriptSynEdit::TQELVBScriptSynEdit(QWidget *parent)
    : TQELSynEdit(parent)
{
    InitHighlighter();
}

THighlighterClass TQELVBScriptSynEdit::GetHighlighterClass() const
{
    return {QStringLiteral("VBScript Files (*.vbs)"), [](QObject *owner) -> QsciLexer * { return new TQELVBScriptLexer(owner); }};
}
