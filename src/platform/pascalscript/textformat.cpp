/*
 * Converts between numbers, dates and text in the style of Pascal's runtime. This covers float
 * formatting with its own decimal rounding, strict string-to-number parsing, a Format engine for
 * the d, u, x, e, f, g, n, m and s directives, and date-time values held as a Double of days since
 * the zero day, with the time of day as the fraction. Float output goes through Decimal: toDecimal
 * takes 15 significant digits, roundAt rounds that text, and fixed or floatToText lays the digits
 * out with the separators from FormatSettings. formatDateTime decodes the value once into
 * DateParts, and appendDateTime walks the pattern, recursing into the settings' named formats.
 */
#include "platform/pascalscript/textformat.h"

#include "platform/pascalscript/node.h"
#include "platform/pascalscript/scripterror.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <QCoreApplication>

namespace qv::ps {

namespace {

constexpr int64_t kJulianDayOfZero = 2415019; // 30 December 1899
// 24 hours × 60 × 60 × 1000 milliseconds.
constexpr int64_t kMsecsPerDay = 86400000;

// |v| in decimal: digits d0 d1 d2 ... with v = d0.d1d2... * 10^exponent. As Pascal does, a Double is
// taken to 15 significant digits first and that text is rounded half up, so 2.675 gives 2.68 with two
// decimals where C's printf gives 2.67.
struct Decimal {
    // Only digits, with no sign and no point; a zero value is the single digit "0".
    QString digits;
    // Power of ten of the first digit: 123.45 gives digits "123450000000000" and exponent 2.
    int exponent = 0;
};

Decimal toDecimal(double v)
{
    Decimal d;
    if (v == 0) {
        d.digits = QStringLiteral("0");
        return d;
    }
    char buf[64];
    // %.14e prints one digit before the point and 14 after, which is 15 significant digits. The
    // loop collects them while skipping the point, then the exponent after 'e' is read: 2.675
    // becomes "267500000000000", exponent 0.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits += QLatin1Char(*p);
    d.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    return d;
}

// Keeps the first keep digits, rounding half up; keep may be 0 or less (then the value becomes 0 or
// one unit of the first dropped position).
void roundAt(Decimal &d, int keep)
{
    // The digits are already short enough, so there is nothing to round.
    if (keep >= d.digits.size())
        return;
    if (keep < 0) {
        d.digits = QStringLiteral("0");
        d.exponent = 0;
        return;
    }
    // Only the first dropped digit decides: "267500…" kept to 3 sees '5' and becomes "268".
    const bool up = d.digits.at(keep) >= u'5';
    d.digits.truncate(keep);
    if (up) {
        qsizetype i = d.digits.size() - 1;
        // The carry runs leftwards through nines. For 9.99 kept to 2, "99" becomes "00", the loop
        // runs off the front, so "1" is prepended and the exponent rises: "100" with exponent 1,
        // which is 10.
        while (i >= 0 && d.digits.at(i) == u'9') {
            d.digits[i] = u'0';
            --i;
        }
        if (i >= 0) {
            d.digits[i] = QChar(char16_t(d.digits.at(i).unicode() + 1));
        } else {
            d.digits.prepend(u'1');
            ++d.exponent;
        }
    }
    // keep of 0 without rounding up leaves no digits, which means the value is zero.
    if (d.digits.isEmpty()) {
        d.digits = QStringLiteral("0");
        d.exponent = 0;
    }
}

bool isZero(const Decimal &d)
{
    for (const QChar c : d.digits)
        if (c != u'0')
            return false;
    return true;
}

void stripTrailingZeros(Decimal &d)
{
    // At least one digit is kept, so zero stays "0".
    while (d.digits.size() > 1 && d.digits.endsWith(u'0'))
        d.digits.chop(1);
}

QString groupThousands(const QString &intPart, QChar separator)
{
    QString out;
    const qsizetype n = intPart.size();
    for (qsizetype k = 0; k < n; ++k) {
        // A separator goes before each position that has a multiple of three digits after it:
        // "1234567" gives 1,234,567.
        if (k > 0 && (n - k) % 3 == 0)
            out += separator;
        out += intPart.at(k);
    }
    return out;
}

QString fixed(double v, int decimals, const FormatSettings &fs, bool thousands)
{
    Decimal d = toDecimal(v);
    // The digits kept are the integer digits plus the decimals. With 2 decimals, 2.675 (exponent
    // 0) keeps 3 and gives 2.68. 0.004 (exponent -3) keeps 0 and becomes zero. 0.006 keeps 0,
    // rounds up to "1" with exponent -2, and gives 0.01.
    roundAt(d, d.exponent + 1 + decimals);
    QString intPart, frac;
    if (isZero(d)) {
        intPart = QStringLiteral("0");
        frac = QString(decimals, u'0');
    } else if (d.exponent >= 0) {
        const qsizetype n = d.exponent + 1;
        // Digits can be fewer than the integer part needs: 1e20 has only 15 digits and is padded
        // with zeros to 21.
        intPart = d.digits.left(n).leftJustified(n, u'0');
        frac = d.digits.mid(n).leftJustified(decimals, u'0').left(decimals);
    } else {
        intPart = QStringLiteral("0");
        // -exponent-1 zeros come between the point and the first digit: 0.05 has exponent -2,
        // which gives one zero and the fraction "05".
        frac = (QString(-d.exponent - 1, u'0') + d.digits).leftJustified(decimals, u'0').left(decimals);
    }
    if (thousands)
        intPart = groupThousands(intPart, fs.thousandSeparator);
    QString out = intPart;
    if (decimals > 0)
        out += fs.decimalSeparator + frac;
    // -0.00 is shown without its sign
    if (v < 0 && !isZero(d))
        out.prepend(u'-');
    return out;
}

[[noreturn]] void formatError(const QString &directive)
{
    throw ScriptError(QStringLiteral("EConvertError"),
                      QCoreApplication::translate("textformat", "Формат '%1' недопустим или несовместим с аргументом").arg(directive));
}

QString pad(const QString &s, int width, bool left)
{
    // Width is a minimum only; longer text is never cut.
    if (s.size() >= width)
        return s;
    const QString fill(width - s.size(), u' ');
    return left ? s + fill : fill + s;
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

} // namespace

QString TextFormat::floatToText(double v, char format, int precision, int digits, const FormatSettings &fs)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Precision is clamped only here; digits is clamped per format, to 0..18 decimals for F and N
    // and to 0..4 exponent digits for E and G.
    precision = std::clamp(precision, 1, 18);
    switch (format) {
    case 'F':
        return fixed(v, std::clamp(digits, 0, 18), fs, false);
    case 'N':
        return fixed(v, std::clamp(digits, 0, 18), fs, true);
    case 'E': {
        Decimal d = toDecimal(v);
        roundAt(d, precision);
        // The mantissa always shows precision digits: 1234.5 with precision 3 and digits 3 gives
        // 1.23E+003.
        const QString text = d.digits.leftJustified(precision, u'0');
        const int exponent = isZero(d) ? 0 : d.exponent;
        QString mantissa = (v < 0 ? QStringLiteral("-") : QString()) + text.at(0);
        if (precision > 1)
            mantissa += fs.decimalSeparator + text.mid(1);
        return mantissa + u'E' + (exponent < 0 ? u'-' : u'+') +
               QString::number(std::abs(exponent)).rightJustified(std::clamp(digits, 0, 4), u'0');
    }
    default: {
        // Zero prints as a plain "0", without an exponent.
        if (v == 0)
            return QStringLiteral("0");
        Decimal d = toDecimal(v);
        roundAt(d, precision);
        // G shows only significant digits, so trailing zeros left by the 15-digit conversion go.
        stripTrailingZeros(d);
        const QString &ds = d.digits;
        const int exponent = d.exponent;
        QString out = v < 0 ? QStringLiteral("-") : QString();
        // Scientific notation is used when the integer digits exceed precision or the value is
        // below 1e-4: 1234567 with precision 3 gives 1.23E6, and 0.00001 gives 1E-5. A positive
        // exponent gets no '+'.
        if (exponent + 1 > precision || exponent < -4) {
            out += ds.at(0);
            if (ds.size() > 1)
                out += fs.decimalSeparator + ds.mid(1);
            out += u'E';
            if (exponent < 0)
                out += u'-';
            out += QString::number(std::abs(exponent)).rightJustified(std::clamp(digits, 0, 4), u'0');
        } else if (exponent >= 0) {
            const qsizetype intDigits = exponent + 1;
            // Zeros fill in the integer part: 1200 has digits "12" with exponent 3.
            if (ds.size() <= intDigits)
                out += ds + QString(intDigits - ds.size(), u'0');
            else
                out += ds.left(intDigits) + fs.decimalSeparator + ds.mid(intDigits);
        } else {
            // 0.0123 has exponent -2, which gives one zero after the point.
            out += u'0' + QString(fs.decimalSeparator) + QString(-exponent - 1, u'0') + ds;
        }
        return out;
    }
    }
}

QString TextFormat::floatToStr(double v, const FormatSettings &fs)
{
    // 15 significant digits and no minimum exponent width.
    return floatToText(v, 'G', 15, 0, fs);
}

bool TextFormat::tryStrToFloat(const QString &text, const FormatSettings &fs, double &out)
{
    // Surrounding whitespace is allowed, but nothing else may be left over. The settings' decimal
    // separator is rewritten to '.' and the result parsed with the C locale, so "1,5" with a ','
    // separator reads as 1.5.
    const QString t = text.trimmed();
    QString plain;
    qsizetype k = 0;
    const qsizetype n = t.size();
    if (k < n && (t.at(k) == u'+' || t.at(k) == u'-'))
        plain += t.at(k++);
    int digits = 0;
    // isDigit also accepts digits of other scripts, so only ASCII digits are taken.
    while (k < n && t.at(k).isDigit() && t.at(k).unicode() < 128) {
        plain += t.at(k++);
        ++digits;
    }
    if (k < n && t.at(k) == fs.decimalSeparator) {
        plain += u'.';
        ++k;
        while (k < n && t.at(k).isDigit() && t.at(k).unicode() < 128) {
            plain += t.at(k++);
            ++digits;
        }
    }
    // At least one mantissa digit on either side of the point is needed: ".5" passes and "."
    // fails.
    if (digits == 0)
        return false;
    if (k < n && (t.at(k) == u'e' || t.at(k) == u'E')) {
        plain += u'e';
        ++k;
        if (k < n && (t.at(k) == u'+' || t.at(k) == u'-'))
            plain += t.at(k++);
        int expDigits = 0;
        while (k < n && t.at(k).isDigit() && t.at(k).unicode() < 128) {
            plain += t.at(k++);
            ++expDigits;
        }
        // An 'e' must be followed by digits; "1e" fails.
        if (expDigits == 0)
            return false;
    }
    if (k != n)
        return false;
    bool ok = false;
    out = QLocale::c().toDouble(plain, &ok);
    // A result that is not finite is refused.
    return ok && std::isfinite(out);
}

bool TextFormat::tryStrToInt(const QString &text, int64_t &out)
{
    qsizetype k = 0;
    const qsizetype n = text.size();
    // Leading spaces and control characters are skipped; trailing ones make the text fail.
    while (k < n && text.at(k).unicode() <= u' ')
        ++k;
    bool negative = false;
    if (k < n && (text.at(k) == u'+' || text.at(k) == u'-'))
        negative = text.at(k++) == u'-';
    int base = 10;
    // '$' or "0x" selects hexadecimal, and a prefix with no digits after it fails.
    if (k < n && text.at(k) == u'$') {
        base = 16;
        ++k;
    } else if (k + 1 < n && text.at(k) == u'0' && (text.at(k + 1) == u'x' || text.at(k + 1) == u'X')) {
        base = 16;
        k += 2;
    }
    if (k >= n)
        return false;
    uint64_t v = 0;
    for (; k < n; ++k) {
        const char16_t c = text.at(k).unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        // Checked before multiplying, so v × base + d never passes UINT64_MAX.
        if (v > (UINT64_MAX - uint64_t(d)) / uint64_t(base))
            return false;
        v = v * uint64_t(base) + uint64_t(d);
    }
    if (base == 10) {
        // Decimal must fit Int64: "-9223372036854775808" passes and "9223372036854775808" fails.
        if (negative ? v > uint64_t(INT64_MAX) + 1 : v > uint64_t(INT64_MAX))
            return false;
        out = negative ? int64_t(0 - v) : int64_t(v);
    } else {
        // Hexadecimal takes all 64 bits and reinterprets them: "$FFFFFFFFFFFFFFFF" gives -1.
        out = negative ? int64_t(0 - v) : int64_t(v);
    }
    return true;
}

namespace {

// A Variant argument brought to the kind a directive wants: 'i' integer, 'f' float, 's' string.
bool looseValue(const Value &v, char kind, const FormatSettings &fs, Value &out)
{
    switch (kind) {
    case 'i': {
        int64_t i = 0;
        double d = 0;
        // Boolean True counts as -1. Floats and numeric strings are rounded with std::nearbyint,
        // and only below 9.2e18 in magnitude, so the result fits Int64.
        if (v.tag == VT::Int || v.tag == VT::Bool)
            out = Value::fromInt(v.tag == VT::Bool ? (v.i ? -1 : 0) : v.i);
        else if (v.tag == VT::Float && std::isfinite(v.d) && std::fabs(v.d) < 9.2e18)
            out = Value::fromInt(int64_t(std::nearbyint(v.d)));
        else if (v.tag == VT::Str && TextFormat::tryStrToInt(v.s, i))
            out = Value::fromInt(i);
        else if (v.tag == VT::Str && TextFormat::tryStrToFloat(v.s, fs, d) && std::fabs(d) < 9.2e18)
            out = Value::fromInt(int64_t(std::nearbyint(d)));
        else if (v.tag == VT::Empty)
            out = Value::fromInt(0);
        else
            return false;
        return true;
    }
    case 'f': {
        double d = 0;
        if (v.tag == VT::Int || v.tag == VT::Bool)
            out = Value::fromFloat(v.tag == VT::Bool ? (v.i ? -1 : 0) : double(v.i));
        else if (v.tag == VT::Float)
            out = v;
        else if (v.tag == VT::Str && TextFormat::tryStrToFloat(v.s, fs, d))
            out = Value::fromFloat(d);
        else if (v.tag == VT::Empty)
            out = Value::fromFloat(0);
        else
            return false;
        return true;
    }
    default:
        // Empty and Null become an empty string, and Bool becomes True or False. Any other tag
        // fails and the caller reports the directive.
        switch (v.tag) {
        case VT::Empty:
        case VT::Null:
            out = Value::fromStr(QString());
            return true;
        case VT::Bool:
            out = Value::fromStr(v.i ? QStringLiteral("True") : QStringLiteral("False"));
            return true;
        case VT::Int:
            out = Value::fromStr(QString::number(v.i));
            return true;
        case VT::Float:
            out = Value::fromStr(TextFormat::floatToStr(v.d, fs));
            return true;
        case VT::Str:
            out = v;
            return true;
        default:
            return false;
        }
    }
}

} // namespace

QString TextFormat::format(const QString &pattern, const std::vector<Value> &args, const FormatSettings &fs,
                           const std::vector<bool> &fromVariant)
{
    QString out;
    // Index of the next argument to consume, shared by the '*' widths and the directives. An
    // explicit "n:" resets it.
    size_t next = 0;
    const qsizetype n = pattern.size();
    for (qsizetype k = 0; k < n; ++k) {
        const QChar c = pattern.at(k);
        if (c != u'%') {
            out += c;
            continue;
        }
        const qsizetype start = k;
        // A lone '%' at the end of the pattern is an error.
        if (++k >= n)
            formatError(pattern.mid(start));
        if (pattern.at(k) == u'%') {
            out += u'%';
            continue;
        }
        // Digits are capped at 100000 so that a long run cannot overflow int. '*' takes the next
        // argument, which must be an Int.
        auto readNumber = [&](bool allowStar, int &value) -> bool {
            if (allowStar && k < n && pattern.at(k) == u'*') {
                ++k;
                if (next >= args.size() || args[next].tag != VT::Int)
                    formatError(pattern.mid(start, k - start));
                // Bounded before it becomes an int: the weighing below refuses what is still too long.
                value = int(std::clamp<int64_t>(args[next++].i, -kMaxStringLength - 1, kMaxStringLength + 1));
                return true;
            }
            bool any = false;
            value = 0;
            while (k < n && pattern.at(k).isDigit() && pattern.at(k).unicode() < 128) {
                value = std::min(value * 10 + (pattern.at(k).unicode() - u'0'), 100000);
                ++k;
                any = true;
            }
            return any;
        };
        {
            // An argument index: digits followed by a colon.
            const qsizetype save = k;
            int index = 0;
            // "%1:s" uses args[1], and later directives go on from args[2]. In "%10s" no colon
            // follows, so the position is rewound and 10 is read again as the width.
            if (readNumber(false, index) && k < n && pattern.at(k) == u':') {
                next = size_t(index);
                ++k;
            } else {
                k = save;
            }
        }
        bool left = false;
        if (k < n && pattern.at(k) == u'-') {
            left = true;
            ++k;
        }
        int width = 0;
        readNumber(true, width);
        int precision = -1;
        // A '.' without digits gives precision 0.
        if (k < n && pattern.at(k) == u'.') {
            ++k;
            int p = 0;
            readNumber(true, p);
            precision = p;
        }
        if (k >= n)
            formatError(pattern.mid(start));
        const QChar type = pattern.at(k).toLower();
        const QString directive = pattern.mid(start, k - start + 1);
        if (next >= args.size())
            formatError(directive);
        const size_t argIndex = next++;
        Value converted;
        const Value *argp = &args[argIndex];
        // Variant arguments are converted to what the letter needs: d, u and x want an integer, s
        // a string and every other letter a float. An unknown letter still fails in the switch
        // below.
        if (argIndex < fromVariant.size() && fromVariant[argIndex]) {
            const char16_t t = type.unicode();
            const char kind = (t == u'd' || t == u'u' || t == u'x') ? 'i' : (t == u's' ? 's' : 'f');
            if (!looseValue(args[argIndex], kind, fs, converted))
                formatError(directive);
            argp = &converted;
        }
        const Value &arg = *argp;
        QString text;
        switch (type.unicode()) {
        case u'd':
        case u'u':
        case u'x': {
            if (arg.tag != VT::Int)
                formatError(directive);
            int64_t v = arg.i;
            if (type == u'x') {
                // Values in the 32-bit range show as unsigned 32-bit, so -1 gives FFFFFFFF for x
                // and 4294967295 for u. Others show as unsigned 64-bit.
                const uint64_t u = (v >= INT32_MIN && v <= INT32_MAX) ? uint64_t(uint32_t(int32_t(v))) : uint64_t(v);
                text = QString::number(u, 16).toUpper();
            } else if (type == u'u') {
                const uint64_t u = (v >= INT32_MIN && v <= INT32_MAX) ? uint64_t(uint32_t(int32_t(v))) : uint64_t(v);
                text = QString::number(u);
            } else {
                // The magnitude is taken in unsigned arithmetic so that INT64_MIN also works. The
                // sign is added after the zero padding: %.4d of -5 gives -0005.
                text = QString::number(v < 0 ? 0 - uint64_t(v) : uint64_t(v));
            }
            if (precision > 0 && text.size() < precision) {
                checkStringLength(out.size() + precision, Pos());
                text = QString(precision - text.size(), u'0') + text;
            }
            if (type == u'd' && v < 0)
                text.prepend(u'-');
            break;
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm': {
            if (arg.tag != VT::Float)
                formatError(directive);
            const double v = arg.d;
            // For e and g, precision means significant digits (default 15) with an exponent of at
            // least 3 digits. For f, n and m it means decimals (default 2), and m is laid out the
            // same as n.
            if (type == u'e')
                text = floatToText(v, 'E', precision < 0 ? 15 : precision, 3, fs);
            else if (type == u'g')
                text = floatToText(v, 'G', precision < 0 ? 15 : precision, 3, fs);
            else if (type == u'f')
                text = floatToText(v, 'F', 15, precision < 0 ? 2 : precision, fs);
            else
                text = floatToText(v, 'N', 15, precision < 0 ? 2 : precision, fs);
            break;
        }
        case u's': {
            if (arg.tag == VT::Str)
                text = arg.s;
            else if (arg.tag == VT::Char)
                text = QString(QChar(char16_t(arg.i)));
            else if (arg.tag == VT::Empty)
                text = QString();
            else
                formatError(directive);
            // For strings, precision is the maximum length.
            if (precision >= 0 && text.size() > precision)
                text.truncate(precision);
            break;
        }
        default:
            formatError(directive);
        }
        // The result is weighed against the length cap and the run's memory budget before it grows.
        checkStringLength(out.size() + std::max<int64_t>(text.size(), width), Pos());
        // Width pads with spaces, on the right when '-' was given.
        out += pad(text, width, left);
    }
    return out;
}

bool TextFormat::tryEncodeDate(int year, int month, int day, double &out)
{
    // QDate also checks month lengths and leap years. The result counts whole days from the zero
    // day, so 31 December 1899 gives 1.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    out = double(QDate(year, month, day).toJulianDay() - kJulianDayOfZero);
    return true;
}

bool TextFormat::tryEncodeTime(int hour, int minute, int second, int msec, double &out)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // 12:00:00.000 gives 43200000 / 86400000 = 0.5.
    out = double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / double(kMsecsPerDay);
    return true;
}

namespace {

int64_t timeMsecs(double dt)
{
    double whole;
    // The time comes from the absolute fraction, so -1.25 is 06:00, like 1.25.
    const double frac = std::fabs(std::modf(dt, &whole));
    int64_t ms = int64_t(std::llround(frac * double(kMsecsPerDay)));
    // A fraction that rounds up to a full day is held at 23:59:59.999 rather than wrapping to the
    // next day.
    if (ms >= kMsecsPerDay)
        ms = kMsecsPerDay - 1;
    return ms;
}

QDate dateOf(double dt)
{
    // Beyond 3e6 days the date counts as invalid, and decodeDate reports 0/0/0.
    if (!std::isfinite(dt) || std::fabs(dt) > 3.0e6)
        return QDate();
    // Truncation is toward zero, so -1.25 lies on day -1, 29 December 1899.
    return QDate::fromJulianDay(int64_t(std::trunc(dt)) + kJulianDayOfZero);
}

} // namespace

void TextFormat::decodeDate(double dt, int &year, int &month, int &day)
{
    const QDate d = dateOf(dt);
    if (!d.isValid()) {
        year = month = day = 0;
        return;
    }
    year = d.year();
    month = d.month();
    day = d.day();
}

void TextFormat::decodeTime(double dt, int &hour, int &minute, int &second, int &msec)
{
    int64_t ms = std::isfinite(dt) ? timeMsecs(dt) : 0;
    msec = int(ms % 1000);
    ms /= 1000;
    second = int(ms % 60);
    ms /= 60;
    minute = int(ms % 60);
    hour = int(ms / 60);
}

int TextFormat::dayOfWeek(double dt)
{
    const QDate d = dateOf(dt);
    // Qt numbers Monday 1 to Sunday 7; % 7 + 1 makes Sunday 1, Monday 2 and Saturday 7.
    return d.isValid() ? d.dayOfWeek() % 7 + 1 : 1;
}

double TextFormat::fromDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0;
    const double days = double(dt.date().toJulianDay() - kJulianDayOfZero);
    const double time = double(dt.time().msecsSinceStartOfDay()) / double(kMsecsPerDay);
    // Before the zero day the time is subtracted, so day -1 at 06:00 is -1.25, which dateOf and
    // timeMsecs read back the same way.
    return days < 0 ? days - time : days + time;
}

QDateTime TextFormat::toDateTime(double dt)
{
    const QDate d = dateOf(dt);
    if (!d.isValid())
        return QDateTime();
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(timeMsecs(dt))));
}

double TextFormat::now()
{
    return fromDateTime(QDateTime::currentDateTime());
}

namespace {

struct DateParts {
    int year, month, day, hour, minute, second, msec, dow;
};

bool startsWithNoCase(const QString &s, qsizetype at, const char *word)
{
    const QString w = QString::fromLatin1(word);
    // Near the end of s, mid returns fewer characters, so the word cannot match.
    return s.mid(at, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

void appendDateTime(QString &out, const QString &fmt, const DateParts &p, double dt, const FormatSettings &fs,
                    int depth)
{
    // Named formats may refer to each other, for example a short date format containing 'c'. Past
    // two levels of nesting the nested format adds nothing.
    if (depth > 2)
        return;
    bool twelveHour = false;
    // An AM/PM marker anywhere in the pattern makes every h 12-hour, even one that comes before
    // the marker.
    for (qsizetype k = 0; k < fmt.size(); ++k)
        if (startsWithNoCase(fmt, k, "am/pm") || startsWithNoCase(fmt, k, "a/p") || startsWithNoCase(fmt, k, "ampm"))
            twelveHour = true;
    // Set by h so that a following m or mm means minutes, as in "hh:mm". The '/', ':', 'a' and
    // literal cases leave it as it is.
    bool afterHour = false;
    const qsizetype n = fmt.size();
    qsizetype k = 0;
    while (k < n) {
        const QChar c = fmt.at(k);
        const QChar lc = c.toLower();
        if (c == u'\'' || c == u'"') {
            // Quoted text is copied without its quotes; an unclosed quote runs to the end of the
            // pattern.
            const qsizetype end = fmt.indexOf(c, k + 1);
            out += fmt.mid(k + 1, (end < 0 ? n : end) - k - 1);
            k = end < 0 ? n : end + 1;
            continue;
        }
        qsizetype count = 1;
        // The length of the run of one letter, case-insensitive, chooses the form: "dddd" is a run
        // of 4.
        while (k + count < n && fmt.at(k + count).toLower() == lc)
            ++count;
        switch (lc.unicode()) {
        case u'd':
            if (count == 1)
                out += QString::number(p.day);
            else if (count == 2)
                out += twoDigits(p.day);
            else if (count == 3)
                out += fs.shortDayNames.value(p.dow - 1);
            else if (count == 4)
                out += fs.longDayNames.value(p.dow - 1);
            else if (count == 5)
                appendDateTime(out, fs.shortDateFormat, p, dt, fs, depth + 1);
            else
                appendDateTime(out, fs.longDateFormat, p, dt, fs, depth + 1);
            afterHour = false;
            break;
        case u'm':
            if (afterHour && count <= 2) {
                out += count == 1 ? QString::number(p.minute) : twoDigits(p.minute);
            } else if (count == 1) {
                out += QString::number(p.month);
            } else if (count == 2) {
                out += twoDigits(p.month);
            } else if (count == 3) {
                out += fs.shortMonthNames.value(p.month - 1);
            } else {
                out += fs.longMonthNames.value(p.month - 1);
            }
            afterHour = false;
            break;
        case u'y':
            // y and yy give two digits; three or more give a four-digit year.
            out += count <= 2 ? twoDigits(p.year % 100) : QString::number(p.year).rightJustified(4, u'0');
            afterHour = false;
            break;
        case u'h': {
            int h = p.hour;
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += count == 1 ? QString::number(h) : twoDigits(h);
            afterHour = true;
            break;
        }
        case u'n':
            out += count == 1 ? QString::number(p.minute) : twoDigits(p.minute);
            afterHour = false;
            break;
        case u's':
            out += count == 1 ? QString::number(p.second) : twoDigits(p.second);
            afterHour = false;
            break;
        case u'z':
            // z and zz are unpadded; zzz or more pad to 3 digits.
            out += count >= 3 ? QString::number(p.msec).rightJustified(3, u'0') : QString::number(p.msec);
            afterHour = false;
            break;
        case u't':
            appendDateTime(out, count == 1 ? fs.shortTimeFormat : fs.longTimeFormat, p, dt, fs, depth + 1);
            afterHour = false;
            break;
        case u'c':
            appendDateTime(out, fs.shortDateFormat, p, dt, fs, depth + 1);
            if (p.hour || p.minute || p.second || p.msec) {
                out += u' ';
                appendDateTime(out, fs.longTimeFormat, p, dt, fs, depth + 1);
            }
            // c consumes a single character, so "cc" prints the date twice.
            count = 1;
            afterHour = false;
            break;
        case u'a':
            if (startsWithNoCase(fmt, k, "am/pm")) {
                const QString piece = fmt.mid(k, 5);
                // The marker text comes from the pattern with its own case: "AM/PM" prints AM or
                // PM, and "a/p" prints a or p. "ampm" uses the settings' strings instead.
                out += p.hour < 12 ? piece.left(2) : piece.mid(3, 2);
                count = 5;
            } else if (startsWithNoCase(fmt, k, "a/p")) {
                const QString piece = fmt.mid(k, 3);
                out += p.hour < 12 ? piece.left(1) : piece.mid(2, 1);
                count = 3;
            } else if (startsWithNoCase(fmt, k, "ampm")) {
                out += p.hour < 12 ? fs.timeAMString : fs.timePMString;
                count = 4;
            } else {
                // An 'a' that starts no marker is copied as it stands.
                out += QString(count, c);
            }
            break;
        case u'/':
            // '/' and ':' are replaced by the settings' separators, one for each character.
            out += QString(count, fs.dateSeparator);
            break;
        case u':':
            out += QString(count, fs.timeSeparator);
            break;
        default:
            out += fmt.mid(k, count);
            break;
        }
        k += count;
    }
}

} // namespace

QString TextFormat::formatDateTime(const QString &pattern, double dt, const FormatSettings &fs)
{
    DateParts p{};
    decodeDate(dt, p.year, p.month, p.day);
    decodeTime(dt, p.hour, p.minute, p.second, p.msec);
    p.dow = dayOfWeek(dt);
    QString out;
    // An empty pattern means "c": the short date, plus the long time unless the time is exactly
    // midnight.
    appendDateTime(out, pattern.isEmpty() ? QStringLiteral("c") : pattern, p, dt, fs, 0);
    return out;
}

} // namespace qv::ps
