#pragma once

#include <Qsci/qscilexerhtml.h>

// Highlighting of PHP scripts: a text that is PHP from its start (no surrounding HTML needed), with the
// PHP styles of the HTML highlighter.
class TQELPHPLexer : public QsciLexerHTML {
    Q_OBJECT

public:
    explicit TQELPHPLexer(QObject *parent = nullptr);

    const char *language() const override;
    const char *lexer() const override;
};
