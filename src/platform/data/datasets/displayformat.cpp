#include "platform/data/datasets/displayformat.h"

#include "platform/core/variant.h"

#include <QCoreApplication>


#include <cmath>

namespace qv::data {

namespace {

const char *const MonthsShort[] = {QT_TRANSLATE_NOOP("displayformat", "янв"), QT_TRANSLATE_NOOP("displayformat", "фев"), QT_TRANSLATE_NOOP("displayformat", "мар"), QT_TRANSLATE_NOOP("displayformat", "апр"), QT_TRANSLATE_NOOP("displayformat", "май"), QT_TRANSLATE_NOOP("displayformat", "июн"), QT_TRANSLATE_NOOP("displayformat", "июл"), QT_TRANSLATE_NOOP("displayformat", "авг"), QT_TRANSLATE_NOOP("displayformat", "сен"), QT_TRANSLATE_NOOP("displayformat", "окт"), QT_TRANSLATE_NOOP("displayformat", "ноя"), QT_TRANSLATE_NOOP("displayformat", "дек")};
const char *const MonthsLong[] = {QT_TRANSLATE_NOOP("displayformat", "Январь"), QT_TRANSLATE_NOOP("displayformat", "Февраль"), QT_TRANSLATE_NOOP("displayformat", "Март"), QT_TRANSLATE_NOOP("displayformat", "Апрель"), QT_TRANSLATE_NOOP("displayformat", "Май"), QT_TRANSLATE_NOOP("displayformat", "Июнь"), QT_TRANSLATE_NOOP("displayformat", "Июль"), QT_TRANSLATE_NOOP("displayformat", "Август"), QT_TRANSLATE_NOOP("displayformat", "Сентябрь"), QT_TRANSLATE_NOOP("displayformat", "Октябрь"), QT_TRANSLATE_NOOP("displayformat", "Ноябрь"), QT_TRANSLATE_NOOP("displayformat", "Декабрь")};
const char *const DaysShort[] = {QT_TRANSLATE_NOOP("displayformat", "Пн"), QT_TRANSLATE_NOOP("displayformat", "Вт"), QT_TRANSLATE_NOOP("displayformat", "Ср"), QT_TRANSLATE_NOOP("displayformat", "Чт"), QT_TRANSLATE_NOOP("displayformat", "Пт"), QT_TRANSLATE_NOOP("displayformat", "Сб"), QT_TRANSLATE_NOOP("displayformat", "Вс")};
const char *const DaysLong[] = {QT_TRANSLATE_NOOP("displayformat", "понедельник"), QT_TRANSLATE_NOOP("displayformat", "вторник"), QT_TRANSLATE_NOOP("displayformat", "среда"), QT_TRANSLATE_NOOP("displayformat", "четверг"), QT_TRANSLATE_NOOP("displayformat", "пятница"), QT_TRANSLATE_NOOP("displayformat", "суббота"), QT_TRANSLATE_NOOP("displayformat", "воскресенье")};

// Splits a number format into its sections, keeping quoted parts whole.
QStringList sections(const QString &format)
{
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
    out.append(cur);
    return out;
}

QString groupThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += DisplayFormat::ThousandSeparator;
        out += digits.at(i);
    }
    return out;
}

QString applySection(const QString &section, double value, QChar decimalSeparator)
{
    // Parse: literal prefix, the digit pattern, literal suffix.
    QString prefix, suffix;
    int intZeros = 0, fracZeros = 0, fracHashes = 0;
    bool inPattern = false, afterPattern = false, seenPoint = false, thousands = false;
    bool scientific = false;
    int expDigits = 0;
    bool expSign = false;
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
        if (!afterPattern && (c == u'0' || c == u'#' || c == u',' || c == u'.')) {
            inPattern = true;
            if (c == u'.') {
                seenPoint = true;
            } else if (c == u',') {
                thousands = true;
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
        if (inPattern && (c == u'E' || c == u'e') && i + 1 < section.size() &&
            (section.at(i + 1) == u'+' || section.at(i + 1) == u'-')) {
            scientific = true;
            expSign = section.at(i + 1) == u'+';
            i += 2;
            while (i < section.size() && section.at(i) == u'0') {
                ++expDigits;
                ++i;
            }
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
    if (!inPattern && !afterPattern)
        return prefix; // a section without digits is shown as it stands

    const double a = std::fabs(value);
    QString body;
    if (scientific) {
        int exp = a == 0 ? 0 : static_cast<int>(std::floor(std::log10(a))) - (intZeros > 0 ? intZeros - 1 : 0);
        double mant = a / std::pow(10.0, exp);
        QString m = QString::number(mant, 'f', fracZeros + fracHashes);
        if (fracHashes > 0 && m.contains(u'.')) {
            while (m.endsWith(u'0') && m.size() - m.indexOf(u'.') - 1 > fracZeros)
                m.chop(1);
            if (m.endsWith(u'.'))
                m.chop(1);
        }
        m.replace(u'.', decimalSeparator);
        QString e = QString::number(std::abs(exp)).rightJustified(expDigits, u'0');
        body = m + u'E' + (exp < 0 ? QStringLiteral("-") : (expSign ? QStringLiteral("+") : QString())) + e;
    } else {
        const int decimals = fracZeros + fracHashes;
        QString s = QString::number(a, 'f', decimals);
        QString intPart = s, frac;
        const qsizetype dot = s.indexOf(u'.');
        if (dot >= 0) {
            intPart = s.left(dot);
            frac = s.mid(dot + 1);
            while (frac.size() > fracZeros && frac.endsWith(u'0'))
                frac.chop(1);
        }
        if (intPart == QLatin1String("0") && intZeros == 0)
            intPart.clear();
        while (intPart.size() < intZeros)
            intPart.prepend(u'0');
        if (thousands)
            intPart = groupThousands(intPart);
        body = intPart;
        if (!frac.isEmpty())
            body += decimalSeparator + frac;
        if (body.isEmpty())
            body = QStringLiteral("0");
    }
    return prefix + body + suffix;
}

} // namespace

QString DisplayFormat::formatFloat(const QString &format, double value)
{
    return formatFloat(format, value, FormatSettings());
}

QString DisplayFormat::formatFloat(const QString &format, double value, const FormatSettings &settings)
{
    if (format.isEmpty())
        return defaultText(value, FieldType::Float, settings);
    const QStringList parts = sections(format);
    const QChar point = settings.decimalSeparator;
    if (value == 0 && parts.size() >= 3 && !parts[2].isEmpty())
        return applySection(parts[2], value, point);
    if (value < 0 && parts.size() >= 2 && !parts[1].isEmpty())
        return applySection(parts[1], value, point); // the negative section carries its own sign
    const QString text = applySection(parts[0], value, point);
    if (value < 0 && std::fabs(value) >= 0.5 * std::pow(10.0, -9))
        return u'-' + text;
    return text;
}

QString DisplayFormat::formatDateTime(const QString &format, const QDateTime &value)
{
    return formatDateTime(format, value, FormatSettings());
}

QString DisplayFormat::formatDateTime(const QString &format, const QDateTime &value, const FormatSettings &settings)
{
    if (format.isEmpty())
        return defaultText(value, FieldType::DateTime, settings);
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool afterHour = false;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format.at(i);
        const QChar lc = c.toLower();
        qsizetype run = 1;
        while (i + run < n && format.at(i + run).toLower() == lc)
            ++run;
        if (c == u'"' || c == u'\'') {
            const qsizetype end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (lc == u'a' && format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        switch (lc.unicode()) {
        case u'd':
            if (run == 1)
                out += QString::number(d.day());
            else if (run == 2)
                out += QString::number(d.day()).rightJustified(2, u'0');
            else if (run == 3)
                out += QCoreApplication::translate("displayformat", DaysShort[d.dayOfWeek() - 1]);
            else if (run == 4)
                out += QCoreApplication::translate("displayformat", DaysLong[d.dayOfWeek() - 1]);
            else if (run == 5)
                out += settings.shortDateFormat.contains(QLatin1String("ddddd"), Qt::CaseInsensitive)
                           ? d.toString(QStringLiteral("dd.MM.yyyy"))
                           : formatDateTime(settings.shortDateFormat, QDateTime(d, QTime(0, 0), Qt::UTC), settings);
            else
                out += QString::number(d.day()) + u' ' + QCoreApplication::translate("displayformat", MonthsLong[d.month() - 1]) + u' ' +
                       QString::number(d.year());
            afterHour = false;
            break;
        case u'm':
            if (afterHour && run <= 2) {
                out += run == 1 ? QString::number(t.minute()) : QString::number(t.minute()).rightJustified(2, u'0');
            } else if (run == 1) {
                out += QString::number(d.month());
            } else if (run == 2) {
                out += QString::number(d.month()).rightJustified(2, u'0');
            } else if (run == 3) {
                out += QCoreApplication::translate("displayformat", MonthsShort[d.month() - 1]);
            } else {
                out += QCoreApplication::translate("displayformat", MonthsLong[d.month() - 1]);
            }
            afterHour = false;
            break;
        case u'y':
            out += run <= 2 ? QString::number(d.year() % 100).rightJustified(2, u'0') : QString::number(d.year());
            break;
        case u'h':
            out += run == 1 ? QString::number(t.hour()) : QString::number(t.hour()).rightJustified(2, u'0');
            afterHour = true;
            i += run;
            continue;
        case u'n':
            out += run == 1 ? QString::number(t.minute()) : QString::number(t.minute()).rightJustified(2, u'0');
            break;
        case u's':
            out += run == 1 ? QString::number(t.second()) : QString::number(t.second()).rightJustified(2, u'0');
            break;
        case u'z':
            out += run >= 3 ? QString::number(t.msec()).rightJustified(3, u'0') : QString::number(t.msec());
            break;
        case u'c':
            out += defaultText(value, FieldType::DateTime, settings);
            break;
        case u'/':
            out += u'.';
            break;
        default:
            out += QString(run, c);
            break;
        }
        if (lc != u' ' && lc != u':')
            afterHour = afterHour && (lc == u'h');
        i += run;
    }
    return out;
}

QString DisplayFormat::defaultText(const QVariant &value, FieldType type, const FormatSettings &settings)
{
    const FormatSettings standard;
    if (settings.decimalSeparator == standard.decimalSeparator && settings.shortDateFormat == standard.shortDateFormat &&
        settings.longTimeFormat == standard.longTimeFormat)
        return defaultText(value, type);
    if (isNullOrEmpty(value))
        return QString();
    // A format that names itself again ("ddddd", "c") would not end; the standard text stands in.
    const auto safe = [](const QString &format, const QString &fallback) {
        return format.isEmpty() || format.contains(u'c', Qt::CaseInsensitive) ||
                       format.contains(QLatin1String("ddddd"), Qt::CaseInsensitive)
                   ? fallback
                   : format;
    };
    const QString dateFormat = safe(settings.shortDateFormat, standard.shortDateFormat);
    const QString timeFormat = safe(settings.longTimeFormat, standard.longTimeFormat);
    FormatSettings plain = settings;
    plain.shortDateFormat = dateFormat;
    plain.longTimeFormat = timeFormat;
    switch (storageKindOf(type)) {
    case StorageKind::Real: {
        QString s = QString::number(value.toDouble(), 'g', 15);
        s.replace(u'.', settings.decimalSeparator);
        return s;
    }
    case StorageKind::Date:
        return formatDateTime(dateFormat, QDateTime(value.toDate(), QTime(0, 0), Qt::UTC), plain);
    case StorageKind::Time:
        return formatDateTime(timeFormat, QDateTime(QDate(1899, 12, 30), value.toTime(), Qt::UTC), plain);
    case StorageKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return formatDateTime(dateFormat, dt, plain);
        return formatDateTime(dateFormat, dt, plain) + u' ' + formatDateTime(timeFormat, dt, plain);
    }
    case StorageKind::Integer:
    case StorageKind::Text:
    case StorageKind::Bytes:
        return defaultText(value, type);
    default:
        if (value.metaType().id() == QMetaType::QDateTime)
            return defaultText(value, FieldType::DateTime, settings);
        if (value.metaType().id() == QMetaType::Double)
            return defaultText(value, FieldType::Float, settings);
        return value.toString();
    }
}

QString DisplayFormat::defaultText(const QVariant &value, FieldType type)
{
    if (isNullOrEmpty(value))
        return QString();
    switch (storageKindOf(type)) {
    case StorageKind::Integer:
        if (type == FieldType::Boolean)
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(value.toLongLong());
    case StorageKind::Real: {
        QString s = QString::number(value.toDouble(), 'g', 15);
        s.replace(u'.', DecimalSeparator);
        return s;
    }
    case StorageKind::Date:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case StorageKind::Time:
        return value.toTime().toString(QStringLiteral("H:mm:ss"));
    case StorageKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
    }
    case StorageKind::Bytes:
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
