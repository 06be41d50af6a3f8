/*
 * Finds parameter references, statement boundaries and a "go" separator in SQL text. Quoted text,
 * bracketed or quoted names, comments and dollar-quoted bodies do not fool it. One scanner, scan,
 * skips those regions and passes each remaining character to a callback that may consume several
 * at once; a second callback reports each skipped quoted region. parameterRefs, splitStatements,
 * hasContent and findBatchSeparator differ only in their callbacks, and parameterNames builds on
 * parameterRefs.
 */
#include "platform/data/connection/sqltext.h"

namespace qv::data {

namespace {

bool isNameDelimiter(QChar c)
{
    // A name ends at blanks and at operator, bracket or quote characters; '.' and ':' are not
    // delimiters here.
    if (c.isSpace())
        return true;
    switch (c.unicode()) {
    case u',': case u';': case u'(': case u')': case u'=': case u'<': case u'>': case u'+': case u'-':
    case u'*': case u'/': case u'|': case u'\'': case u'"': case u'[': case u']': case u'!': case u'%':
    case u'&': case u'~': case u'^': case u'{': case u'}':
        return true;
    default:
        return false;
    }
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// True when the '[' at i opens an array subscript or constructor ("a[1]", "f(x)[2]", "ARRAY[:a]"),
// not a bracketed name ("[dbo].[t]", "select [x]").
bool isSubscript(const QString &s, qsizetype i)
{
    if (i == 0)
        return false;
    const QChar before = s.at(i - 1);
    // Example: in "select [x]" the word before '[' is the keyword select, so a name follows; in
    // "a[1]" the word a makes it a subscript.
    if (isIdentChar(before) || before == u')' || before == u']') {
        // A word right before '[': a subscript, unless the word is a keyword that a name may follow.
        qsizetype start = i;
        while (start > 0 && isIdentChar(s.at(start - 1)))
            --start;
        const QString word = s.mid(start, i - start);
        static const QStringList keywords{QStringLiteral("select"), QStringLiteral("from"), QStringLiteral("join"),
                                          QStringLiteral("update"), QStringLiteral("into"), QStringLiteral("table"),
                                          QStringLiteral("exec"), QStringLiteral("execute"), QStringLiteral("on"),
                                          QStringLiteral("where"), QStringLiteral("and"), QStringLiteral("or"),
                                          QStringLiteral("by"), QStringLiteral("as"), QStringLiteral("set")};
        // An empty word means ')' or ']' comes right before, as in "f(x)[2]".
        return word.isEmpty() || !keywords.contains(word, Qt::CaseInsensitive);
    }
    // Otherwise only the whole word "array", possibly followed by blanks, makes the bracket a
    // subscript.
    qsizetype j = i;
    while (j > 0 && s.at(j - 1).isSpace())
        --j;
    return j >= 5 && s.mid(j - 5, 5).compare(QLatin1String("array"), Qt::CaseInsensitive) == 0 &&
           (j == 5 || !isIdentChar(s.at(j - 6)));
}

// Walks a text and calls back for every character that lies outside quotes, brackets, comments and
// dollar-quoted bodies. The callback returns how many characters it consumed (0: just this one).
template <typename F, typename Q> void scan(const QString &s, F &&onPlain, Q &&onQuoted)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        // Inside quotes a doubled quote stays text, and an unclosed quote runs to the end. The ++i
        // after the loop steps past the closing quote.
        if (c == u'\'' || c == u'"') {
            ++i;
            while (i < n) {
                if (s.at(i) == c) {
                    if (i + 1 < n && s.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            onQuoted();
            continue;
        }
        if (c == u'[' && !isSubscript(s, i)) {
            // [name], where "]]" stands for one ']'
            qsizetype end = s.indexOf(u']', i + 1);
            // "]]" pairs are stepped over so they do not close the name; an unclosed bracket ends
            // the scan.
            while (end >= 0 && end + 1 < n && s.at(end + 1) == u']')
                end = s.indexOf(u']', end + 2);
            i = end < 0 ? n : end + 1;
            onQuoted();
            continue;
        }
        if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            const qsizetype end = s.indexOf(u'\n', i + 2);
            // The comment ends before its line feed, which then reaches onPlain as an ordinary
            // blank. Comments call neither callback.
            i = end < 0 ? n : end;
            continue;
        }
        if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (s.at(i) == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
                    ++depth;
                    i += 2;
                } else if (s.at(i) == u'*' && i + 1 < n && s.at(i + 1) == u'/') {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
            continue;
        }
        // '$' opens a dollar quote only outside an identifier, as in "$$body$$" or "$fn$...$fn$".
        if (c == u'$' && (i == 0 || !isIdentChar(s.at(i - 1)))) {
            // $tag$ ... $tag$ (the tag is empty or an identifier that does not start with a digit)
            qsizetype j = i + 1;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'_'))
                ++j;
            if (j < n && s.at(j) == u'$' && !(j > i + 1 && s.at(i + 1).isDigit())) {
                const QString tag = s.mid(i, j - i + 1);
                const qsizetype end = s.indexOf(tag, j + 1);
                // An unclosed body runs to the end of the text.
                i = end < 0 ? n : end + tag.size();
                onQuoted();
                continue;
            }
        }
        const qsizetype used = onPlain(i);
        // A callback result of 0 or less advances by one character.
        i += used > 0 ? used : 1;
    }
}

} // namespace

QList<ParameterRef> SqlText::parameterRefs(const QString &text)
{
    QList<ParameterRef> refs;
    const qsizetype n = text.size();
    scan(text, [&](qsizetype i) -> qsizetype {
        if (text.at(i) != u':')
            return 0;
        // Casts are skipped whole, so "x::int" yields no reference.
        if (i + 1 < n && text.at(i + 1) == u':') {
            qsizetype j = i;
            while (j < n && text.at(j) == u':')
                ++j;
            return j - i; // "::" (a cast) and longer runs are text
        }
        qsizetype j = i + 1;
        // Example: ":A::int" gives the reference A, which stops before the cast; ":a.b" gives
        // "a.b", because '.' does not end a name.
        while (j < n && !isNameDelimiter(text.at(j))) {
            if (text.at(j) == u':' && j + 1 < n && text.at(j + 1) == u':')
                break;
            ++j;
        }
        // A lone ':' followed by a delimiter or the end is not a reference.
        if (j == i + 1 || text.at(i + 1) == u':')
            return 0;
        // The name without the colon, the colon's index and the length including the colon.
        refs.append(ParameterRef{text.mid(i + 1, j - i - 1), i, j - i});
        return j - i;
    }, [] {});
    return refs;
}

QStringList SqlText::parameterNames(const QString &text)
{
    QStringList names;
    for (const ParameterRef &r : parameterRefs(text)) {
        // The first spelling wins: ":a" and ":A" give the single name "a".
        if (!names.contains(r.name, Qt::CaseInsensitive))
            names.append(r.name);
    }
    return names;
}

QStringList SqlText::splitStatements(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    scan(text, [&](qsizetype i) -> qsizetype {
        // Only semicolons outside quotes and comments split the text. Parts that are blank or hold
        // only comments are dropped, and the parts that are kept keep their blanks and comments.
        if (text.at(i) == u';') {
            const QString part = text.mid(start, i - start);
            if (hasContent(part))
                out.append(part);
            start = i + 1;
        }
        return 0;
    }, [] {});
    const QString last = text.mid(start);
    if (hasContent(last))
        out.append(last);
    return out;
}

bool SqlText::hasContent(const QString &text)
{
    bool found = false;
    scan(text, [&](qsizetype i) -> qsizetype {
        // Any quoted region counts as content, even an empty string ''.
        if (!text.at(i).isSpace())
            found = true;
        return 0;
    }, [&] { found = true; });
    return found;
}

qsizetype SqlText::findBatchSeparator(const QString &text)
{
    const qsizetype n = text.size();
    // Blank here means any control character or the space, that is, codes up to 32.
    const auto blank = [](QChar c) { return c.unicode() <= 32; };
    qsizetype found = -1;
    scan(text, [&](qsizetype i) -> qsizetype {
        const QChar c = text.at(i);
        // "go" counts only as a word standing alone between blanks or the text's ends. For
        // example, "select 1\ngo" gives 9, while "goto", "ago" and "go;" are not separators.
        if ((c == u'g' || c == u'G') && i + 1 < n && (text.at(i + 1) == u'o' || text.at(i + 1) == u'O') &&
            (i == 0 || blank(text.at(i - 1))) && (i + 2 == n || blank(text.at(i + 2)))) {
            found = i;
            // Consuming the rest ends the scan, so only the first separator is reported.
            return n - i; // the rest is not read
        }
        return 0;
    }, [] {});
    return found;
}

} // namespace qv::data
