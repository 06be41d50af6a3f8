/*
 * Tests the conversions between type words, base kinds and data-set field types, and the handling
 * of parameters whose names carry a type after a colon. The word lookup throws EConvertError for a
 * word it does not know. Field types map back to a kind. SetParamTypesFromNames takes a
 * parameter's type from the word in its name, and the clean-name helpers strip that word again.
 */
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "qel_common/data/basetype.h"
#include "qel_common/util/econverterror.h"

#include <gtest/gtest.h>

using qv::data::FieldType;

// Words are matched without regard to case, and udt_ names map like built-in ones; the error
// message quotes the unknown word in lower case.
TEST(BaseType, TypeWordsGiveKinds)
{
    const struct {
        const char *word;
        TBaseType kind;
    } cases[] = {{"Integer", btInt},    {"INT", btInt},        {"int", btInt},          {"bit", btBool},
                 {"udt_flag", btBool},  {"DateTime", btDate},  {"image", btBlob},       {"memo", btText},
                 {"udt_varchar", btString}, {"char", btString}, {"udt_19_2dec", btFloat}, {"Decimal", btFloat}};
    for (const auto &c : cases)
        EXPECT_EQ(StrToBaseType(QString::fromLatin1(c.word)), c.kind) << c.word;
    try {
        StrToBaseType(QStringLiteral("NVarChar"));
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Неизвестный тип данных \"nvarchar\""));
    }
}

TEST(BaseType, KindsAndFieldTypesConvertBothWays)
{
    EXPECT_EQ(BaseTypeName(btBlob), QStringLiteral("Бинарные данные"));
    EXPECT_EQ(BaseTypeToFieldType(btFloat), FieldType::BCD);
    EXPECT_EQ(BaseTypeToFieldType(btDate), FieldType::DateTime);
    EXPECT_EQ(BaseTypeToFieldType(btText), FieldType::Memo);
    // The raw values 6, 7 and -1 all fall back to String.
    EXPECT_EQ(BaseTypeToFieldType(6), FieldType::String);
    EXPECT_EQ(BaseTypeToFieldType(7), FieldType::String);
    EXPECT_EQ(BaseTypeToFieldType(-1), FieldType::String);
    const struct {
        FieldType type;
        TBaseType kind;
    } cases[] = {{FieldType::AutoInc, btInt},  {FieldType::LargeInt, btInt},  {FieldType::Currency, btFloat},
                 {FieldType::FMTBcd, btFloat}, {FieldType::TimeStamp, btDate}, {FieldType::OraClob, btBlob},
                 {FieldType::Graphic, btBlob}, {FieldType::FmtMemo, btText},  {FieldType::Guid, btString},
                 {FieldType::WideString, btString}, {FieldType::Variant, btString}, {FieldType::Boolean, btBool}};
    for (const auto &c : cases)
        EXPECT_EQ(FieldTypeToBaseType(c.type), c.kind) << qPrintable(qv::data::fieldTypeName(c.type));
}

TEST(BaseType, TypedParameterNames)
{
    // CleanParamName drops a leading "@" and everything from the colon on; "@" alone leaves
    // nothing.
    EXPECT_EQ(CleanParamName(QStringLiteral("@IdBaseType:integer")), QStringLiteral("IdBaseType"));
    EXPECT_EQ(CleanParamName(QStringLiteral("Name")), QStringLiteral("Name"));
    EXPECT_EQ(CleanParamName(QStringLiteral("@")), QString());
    EXPECT_EQ(CleanParamName(QString()), QString());

    qv::data::Query q;
    q.setSqlText(QStringLiteral("select :Created:datetime, :X:money, :Y:integer, :Plain"));
    ASSERT_EQ(q.parameters().count(), 4);
    // Y is given a type before the call, to show that a type already set is not overwritten.
    q.parameters().paramByName(u"Y:integer")->setDataType(FieldType::Memo);
    SetParamTypesFromNames(q);
    EXPECT_EQ(q.parameters().paramByName(u"Created:datetime")->dataType(), FieldType::DateTime);
    // "money" leaves the type Unknown, so not every type word yields a field type.
    EXPECT_EQ(q.parameters().paramByName(u"X:money")->dataType(), FieldType::Unknown);
    EXPECT_EQ(q.parameters().paramByName(u"Y:integer")->dataType(), FieldType::Memo);
    EXPECT_EQ(FindParamByCleanName(q.parameters(), QStringLiteral("Created")), q.parameters().at(0));
    // The lookup by clean name is case-sensitive.
    EXPECT_EQ(FindParamByCleanName(q.parameters(), QStringLiteral("created")), nullptr);
}
