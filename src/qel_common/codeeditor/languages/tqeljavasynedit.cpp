/*
 * Java editor whose highlighter class pairs a file filter with a factory making a QsciLexerJava
 * owned by the given object.
 */
#include "qel_common/codeeditor/languages/tqeljavasynedit.h"

#include <Qsci/qscilexerjava.h>

TQELJavaSynEdit::TQELJavaSynEdit(QWidget *parent)
    : TQELSynEdit(parent)
{
    InitHighlighter();
}

THighlighterClass TQELJavaSynEdit::GetHighlighterClass() const
{
    return {QStringLiteral("Java Files (*.java)"), [](QObject *owner) -> QsciLexer * { return new QsciLexerJava(owner); }};
}
