// Locale data and number texts of the script routines.

#include "scripttest.h"

#include "platform/pascalscript/textformat.h"

#include <gtest/gtest.h>

#include <limits>

using qv::ps::FormatSettings;
using qv::ps::TextFormat;

TEST(PascalTextFormat, RussianLocaleSettings)
{
    // The Russian locale is expected to give a comma as the decimal separator, a dot as the date
    // separator and the "nn" minutes code in the time format.
    const FormatSettings fs = FormatSettings::fromLocale(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(fs.decimalSeparator, QChar(u','));
    EXPECT_EQ(fs.shortDateFormat, QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(fs.dateSeparator, QChar(u'.'));
    EXPECT_EQ(fs.longTimeFormat, QStringLiteral("hh:nn:ss"));
    EXPECT_EQ(TextFormat::floatToStr(2.5, fs), QStringLiteral("2,5"));
    double d = 0;
    EXPECT_TRUE(TextFormat::tryStrToFloat(QStringLiteral("1,25"), fs, d));
    EXPECT_EQ(d, 1.25);
    // With ',' as the separator, a '.' text is refused; d is not checked after the failure.
    EXPECT_FALSE(TextFormat::tryStrToFloat(QStringLiteral("1.25"), fs, d));
    double date = 0;
    ASSERT_TRUE(TextFormat::tryEncodeDate(2024, 3, 8, date));
    // "ddddd" expands to the short date format, so 8 March 2024 gives 08.03.2024, while "mmmm"
    // after a day gives the month name in the form that follows a day number.
    EXPECT_EQ(TextFormat::formatDateTime(QStringLiteral("ddddd"), date, fs), QStringLiteral("08.03.2024"));
    EXPECT_EQ(TextFormat::formatDateTime(QStringLiteral("dd mmmm yyyy"), date, fs), QStringLiteral("08 марта 2024"));
}

TEST(PascalTextFormat, FloatTexts)
{
    // The cases below expect '.' as the decimal separator from these settings, and the "%n" case a
    // space as the thousands separator.
    const FormatSettings fs = scripttest::settings();
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {-0.5, "-0.5"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {1.0 / 7, "0.142857142857143"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {2.0e-308, "2E-308"},
    };
    // A value reaching 1e15 switches to exponent form while a 15-digit integer stays plain; 1/7
    // shows rounding to 15 significant digits.
    for (const auto &c : cases)
        EXPECT_EQ(TextFormat::floatToStr(c.value, fs), QString::fromLatin1(c.text)) << c.text;
}

TEST(PascalTextFormat, DecimalsAreRoundedHalfUp)
{
    const FormatSettings fs = scripttest::settings();
    const struct {
        const char *pattern;
        double value;
        const char *text;
    } cases[] = {
        {"%.1f", 2.25, "2.3"},      {"%.2f", 2.675, "2.68"},
        {"%.0f", 0.5, "1"},         {"%.0f", 1.5, "2"},
        {"%.2f", -0.001, "0.00"},   {"%.2f", 0.125, "0.13"},
        {"%.2f", 99.999, "100.00"}, {"%.3e", 12345.6789, "1.23E+004"},
        {"%g", 0.1 + 0.2, "0.3"},   {"%.2n", 999999.995, "1 000 000.00"},
        {"%.4f", -1.5, "-1.5000"},
    };
    // 2.675 is held as a double slightly below 2.675, yet "2.68" is expected, so rounding follows
    // the decimal digits; -0.001 rounds to "0.00" with no minus sign.
    for (const auto &c : cases)
        EXPECT_EQ(TextFormat::format(QString::fromLatin1(c.pattern), {qv::ps::Value::fromFloat(c.value)}, fs),
                  QString::fromLatin1(c.text))
            << c.pattern << " " << c.value;
    // 999999999999999.9 rounds up at 15 digits to 1000000000000000, which is shown as 1E15.
    EXPECT_EQ(TextFormat::floatToStr(999999999999999.9, fs), QStringLiteral("1E15"));
    EXPECT_EQ(TextFormat::floatToStr(0.1 + 0.2, fs), QStringLiteral("0.3"));
}

TEST(PascalTextFormat, VariantArgumentsOfFormatAreConverted)
{
    EXPECT_EQ(
        scripttest::run(QStringLiteral(
            "var v, w: Variant; begin v := 5; w := '2.5'; WriteLn(Format('%s|%d|%.2f|%s', [v, v, w, Null])) end.")),
        QStringLiteral("5|5|2.50|"));
    EXPECT_EQ(scripttest::run(QStringLiteral("begin\n  WriteLn(Format('%s', [5]));\nend.")).section(u':', 0, 0),
              QStringLiteral("!EConvertError@2"));
}

TEST(PascalTextFormat, DateTimeRoundTrip)
{
    const QDateTime dt(QDate(1999, 12, 31), QTime(23, 59, 58, 500));
    EXPECT_EQ(TextFormat::toDateTime(TextFormat::fromDateTime(dt)), dt);
    const QDateTime before(QDate(1899, 12, 29), QTime(6, 0));
    // 06:00 on the day before day zero is -1 for the date minus 0.25 for the time, giving -1.25
    // rather than -0.75.
    EXPECT_EQ(TextFormat::fromDateTime(before), -1.25);
    EXPECT_EQ(TextFormat::toDateTime(-1.25), before);
}
