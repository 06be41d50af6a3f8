#pragma once

#include <QString>

#include <cstdint>

namespace qv::ps {

enum class Tok : uint8_t {
    End,
    Ident,
    Int,
    Real,
    String,
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Dot,
    DotDot,
    Comma,
    Colon,
    Semicolon,
    Assign,
    Caret,
    At,
    // reserved words
    And,
    Array,
    As,
    Begin,
    Case,
    Class,
    Const,
    Constructor,
    Div,
    Do,
    Downto,
    Else,
    End_,
    Except,
    Finally,
    For,
    Function,
    Goto,
    If,
    In,
    Is,
    Label,
    Mod,
    Nil,
    Not,
    Of,
    Or,
    Packed,
    Procedure,
    Program,
    Raise,
    Record,
    Repeat,
    Set,
    Shl,
    Shr,
    Then,
    To,
    Try,
    Type,
    Until,
    Uses,
    Var,
    While,
    With,
    Xor
};

struct Token {
    Tok kind = Tok::End;
    int line = 1;
    int column = 1;
    QString text;  // identifiers as written; the value of strings
    QString upper; // identifiers in upper case
    int64_t intValue = 0;
    double realValue = 0;
};

// Splits script text into tokens. Case-insensitive words; comments { }, (* *) and //; strings with
// '' for a quote and #nn character codes joined to them ('a'#13#10'b' is one string).
class Lexer {
public:
    explicit Lexer(const QString &source);

    // The next token; throws LexError on a malformed one.
    Token next();

    struct LexError {
        int line;
        int column;
        QString message;
    };

    static QString describe(Tok kind);

private:
    QChar peekChar(int ahead = 0) const
    {
        const qsizetype p = m_pos + ahead;
        return p < m_text.size() ? m_text.at(p) : QChar();
    }
    void advance();
    void skipBlanksAndComments();
    [[noreturn]] void fail(int line, int column, const QString &message) const;
    Token readNumber(Token t);
    Token readString(Token t);
    int64_t readCharCode();

    QString m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_column = 1;
};

} // namespace qv::ps
