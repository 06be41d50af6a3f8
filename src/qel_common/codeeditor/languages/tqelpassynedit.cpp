/*
 * Pascal editor using QsciLexerPascal, with its colours and directive fonts set over the lexer's
 * defaults right after the lexer is created.
 */
#include "qel_common/codeeditor/languages/tqelpassynedit.h"

#include <Qsci/qscilexerpascal.h>

TQELPasSynEdit::TQELPasSynEdit(QWidget *parent)
    : TQELSynEdit(parent)
{
    InitHighlighter();
    // The lexer is fetched only after InitHighlighter; all the colouring below works on it.
    QsciLexer *lexer = GetHighliter();
    const QColor green(0x00, 0x80, 0x00), fuchsia(0xFF, 0x00, 0xFF), red(0xFF, 0x00, 0x00), maroon(0x80, 0x00, 0x00),
        navy(0x00, 0x00, 0x80), gray(0x80, 0x80, 0x80);
    lexer->setColor(green, QsciLexerPascal::Asm);
    for (int style : {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis, QsciLexerPascal::CommentLine})
        lexer->setColor(fuchsia, style);
    // Compiler directives become red in a plain font: the style's own font with bold, italic and
    // underline cleared, so family and size stay.
    for (int style : {QsciLexerPascal::PreProcessor, QsciLexerPascal::PreProcessorParenthesis}) {
        lexer->setColor(red, style);
        QFont plain = lexer->font(style);
        plain.setBold(false);
        plain.setItalic(false);
        plain.setUnderline(false);
        lexer->setFont(plain, style);
    }
    lexer->setColor(maroon, QsciLexerPascal::Number);
    lexer->setColor(maroon, QsciLexerPascal::HexNumber);
    // Strings, unclosed strings and character literals share navy.
    for (int style : {QsciLexerPascal::SingleQuotedString, QsciLexerPascal::UnclosedString, QsciLexerPascal::Character})
        lexer->setColor(navy, style);
    lexer->setColor(gray, QsciLexerPascal::Operator);
}

THighlighterClass TQELPasSynEdit::GetHighlighterClass() const
{
    // The filter lists .inc, which the PHP editor's filter lists as well.
    return {QStringLiteral("Pascal Files (*.pas *.pp *.dpr *.dpk *.inc)"),
            [](QObject *owner) -> QsciLexer * { return new QsciLexerPascal(owner); }};
}
