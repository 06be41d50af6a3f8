/*
 * Maps field types to their names, storage kinds and type families, gives default display widths,
 * and converts variants to the natural form of a field type. convertValue first lets null or empty
 * values through unchanged, then chooses a helper by storageKindOf; each helper accepts typed,
 * numeric, boolean and text input and throws DataError through fail, with the value's text in the
 * message, when the value cannot be read. Texts are read as a user types them: decimal commas,
 * spaces between digit groups, dd.MM.yyyy and ISO dates. fieldTypeOfVariant goes the other way,
 * from a variant's metatype to a field type.
 */
#include "platform/data/datasets/fieldtype.h"

#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace qv::data {

QString fieldTypeName(FieldType type)
{
    // The table is indexed by the enum's underlying value, so its entries must stay in the enum's
    // declared order; an index beyond the table yields "ftUnknown".
    static const char *const names[] = {
        "ftUnknown",   "ftString",     "ftSmallint",   "ftInteger",     "ftWord",     "ftBoolean", "ftFloat",
        "ftCurrency",  "ftBCD",        "ftDate",       "ftTime",        "ftDateTime", "ftBytes",   "ftVarBytes",
        "ftAutoInc",   "ftBlob",       "ftMemo",       "ftGraphic",     "ftFmtMemo",  "ftParadoxOle",
        "ftDBaseOle",  "ftTypedBinary", "ftCursor",    "ftFixedChar",   "ftWideString", "ftLargeint", "ftADT",
        "ftArray",     "ftReference",  "ftDataSet",    "ftOraBlob",     "ftOraClob",  "ftVariant", "ftInterface",
        "ftIDispatch", "ftGuid",       "ftTimeStamp",  "ftFMTBcd",      "ftFixedWideChar", "ftWideMemo",
    };
    const auto i = static_cast<std::size_t>(type);
    return i < std::size(names) ? QString::fromLatin1(names[i]) : QStringLiteral("ftUnknown");
}

StorageKind storageKindOf(FieldType type)
{
    // Boolean is kept as an integer. Unknown, Cursor, ADT, Array, Reference, DataSet, Variant,
    // Interface and IDispatch are not listed and fall to Variant.
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
    case FieldType::Boolean:
        return StorageKind::Integer;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
        return StorageKind::Real;
    case FieldType::Date:
        return StorageKind::Date;
    case FieldType::Time:
        return StorageKind::Time;
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return StorageKind::DateTime;
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::FixedWideChar:
    case FieldType::Guid:
    case FieldType::Memo:
    case FieldType::FmtMemo:
    case FieldType::WideMemo:
    case FieldType::OraClob:
        return StorageKind::Text;
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::ParadoxOle:
    case FieldType::DBaseOle:
    case FieldType::TypedBinary:
    case FieldType::OraBlob:
        return StorageKind::Bytes;
    default:
        return StorageKind::Variant;
    }
}

bool isStringType(FieldType type)
{
    // The memo types are left out although isTextType counts them, since only these types are cut
    // to the field's size.
    return type == FieldType::String || type == FieldType::FixedChar || type == FieldType::WideString ||
           type == FieldType::FixedWideChar || type == FieldType::Guid;
}

bool isTextType(FieldType type)
{
    return storageKindOf(type) == StorageKind::Text;
}

bool isIntegerType(FieldType type)
{
    // Boolean is left out although it is stored as an integer, so isNumericType is false for it.
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::Word ||
           type == FieldType::AutoInc || type == FieldType::LargeInt;
}

bool isNumericType(FieldType type)
{
    // The Real storage kind covers Float, Currency, BCD and FMTBcd.
    return isIntegerType(type) || storageKindOf(type) == StorageKind::Real;
}

bool isDateTimeType(FieldType type)
{
    const StorageKind k = storageKindOf(type);
    return k == StorageKind::Date || k == StorageKind::Time || k == StorageKind::DateTime;
}

bool isBinaryType(FieldType type)
{
    return storageKindOf(type) == StorageKind::Bytes;
}

namespace {

[[noreturn]] void fail(const QVariant &value, const char *what)
{
    // The message is translated in the "fieldtype" context, and the value's text is the only
    // argument passed to formatMessage.
    throw DataError(formatMessage(QCoreApplication::translate("fieldtype", what), {value.toString()}));
}

QVariant toInteger(const QVariant &value, FieldType type)
{
    bool ok = false;
    qlonglong n = 0;
    // A double is rounded to the nearest integer (2.6 gives 3). A string is trimmed and must be a
    // whole base-10 number, so " 42 " gives 42 but "12.0" fails. Any other type uses QVariant's
    // own conversion.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        n = value.toBool() ? 1 : 0;
        ok = true;
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Keeps the double inside the range of a 64-bit integer (about ±9.22e18) before rounding;
        // anything outside, including infinities and NaN, fails.
        if (d >= -9.2e18 && d <= 9.2e18) {
            n = qRound64(d);
            ok = true;
        }
        break;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        n = value.toString().trimmed().toLongLong(&ok);
        break;
    default:
        n = value.toLongLong(&ok);
    }
    if (!ok)
        fail(value, QT_TRANSLATE_NOOP("fieldtype", "'%s' не является целым числом"));
    // Boolean keeps only whether n is nonzero and LargeInt keeps all 64 bits; every other integer
    // type is checked against the int range, so 3000000000 for an Integer field throws the range
    // error.
    if (type == FieldType::Boolean)
        return QVariant(n != 0);
    if (type == FieldType::LargeInt)
        return QVariant(n);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        fail(value, QT_TRANSLATE_NOOP("fieldtype", "Значение '%s' выходит за допустимые пределы"));
    return QVariant(static_cast<int>(n));
}

QVariant toBoolean(const QVariant &value)
{
    // Texts are compared case-insensitively against fixed words (true/t/1, false/f/0 and one
    // Russian word for each); any other text fails rather than falling through to the numeric
    // test.
    if (value.metaType().id() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1") ||
            s.compare(QStringLiteral("Истина"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0") ||
            s.compare(QStringLiteral("Ложь"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("f"), Qt::CaseInsensitive) == 0)
            return false;
        fail(value, QT_TRANSLATE_NOOP("fieldtype", "'%s' не является логическим значением"));
    }
    if (value.metaType().id() == QMetaType::Bool)
        return value;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        fail(value, QT_TRANSLATE_NOOP("fieldtype", "'%s' не является логическим значением"));
    return d != 0;
}

QVariant toReal(const QVariant &value)
{
    bool ok = false;
    double d = 0;
    if (value.metaType().id() == QMetaType::QString) {
        QString s = value.toString().trimmed();
        // No-break spaces and ordinary spaces are removed and a comma becomes the decimal point,
        // so "1 234,5" reads as 1234.5.
        s.remove(QChar(0x00A0)).remove(u' ');
        s.replace(u',', u'.');
        d = s.toDouble(&ok);
    } else if (value.metaType().id() == QMetaType::Bool) {
        d = value.toBool() ? 1 : 0;
        ok = true;
    } else {
        d = value.toDouble(&ok);
    }
    if (!ok)
        fail(value, QT_TRANSLATE_NOOP("fieldtype", "'%s' не является числом"));
    return d;
}

QDateTime parseDateTimeText(const QString &text)
{
    const QString s = text.trimmed();
    // Formats are tried in this order and the first that parses wins, so the day-first forms come
    // before the ISO forms; a text none of them accepts is tried as ISO with and then without
    // milliseconds.
    static const char *const formats[] = {
        "dd.MM.yyyy HH:mm:ss.zzz", "dd.MM.yyyy H:mm:ss", "dd.MM.yyyy H:mm", "dd.MM.yyyy", "d.M.yyyy H:mm:ss",
        "d.M.yyyy H:mm",           "d.M.yyyy",           "dd.MM.yy",         "yyyy-MM-dd HH:mm:ss.zzz",
        "yyyy-MM-dd HH:mm:ss",     "yyyy-MM-dd HH:mm",   "yyyy-MM-dd",
    };
    for (const char *f : formats) {
        QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    return dt;
}

QVariant toDateTime(const QVariant &value, FieldType type)
{
    QDateTime dt;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        dt = value.toDateTime();
        break;
    case QMetaType::QDate:
        dt = QDateTime(value.toDate(), QTime(0, 0));
        break;
    case QMetaType::QTime:
        // A bare time is placed on the fixed date 1899-12-30 so that it can pass through the same
        // QDateTime path.
        dt = QDateTime(QDate(1899, 12, 30), value.toTime());
        break;
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        // For Time fields the time-only formats come first, so "9:30" is accepted without a date;
        // if none parses, the text is still tried as a full date and time.
        if (type == FieldType::Time) {
            for (const char *f : {"HH:mm:ss.zzz", "H:mm:ss", "H:mm"}) {
                const QTime t = QTime::fromString(s, QString::fromLatin1(f));
                if (t.isValid())
                    return t;
            }
        }
        dt = parseDateTimeText(s);
        break;
    }
    default:
        break;
    }
    // Metatypes not handled above leave dt invalid and therefore fail here.
    if (!dt.isValid())
        fail(value, QT_TRANSLATE_NOOP("fieldtype", "'%s' не является датой"));
    // The result is narrowed to the field's type: Date drops the time, Time drops the date, and
    // DateTime and TimeStamp keep both.
    if (type == FieldType::Date)
        return dt.date();
    if (type == FieldType::Time)
        return dt.time();
    return dt;
}

} // namespace

int defaultDisplayWidth(FieldType type, int size)
{
    // A String of size 40 shows 40 characters; a String of size 0 falls through to the
    // storage-kind widths and gets 10, as do Date and Time.
    if (isStringType(type) && size > 0)
        return size;
    switch (storageKindOf(type)) {
    case StorageKind::Integer:
        return type == FieldType::Boolean ? 5 : (type == FieldType::LargeInt ? 15 : 10);
    case StorageKind::DateTime:
        return 18;
    default:
        return 10;
    }
}

QVariant convertValue(const QVariant &value, FieldType type)
{
    // The null test comes before any conversion, so an empty value never fails for a numeric or
    // date type.
    if (isNullOrEmpty(value))
        return value;
    switch (storageKindOf(type)) {
    case StorageKind::Integer:
        return type == FieldType::Boolean ? toBoolean(value) : toInteger(value, type);
    case StorageKind::Real:
        return toReal(value);
    case StorageKind::Date:
    case StorageKind::Time:
    case StorageKind::DateTime:
        return toDateTime(value, type);
    case StorageKind::Text:
        if (value.metaType().id() == QMetaType::QString)
            return value;
        if (value.metaType().id() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        // Doubles are written with up to 15 significant digits, so 0.1 gives "0.1" rather than a
        // long binary expansion.
        if (value.metaType().id() == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    case StorageKind::Bytes:
        if (value.metaType().id() == QMetaType::QByteArray)
            return value;
        // Texts become their UTF-8 bytes; any other non-byte value fails.
        if (value.metaType().id() == QMetaType::QString)
            return value.toString().toUtf8();
        fail(value, QT_TRANSLATE_NOOP("fieldtype", "'%s' не является двоичным значением"));
    // Variant-kind types accept any value as it is.
    case StorageKind::Variant:
        break;
    }
    return value;
}

FieldType fieldTypeOfVariant(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    // UInt goes to LargeInt because its values can exceed the int range.
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    // Byte arrays map to Blob and strings to WideString; any metatype not listed gives Unknown.
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QString:
        return FieldType::WideString;
    default:
        return FieldType::Unknown;
    }
}

} // namespace qv::data
