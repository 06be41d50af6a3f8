/*
 * Builds the table of DisplayFormat calls and the texts they return, in the fixed order the stored
 * texts follow. Small lists supply settings, number formats, numbers, date formats, moments and
 * typed plain values, and texts() crosses them: for each settings value, and once more with no
 * settings, it calls formatFloat for every number format with every number, then formatDateTime
 * for every date format with every moment, then defaultText for every plain value. Each entry also
 * records the call as readable text, so a mismatch names the exact call. Any added, removed or
 * reordered list entry shifts every later text, so the stored texts must change with it.
 */
#pragma once

// Formats and values whose texts are kept in displayformat_texts.inc, in the order the texts stand
// there: for each settings, each number format with each number, then each date format with each
// moment, then the texts without a format.

#include "platform/data/datasets/displayformat.h"

#include <QDateTime>
#include <QList>
#include <QVariant>

#include <limits>

namespace displayformatcases {

// The position of each settings value in this list is the number written as "settings N" in the
// call texts, so reordering renames every call: standard is 0, dotted 1, named 2 and selfNamed 3.
inline QList<qv::data::FormatSettings> settings()
{
    qv::data::FormatSettings standard;
    qv::data::FormatSettings dotted;
    // Changes the decimal separator and both formats at once, so the number and date texts under
    // these settings differ from the defaults in more than one place.
    dotted.decimalSeparator = u'.';
    dotted.shortDateFormat = QStringLiteral("yyyy/mm/dd");
    dotted.longTimeFormat = QStringLiteral("hh-nn");
    qv::data::FormatSettings named;
    // Month names and an am/pm time give texts whose words and hour numbers differ from the
    // numeric defaults.
    named.shortDateFormat = QStringLiteral("d mmm yyyy");
    named.longTimeFormat = QStringLiteral("h:nn:ss am/pm");
    // Formats that name the settings' own formats again.
    qv::data::FormatSettings selfNamed;
    selfNamed.decimalSeparator = u'.';
    // The short date format is set to the "ddddd" form and the long time format to "c", which are
    // also entries in dateFormats(), so expanding them leads back to these same settings.
    selfNamed.shortDateFormat = QStringLiteral("ddddd");
    selfNamed.longTimeFormat = QStringLiteral("c");
    return {standard, dotted, named, selfNamed};
}

// Begins with an empty format for the path with no format, then covers digit placeholders,
// grouping commas, quoted and double-quoted literals, a ';' inside quotes, sections split by ';'
// with empty and missing sections, a text with no placeholder, percent, and exponents with upper
// and lower case and either sign; 37 formats in all.
inline QStringList numberFormats()
{
    return {
        QString(),
        QStringLiteral("0"),
        QStringLiteral("#"),
        QStringLiteral("0.00"),
        QStringLiteral("#.##"),
        QStringLiteral("0.##"),
        QStringLiteral("0.0#"),
        QStringLiteral(".00"),
        QStringLiteral("000"),
        QStringLiteral("0.000"),
        QStringLiteral("0.0000000000"),
        QStringLiteral("#,##0"),
        QStringLiteral("#,##0.00"),
        QStringLiteral(",##0.00"),
        QStringLiteral("#,#"),
        QStringLiteral("0,000.00"),
        QStringLiteral("00.00.00"),
        QStringLiteral("# ##0"),
        QStringLiteral("#,##0.00 'руб.'"),
        QStringLiteral("'Итого: '0.00"),
        QStringLiteral("\"$\"#,##0.00"),
        QStringLiteral("0%"),
        QStringLiteral("0.00 'x;y'"),
        QStringLiteral("0.0;-0.0;0"),
        QStringLiteral("0.00;(0.00);'ноль'"),
        QStringLiteral("#,##0.00;-#,##0.00;0"),
        QStringLiteral("0.00;;"),
        QStringLiteral(";;"),
        QStringLiteral("0.00;"),
        QStringLiteral("abc"),
        QStringLiteral("'нет';'минус'"),
        QStringLiteral("0.00E+00"),
        QStringLiteral("0.00E-00"),
        QStringLiteral("##0.0E+0"),
        QStringLiteral("0.###E+000"),
        QStringLiteral("00E+0 'e'"),
        QStringLiteral("0.0e-0"),
    };
}

inline QList<double> numbers()
{
    // 24 numbers: both signed zeros, halves and values that round at two places such as 0.004 and
    // 999.995, tiny and huge magnitudes of both signs, and NaN with both infinities.
    return {0.0,
            -0.0,
            1,
            -1,
            0.5,
            -0.5,
            0.004,
            -0.004,
            1e-10,
            -1e-10,
            2.5,
            0.125,
            -3.5,
            12.345,
            999.995,
            1234567.891,
            -1234567.891,
            123456789012.5,
            1e15,
            -2.5e17,
            1e-5,
            std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity()};
}

inline QStringList dateFormats()
{
    // 33 formats mixing lower and upper case letters, letter runs longer than usual, "mm" both
    // after an hour and alone, quoted literals including an unclosed quote, the named forms
    // "ddddd", "dddddd" and "c", am/pm markers in both cases, and the letters x, y, t, e and w.
    return {
        QString(),
        QStringLiteral("dd.mm.yyyy"),
        QStringLiteral("d.m.yy"),
        QStringLiteral("dd/mm/yyyy hh:nn:ss"),
        QStringLiteral("d/m/y"),
        QStringLiteral("yyyy-mm-dd hh:nn"),
        QStringLiteral("DD.MM.YYYY HH:NN"),
        QStringLiteral("hh:mm"),
        QStringLiteral("h:m"),
        QStringLiteral("h mm"),
        QStringLiteral("hh'h'mm"),
        QStringLiteral("hh:mm:ss mm"),
        QStringLiteral("mm:ss"),
        QStringLiteral("hhh:nnn:sss"),
        QStringLiteral("d mmmm yyyy 'г.'"),
        QStringLiteral("dddd, d mmm"),
        QStringLiteral("ddd dd mmm. yyyy hh:nn"),
        QStringLiteral("mmmmm"),
        QStringLiteral("ddddd"),
        QStringLiteral("ddddd hh:nn"),
        QStringLiteral("dddddd"),
        QStringLiteral("c"),
        QStringLiteral("'в' c"),
        QStringLiteral("h:nn:ss.zzz"),
        QStringLiteral("ss.z zz"),
        QStringLiteral("h:nn am/pm"),
        QStringLiteral("AM/PM hh"),
        QStringLiteral("a aa"),
        QStringLiteral("'quoted' \"d\" 'open"),
        QStringLiteral("xX yY"),
        QStringLiteral("dd.MM.yyyy"),
        QStringLiteral("HH:mm:ss"),
        QStringLiteral("t: e, w"),
    };
}

inline QList<QDateTime> moments()
{
    // All eight moments are in UTC and include milliseconds 45, 999 and 7, a year end, a leap day,
    // midnight, 1899-12-30, year 5 and the five-digit year 12345.
    return {QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 45), Qt::UTC),
            QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
            QDateTime(QDate(1999, 1, 1), QTime(0, 0), Qt::UTC),
            QDateTime(QDate(2000, 2, 29), QTime(12, 0, 0), Qt::UTC),
            QDateTime(QDate(2026, 7, 19), QTime(13, 5, 0, 7), Qt::UTC),
            QDateTime(QDate(1899, 12, 30), QTime(18, 30, 15), Qt::UTC),
            QDateTime(QDate(5, 6, 7), QTime(1, 2, 3), Qt::UTC),
            QDateTime(QDate(12345, 10, 11), QTime(10, 11, 12), Qt::UTC)};
}

// Values with the type they are shown as, for the texts without a format.
inline QList<std::pair<QVariant, qv::data::FieldType>> plainValues()
{
    using qv::data::FieldType;
    // Starts with an invalid QVariant so one text covers no value at all; the last two pairs give
    // a date-time and a number the Variant type.
    return {{QVariant(), FieldType::Float},
            {2.25, FieldType::Float},
            {-1234567.125, FieldType::Currency},
            {1e20, FieldType::Float},
            {42, FieldType::Integer},
            {true, FieldType::Boolean},
            {QStringLiteral("текст"), FieldType::String},
            {QByteArray("abc"), FieldType::Blob},
            {QDate(2024, 2, 3), FieldType::Date},
            {QTime(9, 5, 7), FieldType::Time},
            {QDateTime(QDate(2024, 2, 3), QTime(9, 5), Qt::UTC), FieldType::DateTime},
            {QDateTime(QDate(2024, 2, 3), QTime(0, 0), Qt::UTC), FieldType::DateTime},
            {QDateTime(QDate(2024, 2, 3), QTime(21, 5, 1), Qt::UTC), FieldType::Variant},
            {3.75, FieldType::Variant}};
}

// What each call of the table is, and the text it gives, in the order of displayformat_texts.inc.
struct Text {
    // The call as written text, with the format, the value and, outside the plain round, the
    // settings index; it identifies the entry when its text differs.
    QString call;
    // What DisplayFormat returned for that call.
    QString text;
};

// Each round appends 37 × 24 = 888 number texts, 33 × 8 = 264 date texts and 14 plain texts, 1166
// in all; four settings plus the plain round give 5830 entries.
inline QList<Text> texts()
{
    using qv::data::DisplayFormat;
    QList<Text> out;
    // Seventeen significant digits tell every double apart, so two numbers that print alike at
    // lower precision still get different call texts; 0.1, for example, is written
    // 0.10000000000000001.
    const auto number = [](double value) { return QString::number(value, 'g', 17); };
    // Writes the moment with milliseconds, e.g. 2024-03-05T07:08:09.045Z for the first one.
    const auto moment = [](const QDateTime &value) { return value.toString(Qt::ISODateWithMs); };
    const QList<qv::data::FormatSettings> all = settings();
    // Runs all.size() + 1 times: with four settings, rounds 0 to 3 pass settings 0 to 3 and round
    // 4 takes the overloads without settings.
    for (qsizetype i = 0; i <= all.size(); ++i) {
        // The last round calls the forms without settings.
        const bool plain = i == all.size();
        // On the plain round s is a default FormatSettings that is never passed on; the branches
        // below call the overloads without settings instead.
        const qv::data::FormatSettings s = plain ? qv::data::FormatSettings() : all[i];
        // For example, round 1 writes formatFloat("0.00", 2.5, settings 1), and the plain round
        // writes formatFloat("0.00", 2.5).
        const QString tail = plain ? QStringLiteral(")") : QStringLiteral(", settings %1)").arg(i);
        // Number formats are the outer loop and numbers the inner one, so each format's 24 texts
        // stand together.
        for (const QString &format : numberFormats()) {
            for (const double value : numbers())
                out.append({QStringLiteral("formatFloat(\"%1\", %2").arg(format, number(value)) + tail,
                            plain ? DisplayFormat::formatFloat(format, value) : DisplayFormat::formatFloat(format, value, s)});
        }
        for (const QString &format : dateFormats()) {
            // Moments are the inner loop here, so each date format's eight texts stand together
            // after all the number texts of the round.
            for (const QDateTime &value : moments())
                out.append({QStringLiteral("formatDateTime(\"%1\", %2").arg(format, moment(value)) + tail,
                            plain ? DisplayFormat::formatDateTime(format, value)
                                  : DisplayFormat::formatDateTime(format, value, s)});
        }
        // The value goes into the call text through QVariant::toString, so the invalid QVariant
        // leaves the first argument empty.
        for (const auto &[value, type] : plainValues())
            out.append({QStringLiteral("defaultText(%1, %2").arg(value.toString(), qv::data::fieldTypeName(type)) + tail,
                        plain ? DisplayFormat::defaultText(value, type) : DisplayFormat::defaultText(value, type, s)});
    }
    // The order here is the order the stored texts must keep.
    return out;
}

} // namespace displayformatcases
