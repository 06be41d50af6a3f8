#pragma once

#include "platform/grid/treelist/gridtypes.h"

#include <QVariant>

namespace qv::grid {

// Gathers the values of one summary over a set of rows: Null values are left out of every kind,
// so Count counts the values present and Average divides by that count. Accumulators of sub-groups
// merge into their parent's.
struct SummaryAccumulator {
    double sum = 0;
    qint64 count = 0;
    bool numeric = true; // every value so far was a number
    double minNumber = 0;
    double maxNumber = 0;
    QVariant minValue; // for values that are not numbers
    QVariant maxValue;

    void addNumber(double v);
    void add(const QVariant &v);
    void merge(const SummaryAccumulator &other);
    // The summary of this kind: a double for sums and averages of numbers, a qint64 for counts, the
    // extreme value itself for minimum and maximum; Null when there was no value (Count gives 0).
    QVariant result(SummaryKind kind) const;
};

} // namespace qv::grid
