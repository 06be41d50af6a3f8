/*
 * Turns numbers and date-times into display text from stored format strings, and gives the text of
 * a value that has no format. A number format is split on unquoted ';' into sections for positive,
 * negative and zero values. Each section is parsed into a NumberSection and written by
 * applySection. A date format is tokenised by parseDateFormat and its tokens are written out one
 * by one. NumberDisplayFormat and DateTimeDisplayFormat hold a parsed format behind a shared
 * pointer, and the static DisplayFormat functions reuse parsed formats through the per-thread
 * cache in keptFormat; empty formats fall back to defaultText.
 */
#include "platform/data/datasets/displayformat.h"

#include "platform/core/variant.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qv::data {

namespace {

// Twelve entries indexed by month minus one. QT_TRANSLATE_NOOP only marks the texts for
// translation; the lookup happens when formatting, through QCoreApplication::translate in the same
// "displayformat" context.
const char *const MonthsShort[] = {QT_TRANSLATE_NOOP("displayformat", "янв"), QT_TRANSLATE_NOOP("displayformat", "фев"), QT_TRANSLATE_NOOP("displayformat", "мар"), QT_TRANSLATE_NOOP("displayformat", "апр"), QT_TRANSLATE_NOOP("displayformat", "май"), QT_TRANSLATE_NOOP("displayformat", "июн"), QT_TRANSLATE_NOOP("displayformat", "июл"), QT_TRANSLATE_NOOP("displayformat", "авг"), QT_TRANSLATE_NOOP("displayformat", "сен"), QT_TRANSLATE_NOOP("displayformat", "окт"), QT_TRANSLATE_NOOP("displayformat", "ноя"), QT_TRANSLATE_NOOP("displayformat", "дек")};
const char *const MonthsLong[] = {QT_TRANSLATE_NOOP("displayformat", "Январь"), QT_TRANSLATE_NOOP("displayformat", "Февраль"), QT_TRANSLATE_NOOP("displayformat", "Март"), QT_TRANSLATE_NOOP("displayformat", "Апрель"), QT_TRANSLATE_NOOP("displayformat", "Май"), QT_TRANSLATE_NOOP("displayformat", "Июнь"), QT_TRANSLATE_NOOP("displayformat", "Июль"), QT_TRANSLATE_NOOP("displayformat", "Август"), QT_TRANSLATE_NOOP("displayformat", "Сентябрь"), QT_TRANSLATE_NOOP("displayformat", "Октябрь"), QT_TRANSLATE_NOOP("displayformat", "Ноябрь"), QT_TRANSLATE_NOOP("displayformat", "Декабрь")};
// A month named after a day number, as Russian writes a date: "16 декабря 2026".
const char *const MonthsOfDay[] = {
    QT_TRANSLATE_NOOP("displayformat", "января"),   QT_TRANSLATE_NOOP("displayformat", "февраля"),
    QT_TRANSLATE_NOOP("displayformat", "марта"),    QT_TRANSLATE_NOOP("displayformat", "апреля"),
    QT_TRANSLATE_NOOP("displayformat", "мая"),      QT_TRANSLATE_NOOP("displayformat", "июня"),
    QT_TRANSLATE_NOOP("displayformat", "июля"),     QT_TRANSLATE_NOOP("displayformat", "августа"),
    QT_TRANSLATE_NOOP("displayformat", "сентября"), QT_TRANSLATE_NOOP("displayformat", "октября"),
    QT_TRANSLATE_NOOP("displayformat", "ноября"),   QT_TRANSLATE_NOOP("displayformat", "декабря")};
// Seven entries indexed by QDate::dayOfWeek() minus one, so Monday comes first.
const char *const DaysShort[] = {QT_TRANSLATE_NOOP("displayformat", "Пн"), QT_TRANSLATE_NOOP("displayformat", "Вт"), QT_TRANSLATE_NOOP("displayformat", "Ср"), QT_TRANSLATE_NOOP("displayformat", "Чт"), QT_TRANSLATE_NOOP("displayformat", "Пт"), QT_TRANSLATE_NOOP("displayformat", "Сб"), QT_TRANSLATE_NOOP("displayformat", "Вс")};
const char *const DaysLong[] = {QT_TRANSLATE_NOOP("displayformat", "понедельник"), QT_TRANSLATE_NOOP("displayformat", "вторник"), QT_TRANSLATE_NOOP("displayformat", "среда"), QT_TRANSLATE_NOOP("displayformat", "четверг"), QT_TRANSLATE_NOOP("displayformat", "пятница"), QT_TRANSLATE_NOOP("displayformat", "суббота"), QT_TRANSLATE_NOOP("displayformat", "воскресенье")};

// Splits a number format into its sections, keeping quoted parts whole.
QStringList sections(const QString &format)
{
    // Quote characters stay in the section text so parseSection can still see them, and a ';'
    // inside quotes does not split. An empty format gives one empty section, and "a;;b" gives
    // three with the middle one empty.
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out.append(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last section is appended even when empty, so the result is never an empty list and a
    // trailing ';' yields an empty final section.
    out.append(cur);
    return out;
}

// One section of a number format taken apart: literal prefix, the digit pattern, literal suffix.
struct NumberSection {
    bool empty = true;      // the section's text is empty
    bool hasDigits = false; // a section without digits is shown as it stands
    QString prefix, suffix;
    // intZeros counts '0' before the point, and '#' there adds nothing. fracZeros counts fraction
    // places up to the last '0', and fracHashes counts the '#' after it, so ".0#0#" gives 3 and 1.
    int intZeros = 0, fracZeros = 0, fracHashes = 0;
    bool thousands = false;
    bool scientific = false;
    // The number of '0' after E+ or E-, which sets the minimum exponent width; expSign records a
    // written '+', so positive exponents show a plus.
    int expDigits = 0;
    bool expSign = false;
};

// Walks the section once. Literals before the first pattern character go to prefix, and everything
// after the pattern ends goes to suffix, including any later '0' or '#'. Quoted text is copied
// without its quotes: "\"$\"#,##0.00\" net\"" gives prefix "$", suffix " net", intZeros 1,
// fracZeros 2 and thousands on.
NumberSection parseSection(const QString &section)
{
    NumberSection out;
    out.empty = section.isEmpty();
    QString &prefix = out.prefix;
    QString &suffix = out.suffix;
    int &intZeros = out.intZeros, &fracZeros = out.fracZeros, &fracHashes = out.fracHashes;
    bool inPattern = false, afterPattern = false, seenPoint = false;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        QString &lit = afterPattern || inPattern ? suffix : prefix;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                lit += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            if (inPattern) {
                inPattern = false;
                afterPattern = true;
            }
            continue;
        }
        // A ',' anywhere in the pattern turns on grouping by three; its position is not recorded.
        if (!afterPattern && (c == u'0' || c == u'#' || c == u',' || c == u'.')) {
            inPattern = true;
            if (c == u'.') {
                seenPoint = true;
            } else if (c == u',') {
                out.thousands = true;
            } else if (seenPoint) {
                if (c == u'0')
                    fracZeros = fracZeros + fracHashes + 1, fracHashes = 0;
                else
                    ++fracHashes;
            } else if (c == u'0') {
                ++intZeros;
            }
            continue;
        }
        // An E starts an exponent only when a sign follows it; a bare E ends the pattern and
        // becomes suffix text.
        if (inPattern && (c == u'E' || c == u'e') && i + 1 < section.size() &&
            (section.at(i + 1) == u'+' || section.at(i + 1) == u'-')) {
            out.scientific = true;
            out.expSign = section.at(i + 1) == u'+';
            i += 2;
            while (i < section.size() && section.at(i) == u'0') {
                ++out.expDigits;
                ++i;
            }
            // Steps back one so that the loop's ++i lands on the first character after the
            // exponent zeros, even when the section ends right after the sign.
            --i;
            inPattern = false;
            afterPattern = true;
            continue;
        }
        if (inPattern) {
            inPattern = false;
            afterPattern = true;
        }
        (afterPattern ? suffix : prefix) += c;
    }
    // A section with no pattern character gets hasDigits false and is written as its literal text
    // alone.
    out.hasDigits = inPattern || afterPattern;
    return out;
}

QString applySection(const NumberSection &section, double value, QChar decimalSeparator)
{
    // Without a digit pattern the suffix can only be empty, since text goes there only after a
    // pattern. The value itself is not shown.
    if (!section.hasDigits)
        return section.prefix;

    const double a = std::fabs(value);
    // A value that is not finite has no exponent: it is written as the plain formats write it ("inf", "nan").
    if (section.scientific && !std::isfinite(a))
        return section.prefix + QString::number(a, 'f') + section.suffix;
    if (section.scientific) {
        const int intZeros = section.intZeros;
        // The exponent leaves as many integer digits in the mantissa as the pattern has zeros
        // before the point. With "00.0E+00" and 12345, floor(log10) is 4, minus 1 gives 3, and the
        // mantissa 12.345 prints as "12,3E+03". Zero takes exponent 0.
        int exp = a == 0 ? 0 : static_cast<int>(std::floor(std::log10(a))) - (intZeros > 0 ? intZeros - 1 : 0);
        double mant = a / std::pow(10.0, exp);
        QString m = QString::number(mant, 'f', section.fracZeros + section.fracHashes);
        // Only '#' places are trimmed: trailing zeros are chopped back to fracZeros, and a point
        // left bare is dropped.
        if (section.fracHashes > 0 && m.contains(u'.')) {
            while (m.endsWith(u'0') && m.size() - m.indexOf(u'.') - 1 > section.fracZeros)
                m.chop(1);
            if (m.endsWith(u'.'))
                m.chop(1);
        }
        m.replace(u'.', decimalSeparator);
        // rightJustified pads to expDigits but never cuts a longer exponent.
        QString e = QString::number(std::abs(exp)).rightJustified(section.expDigits, u'0');
        return section.prefix + m + u'E' + (exp < 0 ? QStringLiteral("-") : (section.expSign ? QStringLiteral("+") : QString())) +
               e + section.suffix;
    }

    // The digits of the value, then the integer digits padded to the pattern's zeros and grouped, the
    // fraction without the zeros past the pattern's own.
    const QString s = QString::number(a, 'f', section.fracZeros + section.fracHashes);
    const qsizetype dot = s.indexOf(u'.');
    qsizetype intLength = dot >= 0 ? dot : s.size();
    qsizetype fracLength = 0;
    if (dot >= 0) {
        fracLength = s.size() - dot - 1;
        // Trailing zeros beyond the pattern's '0' places are dropped, so '#' places show only
        // digits that are not zero.
        while (fracLength > section.fracZeros && s.at(dot + fracLength) == u'0')
            --fracLength;
    }
    // A lone leading 0 is dropped when the pattern has no integer zeros, so "#.##" shows 0.5 as
    // ",5" with a comma separator.
    if (intLength == 1 && s.at(0) == u'0' && section.intZeros == 0)
        intLength = 0;
    // Zeros in the pattern pad on the left: "000" writes 7 as "007".
    const qsizetype padding = std::max<qsizetype>(0, section.intZeros - intLength);
    const qsizetype digits = padding + intLength;

    QString out;
    out.reserve(section.prefix.size() + digits + digits / 3 + 2 + fracLength + section.suffix.size());
    out += section.prefix;
    for (qsizetype i = 0; i < digits; ++i) {
        // A separator goes before each digit whose count of digits to its right is a multiple of
        // three, padding included. With "#,##0.0#" and 1234.5, s is "1234.50", fracLength drops to
        // 1, and the output is 1, no-break space, 234, comma, 5.
        if (section.thousands && i > 0 && (digits - i) % 3 == 0)
            out += DisplayFormat::ThousandSeparator;
        out += i < padding ? QChar(u'0') : s.at(i - padding);
    }
    if (fracLength > 0) {
        out += decimalSeparator;
        out += QStringView(s).mid(dot + 1, fracLength);
    } else if (digits == 0) {
        out += u'0';
    }
    out += section.suffix;
    return out;
}

// The parts of a date format.
enum class DatePart : quint8 {
    Literal,
    Day,
    Day2,
    DayShortName,
    DayLongName,
    ShortDate, // the settings' short date format
    LongDate,
    Month,
    Month2,
    MonthShortName,
    MonthLongName,
    Year2,
    Year4,
    Hour,
    Hour2,
    Minute,
    Minute2,
    Second,
    Second2,
    Msec,
    Msec3,
    // Written in lowercase from the hour alone; it does not change Hour, which stays on the 0–23
    // clock.
    AmPm,
    Standard, // the text of the moment without a format
};

struct DateToken {
    DatePart part;
    QString text; // of a literal
};

// Reads the format left to right in runs of one letter, ignoring case, and the run length picks
// the part: "dd.mm.yyyy" gives Day2, ".", Month2, ".", Year4. Neighbouring literal text is merged
// into one token.
std::vector<DateToken> parseDateFormat(const QString &format)
{
    std::vector<DateToken> tokens;
    const auto add = [&tokens](DatePart part) { tokens.push_back({part, QString()}); };
    const auto literal = [&tokens](const QString &text) {
        if (text.isEmpty())
            return;
        if (!tokens.empty() && tokens.back().part == DatePart::Literal)
            tokens.back().text += text;
        else
            tokens.push_back({DatePart::Literal, text});
    };
    bool afterHour = false;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format.at(i);
        const QChar lc = c.toLower();
        // run counts the same letter in either case, so "Mm" is one run of 2.
        qsizetype run = 1;
        while (i + run < n && format.at(i + run).toLower() == lc)
            ++run;
        if (c == u'"' || c == u'\'') {
            // An unclosed quote makes the rest of the format literal.
            const qsizetype end = format.indexOf(c, i + 1);
            literal(format.mid(i + 1, (end < 0 ? n : end) - i - 1));
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (lc == u'a' && format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            add(DatePart::AmPm);
            i += 5;
            continue;
        }
        switch (lc.unicode()) {
        case u'd':
            // Five d's take the settings' short date; six or more take the long date with the
            // month in its after-a-day form.
            add(run == 1   ? DatePart::Day
                : run == 2 ? DatePart::Day2
                : run == 3 ? DatePart::DayShortName
                : run == 4 ? DatePart::DayLongName
                : run == 5 ? DatePart::ShortDate
                           : DatePart::LongDate);
            afterHour = false;
            break;
        case u'm':
            // 'm' right after an hour means minutes.
            if (afterHour && run <= 2)
                add(run == 1 ? DatePart::Minute : DatePart::Minute2);
            else
                add(run == 1   ? DatePart::Month
                    : run == 2 ? DatePart::Month2
                    : run == 3 ? DatePart::MonthShortName
                               : DatePart::MonthLongName);
            afterHour = false;
            break;
        case u'y':
            // Three y's count as four.
            add(run <= 2 ? DatePart::Year2 : DatePart::Year4);
            break;
        // Skips the reset below so that afterHour reaches the next run: "h:mm" gives Hour, ":",
        // Minute2, while "h.mm" gives Month2 because '.' clears the flag.
        case u'h':
            add(run == 1 ? DatePart::Hour : DatePart::Hour2);
            afterHour = true;
            i += run;
            continue;
        case u'n':
            add(run == 1 ? DatePart::Minute : DatePart::Minute2);
            break;
        case u's':
            add(run == 1 ? DatePart::Second : DatePart::Second2);
            break;
        // "z" and "zz" both write milliseconds without padding.
        case u'z':
            add(run >= 3 ? DatePart::Msec3 : DatePart::Msec);
            break;
        case u'c':
            add(DatePart::Standard);
            break;
        case u'/':
            // A slash is written as a dot, the date separator of these conventions.
            literal(QStringLiteral("."));
            break;
        default:
            literal(QString(run, c));
            break;
        }
        // Spaces and colons between an hour and an 'm' keep the 'm' a minute.
        if (lc != u' ' && lc != u':')
            afterHour = false;
        i += run;
    }
    return tokens;
}

// Appends a number of at least width digits, padded with zeros.
void appendNumber(QString &out, int value, int width)
{
    // One- and two-digit values are appended directly, without a temporary string. Anything else
    // goes through QString::number, and rightJustified never cuts a wider number, so 123 with
    // width 2 stays "123".
    if (value >= 0 && value < 10 && width <= 1) {
        out += QChar(u'0' + value);
    } else if (value >= 0 && value < 100 && width == 2) {
        out += QChar(u'0' + value / 10);
        out += QChar(u'0' + value % 10);
    } else {
        out += QString::number(value).rightJustified(width, u'0');
    }
}

// The formats the static functions read last on this thread, so that a caller formatting many values
// with one format text reads it once.
template <class Format>
Format keptFormat(const QString &text)
{
    // Eight formats per thread are replaced in turn whether or not they were used, so a ninth
    // distinct text evicts the one read earliest, not the least used.
    struct Kept {
        std::array<Format, 8> formats;
        std::size_t next = 0;
    };
    // Each thread has its own ring, so the lookup needs no locking.
    thread_local Kept kept;
    for (const Format &format : kept.formats) {
        // Slots that are still empty never match, and the static callers never pass an empty text.
        if (!format.isEmpty() && format.text() == text)
            return format;
    }
    Format &slot = kept.formats[kept.next];
    kept.next = (kept.next + 1) % kept.formats.size();
    // The caller gets a copy that shares the parsed data with the slot through the shared pointer,
    // so a later eviction leaves the copy intact.
    slot = Format(text);
    return slot;
}

// Lets text() return a reference when there is no parsed format.
const QString &emptyText()
{
    static const QString empty;
    return empty;
}

} // namespace

// ---------------------------------------------------------------- numbers

struct NumberDisplayFormat::Parsed {
    // The original text, kept for text() and for keptFormat's comparison.
    QString text;
    std::vector<NumberSection> sections;
};

NumberDisplayFormat::NumberDisplayFormat() = default;

NumberDisplayFormat::NumberDisplayFormat(const QString &format)
{
    // An empty format leaves m_parsed null, so isEmpty is true and format falls back to
    // defaultText.
    if (format.isEmpty())
        return;
    auto parsed = std::make_shared<Parsed>();
    parsed->text = format;
    for (const QString &section : sections(format))
        parsed->sections.push_back(parseSection(section));
    m_parsed = std::move(parsed);
}

const QString &NumberDisplayFormat::text() const
{
    return m_parsed ? m_parsed->text : emptyText();
}

QString NumberDisplayFormat::format(double value) const
{
    return format(value, FormatSettings());
}

QString NumberDisplayFormat::format(double value, const FormatSettings &settings) const
{
    if (!m_parsed)
        return DisplayFormat::defaultText(value, FieldType::Float, settings);
    const std::vector<NumberSection> &parts = m_parsed->sections;
    const QChar point = settings.decimalSeparator;
    // A zero value uses the third section and a negative value the second, but only when that
    // section exists and is not empty; otherwise the first is used. With "#,##0.00;(#,##0.00)", -5
    // takes the second section and gives "(5,00)" with no minus.
    if (value == 0 && parts.size() >= 3 && !parts[2].empty)
        return applySection(parts[2], value, point);
    if (value < 0 && parts.size() >= 2 && !parts[1].empty)
        return applySection(parts[1], value, point); // the negative section carries its own sign
    const QString text = applySection(parts[0], value, point);
    // Only the first section gets a minus for negatives, and not for those smaller than 0.5e-9 in
    // size: -1e-12 shows without a sign. -0.0 and NaN never get one, because value < 0 is false
    // for them.
    static const double shownAsZero = 0.5 * std::pow(10.0, -9);
    if (value < 0 && std::fabs(value) >= shownAsZero)
        return u'-' + text;
    return text;
}

QString DisplayFormat::formatFloat(const QString &format, double value)
{
    return formatFloat(format, value, FormatSettings());
}

QString DisplayFormat::formatFloat(const QString &format, double value, const FormatSettings &settings)
{
    // An empty format is handled here and never reaches the cache, where empty slots count as
    // free.
    if (format.isEmpty())
        return defaultText(value, FieldType::Float, settings);
    return keptFormat<NumberDisplayFormat>(format).format(value, settings);
}

// ---------------------------------------------------------------- dates and times

struct DateTimeDisplayFormat::Parsed {
    QString text;
    std::vector<DateToken> tokens;
    bool dayNumber = false; // the format writes the day's number, so a month name follows it
};

DateTimeDisplayFormat::DateTimeDisplayFormat() = default;

DateTimeDisplayFormat::DateTimeDisplayFormat(const QString &format)
{
    if (format.isEmpty())
        return;
    auto parsed = std::make_shared<Parsed>();
    parsed->text = format;
    parsed->tokens = parseDateFormat(format);
    // A Day or Day2 anywhere in the format, before or after the month, switches mmmm to the
    // MonthsOfDay names, so both "d mmmm yyyy" and "mmmm, d" use them.
    for (const DateToken &token : parsed->tokens)
        parsed->dayNumber = parsed->dayNumber || token.part == DatePart::Day || token.part == DatePart::Day2;
    m_parsed = std::move(parsed);
}

const QString &DateTimeDisplayFormat::text() const
{
    return m_parsed ? m_parsed->text : emptyText();
}

QString DateTimeDisplayFormat::format(const QDateTime &value) const
{
    return format(value, FormatSettings());
}

QString DateTimeDisplayFormat::format(const QDateTime &value, const FormatSettings &settings) const
{
    if (!m_parsed)
        return DisplayFormat::defaultText(value, FieldType::DateTime, settings);
    const QDate d = value.date();
    const QTime t = value.time();
    // The day, month and year worked out of the date once, not once each.
    int year = 0, month = 0, day = 0;
    // A valid date is split with one getDate call; an invalid one takes the accessors' values
    // instead.
    if (d.isValid())
        d.getDate(&year, &month, &day);
    else
        year = d.year(), month = d.month(), day = d.day();
    QString out;
    out.reserve(m_parsed->text.size() + 8);
    for (const DateToken &token : m_parsed->tokens) {
        switch (token.part) {
        case DatePart::Literal:
            out += token.text;
            break;
        case DatePart::Day:
            appendNumber(out, day, 1);
            break;
        case DatePart::Day2:
            appendNumber(out, day, 2);
            break;
        case DatePart::DayShortName:
            out += QCoreApplication::translate("displayformat", DaysShort[d.dayOfWeek() - 1]);
            break;
        case DatePart::DayLongName:
            out += QCoreApplication::translate("displayformat", DaysLong[d.dayOfWeek() - 1]);
            break;
        case DatePart::ShortDate:
            // A short date format that itself holds "ddddd" would lead back into this case, so the
            // fixed dd.MM.yyyy pattern is used. Otherwise the settings' format is applied to the
            // date at midnight UTC.
            out += settings.shortDateFormat.contains(QLatin1String("ddddd"), Qt::CaseInsensitive)
                       ? d.toString(QStringLiteral("dd.MM.yyyy"))
                       : DisplayFormat::formatDateTime(settings.shortDateFormat, QDateTime(d, QTime(0, 0), Qt::UTC), settings);
            break;
        case DatePart::LongDate:
            // The long date is the unpadded day, the month in its after-a-day form, and the full
            // year, separated by spaces.
            out += QString::number(d.day()) + u' ' +
                   QCoreApplication::translate("displayformat", MonthsOfDay[d.month() - 1]) + u' ' +
                   QString::number(d.year());
            break;
        case DatePart::Month:
            appendNumber(out, month, 1);
            break;
        case DatePart::Month2:
            appendNumber(out, month, 2);
            break;
        case DatePart::MonthShortName:
            out += QCoreApplication::translate("displayformat", MonthsShort[d.month() - 1]);
            break;
        case DatePart::MonthLongName:
            out += QCoreApplication::translate("displayformat",
                                               (m_parsed->dayNumber ? MonthsOfDay : MonthsLong)[d.month() - 1]);
            break;
        case DatePart::Year2:
            // Only the last two digits, padded: 2005 gives "05".
            appendNumber(out, year % 100, 2);
            break;
        case DatePart::Year4:
            // The full year, unpadded.
            out += QString::number(year);
            break;
        case DatePart::Hour:
            appendNumber(out, t.hour(), 1);
            break;
        case DatePart::Hour2:
            appendNumber(out, t.hour(), 2);
            break;
        case DatePart::Minute:
            appendNumber(out, t.minute(), 1);
            break;
        case DatePart::Minute2:
            appendNumber(out, t.minute(), 2);
            break;
        case DatePart::Second:
            appendNumber(out, t.second(), 1);
            break;
        case DatePart::Second2:
            appendNumber(out, t.second(), 2);
            break;
        case DatePart::Msec:
            appendNumber(out, t.msec(), 1);
            break;
        case DatePart::Msec3:
            appendNumber(out, t.msec(), 3);
            break;
        case DatePart::AmPm:
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            break;
        case DatePart::Standard:
            // The whole moment's text without a format, under the same settings.
            out += DisplayFormat::defaultText(value, FieldType::DateTime, settings);
            break;
        }
    }
    return out;
}

QString DisplayFormat::formatDateTime(const QString &format, const QDateTime &value)
{
    return formatDateTime(format, value, FormatSettings());
}

QString DisplayFormat::formatDateTime(const QString &format, const QDateTime &value, const FormatSettings &settings)
{
    if (format.isEmpty())
        return defaultText(value, FieldType::DateTime, settings);
    return keptFormat<DateTimeDisplayFormat>(format).format(value, settings);
}

// ---------------------------------------------------------------- texts without a format

QString DisplayFormat::defaultText(const QVariant &value, FieldType type, const FormatSettings &settings)
{
    const FormatSettings standard;
    // Settings equal to the defaults in all three fields take the overload with fixed Qt patterns,
    // which parses no format.
    if (settings.decimalSeparator == standard.decimalSeparator && settings.shortDateFormat == standard.shortDateFormat &&
        settings.longTimeFormat == standard.longTimeFormat)
        return defaultText(value, type);
    if (isNullOrEmpty(value))
        return QString();
    const StorageKind kind = storageKindOf(type);
    switch (kind) {
    case StorageKind::Real: {
        // Reals use up to 15 significant digits and no grouping, with the settings' separator:
        // 1234.5 gives "1234,5" under a comma, and 1e20 gives "1e+20".
        QString s = QString::number(value.toDouble(), 'g', 15);
        s.replace(u'.', settings.decimalSeparator);
        return s;
    }
    case StorageKind::Integer:
    case StorageKind::Text:
    case StorageKind::Bytes:
        return defaultText(value, type);
    case StorageKind::Date:
    case StorageKind::Time:
    case StorageKind::DateTime:
        break;
    default:
        // For a type without one of these storage kinds, the variant's own type decides: a
        // QDateTime or double variant is dispatched again as DateTime or Float.
        if (value.metaType().id() == QMetaType::QDateTime)
            return defaultText(value, FieldType::DateTime, settings);
        if (value.metaType().id() == QMetaType::Double)
            return defaultText(value, FieldType::Float, settings);
        return value.toString();
    }
    // A format that names itself again ("ddddd", "c") would not end; the standard text stands in.
    const auto safe = [](const QString &format, const QString &fallback) {
        // Any 'c' counts, even one inside quotes, and so does an empty format.
        return format.isEmpty() || format.contains(u'c', Qt::CaseInsensitive) ||
                       format.contains(QLatin1String("ddddd"), Qt::CaseInsensitive)
                   ? fallback
                   : format;
    };
    const QString dateFormat = safe(settings.shortDateFormat, standard.shortDateFormat);
    const QString timeFormat = safe(settings.longTimeFormat, standard.longTimeFormat);
    // The nested calls get settings whose date and time formats hold neither 'c' nor "ddddd", so a
    // ShortDate or Standard part met inside them cannot lead back here.
    FormatSettings plain = settings;
    plain.shortDateFormat = dateFormat;
    plain.longTimeFormat = timeFormat;
    if (kind == StorageKind::Date)
        return formatDateTime(dateFormat, QDateTime(value.toDate(), QTime(0, 0), Qt::UTC), plain);
    if (kind == StorageKind::Time)
        return formatDateTime(timeFormat, QDateTime(QDate(1899, 12, 30), value.toTime(), Qt::UTC), plain);
    const QDateTime dt = value.toDateTime();
    // A moment at exactly midnight shows the date only; otherwise the date, a space and the time.
    if (dt.time() == QTime(0, 0))
        return formatDateTime(dateFormat, dt, plain);
    return formatDateTime(dateFormat, dt, plain) + u' ' + formatDateTime(timeFormat, dt, plain);
}

QString DisplayFormat::defaultText(const QVariant &value, FieldType type)
{
    if (isNullOrEmpty(value))
        return QString();
    switch (storageKindOf(type)) {
    case StorageKind::Integer:
        // Boolean shares the integer storage kind but is shown as True or False.
        if (type == FieldType::Boolean)
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(value.toLongLong());
    case StorageKind::Real: {
        QString s = QString::number(value.toDouble(), 'g', 15);
        // Always DisplayFormat::DecimalSeparator here; the settings overload substitutes its own.
        s.replace(u'.', DecimalSeparator);
        return s;
    }
    case StorageKind::Date:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case StorageKind::Time:
        return value.toTime().toString(QStringLiteral("H:mm:ss"));
    case StorageKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight shows the date only, as in the settings overload.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
    }
    case StorageKind::Bytes:
        // Byte contents are never shown, only this marker.
        return QStringLiteral("(BLOB)");
    default:
        if (value.metaType().id() == QMetaType::QDateTime)
            return defaultText(value, FieldType::DateTime);
        if (value.metaType().id() == QMetaType::Double)
            return defaultText(value, FieldType::Float);
        return value.toString();
    }
}

} // namespace qv::data
