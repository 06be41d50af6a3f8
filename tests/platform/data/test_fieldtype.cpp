/*
 * Checks how convertValue reads text as a Boolean. Russian and English words in any case,
 * surrounding spaces, the digits 1 and 0, and the letters t and f all give a bool QVariant. Other
 * words throw DataError.
 */
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/fieldtype.h"

#include <gtest/gtest.h>

using qv::data::convertValue;
using qv::data::FieldType;

TEST(FieldTypeConversion, ReadsBooleanWordsInEitherLanguageAndCase)
{
    struct Case {
        QString text;
        bool value;
    } cases[] = {
        {QStringLiteral("Истина"), true}, {QStringLiteral("истина"), true}, {QStringLiteral("ИСТИНА"), true},
        {QStringLiteral("Ложь"), false},  {QStringLiteral("ложь"), false},   {QStringLiteral(" true "), true},
        {QStringLiteral("FALSE"), false}, {QStringLiteral("1"), true},       {QStringLiteral("0"), false},
        {QStringLiteral("t"), true},      {QStringLiteral("f"), false},
    };
    for (const Case &c : cases) {
        const QVariant v = convertValue(c.text, FieldType::Boolean);
        // The type check ensures the result is a real bool and not the input text passed through.
        EXPECT_EQ(v.metaType().id(), QMetaType::Bool) << c.text.toStdString();
        EXPECT_EQ(v.toBool(), c.value) << c.text.toStdString();
    }
}

TEST(FieldTypeConversion, RejectsTextThatIsNoBoolean)
{
    // Near misses are refused: the Russian word for yes, a longer form of the word for true, and
    // the English yes.
    for (const QString &text : {QStringLiteral("да"), QStringLiteral("Истинно"), QStringLiteral("yes")})
        EXPECT_THROW(convertValue(text, FieldType::Boolean), qv::data::DataError) << text.toStdString();
}
