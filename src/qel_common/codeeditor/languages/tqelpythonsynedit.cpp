/*
 * Python editor whose highlighter class pairs a file filter with a factory making a
 * QsciLexerPython owned by the given object.
 */
#include "qel_common/codeeditor/languages/tqelpythonsynedit.h"

#include <Qsci/qscilexerpython.h>

TQELPythonSynEdit::TQELPythonSynEdit(QWidget *parent)
    : TQELSynEdit(parent)
{
    InitHighlighter();
}

THighlighterClass TQELPythonSynEdit::GetHighlighterClass() const
{
    return {QStringLiteral("Python Files (*.py)"), [](QObject *owner) -> QsciLexer * { return new QsciLexerPython(owner); }};
}
