// Amounts in Russian words: the exact texts (spaces included) under the C locale and under one with a
// decimal comma, and the amounts that cannot be written.

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "reports/amountinwords.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Mode 0 writes the kopecks, while mode 1 stops after the rouble word and its trailing space, as
// the cases show.
struct AmountCase {
    double amount;
    int mode;
    const char *text; // "·" stands for a space
};

// The double spaces come from an empty group after a group word. For example, 2000 gives "Две
// тысячи", then an empty hundreds group, then "рублей". The last amount is the largest double
// below 1e18 (1e18 − 128), and 1e18 itself is refused further down.
const AmountCase amountCases[] = {
    {21.05, 0, "Двадцать·один·рубль·05·копеек"},
    {21.05, 1, "Двадцать·один·рубль·"},
    {2000.00, 0, "Две·тысячи··рублей·00·копеек"},
    {0.50, 0, "Ноль·рублей·50·копеек"},
    {111.11, 0, "Сто·одиннадцать·рублей·11·копеек"},
    {1000000.00, 0, "Один·миллион··рублей·00·копеек"},
    {40.00, 0, "Сорок··рублей·00·копеек"},
    {1001.00, 0, "Одна·тысяча·один·рубль·00·копеек"},
    {2222.22, 0, "Две·тысячи·двести·двадцать·два·рубля·22·копейки"},
    {21000.00, 0, "Двадцать·одна·тысяча··рублей·00·копеек"},
    {2500000.00, 0, "Два·миллиона·пятьсот··тысяч··рублей·00·копеек"},
    {1.01, 0, "Один·рубль·01·копейка"},
    {2.03, 0, "Два·рубля·03·копейки"},
    {5.11, 0, "Пять·рублей·11·копеек"},
    {12.00, 0, "Двенадцать·рублей·00·копеек"},
    {5000.21, 0, "Пять·тысяч··рублей·21·копейка"},
    {0.00, 1, "Ноль·рублей·"},
    {999999999999999872.0, 1, "Девятьсот·девяносто·девять·квадриллионов·девятьсот·девяносто·девять·триллионов·"
                              "девятьсот·девяносто·девять·миллиардов·девятьсот·девяносто·девять·миллионов·"
                              "девятьсот·девяносто·девять·тысяч·восемьсот·семьдесят·два·рубля·"},
};

// Turns every "·" back into a space, so the cases can show double and trailing spaces.
QString amountSpaces(const char *text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("·"), QStringLiteral(" "));
}

// Sets the default locale for one scope and restores the earlier default on destruction, so a
// failing expectation cannot carry the locale into later tests.
class AmountLocale {
public:
    // m_previous captures the default before it is replaced.
    explicit AmountLocale(const QLocale &locale) : m_previous(QLocale()) { QLocale::setDefault(locale); }
    ~AmountLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

} // namespace

TEST(AmountInWords, ExactTextsUnderBothDecimalSeparators)
{
    // The C locale uses '.' and the Russian locale uses ','. Both must give identical texts for
    // every case.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)}) {
        AmountLocale scope(locale);
        for (const AmountCase &c : amountCases)
            EXPECT_EQ(AmountValueInWords(c.mode, c.amount), amountSpaces(c.text))
                << c.amount << " mode " << c.mode << " decimal " << QLocale().decimalPoint().toStdString();
    }
}

TEST(AmountInWords, TextsAndGroups)
{
    int units = 3;
    // The last argument is passed by reference and is updated by the call: 3 comes back as 13
    // here.
    EXPECT_EQ(TripleInWords(1, 0, 1, units), QStringLiteral("тринадцать тысяч "));
    EXPECT_EQ(units, 13) << "the units after the teen rule come back";
    units = 2;
    EXPECT_EQ(TripleInWords(1, 0, 0, units), QStringLiteral("две тысячи "));
    units = 5;
    EXPECT_EQ(TripleInWords(1, 0, 0, units), QStringLiteral("пять тысяч "));
    units = 0;
    // A group of all zeros gives an empty string even at a higher group index.
    EXPECT_EQ(TripleInWords(2, 0, 0, units), QString()) << "an empty group names nothing";
    units = 2;
    EXPECT_EQ(TripleInWords(0, 0, 0, units, true), QStringLiteral("две"));
    // With no separator the kopeck part is dropped, but the space after the rouble word stays.
    EXPECT_EQ(AmountInWords(QStringLiteral("7"), 0, u'.'), QStringLiteral("Семь рублей ")) << "no kopecks without a separator";
    // A single fractional digit is padded, so ".5" reads as 50 kopecks.
    EXPECT_EQ(AmountInWords(QStringLiteral("3.5"), 0, u'.'), QStringLiteral("Три рубля 50 копеек"));
    // Neither a sign nor exponent notation is accepted in the digit string.
    EXPECT_THROW(AmountInWords(QStringLiteral("-3.00"), 0, u'.'), qv::Exception);
    EXPECT_THROW(AmountInWords(QStringLiteral("1e5"), 0, u'.'), qv::Exception);
}

TEST(AmountInWords, NullNegativeAndTooLarge)
{
    EXPECT_EQ(AmountVariantInWords(0, qv::nullVariant()), QString());
    // A string with a decimal comma converts to the same amount as 21.05, so it gives the first
    // case's text.
    EXPECT_EQ(AmountVariantInWords(0, QVariant(QStringLiteral("21,05"))), amountSpaces(amountCases[0].text));
    const struct {
        double value;
        const char *named;
    } refused[] = {{-1, "-1"}, {1e18, "1000000000000000000"}};
    for (const auto &r : refused) {
        try {
            AmountValueInWords(0, r.value);
            ADD_FAILURE() << r.value << " was written";
        } catch (const qv::Exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(r.named))) << e.what();
        }
    }
    // Text that is not a number is refused rather than written as zero.
    EXPECT_THROW(AmountVariantInWords(0, QVariant(QStringLiteral("много"))), qv::Exception);
}
