// Locale data and number texts of the script routines.

#include "scripttest.h"

#include "platform/pascalscript/textformat.h"

#include <gtest/gtest.h>

#include <limits>

using qv::ps::FormatSettings;
using qv::ps::TextFormat;

TEST(PascalTextFormat, RussianLocaleSettings)
{
    const FormatSettings fs = FormatSettings::fromLocale(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(fs.decimalSeparator, QChar(u','));
    EXPECT_EQ(fs.shortDateFormat, QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(fs.dateSeparator, QChar(u'.'));
    EXPECT_EQ(fs.longTimeFormat, QStringLiteral("hh:nn:ss"));
    EXPECT_EQ(TextFormat::floatToStr(2.5, fs), QStringLiteral("2,5"));
    double d = 0;
    EXPECT_TRUE(TextFormat::tryStrToFloat(QStringLiteral("1,25"), fs, d));
    EXPECT_EQ(d, 1.25);
    EXPECT_FALSE(TextFormat::tryStrToFloat(QStringLiteral("1.25"), fs, d));
    double date = 0;
    ASSERT_TRUE(TextFormat::tryEncodeDate(2024, 3, 8, date));
    EXPECT_EQ(TextFormat::formatDateTime(QStringLiteral("ddddd"), date, fs), QStringLiteral("08.03.2024"));
    EXPECT_EQ(TextFormat::formatDateTime(QStringLiteral("dd mmmm yyyy"), date, fs), QStringLiteral("08 марта 2024"));
}

TEST(PascalTextFormat, FloatTexts)
{
    const FormatSettings fs = scripttest::settings();
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"}, {-0.5, "-0.5"}, {1e15, "1E15"}, {123456789012345.0, "123456789012345"}, {1.0 / 7, "0.142857142857143"},
        {std::numeric_limits<double>::infinity(), "INF"}, {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"}, {2.0e-308, "2E-308"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextFormat::floatToStr(c.value, fs), QString::fromLatin1(c.text)) << c.text;
}

TEST(PascalTextFormat, DateTimeRoundTrip)
{
    const QDateTime dt(QDate(1999, 12, 31), QTime(23, 59, 58, 500));
    EXPECT_EQ(TextFormat::toDateTime(TextFormat::fromDateTime(dt)), dt);
    const QDateTime before(QDate(1899, 12, 29), QTime(6, 0));
    EXPECT_EQ(TextFormat::fromDateTime(before), -1.25);
    EXPECT_EQ(TextFormat::toDateTime(-1.25), before);
}
