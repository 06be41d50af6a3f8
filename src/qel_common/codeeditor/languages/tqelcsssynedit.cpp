/*
 * CSS editor whose highlighter class pairs a file filter with a factory making a QsciLexerCSS
 * owned by the given object.
 */
#include "qel_common/codeeditor/languages/tqelcsssynedit.h"

#include <Qsci/qscilexercss.h>

TQELCSSSynEdit::TQELCSSSynEdit(QWidget *parent)
    : TQELSynEdit(parent)
{
    InitHighlighter();
}

THighlighterClass TQELCSSSynEdit::GetHighlighterClass() const
{
    return {QStringLiteral("Cascading Stylesheets (*.css)"), [](QObject *owner) -> QsciLexer * { return new QsciLexerCSS(owner); }};
}
