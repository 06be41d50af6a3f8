/*
 * Builds and queries the row order and group tree that a grid shows over a data set. build()
 * filters the displayed rows and sorts them stably when they need it. It then cuts them into
 * groups level by level, storing each level's groups contiguously, with m_levelStart marking where
 * each level begins. computeSummaries() relies on the positions and groups of the last build(),
 * and footerValue and groupValue read its results. The data set's insert row stays in m_insertRow
 * after build(), and storedRow, compareRows and accumulate all treat that row specially.
 */
#include "platform/grid/dbgrid/grouptree.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/treelist/valuecompare.h"

#include <algorithm>

namespace qv::grid {

using data::DataSet;
using data::DataSetState;
using data::Field;
using data::FieldKind;
using data::RowStore;
using data::StorageKind;

// Returns to an empty identity tree: zero rows, no groups, no summaries, and the inverse map
// marked stale.
void GroupTree::clear()
{
    m_identity = true;
    m_identityCount = 0;
    m_rows.clear();
    m_inverse.clear();
    m_inverseValid = false;
    m_levels = 0;
    m_groups.clear();
    m_levelStart.clear();
    m_reordered = false;
    m_insertRow = -1;
    m_footer.clear();
    m_groupValues.clear();
    m_groupSpecCount = 0;
}

// The insert row takes a display slot but has no stored row, so it yields -1 and every row after
// it shifts down by one: with the insert row at 3, display row 5 reads recordset row 4.
int GroupTree::storedRow(const DataSet *ds, int displayRow) const
{
    if (m_insertRow >= 0) {
        if (displayRow == m_insertRow)
            return -1;
        if (displayRow > m_insertRow)
            --displayRow;
    }
    return static_cast<int>(ds->recordset().rowAt(displayRow));
}

// Data fields with a column are read straight from the store; calculated fields and the insert row
// fall back to moving the data set to that display row and asking the field.
QVariant GroupTree::valueAt(const DataSet *ds, const Field *field, int displayRow) const
{
    if (field->fieldKind() == FieldKind::Data && field->column() >= 0) {
        const int stored = storedRow(ds, displayRow);
        if (stored >= 0)
            return ds->recordset().store().value(static_cast<quint32>(stored), field->column());
    }
    return ds->withDisplayRow(displayRow, [field] { return field->value(); });
}

int GroupTree::compareRows(const DataSet *ds, const Key &key, int a, int b) const
{
    if (a == m_insertRow || b == m_insertRow)
        return 0; // a new record stays with the rows around it
    int c;
    // storedRow cannot return -1 here, because the insert row has already returned above.
    if (key.field->fieldKind() == FieldKind::Data && key.field->column() >= 0) {
        c = ds->recordset().store().compare(static_cast<quint32>(storedRow(ds, a)), static_cast<quint32>(storedRow(ds, b)),
                                            key.field->column());
    } else {
        c = compareValues(valueAt(ds, key.field, a), valueAt(ds, key.field, b));
    }
    return key.descending ? -c : c;
}

// Ends either on the identity fast path, where rowCount is just the display row count, or with an
// explicit m_rows list of display rows in their final order plus the groups built over it.
void GroupTree::build(const DataSet *ds, const QList<Key> &groupKeys, const QList<Key> &sortKeys,
                      const std::function<bool(int)> &accept, bool hideInsertRow)
{
    clear();
    if (!ds || !ds->active())
        return;
    const int n = ds->displayRowCount();
    m_insertRow = ds->state() == DataSetState::Insert ? ds->displayRow() : -1;
    const bool hide = hideInsertRow && m_insertRow >= 0;
    if (!accept && !hide && groupKeys.isEmpty() && sortKeys.isEmpty()) {
        m_identityCount = n;
        return;
    }
    m_identity = false;
    m_rows.reserve(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) {
        // The insert row bypasses the filter and is kept unless hidden; any other row is kept when
        // there is no filter or the filter accepts it.
        if (r == m_insertRow ? !hide : (!accept || accept(r)))
            m_rows.push_back(r);
    }
    const int m = static_cast<int>(m_rows.size());

    // The order: the grid's own keys, or the group keys when the data set's order breaks them.
    QList<Key> orderKeys = sortKeys;
    // Without grid sort keys, adjacent rows are checked against the group keys; the first
    // differing key decides, and only a pair in the wrong order (c > 0) switches to sorting.
    // Example: group values A, A, B, A reorder at the pair B, A, while A, A, B, B keep the data
    // set's order.
    if (orderKeys.isEmpty() && !groupKeys.isEmpty()) {
        for (int i = 1; i < m && orderKeys.isEmpty(); ++i) {
            for (const Key &k : groupKeys) {
                const int c = compareRows(ds, k, m_rows[i - 1], m_rows[i]);
                if (c > 0)
                    orderKeys = groupKeys;
                if (c != 0)
                    break;
            }
        }
    }
    if (!orderKeys.isEmpty()) {
        m_reordered = true;
        // Values of fields the store cannot compare are read once per row.
        std::vector<std::vector<QVariant>> cached(static_cast<std::size_t>(orderKeys.size()));
        for (qsizetype k = 0; k < orderKeys.size(); ++k) {
            const Field *f = orderKeys[k].field;
            if (f->fieldKind() == FieldKind::Data && f->column() >= 0)
                continue;
            auto &values = cached[static_cast<std::size_t>(k)];
            values.reserve(static_cast<std::size_t>(m));
            for (int i = 0; i < m; ++i)
                values.push_back(valueAt(ds, f, m_rows[i]));
        }
        // Positions rather than display rows are sorted so the comparator can index the cache;
        // stable_sort keeps the data set's order among equal rows.
        std::vector<int> positions(static_cast<std::size_t>(m));
        for (int i = 0; i < m; ++i)
            positions[i] = i;
        std::stable_sort(positions.begin(), positions.end(), [&](int pa, int pb) {
            const int a = m_rows[pa];
            const int b = m_rows[pb];
            // The insert row compares equal to every row, as in compareRows.
            if (a == m_insertRow || b == m_insertRow)
                return false;
            for (qsizetype k = 0; k < orderKeys.size(); ++k) {
                const auto &values = cached[static_cast<std::size_t>(k)];
                int c;
                if (values.empty()) {
                    c = compareRows(ds, orderKeys[k], a, b);
                } else {
                    c = compareValues(values[pa], values[pb]);
                    if (orderKeys[k].descending)
                        c = -c;
                }
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
        std::vector<int> sorted(static_cast<std::size_t>(m));
        for (int i = 0; i < m; ++i)
            sorted[i] = m_rows[positions[i]];
        m_rows.swap(sorted);
    }

    // Groups: the level at which each row differs from the one before it.
    m_levels = static_cast<int>(groupKeys.size());
    // With no group keys or no rows, m_levelStart still gets m_levels + 1 zero entries, so every
    // level is empty.
    if (m_levels == 0 || m == 0) {
        m_levelStart.assign(static_cast<std::size_t>(m_levels + 1), 0);
        return;
    }
    // breakLevel[i] is the first group key at which row i differs from the row before, or m_levels
    // when all match. Example: keys (country, city) over (DE, Berlin), (DE, Bonn), (FR, Paris)
    // give 0, 1, 0.
    std::vector<quint8> breakLevel(static_cast<std::size_t>(m), 0);
    for (int i = 1; i < m; ++i) {
        int level = m_levels;
        for (int k = 0; k < m_levels; ++k) {
            if (compareRows(ds, groupKeys[k], m_rows[i - 1], m_rows[i]) != 0) {
                level = k;
                break;
            }
        }
        breakLevel[i] = static_cast<quint8>(level);
    }
    m_levelStart.assign(static_cast<std::size_t>(m_levels + 1), 0);
    // Each level is built in one pass, so its groups are contiguous and levels follow each other;
    // a row opens a group at a level when its break level is that level or lower. In the example,
    // level 0 gets groups 0 (rows 0-1) and 1 (row 2), level 1 gets groups 2, 3, 4, and
    // m_levelStart becomes 0, 2, 5.
    for (int level = 0; level < m_levels; ++level) {
        m_levelStart[level] = static_cast<int>(m_groups.size());
        int parent = level == 0 ? -1 : m_levelStart[level - 1];
        for (int i = 0; i < m; ++i) {
            if (i != 0 && breakLevel[i] > level)
                continue;
            if (!m_groups.empty() && m_groups.back().level == level)
                m_groups.back().count = i - m_groups.back().first;
            Group g;
            g.level = level;
            g.first = i;
            if (level > 0) {
                // The parent only moves forward, past previous-level groups that end at or before
                // this row; in the example, group 4 at row 2 moves from group 0 to group 1. A
                // parent's sub-groups are therefore consecutive, so childFirst and childCount
                // describe them.
                while (m_groups[parent].first + m_groups[parent].count <= i && m_groups[parent].count > 0)
                    ++parent;
                g.parent = parent;
                Group &p = m_groups[parent];
                if (p.childCount == 0)
                    p.childFirst = static_cast<int>(m_groups.size());
                g.indexInParent = p.childCount++;
            } else {
                g.indexInParent = static_cast<int>(m_groups.size());
            }
            m_groups.push_back(g);
        }
        m_groups.back().count = m - m_groups.back().first;
    }
    m_levelStart[m_levels] = static_cast<int>(m_groups.size());
}

// The inverse map is built on first use and sized by the largest kept display row, with
// filtered-out rows at -1; it is mutable so this const lookup can fill it.
int GroupTree::positionOfDisplayRow(int displayRow) const
{
    if (m_identity)
        return displayRow >= 0 && displayRow < m_identityCount ? displayRow : -1;
    if (!m_inverseValid) {
        int maxRow = -1;
        for (int r : m_rows)
            maxRow = std::max(maxRow, r);
        m_inverse.assign(static_cast<std::size_t>(maxRow + 1), -1);
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            m_inverse[static_cast<std::size_t>(m_rows[i])] = static_cast<int>(i);
        m_inverseValid = true;
    }
    return displayRow >= 0 && displayRow < static_cast<int>(m_inverse.size()) ? m_inverse[displayRow] : -1;
}

// Last-level groups are in row order, so upper_bound finds the first group starting after the
// position and the one before holds it. Example: last-level firsts 0, 1, 2 at indices 2, 3, 4;
// position 1 stops at index 4 and returns 3.
int GroupTree::leafGroupOf(int position) const
{
    if (m_levels == 0 || position < 0 || position >= rowCount())
        return -1;
    const auto begin = m_groups.begin() + m_levelStart[m_levels - 1];
    const auto end = m_groups.begin() + m_levelStart[m_levels];
    auto it = std::upper_bound(begin, end, position, [](int pos, const Group &g) { return pos < g.first; });
    return static_cast<int>(it - m_groups.begin()) - 1;
}

// Adds the field over positions from (inclusive) to to (exclusive); data fields with a column,
// except Boolean ones, are read from the store by storage kind, and the rest and the insert row go
// through valueAt.
void GroupTree::accumulate(const DataSet *ds, const SummarySpec &summary, int from, int to, SummaryAccumulator &acc) const
{
    const Field *f = summary.field;
    if (!f)
        return;
    const RowStore *store = ds->recordset().isValid() ? &ds->recordset().store() : nullptr;
    const bool direct = store && f->fieldKind() == FieldKind::Data && f->column() >= 0 && f->dataType() != data::FieldType::Boolean;
    const StorageKind kind = direct ? store->kind(f->column()) : StorageKind::Variant;
    const int col = f->column();
    for (int i = from; i < to; ++i) {
        const int dr = displayRow(i);
        const int stored = direct ? storedRow(ds, dr) : -1;
        if (stored < 0) {
            acc.add(valueAt(ds, f, dr));
            continue;
        }
        const quint32 s = static_cast<quint32>(stored);
        if (kind == StorageKind::Integer) {
            if (!store->isNull(s, col))
                acc.addNumber(static_cast<double>(store->integer(s, col)));
        } else if (kind == StorageKind::Real) {
            if (!store->isNull(s, col))
                acc.addNumber(store->real(s, col));
        } else if (summary.kind == SummaryKind::Count) {
            if (!store->isNull(s, col))
                acc.addNumber(0);
        } else {
            acc.add(store->value(s, col));
        }
    }
}

void GroupTree::computeSummaries(const DataSet *ds, const std::vector<SummarySpec> &footer,
                                 const std::vector<SummarySpec> &groups)
{
    m_footer.clear();
    m_groupValues.clear();
    m_groupSpecCount = static_cast<int>(groups.size());
    if (!ds || !ds->active())
        return;
    const int m = rowCount();
    for (const SummarySpec &summary : footer) {
        SummaryAccumulator acc;
        if (summary.kind != SummaryKind::None)
            accumulate(ds, summary, 0, m, acc);
        // Every footer spec yields one entry, an invalid QVariant for None, so footerValue can
        // index by spec position.
        m_footer.push_back(acc.result(summary.kind));
    }
    if (m_levels == 0 || groups.empty())
        return;
    const std::size_t gc = m_groups.size();
    m_groupValues.assign(gc * groups.size(), QVariant());
    std::vector<SummaryAccumulator> accs(gc);
    for (std::size_t s = 0; s < groups.size(); ++s) {
        const SummarySpec &summary = groups[s];
        if (summary.kind == SummaryKind::None)
            continue;
        std::fill(accs.begin(), accs.end(), SummaryAccumulator());
        // Leaf groups read their rows, then each upper group merges its children; walking indices
        // downward works because children always sit at higher indices than their parent.
        for (int g = m_levelStart[m_levels - 1]; g < m_levelStart[m_levels]; ++g)
            accumulate(ds, summary, m_groups[g].first, m_groups[g].first + m_groups[g].count, accs[g]);
        for (int g = m_levelStart[m_levels - 1] - 1; g >= 0; --g) {
            const Group &grp = m_groups[g];
            for (int c = 0; c < grp.childCount; ++c)
                accs[g].merge(accs[grp.childFirst + c]);
        }
        for (std::size_t g = 0; g < gc; ++g)
            m_groupValues[g * groups.size() + s] = accs[g].result(summary.kind);
    }
}

QVariant GroupTree::footerValue(int summary) const
{
    return summary >= 0 && summary < static_cast<int>(m_footer.size()) ? m_footer[summary] : QVariant();
}

QVariant GroupTree::groupValue(int group, int summary) const
{
    if (group < 0 || summary < 0 || summary >= m_groupSpecCount || m_groupValues.empty())
        return QVariant();
    return m_groupValues[static_cast<std::size_t>(group) * static_cast<std::size_t>(m_groupSpecCount) + summary];
}

} // namespace qv::grid
