#pragma once

#include <QString>

namespace qv::grid {

// A number's text by a display format, as the data layer writes it; a format whose integer digits are
// grouped by blanks ("### ### ##0.00", the footers' format) groups the thousands with blanks.
QString formatNumber(const QString &format, double value);

} // namespace qv::grid
