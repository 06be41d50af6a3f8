/*
 * Checks four core helpers. An exception's what() must give its message as UTF-8, and
 * formatMessage must fill %s and %d in order. A null variant must differ from an unassigned one,
 * and parallelSort must give the same order as std::sort.
 */
#include "platform/core/exception.h"

#include <gtest/gtest.h>

TEST(Exception, CarriesTheUserTextAsUtf8)
{
    const qv::Exception e(QStringLiteral("Ошибка конвертации"));
    EXPECT_EQ(e.message(), QStringLiteral("Ошибка конвертации"));
    EXPECT_STREQ(e.what(), "Ошибка конвертации");
}

TEST(Exception, FormatMessageFillsPlaceholdersInOrder)
{
    struct Case { const char *pattern; std::initializer_list<QString> args; const char *expected; };
    const Case cases[] = {
        {"Поле '%s' должно иметь значение", {QStringLiteral("Имя")}, "Поле 'Имя' должно иметь значение"},
        {"Индекс списка вышел за границы (%d)", {QStringLiteral("7")}, "Индекс списка вышел за границы (7)"},
        {"%s и %s, 100%%", {QStringLiteral("a"), QStringLiteral("b")}, "a и b, 100%"},
        {"лишний %s", {}, "лишний %s"},
    };
    // Every argument is text, %d included. %% becomes one percent sign, and a placeholder with no
    // argument left is kept as written.
    for (const Case &c : cases)
        EXPECT_EQ(qv::formatMessage(QString::fromUtf8(c.pattern), c.args), QString::fromUtf8(c.expected)) << c.pattern;
}

#include "platform/core/variant.h"

TEST(Variant, NullAndUnassignedAreDifferentValues)
{
    const QVariant unassigned;
    const QVariant null = qv::nullVariant();
    const QVariant empty = QString();
    EXPECT_TRUE(qv::isUnassigned(unassigned));
    EXPECT_FALSE(qv::isNull(unassigned));
    EXPECT_TRUE(qv::isNull(null));
    EXPECT_FALSE(qv::isUnassigned(null));
    EXPECT_TRUE(qv::isNullOrEmpty(null) && qv::isNullOrEmpty(unassigned));
    // An empty QString is a value rather than null, so it is not null-or-empty.
    EXPECT_FALSE(qv::isNullOrEmpty(empty));
}

#include "platform/core/parallelparts.h"

#include <random>

// Every length from empty to several parts per processor, with many equal keys: the parts' merge must
// give what one sort gives.
TEST(ParallelParts, ParallelSortGivesTheOrderOfOneSort)
{
    // A fixed seed makes any failure repeat. Keys from 0 to 49 give many equal keys, and the index
    // as second member makes each pair distinct, so only one sorted order exists. Counts 99, 100
    // and 101 fall just under, at and just over the last argument of 100.
    std::mt19937 random(7);
    for (const int count : {0, 1, 2, 5, 99, 100, 101, 333, 1000, 4099}) {
        std::vector<std::pair<int, int>> values(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            values[static_cast<std::size_t>(i)] = {static_cast<int>(random() % 50), i};
        std::vector<std::pair<int, int>> expected = values;
        std::sort(expected.begin(), expected.end());
        qv::parallelSort(values.begin(), values.end(), std::less<>(), 100);
        EXPECT_EQ(values, expected) << count;
    }
}
