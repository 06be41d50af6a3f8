// The method and relation tables of the forum server's lists, and the row types of their data sets.

#include "cards/zrxmlrpcmethods.h"
#include "qel_common/arraydataset/arraytypes.h"

#include <gtest/gtest.h>

TEST(ZRXmlRpcMethods, TableByTagAndOperation)
{
    using Op = TZRXmlRpcOperation;
    struct {
        int tag;
        Op op;
        const char *method;
    } cases[] = {
        {0, Op::List, "listCategories"},         {0, Op::Count, ""},
        {2, Op::Add, "forum.addTopic"},          {2, Op::Count, "countTopics"},
        {3, Op::Count, "countMessages"},         {4, Op::Count, "countUsers"},
        {6, Op::Count, "conference.countQuestions"},
        {7, Op::List, "forum.listTopicsToModerate"}, {7, Op::Update, "updateTopic"},
        {10, Op::Add, ""},                       {10, Op::Update, "confirmUserChange"},
        {10, Op::Delete, "rejectUserChange"},    {11, Op::Delete, ""},
        {14, Op::Delete, "deleteSocialStatus"},  {15, Op::List, ""},
        {-1, Op::List, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(XmlRpcMethodName(c.tag, c.op), QString::fromLatin1(c.method));
    }
}

TEST(ZRXmlRpcMethods, RelationsAndRowTypes)
{
    const TZRXmlRpcRelation categories = XmlRpcRelation(0);
    EXPECT_TRUE(categories.masterDataSet.isEmpty());
    EXPECT_EQ(categories.detailDataSet, QStringLiteral("Sections"));
    EXPECT_EQ(categories.detailKeyField, QStringLiteral("category"));
    const TZRXmlRpcRelation sections = XmlRpcRelation(1);
    EXPECT_EQ(sections.masterDataSet, QStringLiteral("Categories"));
    EXPECT_EQ(sections.detailKeyField, QStringLiteral("section"));
    EXPECT_EQ(XmlRpcRelation(6).masterDataSet, QStringLiteral("Conf"));
    EXPECT_TRUE(XmlRpcRelation(4).detailDataSet.isEmpty());

    RegisterXmlRpcArrayTypes();
    RegisterXmlRpcArrayTypes();
    EXPECT_EQ(FindArrayType(QStringLiteral("ArrayOfVarinatArray")), ArrayOfVarinatArrayType());
    ASSERT_NE(FindArrayType(QStringLiteral("VariantArray")), nullptr);
    EXPECT_EQ(FindArrayType(QStringLiteral("VariantArray"))->kind, TArrayTypeKind::DynArray);
}
