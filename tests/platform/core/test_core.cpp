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
    EXPECT_FALSE(qv::isNullOrEmpty(empty));
}
