#pragma once

#include "platform/data/datasets/fieldtype.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>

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

// The static functions read their format text on every call (keeping the last few formats read on each
// thread, so a caller that formats many values with one format reads it once); code that holds a format
// for many values keeps it read in a NumberDisplayFormat or DateTimeDisplayFormat.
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

// A number format read once into its sections, for formatting many values with it: the same texts as
// DisplayFormat::formatFloat with the same format. Copies share what was read.
class NumberDisplayFormat {
public:
    NumberDisplayFormat();
    explicit NumberDisplayFormat(const QString &format);

    const QString &text() const;
    bool isEmpty() const { return text().isEmpty(); }
    QString format(double value) const;
    QString format(double value, const FormatSettings &settings) const;

private:
    struct Parsed;
    std::shared_ptr<const Parsed> m_parsed;
};

// A date format read once into its parts, for formatting many moments with it: the same texts as
// DisplayFormat::formatDateTime with the same format. Copies share what was read.
class DateTimeDisplayFormat {
public:
    DateTimeDisplayFormat();
    explicit DateTimeDisplayFormat(const QString &format);

    const QString &text() const;
    bool isEmpty() const { return text().isEmpty(); }
    QString format(const QDateTime &value) const;
    QString format(const QDateTime &value, const FormatSettings &settings) const;

private:
    struct Parsed;
    std::shared_ptr<const Parsed> m_parsed;
};

} // namespace qv::data
