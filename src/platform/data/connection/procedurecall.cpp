/*
 * Reads a stored-procedure call with a small hand-written cursor. Reader keeps a reference to the
 * text and a position, skips blanks and comments before each token, and offers readers for words,
 * symbols, names and values. word and symbol advance only on a match; the other readers can leave
 * the position moved when they fail. ProcedureCall::parse drives the reader, saving and restoring
 * the position around the "@rc =" and "@Name =" lookaheads. It rejects any text that has something
 * left after the call and one optional semicolon.
 */
#include "platform/data/connection/procedurecall.h"

namespace qv::data {

namespace {

class Reader {
public:
    // Only a reference to the text is kept, so the string must outlive the Reader.
    explicit Reader(const QString &s) : m_s(s) {}

    // Skipping first makes trailing blanks and comments count as the end.
    bool atEnd()
    {
        skip();
        return m_i >= m_s.size();
    }

    void skip()
    {
        while (m_i < m_s.size()) {
            const QChar c = m_s.at(m_i);
            if (c.isSpace()) {
                ++m_i;
            } else if (c == u'-' && peek(1) == u'-') {
                const qsizetype end = m_s.indexOf(u'\n', m_i);
                m_i = end < 0 ? m_s.size() : end + 1;
            } else if (c == u'/' && peek(1) == u'*') {
                const qsizetype end = m_s.indexOf(QLatin1String("*/"), m_i + 2);
                m_i = end < 0 ? m_s.size() : end + 2;
            } else {
                break;
            }
        }
    }

    // Past the end this gives a null QChar, which matches none of the characters tested against
    // it.
    QChar peek(qsizetype ahead = 0) const
    {
        return m_i + ahead < m_s.size() ? m_s.at(m_i + ahead) : QChar();
    }

    bool word(QLatin1StringView w)
    {
        skip();
        // Case-insensitive match that must end at a word boundary: word("OUT") fails on "OUTPUT"
        // because 'P' follows.
        if (m_i + w.size() > m_s.size() || QStringView(m_s).mid(m_i, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const QChar after = peek(w.size());
        if (after.isLetterOrNumber() || after == u'_')
            return false;
        m_i += w.size();
        return true;
    }

    bool symbol(QChar c)
    {
        skip();
        if (peek() != c)
            return false;
        ++m_i;
        return true;
    }

    static bool plainChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c == u'@'; }

    // One part of a (possibly qualified) name: plain, [bracketed] or "quoted".
    std::optional<QString> namePart()
    {
        skip();
        const QChar c = peek();
        // A bracketed or quoted part ends at the first closing character, with no unescaping of
        // doubled closers; an unclosed one fails.
        if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? QChar(u']') : QChar(u'"');
            const qsizetype end = m_s.indexOf(close, m_i + 1);
            if (end < 0)
                return std::nullopt;
            QString part = m_s.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
            return part;
        }
        const qsizetype start = m_i;
        while (m_i < m_s.size() && plainChar(m_s.at(m_i)))
            ++m_i;
        // An empty plain part fails, for instance at a comma or a closing parenthesis.
        if (m_i == start)
            return std::nullopt;
        return m_s.mid(start, m_i - start);
    }

    std::optional<QString> qualifiedName()
    {
        auto first = namePart();
        if (!first)
            return std::nullopt;
        QString name = *first;
        // The dot must follow the part directly, but blanks after the dot are allowed, because
        // namePart skips them.
        while (peek() == u'.') {
            ++m_i;
            auto next = namePart();
            if (!next)
                return std::nullopt;
            name += u'.' + *next;
        }
        // ";n": the procedure's group number
        if (peek() == u';' && peek(1).isDigit()) {
            // The semicolon stays in the name, as in "st_X;1". A semicolon not followed by a digit
            // is left for parse as the end of the statement.
            const qsizetype start = m_i++;
            while (m_i < m_s.size() && m_s.at(m_i).isDigit())
                ++m_i;
            name += m_s.mid(start, m_i - start);
        }
        return name;
    }

    // "@name" (returns the name without the at sign).
    std::optional<QString> variable()
    {
        skip();
        // A lone '@' is not a variable. Because plainChar accepts '@', "@@ERROR" is read whole and
        // yields "@ERROR".
        if (peek() != u'@' || !(peek(1).isLetterOrNumber() || peek(1) == u'_' || peek(1) == u'@'))
            return std::nullopt;
        const qsizetype start = ++m_i;
        while (m_i < m_s.size() && plainChar(m_s.at(m_i)))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }

    std::optional<ProcedureArgument> value()
    {
        skip();
        ProcedureArgument a;
        const QChar c = peek();
        // ':' starts a parameter reference, but "::" does not. The name runs up to a blank, ',',
        // ';', a parenthesis or '='.
        if (c == u':' && peek(1) != u':') {
            const qsizetype start = ++m_i;
            while (m_i < m_s.size()) {
                const QChar ch = m_s.at(m_i);
                if (ch.isSpace() || ch == u',' || ch == u';' || ch == u')' || ch == u'(' || ch == u'=')
                    break;
                ++m_i;
            }
            if (m_i == start)
                return std::nullopt;
            a.kind = ProcedureArgument::Kind::Parameter;
            a.text = m_s.mid(start, m_i - start);
            return a;
        }
        if (c == u'@') {
            auto v = variable();
            if (!v)
                return std::nullopt;
            a.kind = ProcedureArgument::Kind::Variable;
            a.text = *v;
            return a;
        }
        const qsizetype start = m_i;
        // An N prefix stays in the literal's text, so N'abc' is kept as written. Doubled quotes
        // inside are stepped over, and an unclosed quote fails.
        if ((c == u'N' || c == u'n') && peek(1) == u'\'')
            ++m_i;
        if (peek() == u'\'') {
            ++m_i;
            while (true) {
                if (m_i >= m_s.size())
                    return std::nullopt;
                if (m_s.at(m_i) == u'\'') {
                    if (peek(1) == u'\'') {
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                ++m_i;
            }
            a.kind = ProcedureArgument::Kind::Literal;
            a.text = m_s.mid(start, m_i - start);
            return a;
        }
        // A sign, dot or digit starts a number that takes letters, digits and dots, and takes a
        // sign only right after e or E. So "1e-5" and "0x1F" are read whole, while "1-2" stops
        // before the minus.
        if (c == u'-' || c == u'+' || c == u'.' || c.isDigit()) {
            ++m_i;
            while (m_i < m_s.size() && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == u'.' ||
                                        ((m_s.at(m_i) == u'-' || m_s.at(m_i) == u'+') &&
                                         (m_s.at(m_i - 1) == u'e' || m_s.at(m_i - 1) == u'E'))))
                ++m_i;
            a.kind = ProcedureArgument::Kind::Literal;
            a.text = m_s.mid(start, m_i - start);
            return a;
        }
        // DEFAULT is checked before the bare-word case so that it gets its own kind.
        if (word(QLatin1StringView("DEFAULT"))) {
            a.kind = ProcedureArgument::Kind::Default;
            a.text = QStringLiteral("DEFAULT");
            return a;
        }
        // NULL and bare words (T-SQL takes an unquoted word as a text)
        auto bare = namePart();
        if (!bare)
            return std::nullopt;
        a.kind = ProcedureArgument::Kind::Literal;
        a.text = *bare;
        return a;
    }

    // pos and setPos let parse back out of a failed lookahead.
    qsizetype pos() const { return m_i; }
    void setPos(qsizetype p) { m_i = p; }

private:
    const QString &m_s;
    qsizetype m_i = 0;
};

} // namespace

std::optional<ProcedureCall> ProcedureCall::parse(const QString &text)
{
    Reader r(text);
    // EXECUTE is tried first, though the word-boundary check alone keeps EXEC from matching inside
    // it.
    if (!r.word(QLatin1StringView("EXECUTE")) && !r.word(QLatin1StringView("EXEC")))
        return std::nullopt;
    ProcedureCall call;
    {
        // Lookahead for "@rc =". On failure the position goes back, and the '@' is then read as
        // part of the name.
        const qsizetype save = r.pos();
        if (auto rc = r.variable(); rc && r.symbol(u'=')) {
            call.returnVariable = *rc;
        } else {
            r.setPos(save);
        }
    }
    auto name = r.qualifiedName();
    // A name read from "@var", which is a call through a variable, is not accepted.
    if (!name || name->startsWith(u'@'))
        return std::nullopt;
    call.name = *name;
    if (r.atEnd())
        return call;
    // A semicolon right after the name ends a call that has no arguments; anything after it makes
    // the parse fail.
    if (r.peek() == u';') {
        r.symbol(u';');
        return r.atEnd() ? std::optional<ProcedureCall>(call) : std::nullopt;
    }
    // Example: "EXEC dbo.p :A, @B = 5 OUTPUT" gives the name "dbo.p" and two arguments: Parameter
    // A, and Literal 5 named B and marked as output.
    while (true) {
        ProcedureArgument arg;
        const qsizetype save = r.pos();
        // The named form "@Name = value" is tried first. Otherwise the position is restored and
        // the '@' is read as a variable value.
        if (auto v = r.variable(); v && r.symbol(u'=')) {
            auto val = r.value();
            if (!val)
                return std::nullopt;
            arg = *val;
            arg.name = *v;
        } else {
            r.setPos(save);
            auto val = r.value();
            if (!val)
                return std::nullopt;
            arg = *val;
        }
        // OUTPUT is tried before OUT, though the boundary check alone would keep OUT from matching
        // OUTPUT.
        if (r.word(QLatin1StringView("OUTPUT")) || r.word(QLatin1StringView("OUT")))
            arg.output = true;
        call.arguments.append(arg);
        // After each argument only ',', a final ';' or the end is accepted; anything else fails
        // the whole parse.
        if (r.symbol(u','))
            continue;
        if (r.symbol(u';'))
            return r.atEnd() ? std::optional<ProcedureCall>(call) : std::nullopt;
        if (r.atEnd())
            return call;
        return std::nullopt;
    }
}

QString ProcedureCall::plainName() const
{
    QString n = name;
    // For example "dbo.st_X;1" gives "st_X" and "DBO.p" gives "p", since the schema test ignores
    // case. Other schemas stay, so "sales.p" is kept whole.
    const qsizetype semi = n.indexOf(u';');
    if (semi >= 0)
        n.truncate(semi);
    if (n.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        n.remove(0, 4);
    return n;
}

} // namespace qv::data
