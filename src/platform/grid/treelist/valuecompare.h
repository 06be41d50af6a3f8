#pragma once

#include <QVariant>

namespace qv::grid {

// Three-way comparison of two cell values as the grid orders them: Null first, numbers by value, dates
// and times by time, texts without regard to case (as the data set sorts them).
int compareValues(const QVariant &a, const QVariant &b);

// Whether the variant holds a number (integers, reals, decimals kept as doubles).
bool isNumberVariant(const QVariant &v);

} // namespace qv::grid
