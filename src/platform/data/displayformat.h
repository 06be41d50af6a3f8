#pragma once

#include "platform/data/fieldtype.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qv::data {

// Texts of values as the system shows them, with the Russian conventions: decimal comma, a no-break
// space (U+00A0) between thousands, dates as dd.mm.yyyy. Format strings are those stored in layouts:
// numbers "#,##0.00;-#,##0.00;0" (sections for positive, negative and zero; 0 and # digits, ',' the
// thousands separator, '.' the decimal point, E+00 exponent, quoted literals), dates
// "dd.mm.yyyy hh:nn:ss" (d, dd, ddd, dddd, m, mm, mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz,
// am/pm, c; 'm' right after an hour means minutes).
class DisplayFormat {
public:
    static constexpr QChar DecimalSeparator = u',';
    static constexpr QChar ThousandSeparator = QChar(0x00A0);

    static QString formatFloat(const QString &format, double value);
    static QString formatDateTime(const QString &format, const QDateTime &value);
    // The text of a value of the field type without a format.
    static QString defaultText(const QVariant &value, FieldType type);
};

} // namespace qv::data
