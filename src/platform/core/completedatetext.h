#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace qv {

// What typed date text is completed against: today's date, the current time and the separators. The
// default is the present moment with "." and ":".
struct DateTextContext {
    QDate today;
    QTime now;
    QChar dateSeparator = u'.';
    QChar timeSeparator = u':';

    static DateTextContext current();
};

// The year that a one- or two-digit year stands for: the one of the hundred years from 50 before to 49
// after the current year that ends in those digits (in 2024, 24 is 2024 and 80 is 1980).
int expandShortYear(int shortYear, int currentYear);

// Completes abbreviated date input: the digits give day, month and year (the day and month take two
// digits each, the year up to four), a fourth group of digits starts the time (hours, minutes, seconds);
// what is missing comes from today and the current time. True with value set when the text makes a valid
// date (and time); false for anything else (value is then left alone). Never throws.
bool CompleteDateText(const QString &text, QDateTime &value, const DateTextContext &context = DateTextContext::current());

} // namespace qv
