/*
 * Turns abbreviated typed date input into a QDateTime, filling missing parts from a
 * DateTextContext. splitDateGroups cuts the digits into six groups. CompleteDateText pads them,
 * joins them with the context's separators and parses them back, while expandShortYear widens a
 * short year. The output is written only after both the date and the time pass their checks.
 */
#include "platform/core/completedatetext.h"

#include <QStringList>

namespace qv {

DateTextContext DateTextContext::current()
{
    const QDateTime now = QDateTime::currentDateTime();
    DateTextContext c;
    c.today = now.date();
    c.now = now.time();
    return c;
}

int expandShortYear(int shortYear, int currentYear)
{
    // Example with currentYear 2024: first is 1974. For shortYear 80 the year is 1974 - 74 + 80 =
    // 1980, which is kept. For 24 it is 1924, which is below 1974, so it becomes 2024.
    const int first = currentYear - 50;
    int year = first - first % 100 + shortYear;
    if (year < first)
        year += 100;
    return year;
}

namespace {

QString twoDigits(const QString &part, int fallback)
{
    if (part.isEmpty())
        return QStringLiteral("%1").arg(fallback, 2, 10, QLatin1Char('0'));
    // An empty part takes the fallback zero-padded (7 gives "07"), and a single digit gets a
    // leading zero.
    return part.size() == 1 ? QLatin1Char('0') + part : part;
}

// Splits the digits into the groups of day, month, year, hours, minutes and seconds; false when the text
// has a fifth year digit or a group beyond the seconds.
bool splitDateGroups(const QString &text, QStringList &groups)
{
    groups = QStringList(6, QString());
    int group = 0; // the group being filled, from 1
    int count = 0; // digits in it
    for (const QChar ch : text) {
        if (!ch.isDigit()) {
            count = 0;
            continue;
        }
        if (count == 0) {
            ++group;
            if (group > 6)
                return false;
        }
        ++count;
        if (group == 3 && count > 4)
            return false;
        groups[group - 1] += ch;
        // A full two-digit day or month closes its group, so runs without separators split by
        // position: "010224" gives day 01, month 02 and year 24, while "1.2" gives day 1 and month
        // 2.
        if ((group == 1 || group == 2) && count == 2)
            count = 0;
    }
    return true;
}

} // namespace

bool CompleteDateText(const QString &text, QDateTime &value, const DateTextContext &context)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !context.today.isValid())
        return false;
    QStringList groups;
    if (!splitDateGroups(trimmed, groups))
        return false;
    // A text without a single digit names no date (it would otherwise become today).
    if (groups.join(QString()).isEmpty())
        return false;

    const QString day = twoDigits(groups[0], context.today.day());
    const QString month = twoDigits(groups[1], context.today.month());
    QString year = groups[2];
    const QString todayYear = QStringLiteral("%1").arg(context.today.year(), 4, 10, QLatin1Char('0'));
    if (year.isEmpty())
        year = todayYear;
    else if (year.size() == 3)
        year.prepend(todayYear.at(0));

    // The date text in the separators given, read back as the conversion of the platform would.
    const QString dateText = day + context.dateSeparator + month + context.dateSeparator + year;
    const QStringList dateParts = dateText.split(context.dateSeparator);
    // Any part count other than three, such as a separator that also occurs inside a part, rejects
    // the text.
    if (dateParts.size() != 3)
        return false;
    bool okDay = false, okMonth = false, okYear = false;
    const int d = dateParts[0].toInt(&okDay);
    const int m = dateParts[1].toInt(&okMonth);
    int y = dateParts[2].toInt(&okYear);
    if (!okDay || !okMonth || !okYear)
        return false;
    // Years of one or two digits are widened; a three-digit year was already made four digits
    // above.
    if (dateParts[2].size() <= 2)
        y = expandShortYear(y, context.today.year());
    const QDate date(y, m, d);
    if (!date.isValid() || y < 1)
        return false;

    const bool hasTime = !groups[3].isEmpty() || !groups[4].isEmpty() || !groups[5].isEmpty();
    if (!hasTime) {
        value = QDateTime(date, QTime(0, 0));
        return true;
    }
    // Time parts left out come from the current time, or from midnight when the context has no
    // valid time.
    const QTime now = context.now.isValid() ? context.now : QTime(0, 0);
    const QString timeText = twoDigits(groups[3], now.hour()) + context.timeSeparator + twoDigits(groups[4], now.minute()) +
                             context.timeSeparator + twoDigits(groups[5], now.second());
    const QStringList timeParts = timeText.split(context.timeSeparator);
    if (timeParts.size() != 3)
        return false;
    bool okH = false, okN = false, okS = false;
    const QTime time(timeParts[0].toInt(&okH), timeParts[1].toInt(&okN), timeParts[2].toInt(&okS));
    // The time must also be valid, so an hour of 25 rejects the whole input.
    if (!okH || !okN || !okS || !time.isValid())
        return false;
    value = QDateTime(date, time);
    return true;
}

} // namespace qv
