/*
 * PHP editor whose highlighter class pairs a file filter with a factory making a TQELPHPLexer
 * owned by the given object.
 */
#include "qel_common/codeeditor/languages/tqelphpsynedit.h"

#include "qel_common/codeeditor/languages/tqelphplexer.h"

TQELPHPSynEdit::TQELPHPSynEdit(QWidget *parent)
    : TQELSynEdit(parent)
{
    InitHighlighter();
}

THighlighterClass TQELPHPSynEdit::GetHighlighterClass() const
{
    return {QStringLiteral("PHP Files (*.php *.php3 *.phtml *.inc)"), [](QObject *owner) -> QsciLexer * { return new TQELPHPLexer(owner); }};
}
