/*
 * HTML editor whose highlighter class pairs a file filter with a factory making a QsciLexerHTML
 * owned by the given object.
 */
#include "qel_common/codeeditor/languages/tqelhtmlsynedit.h"

#include <Qsci/qscilexerhtml.h>

TQELHTMLSynEdit::TQELHTMLSynEdit(QWidget *parent)
    : TQELSynEdit(parent)
{
    InitHighlighter();
}

THighlighterClass TQELHTMLSynEdit::GetHighlighterClass() const
{
    return {QStringLiteral("HTML Document (*.htm *.html)"), [](QObject *owner) -> QsciLexer * { return new QsciLexerHTML(owner); }};
}
