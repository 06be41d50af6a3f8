#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace qv::ps {

// The locale data that the text routines of scripts use (FloatToStr, StrToFloat, DateToStr,
// FormatDateTime, Format): separators and formats written with Pascal's letters (d m y h n s z).
struct FormatSettings {
    QChar decimalSeparator = u'.';
    QChar thousandSeparator = u',';
    QChar dateSeparator = u'.';
    QChar timeSeparator = u':';
    QString shortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString longDateFormat = QStringLiteral("d mmmm yyyy");
    QString shortTimeFormat = QStringLiteral("hh:nn");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString timeAMString = QStringLiteral("AM");
    QString timePMString = QStringLiteral("PM");
    QStringList shortMonthNames; // 12 entries
    QStringList longMonthNames;
    QStringList shortDayNames; // 7 entries, Sunday first
    QStringList longDayNames;

    FormatSettings();
    // The settings of a locale (the default locale of the program when none is given).
    static FormatSettings fromLocale(const QLocale &locale = QLocale());
};

} // namespace qv::ps
