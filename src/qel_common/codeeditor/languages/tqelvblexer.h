/*
 * Declares the Visual Basic lexer: a QScintilla lexer whose numbered styles are named, colored and
 * given fonts by its overrides, and which reports itself as not case sensitive.
 */
#pragma once

#include <Qsci/qscilexer.h>

// Highlighting of Visual Basic: key words, comments, numbers, strings, dates and preprocessor lines.
class TQELVBLexer : public QsciLexer {
    Q_OBJECT

public:
    // Style numbers given to the text; description, defaultColor and defaultFont each take one of
    // these values. Keyword2 to Keyword4 and the later styles are styles separate from Keyword,
    // not aliases for it.
    enum {
        Default = 0,
        Comment = 1,
        Number = 2,
        Keyword = 3,
        String = 4,
        Preprocessor = 5,
        Operator = 6,
        Identifier = 7,
        Date = 8,
        UnclosedString = 9,
        Keyword2 = 10,
        Keyword3 = 11,
        Keyword4 = 12,
        Constant = 13,
        Asm = 14,
        Label = 15,
        Error = 16,
        HexNumber = 17,
        BinNumber = 18,
    };

    explicit TQELVBLexer(QObject *parent = nullptr);

    const char *language() const override;
    const char *lexer() const override;
    const char *keywords(int set) const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    bool caseSensitive() const override { return false; }
};
