#pragma once

#include "platform/grid/treelist/gridtypes.h"
#include "platform/grid/dbgrid/summaryaccumulator.h"

#include <QList>
#include <QVariant>

#include <functional>
#include <vector>

namespace qv::data {
class DataSet;
class Field;
} // namespace qv::data

namespace qv::grid {

// The rows that a grid shows over a data set, worked out once per change of the data and never while
// painting: the data set's displayed rows that pass the grid's filter, in an order that keeps equal
// group values together, cut into groups (one level per grouped field), with the summaries of every
// group and of all rows.
//
// The data set is expected to be sorted by the group fields already (the grid sorts it so); the rows are
// only reordered here, stably, when they are not (fields the data set cannot sort by, a row whose group
// value was changed in place).
class GroupTree {
public:
    struct Key {
        const data::Field *field = nullptr;
        bool descending = false;
    };
    struct SummarySpec {
        const data::Field *field = nullptr;
        SummaryKind kind = SummaryKind::None;
    };
    struct Group {
        int parent = -1;       // index of the parent group, -1 at the top
        int level = 0;         // grouping level, from 0
        int first = 0;         // position of its first row in the row order
        int count = 0;         // rows in the group
        int childFirst = -1;   // index of its first sub-group (levels above the last)
        int childCount = 0;    // sub-groups
        int indexInParent = 0; // position among its parent's sub-groups (or among the top groups)
    };

    void clear();

    // Works out the rows. sortKeys are applied on top of the data set's order by the grid itself (keys
    // the data set cannot sort by); accept filters displayed rows (empty: all pass). A record being
    // inserted always passes; with hideInsertRow it is left out (the grid shows it elsewhere).
    void build(const data::DataSet *dataSet, const QList<Key> &groupKeys, const QList<Key> &sortKeys,
               const std::function<bool(int displayRow)> &accept, bool hideInsertRow = false);
    // Computes the footer summaries over all rows and the group summaries of every group.
    void computeSummaries(const data::DataSet *dataSet, const std::vector<SummarySpec> &footer,
                          const std::vector<SummarySpec> &groups);

    // True when the rows are the data set's displayed rows unchanged (no filter, no reordering).
    bool identity() const { return m_identity; }
    int rowCount() const { return m_identity ? m_identityCount : static_cast<int>(m_rows.size()); }
    // The data set's displayed row at a position of the order.
    int displayRow(int position) const { return m_identity ? position : m_rows[static_cast<std::size_t>(position)]; }
    // The position of a displayed row, -1 when it is filtered out.
    int positionOfDisplayRow(int displayRow) const;

    int levelCount() const { return m_levels; }
    int groupCount() const { return static_cast<int>(m_groups.size()); }
    const Group &group(int index) const { return m_groups[static_cast<std::size_t>(index)]; }
    // Groups of the first level.
    int topGroupCount() const { return m_levels == 0 ? 0 : m_levelStart[1] - m_levelStart[0]; }
    int topGroup(int i) const { return i; }
    // The group of the last level holding the row at a position; -1 without grouping.
    int leafGroupOf(int position) const;

    QVariant footerValue(int summary) const;
    QVariant groupValue(int group, int summary) const;
    // Whether build() had to reorder the rows itself.
    bool reordered() const { return m_reordered; }

private:
    int storedRow(const data::DataSet *ds, int displayRow) const;
    QVariant valueAt(const data::DataSet *ds, const data::Field *field, int displayRow) const;
    int compareRows(const data::DataSet *ds, const Key &key, int a, int b) const;
    void accumulate(const data::DataSet *ds, const SummarySpec &summary, int from, int to, SummaryAccumulator &acc) const;

    bool m_identity = true;
    int m_identityCount = 0;
    std::vector<int> m_rows;
    mutable std::vector<int> m_inverse; // displayed row -> position, built on first use
    mutable bool m_inverseValid = false;
    int m_levels = 0;
    std::vector<Group> m_groups;
    std::vector<int> m_levelStart; // first group index of each level, plus the end
    bool m_reordered = false;
    // Set while building: the data set's insert row and stored order.
    int m_insertRow = -1;
    std::vector<QVariant> m_footer;
    std::vector<QVariant> m_groupValues; // groups x group specs
    int m_groupSpecCount = 0;
};

} // namespace qv::grid
