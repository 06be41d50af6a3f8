/*
 * Gives VBScript its own language name, Scintilla lexer name and key word list. Styles, colors and
 * fonts come from the Visual Basic lexer it derives from.
 */
#include "qel_common/codeeditor/languages/tqelvbscriptlexer.h"

TQELVBScriptLexer::TQELVBScriptLexer(QObject *parent)
    : TQELVBLexer(parent)
{
}

const char *TQELVBScriptLexer::language() const
{
    return "VBScript";
}

const char *TQELVBScriptLexer::lexer() const
{
    return "vbscript";
}

const char *TQELVBScriptLexer::keywords(int set) const
{
    // Only set 1 has words; nullptr leaves every other key word set empty.
    if (set != 1)
        return nullptr;
    // The words are lower case and separated by single spaces.
    return "and byref byval call case class const dim do each else elseif empty end eqv erase error exit "
           "explicit false for function get goto if imp in is let loop me mod new next not nothing null on "
           "option or preserve private property public randomize redim rem resume select set step sub then to "
           "true until wend while with xor";
}
