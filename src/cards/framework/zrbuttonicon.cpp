#include "cards/framework/zrbuttonicon.h"

#include <QHash>
#include <QWidget>

QIcon ZRButtonIcon(const QWidget *Widget, const char *ThemeName, QStyle::StandardPixmap Fallback)
{
    // Keyed by the theme name and the fallback; the style is the application's for every card control.
    static QHash<QPair<QByteArray, int>, QIcon> cache;
    const QPair<QByteArray, int> key{QByteArray(ThemeName), int(Fallback)};
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(ThemeName));
    if (icon.isNull())
        icon = Widget->style()->standardIcon(Fallback);
    cache.insert(key, icon);
    return icon;
}
