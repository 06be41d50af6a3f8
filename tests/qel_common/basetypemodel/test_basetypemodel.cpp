/*
 * Checks what the base-type record constructors leave in their fields and how the icon map
 * answers. The map is a shared list of "id=index" lines. A lookup by id reads the first line with
 * that id, and gives -1 for an unknown id or an index that is not a number. A lookup by row takes
 * the id on that row and looks it up by id.
 */
#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "qel_common/basetypemodel/tbasetypeinfo.h"
#include "qel_common/basetypemodel/tdefaultvalue.h"

#include <QPointer>

#include <gtest/gtest.h>

TEST(BaseTypeModel, ConstructorsFromValues)
{
    const TBaseAttrib attrib(1, 2, QStringLiteral("N"), QStringLiteral("D"), true, QStringLiteral("A"), qv::nullVariant());
    EXPECT_EQ(attrib.DataType, btFloat);
    EXPECT_FALSE(attrib.IsGraphic);
    EXPECT_FALSE(attrib.IsRVF);
    EXPECT_TRUE(attrib.Props.empty());
    const TDerivedAttrib link(1, 2, 3, 4, QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("A"),
                              QStringLiteral("B"), 7);
    EXPECT_FALSE(link.RelationPower);
    EXPECT_EQ(link.IdBaseTypeRoot, 7);
    const TDefaultValue preset(5, QStringLiteral("A"), 10, true);
    EXPECT_EQ(preset.IdAttrib, 5);
    EXPECT_TRUE(preset.IsDerived);

    // The QPointer turns null once the info's ImportInfo deletes its object at the end of the
    // scope, which shows that the info owns it.
    QPointer<QObject> importInfo;
    {
        TBaseTypeInfo info(1, 2, QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("D"));
        EXPECT_EQ(info.ImportInfo, nullptr);
        info.ImportInfo = std::make_unique<QObject>();
        importInfo = info.ImportInfo.get();
        info.BaseAttribs.Add(QStringLiteral("x"), nullptr);
    }
    EXPECT_TRUE(importInfo.isNull());
}

TEST(IconIndexMap, LinesOfIdAndImageIndex)
{
    IconIndexMap().clear();
    AddIconMapEntry(10, 0);
    AddIconMapEntry(20, 1);
    AddIconMapEntry(10, 5);  // a second line of the same id; the first one wins
    IconIndexMap().append(QStringLiteral("30=x"));
    EXPECT_EQ(GetIconMapCount(), 4);
    EXPECT_EQ(IconIndexMap().at(1), QStringLiteral("20=1"));
    EXPECT_EQ(GetIconImageIndex(10), 0);
    EXPECT_EQ(GetIconImageIndex(20), 1);
    EXPECT_EQ(GetIconImageIndex(30), -1);
    EXPECT_EQ(GetIconImageIndex(99), -1);
    // Row 2 holds "10=5", yet the answer is 0, because the first line of id 10 decides.
    EXPECT_EQ(GetIconMapImageIndex(2), 0);
    EXPECT_EQ(GetIconMapImageIndex(-1), -1);
    // Row 4 is past the last of the four rows, so the call throws, whereas row -1 just returns -1.
    EXPECT_THROW(GetIconMapImageIndex(4), qv::Exception);
    DeleteIconMapEntry(-1);
    EXPECT_EQ(GetIconMapCount(), 4);
    DeleteIconMapEntry(0);
    EXPECT_EQ(GetIconImageIndex(10), 5);
    EXPECT_THROW(DeleteIconMapEntry(3), qv::Exception);
    while (GetIconMapCount() > 0)
        DeleteIconMapEntry(GetIconMapCount() - 1);
    EXPECT_EQ(GetIconImageIndex(20), -1);
}
