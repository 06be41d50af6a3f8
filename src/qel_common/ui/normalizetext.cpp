/*
 * Normalizes typed times and dates. Each function splits the trimmed text into groups of digits,
 * where any non-digit ends a group, and fills missing groups from the current clock or calendar.
 * It then rewrites the text in fixed form and checks it with QTime or QDate, reporting errors
 * through ShowError. UserDateSeparator supplies the date separator when the caller passes none.
 */
#include "qel_common/ui/normalizetext.h"

#include "platform/core/exception.h"
#include "qel_common/ui/messageboxes.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTime>
#include <QCoreApplication>

namespace {

QString twoDigits(const QString &group)
{
    // Pads a single digit, so "5" becomes "05"; longer groups pass unchanged.
    return group.size() == 1 ? u'0' + group : group;
}

} // namespace

QChar UserDateSeparator()
{
    // A short format such as "dd.MM.yyyy" yields '.', and "M/d/yy" yields '/'.
    for (const QChar c : QLocale().dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetter())
            return c;
    }
    return u'.';
}

bool NormalizeTimeText(QString &text)
{
    text = text.trimmed();
    // "00:00" is kept as typed, without the rewrite or the check below.
    if (text.isEmpty() || text == QLatin1String("00:00"))
        return true;
    QStringList groups;
    QString group;
    bool tooMany = false;
    auto close = [&] {
        if (group.isEmpty())
            return;
        // A third group raises the error flag but is still appended; the caller only looks at the
        // flag.
        if (groups.size() == 2)
            tooMany = true;
        groups.append(group);
        group.clear();
    };
    for (const QChar c : std::as_const(text)) {
        if (c.isDigit()) {
            group += c;
            // A group closes after two digits, so "0930" splits into "09" and "30" while "12345"
            // makes three groups and is an error.
            if (group.size() == 2)
                close();
        } else {
            close();
        }
    }
    close();
    if (tooMany) {
        ShowError(qv::formatMessage(QCoreApplication::translate("normalizetext", "'%s' - неправильное время"), {text}));
        return false;
    }
    // Missing groups take the current time: "9" typed at 14:27 becomes "09:27", and a text with no
    // digits at all becomes the current time.
    const QString now = QTime::currentTime().toString(QStringLiteral("hh:mm"));
    const QString hours = groups.size() > 0 ? twoDigits(groups.at(0)) : now.left(2);
    const QString minutes = groups.size() > 1 ? twoDigits(groups.at(1)) : now.mid(3, 2);
    text = hours + u':' + minutes;
    // The rewritten text is checked, so "25:00" or "12:75" is rejected after text has already been
    // changed.
    if (!QTime::fromString(text, QStringLiteral("hh:mm")).isValid()) {
        ShowError(qv::formatMessage(QCoreApplication::translate("normalizetext", "'%s' не является допустимым временем"), {text}));
        return false;
    }
    return true;
}

bool NormalizeDateText(QString &text, QChar separator)
{
    text = text.trimmed();
    if (text.isEmpty())
        return true;
    if (separator.isNull())
        separator = UserDateSeparator();
    QStringList groups;
    QString group;
    bool error = false;
    auto close = [&] {
        if (group.isEmpty())
            return;
        if (groups.size() == 3)
            error = true;
        groups.append(group);
        group.clear();
    };
    for (const QChar c : std::as_const(text)) {
        if (!c.isDigit()) {
            close();
            continue;
        }
        group += c;
        // Day and month close at two digits, while the third group keeps growing and becomes an
        // error past four digits, as in "1.2.20245".
        if (groups.size() < 2 && group.size() == 2)
            close();
        else if (groups.size() == 2 && group.size() > 4)
            error = true;
    }
    close();
    if (error) {
        ShowError(qv::formatMessage(QCoreApplication::translate("normalizetext", "'%s' - неправильная дата"), {text}));
        return false;
    }
    const QDate today = QDate::currentDate();
    const QString thisYear = today.toString(QStringLiteral("yyyy"));
    const QString day = groups.size() > 0 ? twoDigits(groups.at(0)) : today.toString(QStringLiteral("dd"));
    const QString month = groups.size() > 1 ? twoDigits(groups.at(1)) : today.toString(QStringLiteral("MM"));
    const QString typedYear = groups.size() > 2 ? groups.at(2) : QString();
    // The year is completed from the front with this year's digits: two typed digits replace the
    // last two, one digit replaces only the last, and no year gives this year.
    const QString year = thisYear.left(4 - typedYear.size()) + typedYear;
    text = day + separator + month + separator + year;
    // QDate rejects days that do not exist, such as "31.02"; text holds the rewritten form even
    // when the check fails.
    const QDate date(year.toInt(), month.toInt(), day.toInt());
    if (!date.isValid()) {
        ShowError(qv::formatMessage(QCoreApplication::translate("normalizetext", "'%s' не является допустимой датой"), {text}));
        return false;
    }
    return true;
}
