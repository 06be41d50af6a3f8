/*
 * Splits a byte view of RTF into tokens, one per call of next(), keeping a read position and the
 * depth of open groups. Each call skips raw line breaks and then returns one of these: a group
 * brace, a control word with an optional signed parameter, a control symbol (with the byte of
 * \'hh), a run of plain text, or the data of \binN. A failure records its reason and moves the
 * position to the end, so every later call returns End.
 */
#include "platform/rtf/rtftokenizer.h"

#include <QCoreApplication>

#include <limits>

namespace qv::rtf {

namespace {

bool rtfIsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool rtfIsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int rtfHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

Tokenizer::Tokenizer(QByteArrayView input) : m_input(input)
{
    // Oversized input is replaced by an empty view, so the first next() returns End with the error
    // already set.
    if (input.size() > MaxInput) {
        m_input = {};
        m_error = QCoreApplication::translate("rtf", "Текст RTF больше %1 МБ").arg(MaxInput / (1024 * 1024));
    }
}

Token Tokenizer::fail(const QString &reason)
{
    m_error = reason;
    // Jumping to the end makes every later next() return End; the default Token returned here is
    // End too.
    m_pos = m_input.size();
    return {};
}

Token Tokenizer::next()
{
    const qsizetype size = m_input.size();
    while (m_pos < size) {
        const char c = m_input[m_pos];
        m_tokenStart = m_pos;
        if (c == '{') {
            ++m_pos;
            // The depth is raised before the check, so with MaxDepth 500 the 501st nested brace
            // stops the reading.
            if (++m_depth > MaxDepth)
                return fail(QCoreApplication::translate("rtf", "Группы RTF вложены глубже %1 уровней").arg(MaxDepth));
            Token t;
            t.type = Token::GroupStart;
            return t;
        }
        if (c == '}') {
            ++m_pos;
            // A stray closing brace at depth 0 still yields GroupEnd but keeps the depth from
            // going negative.
            if (m_depth > 0)
                --m_depth;
            Token t;
            t.type = Token::GroupEnd;
            return t;
        }
        if (c == '\r' || c == '\n') {
            ++m_pos;
            continue;
        }
        if (c == '\\') {
            // A lone backslash as the last byte is dropped.
            if (m_pos + 1 >= size) {
                ++m_pos;
                continue;
            }
            const char d = m_input[m_pos + 1];
            if (rtfIsLetter(d)) {
                Token t;
                t.type = Token::ControlWord;
                qsizetype p = m_pos + 1;
                // p starts one past the backslash, so the word holds at most MaxWordLength letters
                // (32: the loop stops when p - m_pos reaches 33).
                while (p < size && rtfIsLetter(m_input[p]) && p - m_pos <= MaxWordLength)
                    ++p;
                t.word = m_input.sliced(m_pos + 1, p - m_pos - 1).toByteArray();
                // Letters beyond the longest word are not part of any word: they are skipped.
                while (p < size && rtfIsLetter(m_input[p]))
                    ++p;
                bool negative = false;
                // A minus counts only when a digit follows it; in "\li-x" the word has no
                // parameter and "-x" is left as text.
                if (p < size && m_input[p] == '-' && p + 1 < size && rtfIsDigit(m_input[p + 1])) {
                    negative = true;
                    ++p;
                }
                if (p < size && rtfIsDigit(m_input[p])) {
                    qint64 value = 0;
                    while (p < size && rtfIsDigit(m_input[p])) {
                        // Digits stop adding once the value passes the int maximum, so the qint64
                        // cannot overflow; "\fs99999999999" clamps to 2147483647.
                        if (value <= std::numeric_limits<int>::max())
                            value = value * 10 + (m_input[p] - '0');
                        ++p;
                    }
                    value = qMin<qint64>(value, std::numeric_limits<int>::max());
                    t.hasParam = true;
                    t.param = int(negative ? -value : value);
                }
                // One space after a control word is its delimiter and is consumed; any further
                // space is text.
                if (p < size && m_input[p] == ' ')
                    ++p;
                m_pos = p;
                if (t.word == "bin" && t.hasParam) {
                    // A negative count reads no data, and a count past the end takes only the
                    // bytes left.
                    const qsizetype length = qBound<qsizetype>(0, qsizetype(t.param), size - m_pos);
                    t.type = Token::Binary;
                    t.word = m_input.sliced(m_pos, length).toByteArray();
                    m_pos += length;
                }
                return t;
            }
            Token t;
            t.type = Token::ControlSymbol;
            t.symbol = d;
            m_pos += 2;
            if (d == '\'') {
                const int hi = m_pos < size ? rtfHexValue(m_input[m_pos]) : -1;
                const int lo = m_pos + 1 < size ? rtfHexValue(m_input[m_pos + 1]) : -1;
                // With fewer than two hex digits hasParam stays false and only the backslash and
                // quote are consumed.
                if (hi >= 0 && lo >= 0) {
                    t.param = hi * 16 + lo;
                    t.hasParam = true;
                    m_pos += 2;
                }
            } else if (d == '\r' || d == '\n') {
                // A backslash before a line break stands for \par.
                t.type = Token::ControlWord;
                t.word = QByteArrayLiteral("par");
            }
            return t;
        }
        // Plain text up to the next special character.
        qsizetype p = m_pos;
        while (p < size) {
            const char e = m_input[p];
            // Braces and backslashes start the next token; line breaks are skipped at the next
            // call.
            if (e == '\\' || e == '{' || e == '}' || e == '\r' || e == '\n')
                break;
            ++p;
        }
        Token t;
        t.type = Token::Text;
        t.word = m_input.sliced(m_pos, p - m_pos).toByteArray();
        m_pos = p;
        return t;
    }
    m_tokenStart = size;
    return {};
}

} // namespace qv::rtf
