#pragma once

#include "platform/data/datasets/fieldtype.h"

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
// The conventions a run of the system may set for itself (a report template names its own): the
// decimal separator, the short date format and the long time format, both in the date format language
// below. The defaults are the system's own.
struct FormatSettings {
    QChar decimalSeparator = u',';
    QString shortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString longTimeFormat = QStringLiteral("h:nn:ss");
};

class DisplayFormat {
public:
    static constexpr QChar DecimalSeparator = u',';
    static constexpr QChar ThousandSeparator = QChar(0x00A0);

    static QString formatFloat(const QString &format, double value);
    static QString formatDateTime(const QString &format, const QDateTime &value);
    // The text of a value of the field type without a format.
    static QString defaultText(const QVariant &value, FieldType type);

    // The same with the conventions of one run; nothing process-wide changes. "ddddd" and "c" in a date
    // format, and the texts without a format, follow the settings' date and time formats.
    static QString formatFloat(const QString &format, double value, const FormatSettings &settings);
    static QString formatDateTime(const QString &format, const QDateTime &value, const FormatSettings &settings);
    static QString defaultText(const QVariant &value, FieldType type, const FormatSettings &settings);
};

} // namespace qv::data
