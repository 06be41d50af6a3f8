/*
 * Checks that CompleteDateText turns a partly typed date and time into a full QDateTime. Missing
 * parts are filled from the context's today and now, and text that gives no valid date is refused.
 * The two-digit-year window is checked as well.
 */
#include "platform/core/completedatetext.h"

#include <gtest/gtest.h>

namespace {

// Typed date texts completed on 12 March 2024 at 14:35:50, with "." and ":" as separators.
TEST(CompleteDateText, CompletesTypedTextFromToday)
{
    qv::DateTextContext today;
    today.today = QDate(2024, 3, 12);
    today.now = QTime(14, 35, 50);

    struct Case {
        const char *text;
        QDateTime expected; // invalid: the text is refused
    };
    const QDateTime refused;
    // A missing month or year comes from today, and a date typed alone gives midnight. A typed
    // hour without minutes or seconds takes them from now, so 9 gives 09:35:50. A two-digit year
    // falls within 49 years after today's year: 73 → 2073, but 74 → 1974.
    const Case cases[] = {
        {"5", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"0512", QDateTime(QDate(2024, 12, 5), QTime(0, 0))},
        {"5.12.24", QDateTime(QDate(2024, 12, 5), QTime(0, 0))},
        {"5.12.80", QDateTime(QDate(1980, 12, 5), QTime(0, 0))},
        {"5.12.74", QDateTime(QDate(1974, 12, 5), QTime(0, 0))},
        {"5.12.73", QDateTime(QDate(2073, 12, 5), QTime(0, 0))},
        {"5.12.024", QDateTime(QDate(2024, 12, 5), QTime(0, 0))},
        {"05122024", QDateTime(QDate(2024, 12, 5), QTime(0, 0))},
        {"051220241", refused},                 // a fifth year digit
        {"5.12.20241", refused},
        {"31", QDateTime(QDate(2024, 3, 31), QTime(0, 0))},
        {"31.04", refused},                     // day 31 in a 30-day month
        {"30.04", QDateTime(QDate(2024, 4, 30), QTime(0, 0))},
        {"5.12.2024 9", QDateTime(QDate(2024, 12, 5), QTime(9, 35, 50))},
        {"5.12.2024 9:5:1", QDateTime(QDate(2024, 12, 5), QTime(9, 5, 1))},
        {"5.12.2024 25", refused},
        {"5.12.2024 9.5.1.2", refused},         // a group beyond the seconds
        {"  7/1  ", QDateTime(QDate(2024, 1, 7), QTime(0, 0))}, // any non-digit separates
        {"", refused},
        {"   ", refused},
        {"\t \t", refused},
        {"00", refused},
        {"abc", refused},                       // no digit at all
        {"-", refused},
        {"5.13", refused},
    };
    for (const Case &c : cases) {
        // value starts at an unrelated date, so a success must overwrite it.
        QDateTime value(QDate(1999, 1, 1), QTime(1, 1));
        const bool ok = qv::CompleteDateText(QString::fromUtf8(c.text), value, today);
        EXPECT_EQ(ok, c.expected.isValid()) << '"' << c.text << '"';
        if (ok && c.expected.isValid()) {
            EXPECT_EQ(value, c.expected) << '"' << c.text << "\" gave " << value.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(CompleteDateText, SeparatorsAndTheCenturyWindowFollowTheContext)
{
    qv::DateTextContext ctx;
    ctx.today = QDate(2061, 7, 20);
    ctx.now = QTime(8, 0, 0);
    ctx.dateSeparator = u'/';
    // Dots and spaces still separate although the context's separators are / and -. With today in
    // 2061, 10 → 2110 but 12 → 2012.
    ctx.timeSeparator = u'-';
    QDateTime value;
    ASSERT_TRUE(qv::CompleteDateText(QStringLiteral("1.2.10 7"), value, ctx));
    EXPECT_EQ(value, QDateTime(QDate(2110, 2, 1), QTime(7, 0, 0)));
    ASSERT_TRUE(qv::CompleteDateText(QStringLiteral("1.2.12"), value, ctx));
    EXPECT_EQ(value.date(), QDate(2012, 2, 1));
    // Day 31 typed alone in a 30-day month.
    ctx.today = QDate(2024, 4, 20);
    EXPECT_FALSE(qv::CompleteDateText(QStringLiteral("31"), value, ctx));
    EXPECT_EQ(qv::expandShortYear(24, 2024), 2024);
    EXPECT_EQ(qv::expandShortYear(80, 2024), 1980);
}

} // namespace
