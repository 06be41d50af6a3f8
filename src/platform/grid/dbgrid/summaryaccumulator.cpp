/*
 * Accumulates summary values, keeping numbers as a running sum with numeric extremes and other
 * values as variant extremes, so that sub-group accumulators can merge into their parent's without
 * revisiting rows.
 */
#include "platform/grid/dbgrid/summaryaccumulator.h"

#include "platform/core/variant.h"
#include "platform/grid/treelist/valuecompare.h"

namespace qv::grid {

// The first value sets both extremes, whatever the zero-initialized fields hold.
void SummaryAccumulator::addNumber(double v)
{
    if (count == 0 || v < minNumber)
        minNumber = v;
    if (count == 0 || v > maxNumber)
        maxNumber = v;
    sum += v;
    ++count;
}

void SummaryAccumulator::add(const QVariant &v)
{
    if (isNullOrEmpty(v))
        return;
    if (isNumberVariant(v)) {
        addNumber(v.toDouble());
        return;
    }
    // A single non-number makes the whole summary non-numeric, which turns Sum and Average into
    // Null.
    numeric = false;
    if (minValue.isNull() || !minValue.isValid() || compareValues(v, minValue) < 0)
        minValue = v;
    if (maxValue.isNull() || !maxValue.isValid() || compareValues(v, maxValue) > 0)
        maxValue = v;
    ++count;
}

void SummaryAccumulator::merge(const SummaryAccumulator &other)
{
    if (other.count == 0)
        return;
    // Numeric extremes are combined only while both sides are numeric; otherwise the variant
    // extremes are merged. Sum and count always add up.
    if (other.numeric && numeric) {
        if (count == 0 || other.minNumber < minNumber)
            minNumber = other.minNumber;
        if (count == 0 || other.maxNumber > maxNumber)
            maxNumber = other.maxNumber;
    } else {
        numeric = false;
        if (other.minValue.isValid() && (!minValue.isValid() || compareValues(other.minValue, minValue) < 0))
            minValue = other.minValue;
        if (other.maxValue.isValid() && (!maxValue.isValid() || compareValues(other.maxValue, maxValue) > 0))
            maxValue = other.maxValue;
    }
    sum += other.sum;
    count += other.count;
}

QVariant SummaryAccumulator::result(SummaryKind kind) const
{
    switch (kind) {
    case SummaryKind::None:
        return QVariant();
    case SummaryKind::Count:
        return QVariant(count);
    case SummaryKind::Sum:
        return count == 0 || !numeric ? nullVariant() : QVariant(sum);
    case SummaryKind::Average:
        return count == 0 || !numeric ? nullVariant() : QVariant(sum / static_cast<double>(count));
    case SummaryKind::Min:
        if (count == 0)
            return nullVariant();
        return numeric ? QVariant(minNumber) : minValue;
    case SummaryKind::Max:
        if (count == 0)
            return nullVariant();
        return numeric ? QVariant(maxNumber) : maxValue;
    }
    return QVariant();
}

} // namespace qv::grid
