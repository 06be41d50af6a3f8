/*
 * Turns script text into tokens one at a time. next() skips blanks and comments, records the
 * position of the token's first character, then branches to identifier and keyword lookup,
 * readNumber, readString or the operator switch. All reading goes through peekChar, which yields a
 * null character past the end, and advance, which keeps line and column current. Every malformed
 * input ends in fail, which throws LexError with a position, so a caller gets either a complete
 * token or an exception. describe turns a token kind back into text for messages.
 */
#include "platform/pascalscript/lexer.h"

#include <QHash>
#include <QLocale>
#include <QCoreApplication>

namespace qv::ps {

namespace {

// Keys are upper case, so next() looks words up by their upper-cased text; describe also scans
// this table to name keyword kinds.
const QHash<QString, Tok> &keywords()
{
    static const QHash<QString, Tok> words = {
        {QStringLiteral("AND"), Tok::And},
        {QStringLiteral("ARRAY"), Tok::Array},
        {QStringLiteral("AS"), Tok::As},
        {QStringLiteral("BEGIN"), Tok::Begin},
        {QStringLiteral("CASE"), Tok::Case},
        {QStringLiteral("CLASS"), Tok::Class},
        {QStringLiteral("CONST"), Tok::Const},
        {QStringLiteral("CONSTRUCTOR"), Tok::Constructor},
        {QStringLiteral("DIV"), Tok::Div},
        {QStringLiteral("DO"), Tok::Do},
        {QStringLiteral("DOWNTO"), Tok::Downto},
        {QStringLiteral("ELSE"), Tok::Else},
        {QStringLiteral("END"), Tok::End_},
        {QStringLiteral("EXCEPT"), Tok::Except},
        {QStringLiteral("FINALLY"), Tok::Finally},
        {QStringLiteral("FOR"), Tok::For},
        {QStringLiteral("FUNCTION"), Tok::Function},
        {QStringLiteral("GOTO"), Tok::Goto},
        {QStringLiteral("IF"), Tok::If},
        {QStringLiteral("IN"), Tok::In},
        {QStringLiteral("IS"), Tok::Is},
        {QStringLiteral("LABEL"), Tok::Label},
        {QStringLiteral("MOD"), Tok::Mod},
        {QStringLiteral("NIL"), Tok::Nil},
        {QStringLiteral("NOT"), Tok::Not},
        {QStringLiteral("OF"), Tok::Of},
        {QStringLiteral("OR"), Tok::Or},
        {QStringLiteral("PACKED"), Tok::Packed},
        {QStringLiteral("PROCEDURE"), Tok::Procedure},
        {QStringLiteral("PROGRAM"), Tok::Program},
        {QStringLiteral("RAISE"), Tok::Raise},
        {QStringLiteral("RECORD"), Tok::Record},
        {QStringLiteral("REPEAT"), Tok::Repeat},
        {QStringLiteral("SET"), Tok::Set},
        {QStringLiteral("SHL"), Tok::Shl},
        {QStringLiteral("SHR"), Tok::Shr},
        {QStringLiteral("THEN"), Tok::Then},
        {QStringLiteral("TO"), Tok::To},
        {QStringLiteral("TRY"), Tok::Try},
        {QStringLiteral("TYPE"), Tok::Type},
        {QStringLiteral("UNTIL"), Tok::Until},
        {QStringLiteral("USES"), Tok::Uses},
        {QStringLiteral("VAR"), Tok::Var},
        {QStringLiteral("WHILE"), Tok::While},
        {QStringLiteral("WITH"), Tok::With},
        {QStringLiteral("XOR"), Tok::Xor},
    };
    return words;
}

// Only ASCII letters and underscore start an identifier; any other letter reaches the operator
// switch in next() and fails as an invalid character.
bool isIdentStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isIdentPart(QChar c)
{
    return isIdentStart(c) || (c >= u'0' && c <= u'9');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Gives the value 0 to 15 of a hex digit, or -1 for any other character, including the null
// character peekChar gives past the end.
int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

Lexer::Lexer(const QString &source) : m_text(source) {}

// The line count moves on when the character being left is a newline, so the character after it is
// at column 1 of the next line.
void Lexer::advance()
{
    if (m_pos < m_text.size() && m_text.at(m_pos) == u'\n') {
        ++m_line;
        m_column = 1;
    } else {
        ++m_column;
    }
    ++m_pos;
}

void Lexer::fail(int line, int column, const QString &message) const
{
    throw LexError{line, column, message};
}

void Lexer::skipBlanksAndComments()
{
    for (;;) {
        const QChar c = peekChar();
        // Past the end peekChar gives a null character, so the end test comes before any branch.
        if (m_pos >= m_text.size())
            return;
        // A byte order mark (U+FEFF) is skipped like a blank.
        if (c.isSpace() || c == QChar(0xFEFF)) {
            advance();
        } else if (c == u'/' && peekChar(1) == u'/') {
            // The newline that ends a // comment is left for the next round of the loop, which
            // skips it as a blank.
            while (m_pos < m_text.size() && peekChar() != u'\n')
                advance();
        } else if (c == u'{') {
            const int line = m_line, column = m_column;
            // Brace comments do not nest: the first closing brace ends the comment.
            while (m_pos < m_text.size() && peekChar() != u'}')
                advance();
            if (m_pos >= m_text.size())
                fail(line, column, QCoreApplication::translate("lexer", "Незакрытый комментарий"));
            advance();
        } else if (c == u'(' && peekChar(1) == u'*') {
            const int line = m_line, column = m_column;
            advance();
            advance();
            while (m_pos < m_text.size() && !(peekChar() == u'*' && peekChar(1) == u')'))
                advance();
            if (m_pos >= m_text.size())
                fail(line, column, QCoreApplication::translate("lexer", "Незакрытый комментарий"));
            advance();
            advance();
        } else {
            return;
        }
    }
}

Token Lexer::next()
{
    // The position is taken after blanks and comments are skipped, so it is the token's first
    // character.
    skipBlanksAndComments();
    Token t;
    t.line = m_line;
    t.column = m_column;
    if (m_pos >= m_text.size()) {
        t.kind = Tok::End;
        return t;
    }
    const QChar c = peekChar();
    if (isIdentStart(c)) {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isIdentPart(peekChar()))
            advance();
        t.text = m_text.mid(start, m_pos - start);
        t.upper = t.text.toUpper();
        // Words not in the table become identifiers; text keeps the spelling as written, and upper
        // is the key for case-insensitive comparison.
        t.kind = keywords().value(t.upper, Tok::Ident);
        return t;
    }
    // A $ counts as a number only when a hex digit follows it; a lone $ fails in the switch below.
    if (isDigit(c) || (c == u'$' && hexValue(peekChar(1)) >= 0))
        return readNumber(t);
    if (c == u'\'' || c == u'#')
        return readString(t);
    // The first character is consumed before the switch, so peekChar inside it already looks at
    // the second character of two-character operators.
    advance();
    switch (c.unicode()) {
    case u'+':
        t.kind = Tok::Plus;
        break;
    case u'-':
        t.kind = Tok::Minus;
        break;
    case u'*':
        t.kind = Tok::Star;
        break;
    case u'/':
        t.kind = Tok::Slash;
        break;
    case u'=':
        t.kind = Tok::Eq;
        break;
    case u'(':
        t.kind = Tok::LParen;
        break;
    case u')':
        t.kind = Tok::RParen;
        break;
    case u'[':
        t.kind = Tok::LBracket;
        break;
    case u']':
        t.kind = Tok::RBracket;
        break;
    case u',':
        t.kind = Tok::Comma;
        break;
    case u';':
        t.kind = Tok::Semicolon;
        break;
    case u'^':
        t.kind = Tok::Caret;
        break;
    case u'@':
        t.kind = Tok::At;
        break;
    case u'<':
        if (peekChar() == u'>') {
            advance();
            t.kind = Tok::Ne;
        } else if (peekChar() == u'=') {
            advance();
            t.kind = Tok::Le;
        } else {
            t.kind = Tok::Lt;
        }
        break;
    case u'>':
        if (peekChar() == u'=') {
            advance();
            t.kind = Tok::Ge;
        } else {
            t.kind = Tok::Gt;
        }
        break;
    case u':':
        if (peekChar() == u'=') {
            advance();
            t.kind = Tok::Assign;
        } else {
            t.kind = Tok::Colon;
        }
        break;
    case u'.':
        // Two dots make one token, which together with readNumber's rule for dots lets 1..5 be
        // read as 1, .., 5.
        if (peekChar() == u'.') {
            advance();
            t.kind = Tok::DotDot;
        } else {
            t.kind = Tok::Dot;
        }
        break;
    default:
        fail(t.line, t.column, QCoreApplication::translate("lexer", "Недопустимый символ '%1'").arg(c));
    }
    return t;
}

Token Lexer::readNumber(Token t)
{
    if (peekChar() == u'$') {
        advance();
        uint64_t v = 0;
        int digits = 0;
        // At most 16 hex digits are accepted, which fit in 64 bits; the unsigned value is then
        // reinterpreted as Int64.
        while (hexValue(peekChar()) >= 0) {
            if (++digits > 16)
                fail(t.line, t.column, QCoreApplication::translate("lexer", "Слишком большое число"));
            v = v * 16 + uint64_t(hexValue(peekChar()));
            advance();
        }
        t.kind = Tok::Int;
        t.intValue = int64_t(v);
        return t;
    }
    const qsizetype start = m_pos;
    while (isDigit(peekChar()))
        advance();
    bool real = false;
    // A dot makes the number real only when a digit follows it, so in 1..5 the 1 stays an integer.
    if (peekChar() == u'.' && isDigit(peekChar(1))) {
        real = true;
        advance();
        while (isDigit(peekChar()))
            advance();
    }
    // An e is taken as an exponent only when digits (with an optional sign) follow it; otherwise
    // 1e stops at 1 and e starts an identifier.
    if ((peekChar() == u'e' || peekChar() == u'E') &&
        (isDigit(peekChar(1)) || ((peekChar(1) == u'+' || peekChar(1) == u'-') && isDigit(peekChar(2))))) {
        real = true;
        advance();
        if (peekChar() == u'+' || peekChar() == u'-')
            advance();
        while (isDigit(peekChar()))
            advance();
    }
    const QString text = m_text.mid(start, m_pos - start);
    bool ok = false;
    if (real) {
        t.kind = Tok::Real;
        // The C locale reads the literal, so a dot is the decimal point whatever the program's
        // locale is.
        t.realValue = QLocale::c().toDouble(text, &ok);
        if (!ok)
            fail(t.line, t.column, QCoreApplication::translate("lexer", "Недопустимое число '%1'").arg(text));
    } else {
        t.kind = Tok::Int;
        t.intValue = text.toLongLong(&ok);
        if (!ok) {
            // too large for Int64: Pascal reads such a literal as a real number
            t.kind = Tok::Real;
            t.realValue = QLocale::c().toDouble(text, &ok);
        }
    }
    return t;
}

// Reads one #nn or #$hh code for the caller to append. The value is checked after each digit so it
// never exceeds 0xFFFF, and errors point at the #.
int64_t Lexer::readCharCode()
{
    const int line = m_line, column = m_column;
    advance(); // #
    int64_t v = 0;
    int digits = 0;
    if (peekChar() == u'$') {
        advance();
        while (hexValue(peekChar()) >= 0) {
            v = v * 16 + hexValue(peekChar());
            advance();
            ++digits;
            if (v > 0xFFFF)
                fail(line, column, QCoreApplication::translate("lexer", "Недопустимый код символа"));
        }
    } else {
        while (isDigit(peekChar())) {
            v = v * 10 + (peekChar().unicode() - u'0');
            advance();
            ++digits;
            if (v > 0xFFFF)
                fail(line, column, QCoreApplication::translate("lexer", "Недопустимый код символа"));
        }
    }
    // A # with no decimal digits, or #$ with no hex digits, fails.
    if (digits == 0)
        fail(line, column, QCoreApplication::translate("lexer", "Ожидался код символа после '#'"));
    return v;
}

Token Lexer::readString(Token t)
{
    QString value;
    // Quoted pieces and # codes are joined for as long as they follow each other directly. Any
    // blank between them ends the string, so in 'a' #13 the string is a and #13 starts a new
    // token.
    for (;;) {
        const QChar c = peekChar();
        if (m_pos < m_text.size() && c == u'\'') {
            const int line = m_line, column = m_column;
            advance();
            for (;;) {
                // A quoted piece may not run past a line break or the end of the text; the error
                // points at its opening quote.
                if (m_pos >= m_text.size() || peekChar() == u'\n' || peekChar() == u'\r')
                    fail(line, column, QCoreApplication::translate("lexer", "Незакрытая строка"));
                const QChar d = peekChar();
                advance();
                if (d == u'\'') {
                    // Two quotes in a row stand for one quote and the piece goes on, so 'it''s'
                    // gives it's; a single quote closes the piece.
                    if (peekChar() == u'\'') {
                        value += u'\'';
                        advance();
                        continue;
                    }
                    break;
                }
                value += d;
            }
        } else if (m_pos < m_text.size() && c == u'#') {
            // The code is at most 0xFFFF, so it fits in one UTF-16 unit.
            value += QChar(char16_t(readCharCode()));
        } else {
            break;
        }
    }
    t.kind = Tok::String;
    t.text = value;
    return t;
}

// Operators and token classes have fixed texts. Keyword kinds are found by scanning the keyword
// table and are returned quoted in lower case, e.g. Tok::Begin gives 'begin'. A kind found in
// neither gives an empty string.
QString Lexer::describe(Tok kind)
{
    switch (kind) {
    case Tok::End:
        return QCoreApplication::translate("lexer", "конец текста");
    case Tok::Ident:
        return QCoreApplication::translate("lexer", "идентификатор");
    case Tok::Int:
    case Tok::Real:
        return QCoreApplication::translate("lexer", "число");
    case Tok::String:
        return QCoreApplication::translate("lexer", "строка");
    case Tok::Plus:
        return QStringLiteral("'+'");
    case Tok::Minus:
        return QStringLiteral("'-'");
    case Tok::Star:
        return QStringLiteral("'*'");
    case Tok::Slash:
        return QStringLiteral("'/'");
    case Tok::Eq:
        return QStringLiteral("'='");
    case Tok::Ne:
        return QStringLiteral("'<>'");
    case Tok::Lt:
        return QStringLiteral("'<'");
    case Tok::Le:
        return QStringLiteral("'<='");
    case Tok::Gt:
        return QStringLiteral("'>'");
    case Tok::Ge:
        return QStringLiteral("'>='");
    case Tok::LParen:
        return QStringLiteral("'('");
    case Tok::RParen:
        return QStringLiteral("')'");
    case Tok::LBracket:
        return QStringLiteral("'['");
    case Tok::RBracket:
        return QStringLiteral("']'");
    case Tok::Dot:
        return QStringLiteral("'.'");
    case Tok::DotDot:
        return QStringLiteral("'..'");
    case Tok::Comma:
        return QStringLiteral("','");
    case Tok::Colon:
        return QStringLiteral("':'");
    case Tok::Semicolon:
        return QStringLiteral("';'");
    case Tok::Assign:
        return QStringLiteral("':='");
    case Tok::Caret:
        return QStringLiteral("'^'");
    case Tok::At:
        return QStringLiteral("'@'");
    default:
        break;
    }
    for (auto it = keywords().cbegin(); it != keywords().cend(); ++it)
        if (it.value() == kind)
            return u'\'' + it.key().toLower() + u'\'';
    return QString();
}

} // namespace qv::ps
