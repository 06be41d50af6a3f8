/*
 * Reuses the HTML lexer but reports PHP and Scintilla's "phpscript" lexer.
 */
#include "qel_common/codeeditor/languages/tqelphplexer.h"

TQELPHPLexer::TQELPHPLexer(QObject *parent)
    : QsciLexerHTML(parent)
{
}

const char *TQELPHPLexer::language() const
{
    return "PHP";
}

const char *TQELPHPLexer::lexer() const
{
    return "phpscript";
}
