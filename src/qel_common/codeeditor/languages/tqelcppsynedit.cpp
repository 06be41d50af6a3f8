/*
 * C/C++ editor whose highlighter class pairs a file filter with a factory making a QsciLexerCPP
 * owned by the given object.
 */
#include "qel_common/codeeditor/languages/tqelcppsynedit.h"

#include <Qsci/qscilexercpp.h>

TQELCPPSynEdit::TQELCPPSynEdit(QWidget *parent)
    : TQELSynEdit(parent)
{
    InitHighlighter();
}

THighlighterClass TQELCPPSynEdit::GetHighlighterClass() const
{
    return {QStringLiteral("C/C++ Files (*.c *.cpp *.cc *.h *.hpp)"), [](QObject *owner) -> QsciLexer * { return new QsciLexerCPP(owner); }};
}
