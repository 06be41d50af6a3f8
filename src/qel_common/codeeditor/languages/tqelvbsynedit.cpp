/*
 * Builds the Visual Basic editor: highlighting is set up at construction from a highlighter class
 * that pairs the .bas filter with a Visual Basic lexer factory.
 */
#include "qel_common/codeeditor/languages/tqelvbsynedit.h"

#include "qel_common/codeeditor/languages/tqelvblexer.h"

TQELVBSynEdit::TQELVBSynEdit(QWidget *parent)
    : TQELSynEdit(parent)
{
    InitHighlighter();
}

THighlighterClass TQELVBSynEdit::GetHighlighterClass() const
{
    return {QStringLiteral("Visual Basic Files (*.bas)"), [](QObject *owner) -> QsciLexer * { return new TQELVBLexer(owner); }};
}
