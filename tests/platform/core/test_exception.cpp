/*
 * Checks that qv::Exception returns its message unchanged and as UTF-8 from what(). It also checks
 * that formatMessage fills placeholders in order, turns %% into %, and leaves a placeholder with
 * no argument as written.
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
    for (const Case &c : cases)
        EXPECT_EQ(qv::formatMessage(QString::fromUtf8(c.pattern), c.args), QString::fromUtf8(c.expected)) << c.pattern;
}
