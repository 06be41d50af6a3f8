/*
 * Perl editor whose highlighter class pairs a file filter with a factory making a QsciLexerPerl
 * owned by the given object.
 */
#include "qel_common/codeeditor/languages/tqelperlsynedit.h"

#include <Qsci/qscilexerperl.h>

TQELPerlSynEdit::TQELPerlSynEdit(QWidget *parent)
    : TQELSynEdit(parent)
{
    InitHighlighter();
}

THighlighterClass TQELPerlSynEdit::GetHighlighterClass() const
{
    return {QStringLiteral("Perl Files (*.pl *.pm *.cgi)"), [](QObject *owner) -> QsciLexer * { return new QsciLexerPerl(owner); }};
}
