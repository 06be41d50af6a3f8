#pragma once

#include <QString>

// The application's title, which an error box shown while the program has no window takes as its
// caption (empty: "Ошибка"). Kept apart from the application's display name, which the window system
// would append to every window's title.
void SetApplicationCaption(const QString &title);
QString ApplicationCaption();
