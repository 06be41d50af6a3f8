#pragma once

#include <QLocale>
#include <QString>

namespace qv::data {

// The order of day, month and year in which every session reads a date written as text ("DMY", "MDY" or
// "YMD"): that of the interface language, whatever the system's locale. Sessions keep ISO output.
QString SessionDateOrder();
// The order that a locale writes its short dates in.
QString DateOrderOf(const QLocale &locale);
// Sets the locale of the interface language, for sessions opened afterwards (Russian until set).
void SetSessionLocale(const QLocale &locale);

} // namespace qv::data
