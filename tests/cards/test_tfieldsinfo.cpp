// The column descriptions of the query grid control: the stored type names in the data layer's order,
// the renaming rules, which changes rebuild the columns, lookup by name and copying.

#include "cards/framework/tfieldsinfo.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

namespace {

TEST(FieldsInfo, TheStoredTypeNamesFollowTheDataLayersTypes)
{
    const QMetaEnum names = QMetaEnum::fromType<QueryFieldTypes::TFieldType>();
    // The enum must have exactly one key for each data-layer type up to WideMemo, and the same
    // name for each value, so the two lists must change together.
    ASSERT_EQ(names.keyCount(), int(qv::data::FieldType::WideMemo) + 1);
    for (int i = 0; i < names.keyCount(); ++i)
        EXPECT_EQ(QString::fromLatin1(names.key(i)), qv::data::fieldTypeName(qv::data::FieldType(names.value(i))));
}

TEST(FieldsInfo, RenamingCarriesTheLookupKeyAndAFollowingCaption)
{
    TFieldsInfo info;
    TFieldInfo *item = info.Add();
    // A new item defaults to integer type, lookup display "display" and visible.
    EXPECT_EQ(item->DataType(), QueryFieldTypes::ftInteger);
    EXPECT_EQ(item->LookupDisplay(), QStringLiteral("display"));
    EXPECT_TRUE(item->Visible());
    // A caption and lookup key that still follow the name are renamed with it; once set on their
    // own they stay.
    item->SetName(QStringLiteral("IdRubric"));
    EXPECT_EQ(item->Caption(), QStringLiteral("IdRubric"));
    EXPECT_EQ(item->LookupKey(), QStringLiteral("IdRubric"));
    item->SetName(QStringLiteral("Rubric"));
    EXPECT_EQ(item->Caption(), QStringLiteral("Rubric"));
    EXPECT_EQ(item->LookupKey(), QStringLiteral("Rubric"));
    // A caption or key of its own stays.
    item->SetCaption(QStringLiteral("Рубрика"));
    item->SetLookupKey(QStringLiteral("IdInstance"));
    item->SetName(QStringLiteral("IdRubric"));
    EXPECT_EQ(item->Caption(), QStringLiteral("Рубрика"));
    EXPECT_EQ(item->LookupKey(), QStringLiteral("IdInstance"));
}

TEST(FieldsInfo, OnlyTheShapingPropertiesRebuild_AndAssignRebuildsOnce)
{
    TFieldsInfo info;
    int rebuilds = 0;
    info.OnRebuild = [&rebuilds] { ++rebuilds; };
    TFieldInfo *item = info.Add();
    const int afterAdd = rebuilds;
    EXPECT_GE(afterAdd, 1);
    item->SetName(QStringLiteral("Title"));
    item->SetDataType(QueryFieldTypes::ftString);
    item->SetSize(40);
    item->SetSQLLookup({QStringLiteral("select 1")});
    item->SetSQLMru({QStringLiteral("select 2")});
    item->SetCaption(QStringLiteral("Заголовок"));
    item->SetReadOnly(true);
    item->SetVisible(false);
    // Each of these eight setters fires exactly one OnRebuild.
    EXPECT_EQ(rebuilds, afterAdd + 8);
    item->SetLookupKey(QStringLiteral("k"));
    item->SetLookupDisplay(QStringLiteral("d"));
    item->SetInputTypeField(QStringLiteral("Kind"));
    item->SetEmptyValueClearLink(true);
    // The lookup, input-type and link setters do not rebuild, and setting an unchanged name does
    // not rebuild either.
    EXPECT_EQ(rebuilds, afterAdd + 8);
    item->SetName(QStringLiteral("Title"));
    EXPECT_EQ(rebuilds, afterAdd + 8);
    info.Add()->SetName(QStringLiteral("IdInstance"));
    EXPECT_EQ(info.IndexOfName(QStringLiteral("IdInstance")), 1);
    // IndexOfName is case-sensitive and returns -1 when no item matches.
    EXPECT_EQ(info.IndexOfName(QStringLiteral("idinstance")), -1);

    TFieldsInfo copy;
    int copyRebuilds = 0;
    copy.OnRebuild = [&copyRebuilds] { ++copyRebuilds; };
    copy.Add()->SetName(QStringLiteral("Old"));
    // The counter is reset after setup so only Assign's rebuilds are counted.
    copyRebuilds = 0;
    // Assign replaces the existing item, copies every property checked below and rebuilds only
    // once.
    copy.Assign(info);
    EXPECT_EQ(copyRebuilds, 1);
    ASSERT_EQ(copy.count(), 2);
    const TFieldInfo *c = copy.Item(0);
    EXPECT_EQ(c->Name(), QStringLiteral("Title"));
    EXPECT_EQ(c->DataFieldType(), qv::data::FieldType::String);
    EXPECT_EQ(c->Size(), 40);
    EXPECT_EQ(c->SQLLookup(), QStringList{QStringLiteral("select 1")});
    EXPECT_EQ(c->SQLMru(), QStringList{QStringLiteral("select 2")});
    EXPECT_EQ(c->Caption(), QStringLiteral("Заголовок"));
    EXPECT_EQ(c->LookupKey(), QStringLiteral("k"));
    EXPECT_EQ(c->LookupDisplay(), QStringLiteral("d"));
    EXPECT_TRUE(c->ReadOnly());
    EXPECT_FALSE(c->Visible());
    EXPECT_EQ(c->InputTypeField(), QStringLiteral("Kind"));
    EXPECT_TRUE(c->EmptyValueClearLink());
    EXPECT_EQ(copy.Item(1)->Name(), QStringLiteral("IdInstance"));
}

} // namespace
