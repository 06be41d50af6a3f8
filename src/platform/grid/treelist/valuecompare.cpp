/*
 * Orders two grid cell values three-way, returning -1, 0 or 1. Null or empty values come first.
 * Any two numbers compare by value, two values of the same date, time, date-time or byte-array
 * type compare natively, and everything else compares as text without regard to case.
 */
#include "platform/grid/treelist/valuecompare.h"

#include "platform/core/variant.h"

#include <QDateTime>

namespace qv::grid {

bool isNumberVariant(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

namespace {

template <typename T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool isIntegral(const QVariant &v)
{
    const int t = v.metaType().id();
    return t != QMetaType::Double && t != QMetaType::Float;
}

} // namespace

int compareValues(const QVariant &a, const QVariant &b)
{
    const bool na = isNullOrEmpty(a);
    const bool nb = isNullOrEmpty(b);
    // Null or empty sorts first: (null, 5) gives -1, (5, null) gives 1, and two nulls give 0.
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (isNumberVariant(a) && isNumberVariant(b)) {
        // When both are integral (Bool counts), they compare through qlonglong. A mix such as int
        // 3 against double 2.5 compares as doubles and gives 1.
        if (isIntegral(a) && isIntegral(b))
            return threeWay(a.toLongLong(), b.toLongLong());
        return threeWay(a.toDouble(), b.toDouble());
    }
    const int ta = a.metaType().id();
    const int tb = b.metaType().id();
    // Mixed non-number types, such as a date against a string, skip this and compare as text.
    if (ta == tb) {
        switch (ta) {
        case QMetaType::QDate:
            return threeWay(a.toDate(), b.toDate());
        case QMetaType::QTime:
            return threeWay(a.toTime(), b.toTime());
        case QMetaType::QDateTime:
            return threeWay(a.toDateTime(), b.toDateTime());
        case QMetaType::QByteArray:
            return threeWay(a.toByteArray(), b.toByteArray());
        default:
            break;
        }
    }
    const QString sa = a.toString();
    const QString sb = b.toString();
    const int folded = sa.compare(sb, Qt::CaseInsensitive);
    return folded < 0 ? -1 : (folded > 0 ? 1 : 0);
}

} // namespace qv::grid
