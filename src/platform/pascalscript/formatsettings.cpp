/*
 * Builds the locale data that script text routines use. The constructor fills the month and day
 * name lists from the C locale. fromLocale starts from those defaults and overwrites the
 * separators, formats, AM/PM texts and names with a given locale's data. Qt date and time patterns
 * go through pascalFormat to get Pascal's letters. The date and time separators are then picked
 * out of the converted short date and long time formats by separatorIn.
 */
#include "platform/pascalscript/formatsettings.h"

#include <array>

namespace qv::ps {

namespace {

// Qt's date and time format letters to Pascal's: M -> m (month), m -> n (minute), H -> h, AP -> AM/PM.
QString pascalFormat(const QString &qt)
{
    QString out;
    bool quoted = false;
    for (qsizetype k = 0; k < qt.size(); ++k) {
        const QChar c = qt.at(k);
        // Qt quotes literal text with single quotes. Each one toggles quoted mode and is written
        // as a double quote, and quoted characters are copied unchanged, so an h inside quotes
        // stays h.
        if (c == u'\'') {
            quoted = !quoted;
            out += u'"';
            continue;
        }
        if (quoted) {
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case u'M':
            out += u'm';
            break;
        case u'm':
            out += u'n';
            break;
        case u'H':
            out += u'h';
            break;
        // An a or A followed by p or P becomes AMPM and the loop skips the second letter; a lone a
        // or A is kept as it is.
        case u'a':
        case u'A':
            if (k + 1 < qt.size() && (qt.at(k + 1) == u'p' || qt.at(k + 1) == u'P')) {
                out += QStringLiteral("AMPM");
                ++k;
            } else {
                out += c;
            }
            break;
        case u't':
            break; // time zone: Pascal has none
        default:
            out += c;
            break;
        }
    }
    // Trimming drops the blank that a removed time zone letter leaves behind, so HH:mm:ss t
    // becomes hh:nn:ss rather than ending in a space.
    return out.trimmed();
}

// Returns the first character of format that is not a letter, digit, double quote or blank, e.g.
// '.' for dd.mm.yyyy or '/' for m/d/yy; fallback when there is none.
QChar separatorIn(const QString &format, const QString &letters, QChar fallback)
{
    for (const QChar c : format)
        if (!c.isLetterOrNumber() && !letters.contains(c) && c != u'"' && c != u' ')
            return c;
    return fallback;
}

} // namespace

FormatSettings::FormatSettings()
{
    // Built once from the C locale and shared by every construction: index 0 holds short month
    // names, 1 long month names, 2 short day names, 3 long day names.
    static const std::array<QStringList, 4> names = [] {
        std::array<QStringList, 4> n;
        const QLocale c = QLocale::c();
        for (int m = 1; m <= 12; ++m) {
            n[0] << c.monthName(m, QLocale::ShortFormat);
            n[1] << c.monthName(m, QLocale::LongFormat);
        }
        for (int d = 0; d < 7; ++d) {
            // Qt numbers days 1 (Monday) to 7 (Sunday); slot 0 takes 7 so each day list starts
            // with Sunday.
            const int qtDay = d == 0 ? 7 : d;
            n[2] << c.dayName(qtDay, QLocale::ShortFormat);
            n[3] << c.dayName(qtDay, QLocale::LongFormat);
        }
        return n;
    }();
    shortMonthNames = names[0];
    longMonthNames = names[1];
    shortDayNames = names[2];
    longDayNames = names[3];
}

FormatSettings FormatSettings::fromLocale(const QLocale &locale)
{
    FormatSettings s;
    // An empty decimal point or group separator from the locale falls back to '.' or a blank; only
    // the first character of a longer one is kept.
    s.decimalSeparator = locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint().at(0);
    s.thousandSeparator = locale.groupSeparator().isEmpty() ? QChar(u' ') : locale.groupSeparator().at(0);
    s.shortDateFormat = pascalFormat(locale.dateFormat(QLocale::ShortFormat));
    s.longDateFormat = pascalFormat(locale.dateFormat(QLocale::LongFormat));
    s.shortTimeFormat = pascalFormat(locale.timeFormat(QLocale::ShortFormat));
    s.longTimeFormat = pascalFormat(locale.timeFormat(QLocale::LongFormat));
    s.dateSeparator = separatorIn(s.shortDateFormat, QStringLiteral("dmy"), u'.');
    s.timeSeparator = separatorIn(s.longTimeFormat, QStringLiteral("hnsz"), u':');
    s.timeAMString = locale.amText();
    s.timePMString = locale.pmText();
    // The C locale names set by the constructor are replaced by the locale's own.
    s.shortMonthNames.clear();
    s.longMonthNames.clear();
    s.shortDayNames.clear();
    s.longDayNames.clear();
    for (int m = 1; m <= 12; ++m) {
        s.shortMonthNames << locale.monthName(m, QLocale::ShortFormat);
        s.longMonthNames << locale.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;
        s.shortDayNames << locale.dayName(qtDay, QLocale::ShortFormat);
        s.longDayNames << locale.dayName(qtDay, QLocale::LongFormat);
    }
    return s;
}

} // namespace qv::ps
