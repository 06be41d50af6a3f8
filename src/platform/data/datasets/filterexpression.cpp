/*
 * Compiles a filter text once, against the columns of a RowStore, into a tree of Node, then tests
 * rows against that tree. Parser reads the text by recursive descent with a single cursor: OR is
 * made of AND terms, AND of NOT or parenthesised terms, and those of comparisons. Field names
 * become column indexes and literals are converted to the column's type while parsing, so an
 * unknown field or a badly typed literal throws DataError from the constructor instead of from
 * matches. evaluate walks the tree with short-circuit And/Or and reads each cell through the
 * store.
 */
#include "platform/data/datasets/filterexpression.h"

#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/rowstore.h"

#include <QDateTime>
#include <QCoreApplication>

namespace qv::data {

// And and Or use left and right and Not uses only left; the leaf kinds (Compare, Like, IsNull) use
// column, and negate turns IsNull into IS NOT NULL.
struct FilterExpression::Node {
    enum Kind { And, Or, Not, Compare, Like, IsNull } kind = Compare;
    enum Op { Eq, Ne, Lt, Gt, Le, Ge } op = Eq;
    std::unique_ptr<Node> left, right;
    int column = -1;
    QVariant value;   // converted to the column's type
    QString pattern;  // LIKE pattern, case-folded, '*' as the only wildcard
    bool negate = false;
};

namespace {

using Node = FilterExpression::Node;

bool wildcardMatch(QStringView text, QStringView pattern)
{
    // Iterative matcher with backtracking over the last '*'.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    // For pattern "a*c" and text "abc": 'a' matches; '*' records starP 1 and starT 1; 'c' does not
    // match 'b', so p goes back to 2 and t to 2; 'c' matches, and the pattern is used up exactly.
    // The pattern is case-folded when it is parsed and each text character is folded here.
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern[p] == text[t].toCaseFolded()) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing '*'s match an empty rest, so "ab*" matches "ab".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

class Parser {
public:
    Parser(const QString &text, const RowStore &store) : m_s(text), m_store(store) {}

    std::unique_ptr<Node> parse()
    {
        auto n = parseOr();
        skipSpace();
        // Text left over after a full expression, such as a stray ')', is an error instead of
        // being ignored.
        if (m_i < m_s.size())
            error();
        return n;
    }

private:
    [[noreturn]] void error() const
    {
        throw DataError(formatMessage(QCoreApplication::translate("filterexpression", "Неверное условие фильтра: %s"), {m_s}));
    }

    void skipSpace()
    {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace())
            ++m_i;
    }

    bool keyword(QLatin1StringView word)
    {
        skipSpace();
        const qsizetype n = word.size();
        if (m_i + n > m_s.size() || QStringView(m_s).mid(m_i, n).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        // The word must end at a non-identifier character, so "ORDER" is not read as OR; on a miss
        // the cursor has only moved past spaces.
        if (m_i + n < m_s.size() && (m_s.at(m_i + n).isLetterOrNumber() || m_s.at(m_i + n) == u'_'))
            return false;
        m_i += n;
        return true;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        // The loop builds a left-leaning tree, so "a=1 OR b=2 OR c=3" gives Or(Or(a,b),c); AND
        // binds tighter because each operand comes from parseAnd.
        while (keyword(QLatin1StringView("OR"))) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Or;
            n->left = std::move(left);
            n->right = parseAnd();
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseUnary();
        while (keyword(QLatin1StringView("AND"))) {
            auto n = std::make_unique<Node>();
            n->kind = Node::And;
            n->left = std::move(left);
            n->right = parseUnary();
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<Node> parseUnary()
    {
        if (keyword(QLatin1StringView("NOT"))) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Not;
            // The recursion allows "NOT NOT x"; NOT applies to one comparison or one parenthesised
            // group, so it binds tighter than AND.
            n->left = parseUnary();
            return n;
        }
        skipSpace();
        if (m_i < m_s.size() && m_s.at(m_i) == u'(') {
            ++m_i;
            auto n = parseOr();
            skipSpace();
            if (m_i >= m_s.size() || m_s.at(m_i) != u')')
                error();
            ++m_i;
            return n;
        }
        return parseComparison();
    }

    QString parseName()
    {
        skipSpace();
        // A bracketed name may contain spaces or other symbols and ends at the first ']'; a bare
        // name may hold letters, digits, '_' and '.'.
        if (m_i < m_s.size() && m_s.at(m_i) == u'[') {
            const qsizetype end = m_s.indexOf(u']', m_i + 1);
            if (end < 0)
                error();
            QString name = m_s.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
            return name;
        }
        const qsizetype start = m_i;
        while (m_i < m_s.size() && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == u'_' || m_s.at(m_i) == u'.'))
            ++m_i;
        if (m_i == start)
            error();
        return m_s.mid(start, m_i - start);
    }

    QVariant parseLiteral()
    {
        skipSpace();
        if (m_i >= m_s.size())
            error();
        const QChar c = m_s.at(m_i);
        if (c == u'\'' || c == u'"') {
            QString out;
            ++m_i;
            while (true) {
                if (m_i >= m_s.size())
                    error();
                if (m_s.at(m_i) == c) {
                    // A doubled quote stands for one quote character, so 'O''Brien' reads as
                    // O'Brien; an unclosed quote is an error.
                    if (m_i + 1 < m_s.size() && m_s.at(m_i + 1) == c) {
                        out += c;
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                out += m_s.at(m_i++);
            }
            return out;
        }
        if (c == u'#') {
            const qsizetype end = m_s.indexOf(u'#', m_i + 1);
            if (end < 0)
                error();
            const QString text = m_s.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
            // Text between '#' marks is converted as a DateTime, in the same formats a user types.
            QVariant v = convertValue(text, FieldType::DateTime);
            return v;
        }
        // These words are checked before the number scan, and only as whole words.
        if (keyword(QLatin1StringView("NULL")))
            return nullVariant();
        if (keyword(QLatin1StringView("TRUE")))
            return true;
        if (keyword(QLatin1StringView("FALSE")))
            return false;
        const qsizetype start = m_i;
        if (m_i < m_s.size() && (m_s.at(m_i) == u'-' || m_s.at(m_i) == u'+'))
            ++m_i;
        while (m_i < m_s.size() && (m_s.at(m_i).isDigit() || m_s.at(m_i) == u'.' || m_s.at(m_i) == u'e' || m_s.at(m_i) == u'E'))
            ++m_i;
        if (m_i == start)
            error();
        bool ok = false;
        const QString num = m_s.mid(start, m_i - start);
        // The number is tried as an integer first: "42" becomes a qlonglong, while "1.5" or "1e3"
        // fail that test and become a double.
        const qlonglong n = num.toLongLong(&ok);
        if (ok)
            return n;
        const double d = num.toDouble(&ok);
        if (!ok)
            error();
        return d;
    }

    std::unique_ptr<Node> parseComparison()
    {
        const QString name = parseName();
        const int column = m_store.columnIndex(name);
        if (column < 0)
            throw DataError(formatMessage(QCoreApplication::translate("filterexpression", "Поле '%s' не найдено"), {name}));
        auto n = std::make_unique<Node>();
        n->column = column;
        skipSpace();
        if (keyword(QLatin1StringView("IS"))) {
            n->kind = Node::IsNull;
            n->negate = keyword(QLatin1StringView("NOT"));
            if (!keyword(QLatin1StringView("NULL")))
                error();
            return n;
        }
        if (keyword(QLatin1StringView("LIKE"))) {
            n->kind = Node::Like;
            QString p = parseLiteral().toString();
            // '%' is turned into '*', so both act as a run of any characters.
            p.replace(u'%', u'*');
            n->pattern = p.toCaseFolded();
            return n;
        }
        static const struct {
            const char *text;
            Node::Op op;
        } ops[] = {{"<>", Node::Ne}, {"!=", Node::Ne}, {"<=", Node::Le}, {">=", Node::Ge},
                   {"=", Node::Eq},  {"<", Node::Lt},  {">", Node::Gt}};
        bool found = false;
        for (const auto &o : ops) {
            const QLatin1StringView t(o.text);
            if (QStringView(m_s).mid(m_i).startsWith(t)) {
                n->op = o.op;
                m_i += t.size();
                found = true;
                break;
            }
        }
        if (!found)
            error();
        const QVariant literal = parseLiteral();
        // Comparing with NULL becomes a null test: "X = NULL" tests for null, "<>" or "!=" for not
        // null, and any other operator is also a plain null test.
        if (isNull(literal)) {
            n->kind = Node::IsNull;
            n->negate = n->op == Node::Ne;
            return n;
        }
        n->kind = Node::Compare;
        // The literal is converted to the column's type once here instead of for every row; a
        // literal the type cannot take throws DataError.
        n->value = convertValue(literal, m_store.column(column).type);
        return n;
    }

    const QString &m_s;
    const RowStore &m_store;
    qsizetype m_i = 0;
};

bool evaluate(const Node &n, const RowStore &store, quint32 row)
{
    switch (n.kind) {
    case Node::And:
        return evaluate(*n.left, store, row) && evaluate(*n.right, store, row);
    case Node::Or:
        return evaluate(*n.left, store, row) || evaluate(*n.right, store, row);
    case Node::Not:
        return !evaluate(*n.left, store, row);
    case Node::IsNull:
        return store.isNull(row, n.column) != n.negate;
    case Node::Like: {
        // Null cells never match LIKE, so NOT LIKE does match them.
        if (store.isNull(row, n.column))
            return false;
        // Text columns are matched on their stored text; other kinds on their value's string form.
        if (store.kind(n.column) == StorageKind::Text)
            return wildcardMatch(store.text(row, n.column), n.pattern);
        return wildcardMatch(store.value(row, n.column).toString(), n.pattern);
    }
    case Node::Compare: {
        // Null cells fail every comparison, including "<>", so "X <> 5" leaves out rows where X is
        // null.
        if (store.isNull(row, n.column))
            return false;
        const int c = store.compareValue(row, n.column, n.value, true);
        switch (n.op) {
        case Node::Eq:
            return c == 0;
        case Node::Ne:
            return c != 0;
        case Node::Lt:
            return c < 0;
        case Node::Gt:
            return c > 0;
        case Node::Le:
            return c <= 0;
        case Node::Ge:
            return c >= 0;
        }
    }
    }
    return false;
}

} // namespace

FilterExpression::FilterExpression(const QString &text, const RowStore &store) : m_text(text), m_store(&store)
{
    // The parser reads m_text, the member copy. The store is kept as a pointer that matches reads
    // through, so it must outlive the expression.
    m_root = Parser(m_text, store).parse();
}

FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression &&) noexcept = default;
FilterExpression &FilterExpression::operator=(FilterExpression &&) noexcept = default;

bool FilterExpression::matches(quint32 row) const
{
    // m_root is never empty here, since parse either returns a node or throws.
    return evaluate(*m_root, *m_store, row);
}

} // namespace qv::data
