/*
 * Keeps a list of per-column conditions and emits changed() whenever the conditions or a flag that
 * affects matching actually change. Callers test one cell against one condition with matches(),
 * which picks a wildcard test, a null/empty test, a text comparison or a typed comparison. text()
 * joins the conditions for display. Condition columns are guarded pointers, so a condition whose
 * column has been destroyed is skipped by filtering() and text().
 */
#include "platform/grid/dbgrid/gridfilter.h"

#include "platform/core/variant.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/valuecompare.h"

namespace qv::grid {

GridFilter::GridFilter(QObject *parent) : QObject(parent) {}

void GridFilter::setActive(bool on)
{
    if (m_active == on)
        return;
    m_active = on;
    emit changed();
}

void GridFilter::setCaseInsensitive(bool on)
{
    if (m_caseInsensitive == on)
        return;
    m_caseInsensitive = on;
    // The case setting only changes results when there is a condition to match, so an empty filter
    // stays quiet.
    if (!m_conditions.isEmpty())
        emit changed();
}

const GridFilter::Condition *GridFilter::conditionOf(const GridColumn *column) const
{
    for (const Condition &c : m_conditions) {
        if (c.column == column)
            return &c;
    }
    return nullptr;
}

void GridFilter::addCondition(GridColumn *column, Operator op, const QString &text, const QVariant &value)
{
    // No check is made for an existing condition on the column: a second one is appended, and
    // conditionOf returns the first.
    m_conditions.append(Condition{column, op, text, value});
    emit changed();
}

void GridFilter::removeConditions(const GridColumn *column)
{
    // removeIf returns how many it dropped, so no signal is sent when the column had no condition.
    const qsizetype removed = m_conditions.removeIf([column](const Condition &c) { return c.column == column; });
    if (removed > 0)
        emit changed();
}

void GridFilter::clear()
{
    if (m_conditions.isEmpty())
        return;
    m_conditions.clear();
    emit changed();
}

bool GridFilter::filtering() const
{
    if (!m_active)
        return false;
    for (const Condition &c : m_conditions) {
        // The QPointer turns null once its GridColumn is destroyed, so such leftovers do not count
        // as filtering.
        if (c.column)
            return true;
    }
    return false;
}

bool GridFilter::matches(const Condition &c, const QVariant &cellValue) const
{
    const Qt::CaseSensitivity cs = m_caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A Like condition never matches a null or empty cell, even with the pattern "%".
    if (c.op == Operator::Like)
        return !isNullOrEmpty(cellValue) && likeMatch(cellValue.toString(), c.value.toString(), cs);
    // When either side is null or empty, they match only if both are; an empty condition value
    // therefore selects only empty cells.
    if (isNullOrEmpty(c.value) || isNullOrEmpty(cellValue))
        return isNullOrEmpty(c.value) == isNullOrEmpty(cellValue);
    // If either side is a string, both are compared as text under the case setting; with the
    // default insensitive setting "abc" matches "ABC".
    if (cellValue.metaType().id() == QMetaType::QString || c.value.metaType().id() == QMetaType::QString)
        return cellValue.toString().compare(c.value.toString(), cs) == 0;
    return compareValues(cellValue, c.value) == 0;
}

QString GridFilter::text() const
{
    QStringList parts;
    for (const Condition &c : m_conditions) {
        if (!c.column)
            continue;
        // Each condition reads as caption, operator and quoted typed text, e.g. Name = 'x'; parts
        // are joined with " and ".
        parts << QStringLiteral("%1 %2 '%3'").arg(c.column->caption(), c.op == Operator::Like ? QStringLiteral("like")
                                                                                             : QStringLiteral("="),
                                                  c.text);
    }
    return parts.join(QStringLiteral(" and "));
}

// Trace of "abc" against "a%c": 'a' matches; '%' records starP=1, starT=1; 'c' fails on 'b', so it
// backtracks with t=2; 'c' matches 'c'; the pattern is used up, so the result is true.
bool GridFilter::likeMatch(const QString &text, const QString &pattern, Qt::CaseSensitivity cs)
{
    // Iterative wildcard matching with backtracking to the last "%".
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    auto same = [cs](QChar a, QChar b) { return cs == Qt::CaseSensitive ? a == b : a.toCaseFolded() == b.toCaseFolded(); };
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == u'_' || same(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            // Backtrack: the last "%" swallows one more text character, and matching resumes just
            // after it.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing "%" match the empty rest, so "ab" matches "ab%".
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

} // namespace qv::grid
