#pragma once

#include <QChar>
#include <QString>

// Checkers of typed times and dates. Each completes and normalises the text in place and returns true;
// on an error it shows the error in a message box and returns false. They never raise.

// "9-5" becomes "09:05": at most two groups of digits (hours, minutes), each ending after two digits
// or at any other character; a missing group takes the current hour or minute. An empty text and
// "00:00" stay as they are.
bool NormalizeTimeText(QString &text);

// The user's date separator: the first character of the locale's short date format that is no letter.
QChar UserDateSeparator();

// "1 2" becomes "01.02." and this year (with '.' as separator): at most three groups of digits (day,
// month, year); day and month end after two digits, the year holds up to four and is completed from
// the front with this year's digits; a missing day or month takes today's. A separator of QChar(0) means
// the user's date separator. An empty text stays empty.
bool NormalizeDateText(QString &text, QChar separator);
