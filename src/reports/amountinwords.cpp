/*
 * Converts a money amount, given as decimal text, into Russian words for roubles and, optionally,
 * kopecks. AmountVariantInWords and AmountValueInWords first turn their input into fixed
 * two-decimal text using the locale's separator, then pass it to AmountInWords. AmountInWords
 * checks the integer digits, cuts them into groups of three from the right, and has TripleInWords
 * spell each group with its name. The rouble word takes its form from the units of the lowest
 * group, and the kopeck word from the last two decimals.
 */
#include "reports/amountinwords.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace {

// Indexed by values 0 to 19, so teens that TripleInWords folds into the units need no table of
// their own; the empty entry 0 makes a zero digit add no word.
const char *const amountUnitWords[] = {"",           "один",        "два",          "три",          "четыре",
                                       "пять",       "шесть",       "семь",         "восемь",       "девять",
                                       "десять",     "одиннадцать", "двенадцать",   "тринадцать",   "четырнадцать",
                                       "пятнадцать", "шестнадцать", "семнадцать",   "восемнадцать", "девятнадцать"};
const char *const amountTensWords[] = {"",         "",           "двадцать",   "тридцать",    "сорок",
                                       "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
const char *const amountHundredsWords[] = {"",         "сто",      "двести",   "триста",   "четыреста",
                                           "пятьсот",  "шестьсот", "семьсот",  "восемьсот", "девятьсот"};
// Forms for 1, for 2 to 4 and for the rest; index 0 is the units group, which has no name.
const char *const amountGroupWords[][3] = {
    {"", "", ""},
    {"тысяча", "тысячи", "тысяч"},
    {"миллион", "миллиона", "миллионов"},
    {"миллиард", "миллиарда", "миллиардов"},
    {"триллион", "триллиона", "триллионов"},
    {"квадриллион", "квадриллиона", "квадриллионов"},
    {"квинтиллион", "квинтиллиона", "квинтиллионов"},
    {"секстиллион", "секстиллиона", "секстиллионов"},
    {"сентиллион", "сентиллиона", "сентиллионов"},
    {"октиллион", "октиллиона", "октиллионов"},
    {"нониллион", "нониллиона", "нониллионов"},
    {"дециллион", "дециллиона", "дециллионов"},
    {"ундециллион", "ундециллиона", "ундециллионов"},
    {"додециллион", "додециллиона", "додециллионов"},
};
const char *const amountRoubleWords[] = {"рубль", "рубля", "рублей"};
const char *const amountKopeckWords[] = {"копейка", "копейки", "копеек"};

// The index of the form chosen by a units value: 1 -> 0, 2 to 4 -> 1, anything else -> 2.
int amountFormIndex(int units)
{
    if (units == 1)
        return 0;
    if (units >= 2 && units <= 4)
        return 1;
    return 2;
}

QString amountWord(const char *word)
{
    return QString::fromUtf8(word);
}

// The longest amount the rule writes as plain digits: below 10^18.
constexpr int amountMaxDigits = 18;

} // namespace

QString TripleInWords(int GroupIndex, int Hundreds, int Tens, int &Units, bool Kopecks)
{
    // Thousands and kopecks take the feminine one and two; every other group uses the unit table
    // as it is.
    const bool feminine = GroupIndex == 1 || Kopecks;
    // Folds a tens digit of 1 into the units and writes the result back through the reference, so
    // callers choose the form for 12 (index 2) and not the form for 2 (index 1).
    if (Tens == 1) {
        Tens = 0;
        Units += 10;
    }
    QString text;
    if (feminine && Units == 1)
        text = QStringLiteral("одна");
    else if (feminine && Units == 2)
        text = QStringLiteral("две");
    else if (Units > 0 && Units < 20)
        text = amountWord(amountUnitWords[Units]);
    if (Tens >= 2 && Tens <= 9)
        text = amountWord(amountTensWords[Tens]) + u' ' + text;
    if (Hundreds >= 1 && Hundreds <= 9)
        text = amountWord(amountHundredsWords[Hundreds]) + u' ' + text;
    // A group name is added only for a non-empty group, so the zero thousands of 1000000 get no
    // word; the trailing space is what leaves two spaces when the next group is empty.
    if (GroupIndex >= 1 && GroupIndex < int(std::size(amountGroupWords)) && !text.isEmpty())
        text = text + u' ' + amountWord(amountGroupWords[GroupIndex][amountFormIndex(Units)]) + u' ';
    return text;
}

QString AmountInWords(const QString &Text, int Mode, QChar DecimalSeparator)
{
    const qsizetype sep = Text.indexOf(DecimalSeparator);
    const QString digits = sep < 0 ? Text : Text.left(sep);
    bool plain = !digits.isEmpty();
    for (const QChar c : digits)
        plain = plain && c >= u'0' && c <= u'9';
    if (!plain)
        throw qv::Exception(QCoreApplication::translate("AmountInWords", "\"%1\" не является целым числом").arg(digits));
    // Eighteen digits keep the amount below 10^18, the bound AmountValueInWords also applies.
    if (digits.size() > amountMaxDigits)
        throw qv::Exception(
            QCoreApplication::translate("AmountInWords", "Сумма %1 слишком велика для записи прописью").arg(Text));

    // Zero is the only amount with no group words; a text such as 000 gives an empty number part
    // and just the rouble word.
    QString words = digits == QLatin1String("0") ? QStringLiteral("ноль") : QString();
    int unitsOfGroup0 = 0;
    // Example: 2000 has 4 digits, so groups = 2 and padded = 002000; group 0 reads 000 and adds
    // nothing, while group 1 reads 002 and gives a feminine two with the thousand form for 2 to 4.
    const qsizetype groups = (digits.size() + 2) / 3;
    const QString padded = digits.rightJustified(groups * 3, u'0');
    for (qsizetype g = 0; g < groups; ++g) {
        const qsizetype at = padded.size() - 3 * (g + 1);
        int units = padded.at(at + 2).digitValue();
        words = TripleInWords(int(g), padded.at(at).digitValue(), padded.at(at + 1).digitValue(), units) + words;
        // Units of group 0 after the teen fold decide the rouble form: 21 gives units 1 (form 0),
        // 11 gives units 11 (form 2).
        if (g == 0)
            unitsOfGroup0 = units;
    }
    words += u' ' + amountWord(amountRoubleWords[amountFormIndex(unitsOfGroup0)]) + u' ';

    if (sep >= 0) {
        // At most two characters after the separator are read, so further decimals are ignored; a
        // single digit means tenths, so 12.5 reads as 50 kopecks.
        QString kopeckDigits = Text.mid(sep + 1, 2);
        if (kopeckDigits.size() == 1)
            kopeckDigits += u'0';
        bool ok = false;
        const int kopecks = kopeckDigits.toInt(&ok);
        if (!ok || kopecks < 0)
            throw qv::Exception(
                QCoreApplication::translate("AmountInWords", "\"%1\" не является целым числом").arg(kopeckDigits));
        int units = kopecks % 10;
        int tens = kopecks / 10;
        if (tens == 1)
            units += 10;
        // Only mode 0 writes the kopecks, as two digits and not as words; other modes still
        // validate them but end after the rouble word.
        if (Mode == 0)
            words += QStringLiteral("%1 ").arg(kopecks, 2, 10, QLatin1Char('0')) +
                     amountWord(amountKopeckWords[amountFormIndex(units)]);
    }
    if (!words.isEmpty())
        words[0] = words.at(0).toUpper();
    return words;
}

QString AmountInWords(const QString &Text, int Mode)
{
    return AmountInWords(Text, Mode, QLocale().decimalPoint().at(0));
}

QString AmountValueInWords(int Mode, double Value)
{
    if (!std::isfinite(Value) || Value < 0 || Value >= 1e18)
        throw qv::Exception(QCoreApplication::translate("AmountInWords",
                                                        "Сумму %1 нельзя записать прописью: допустимы суммы от 0 до 10^18")
                                .arg(QString::number(Value, 'g', 20)));
    const QChar separator = QLocale().decimalPoint().at(0);
    // Two fixed decimals round to kopecks, e.g. 1234.5 gives 1234.50; QString::number always
    // writes a dot, so it is replaced with the same separator passed on below.
    QString text = QString::number(Value, 'f', 2);
    text.replace(u'.', separator);
    return AmountInWords(text, Mode, separator);
}

QString AmountVariantInWords(int Mode, const QVariant &Value)
{
    if (qv::isNullOrEmpty(Value))
        return QString();
    bool ok = false;
    double number = Value.toDouble(&ok);
    // A text that QVariant's conversion rejects, such as 12,50, is read again with the comma taken
    // as the point, giving 12.5; other types get no second try.
    if (!ok && Value.typeId() == QMetaType::QString) {
        QString text = Value.toString().trimmed();
        text.replace(u',', u'.');
        number = text.toDouble(&ok);
    }
    if (!ok)
        throw qv::Exception(
            QCoreApplication::translate("AmountInWords", "\"%1\" не является числом").arg(Value.toString()));
    return AmountValueInWords(Mode, number);
}
