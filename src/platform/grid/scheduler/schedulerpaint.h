#pragma once

// What the scheduler's views paint alike: the Russian names of days and months and the colours of the
// grid lines and of weekends.

#include <QColor>
#include <QLocale>
#include <QString>

namespace qv::grid {

inline const QLocale &schedulerRussian()
{
    static const QLocale ru(QLocale::Russian);
    return ru;
}

inline QString schedulerCapitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

inline const QColor &schedulerWeekendColor()
{
    static const QColor c(0xF2, 0xF2, 0xEA);
    return c;
}

inline const QColor &schedulerGridColor()
{
    static const QColor c(0xC8, 0xC8, 0xC8);
    return c;
}

} // namespace qv::grid
