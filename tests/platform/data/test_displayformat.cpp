/*
 * Checks DisplayFormat's formatting of numbers and of dates and times against Russian conventions,
 * then against a recorded table of texts. Numbers use a comma as the decimal separator and
 * no-break spaces between thousands, and dates use Russian month and day names. The last test
 * compares every case from displayformatcases with displayformat_texts.inc. It also checks that a
 * NumberDisplayFormat or DateTimeDisplayFormat built once from a format text gives what the static
 * functions give, both with explicit FormatSettings and without.
 */
#include "displayformatcases.h"
#include "platform/data/datasets/displayformat.h"

#include <gtest/gtest.h>

using qv::data::DisplayFormat;

TEST(DisplayFormat, FormatsNumbersTheRussianWay)
{
    // This is the thousands separator the expected texts use: 1234567.891 with "#,##0.00" gives 1,
    // 234 and 567,89 joined by this character.
    const QString nb(QChar(0x00A0));
    // '#' digits are optional, so 0.5 with "#.##" loses its leading zero and gives ",5". In a
    // three-section format the sections serve positive, negative and zero values: -3.5 takes the
    // second section without its minus sign, and 0 takes the quoted third. An empty format gives
    // the plain shortest text.
    struct Case {
        const char *format;
        double value;
        QString text;
    } cases[] = {
        {"#,##0.00", 1234567.891, QStringLiteral("1") + nb + QStringLiteral("234") + nb + QStringLiteral("567,89")},
        {"0.00", 0.5, QStringLiteral("0,50")},
        {"#.##", 0.5, QStringLiteral(",5")},
        {"0.##", 2.0, QStringLiteral("2")},
        {"000", 7, QStringLiteral("007")},
        {"#,##0.00 'руб.'", -15, QStringLiteral("-15,00 руб.")},
        {"0.00;(0.00);'ноль'", -3.5, QStringLiteral("(3,50)")},
        {"0.00;(0.00);'ноль'", 0, QStringLiteral("ноль")},
        {"0.00E+00", 12345, QStringLiteral("1,23E+04")},
        {"", 2.5, QStringLiteral("2,5")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DisplayFormat::formatFloat(QString::fromUtf8(c.format), c.value), c.text) << c.format;
}

TEST(DisplayFormat, FormatsDatesAndTimes)
{
    const QDateTime dt(QDate(2024, 3, 5), QTime(7, 8, 9, 45));
    // The moment carries 45 milliseconds, so zzz gives 045. "mm" after an hour reads as minutes,
    // as "hh:mm" giving 07:08 shows. The slashes of "dd/mm/yyyy" come out as dots.
    struct Case {
        const char *format;
        const char *text;
    } cases[] = {
        {"dd.mm.yyyy", "05.03.2024"},
        {"d.m.yy", "5.3.24"},
        {"dd/mm/yyyy hh:nn:ss", "05.03.2024 07:08:09"},
        {"hh:mm", "07:08"},
        // After a day's number the month is named as Russian writes a date; alone, as it is called.
        {"d mmmm yyyy 'г.'", "5 марта 2024 г."},
        {"dd mmmm yyyy", "05 марта 2024"},
        {"mmmm yyyy", "Март 2024"},
        {"dddd, d mmm", "вторник, 5 мар"},
        {"h:nn:ss.zzz", "7:08:09.045"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DisplayFormat::formatDateTime(QString::fromUtf8(c.format), dt), QString::fromUtf8(c.text)) << c.format;
    // At midnight defaultText gives the date alone. Otherwise it adds the time, with the hour
    // unpadded.
    EXPECT_EQ(DisplayFormat::defaultText(QDateTime(QDate(2024, 3, 5), QTime(0, 0)), qv::data::FieldType::DateTime),
              QStringLiteral("05.03.2024"));
    EXPECT_EQ(DisplayFormat::defaultText(dt, qv::data::FieldType::DateTime), QStringLiteral("05.03.2024 7:08:09"));
}

// Every format of the table with every value gives the text the formatting gave before formats were
// read once and kept (displayformat_texts.inc), through the static functions and through a kept format.
TEST(DisplayFormat, EveryFormatGivesTheTextsItGaveBefore)
{
    // Holds one UTF-8 text per entry of displayformatcases::texts(), in the same order. The size
    // assertion stops the test before indexing if the two lists differ in length.
    static const char *const expected[] = {
#include "displayformat_texts.inc"
    };
    const QList<displayformatcases::Text> texts = displayformatcases::texts();
    ASSERT_EQ(std::size_t(texts.size()), std::size(expected));
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].text, QString::fromUtf8(expected[i])) << texts[i].call.toStdString();

    // A format kept and used for many values gives what the static functions give, also after many
    // other formats were read in between.
    const QList<qv::data::FormatSettings> settings = displayformatcases::settings();
    // Each format is parsed once into a kept object. Its text() must return the format it was
    // built from, and format must match the static function for every settings and value, the kept
    // parse being reused across all of them.
    for (const QString &text : displayformatcases::numberFormats()) {
        const qv::data::NumberDisplayFormat kept(text);
        EXPECT_EQ(kept.text(), text);
        for (const qv::data::FormatSettings &s : settings) {
            for (const double value : displayformatcases::numbers()) {
                EXPECT_EQ(kept.format(value, s), DisplayFormat::formatFloat(text, value, s)) << text.toStdString();
                EXPECT_EQ(kept.format(value), DisplayFormat::formatFloat(text, value)) << text.toStdString();
            }
        }
    }
    for (const QString &text : displayformatcases::dateFormats()) {
        const qv::data::DateTimeDisplayFormat kept(text);
        EXPECT_EQ(kept.text(), text);
        for (const qv::data::FormatSettings &s : settings) {
            for (const QDateTime &moment : displayformatcases::moments()) {
                EXPECT_EQ(kept.format(moment, s), DisplayFormat::formatDateTime(text, moment, s)) << text.toStdString();
                EXPECT_EQ(kept.format(moment), DisplayFormat::formatDateTime(text, moment)) << text.toStdString();
            }
        }
    }
}
