/*
 * Holds the interface locale for the whole process and derives from it the date order that
 * sessions read dates in.
 */
#include "platform/data/drivers/sessiondates.h"

#include <atomic>

namespace qv::data {

namespace {

// These are function-local statics built on first use, and being atomics they let one thread set
// the locale while another reads it.
std::atomic<int> &sessionLanguage()
{
    static std::atomic<int> language{int(QLocale::Russian)};
    return language;
}

std::atomic<int> &sessionTerritory()
{
    static std::atomic<int> territory{int(QLocale::Russia)};
    return territory;
}

} // namespace

// The order is the order in which d, M and y first appear in the short format. For "dd.MM.yyyy"
// the positions are 0, 3 and 6, which gives DMY, and "M/d/yy" gives MDY. A missing letter falls
// back to DMY.
QString DateOrderOf(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(u'd');
    const qsizetype month = format.indexOf(u'M');
    const qsizetype year = format.indexOf(u'y');
    if (day < 0 || month < 0 || year < 0)
        return QStringLiteral("DMY");
    if (year < month && year < day)
        return QStringLiteral("YMD");
    return month < day ? QStringLiteral("MDY") : QStringLiteral("DMY");
}

QString SessionDateOrder()
{
    return DateOrderOf(QLocale(QLocale::Language(sessionLanguage().load()), QLocale::Territory(sessionTerritory().load())));
}

void SetSessionLocale(const QLocale &locale)
{
    sessionLanguage() = int(locale.language());
    sessionTerritory() = int(locale.territory());
}

} // namespace qv::data
