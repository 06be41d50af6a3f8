#pragma once

#include <QChar>
#include <QString>
#include <QVariant>

// Money amounts in Russian words, roubles and kopecks, as payment documents print them.
//
// The texts keep the spacing of the rule exactly: every named group of three digits ends with a space
// and the currency word is written between spaces, so an empty group leaves two spaces in a row
// ("Две тысячи  рублей 00 копеек") and mode 1 ends with a space after the currency word.

// The words of one group of three digits (GroupIndex 0 for units, 1 for thousands, ...), its name form
// appended for GroupIndex 1 and up when the group is not empty. Units receives the units value after the
// teen rule (11 to 19 for a tens digit 1). Kopecks: the feminine forms of one and two.
QString TripleInWords(int GroupIndex, int Hundreds, int Tens, int &Units, bool Kopecks = false);
// Text: the amount as fixed-point digits with DecimalSeparator before the kopecks (none: whole roubles).
// Mode 0 appends the kopecks as two digits and their word, mode 1 gives roubles only. Throws
// qv::Exception for integer digits that are not plain digits or more than 18 of them.
QString AmountInWords(const QString &Text, int Mode, QChar DecimalSeparator);
// The same with the decimal separator of the current locale.
QString AmountInWords(const QString &Text, int Mode);
// Value formatted with two decimals and the current locale's decimal separator, in words. Throws
// qv::Exception naming the value for a negative amount, one of 10^18 or more, and one that is no number.
QString AmountValueInWords(int Mode, double Value);
// The same for a field or parameter value: an empty text for Null, else the value as a number (a text
// that does not read as one throws).
QString AmountVariantInWords(int Mode, const QVariant &Value);
