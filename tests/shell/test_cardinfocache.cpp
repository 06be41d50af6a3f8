// The card-metadata cache against the reference database, with the statements it runs counted.

#include "qel_common/util/econverterror.h"
#include "shell/datamodule/tcardinfocache.h"
#include "shelldbtest.h"

#include <gtest/gtest.h>

using namespace shelltest;

namespace {

class CardInfoCacheTest : public ::testing::Test {
protected:
    // Each test connects in the constructor; cache is built on the same connection object, which
    // is declared before it.
    CardInfoCacheTest() { connect(connection); }

    // A base type; with a card row when cardControls is not Null.
    int newType(const QVariant &cardControls = QVariant(), const QVariant &listControls = QVariant(),
                const QVariant &listQuery = QVariant(), QString *alias = nullptr)
    {
        // The static counter runs across all tests in the process, giving aliases Ck1, Ck2 and so
        // on, so types never collide.
        static int counter = 0;
        const QString a = QStringLiteral("Ck%1").arg(++counter);
        if (alias)
            *alias = a;
        const int id = sqlValue(connection,
                                QStringLiteral("insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values (:n, :a) "
                                               "returning IdBaseType"),
                                {QStringLiteral("Тип ") + a, a})
                           .toInt();
        // A card row is written only for a valid cardControls. Style 2 and a size of 640x480 are
        // fixed, and the preview layout is "preview " plus the card layout, which is what layoutOf
        // expects.
        if (cardControls.isValid())
            sqlValue(connection,
                     QStringLiteral("insert into APP_InstanceCards (IdBaseType, FormStyle, FormWidth, FormHeight, "
                                    "CardControls, PreviewCardControls, ListControls, ListQuery) "
                                    "values (:t, 2, 640, 480, :c, :p, :l, :q)"),
                     {id, cardControls, QStringLiteral("preview ") + cardControls.toString(), listControls, listQuery});
        return id;
    }
    void setLayout(int id, const QString &layout)
    {
        sqlValue(connection, QStringLiteral("update APP_InstanceCards set CardControls = :c where IdBaseType = :t"),
                 {layout, id});
    }
    QString layoutOf(int id, bool preview = false)
    {
        // Starting at -1 would show any output GetCardLayout left unset; a type with no card row
        // shows " 0x0 0" instead.
        int w = -1, h = -1, style = -1;
        QString layout;
        cache.GetCardLayout(TIDRec{id, QString()}, w, h, style, preview, layout);
        // Formats as "layout WxH style", e.g. "object Card 640x480 2".
        return QStringLiteral("%1 %2x%3 %4").arg(layout).arg(w).arg(h).arg(style);
    }

    qv::data::Connection connection;
    TCardInfoCache cache{connection};
};

QStringList texts(const TCardInfoList &list)
{
    QStringList out;
    for (const TCardInfoItem &item : list)
        out << item.Text;
    return out;
}

} // namespace

TEST_F(CardInfoCacheTest, TwoLookupsOfOneTypeReadTheViewOnce)
{
    const int id = newType(QStringLiteral("object Card"));
    StatementCounter counter(connection);
    EXPECT_EQ(layoutOf(id), QStringLiteral("object Card 640x480 2"));
    EXPECT_EQ(layoutOf(id, true), QStringLiteral("preview object Card 640x480 2"));
    // The preview layout comes from the entry read for the first lookup, so both lookups together
    // run one statement.
    EXPECT_EQ(counter.count(), 1);
}

TEST_F(CardInfoCacheTest, AnAliasMatchesOnlyInItsExactCase)
{
    QString alias;
    const int id = newType(QStringLiteral("object Card"), QVariant(), QVariant(), &alias);
    // With true, FindCardInfo reads a missing type; with false it only searches the cache and
    // returns -1 on a miss.
    const int index = cache.FindCardInfo(TIDRec{0, alias}, true);
    ASSERT_GE(index, 0);
    EXPECT_EQ(cache.CardInfos[std::size_t(index)]->IdBaseType, id);
    EXPECT_EQ(cache.FindCardInfo(TIDRec{0, alias}, false), index);
    // Alias matching is case-sensitive, so the lowercase alias finds nothing; lookup by id finds
    // the same entry.
    EXPECT_EQ(cache.FindCardInfo(TIDRec{0, alias.toLower()}, false), -1);
    EXPECT_EQ(cache.FindCardInfo(TIDRec{id, QString()}, false), index);
}

TEST_F(CardInfoCacheTest, ADroppedEntryIsReadAgainWithItsNewLayout)
{
    const int id = newType(QStringLiteral("old"));
    EXPECT_EQ(layoutOf(id), QStringLiteral("old 640x480 2"));
    setLayout(id, QStringLiteral("new"));
    // An entry is kept until dropped, so a changed row is not seen.
    EXPECT_EQ(layoutOf(id), QStringLiteral("old 640x480 2")) << "entries are kept until dropped";
    cache.DropCardInfo(TIDRec{id, QString()});
    EXPECT_EQ(cache.FindCardInfo(TIDRec{id, QString()}, false), -1);
    EXPECT_EQ(layoutOf(id), QStringLiteral("new 640x480 2"));
    // Dropping an id that is not cached leaves the cache as it was, still with one entry.
    cache.DropCardInfo(TIDRec{id + 100000, QString()}); // not cached: nothing happens
    EXPECT_EQ(cache.CardInfos.size(), 1u);
}

TEST_F(CardInfoCacheTest, ATypeWithoutARowGetsEmptyLayoutsAndIsNotReadAgainUntilDropped)
{
    const int id = newType();
    StatementCounter counter(connection);
    // A missing row is cached too, as empty layouts, so the second lookup runs no statement until
    // the entry is dropped.
    EXPECT_EQ(layoutOf(id), QStringLiteral(" 0x0 0"));
    EXPECT_EQ(layoutOf(id), QStringLiteral(" 0x0 0"));
    EXPECT_EQ(counter.count(), 1);
    EXPECT_EQ(cache.CardInfos.size(), 1u);
    cache.DropCardInfo(TIDRec{id, QString()});
    EXPECT_EQ(layoutOf(id), QStringLiteral(" 0x0 0"));
    EXPECT_EQ(counter.count(), 2);
}

TEST_F(CardInfoCacheTest, PreloadingKeepsTheTypesWithAListAndReadsTheMissingOnesInOneQuery)
{
    // Only items whose row has both ListControls and ListQuery are kept: withoutQuery, withoutRow
    // and cachedWithoutList are removed, cached and missingFull stay in their order, and each
    // Object points at the cached entry.
    const int withoutQuery = newType(QStringLiteral("c"), QStringLiteral("[Columns]"), QVariant());
    const int cached = newType(QStringLiteral("c"), QStringLiteral("[Columns]"), QStringLiteral("SELECT 1"));
    const int withoutRow = newType();
    const int missingFull = newType(QStringLiteral("c"), QStringLiteral("[Columns]"), QStringLiteral("SELECT 2"));
    const int cachedWithoutList = newType(QStringLiteral("c"));
    ASSERT_GE(cache.FindCardInfo(TIDRec{cached, QString()}, true), 0);
    ASSERT_GE(cache.FindCardInfo(TIDRec{cachedWithoutList, QString()}, true), 0);

    TCardInfoList list;
    for (int id : {withoutQuery, cached, withoutRow, missingFull, cachedWithoutList})
        list.append(TCardInfoItem{QString::number(id), nullptr});
    StatementCounter counter(connection);
    cache.PreloadCardInfos(list);
    // Types already cached are not read again, so only one statement runs for the rest.
    EXPECT_EQ(counter.count(), 1) << counter.statements.join(u'\n').toStdString();
    ASSERT_EQ(texts(list), (QStringList{QString::number(cached), QString::number(missingFull)}));
    ASSERT_NE(list[0].Object, nullptr);
    EXPECT_EQ(list[0].Object->ListQuery, QStringLiteral("SELECT 1"));
    ASSERT_NE(list[1].Object, nullptr);
    EXPECT_EQ(list[1].Object->ListQuery, QStringLiteral("SELECT 2"));
    EXPECT_EQ(list[1].Object, cache.CardInfos[std::size_t(cache.FindCardInfo(TIDRec{missingFull, QString()}, false))].get());

    // Everything is cached now: a second preload reads nothing.
    TCardInfoList again{{QString::number(missingFull), nullptr}, {QString::number(withoutQuery), nullptr}};
    cache.PreloadCardInfos(again);
    EXPECT_EQ(counter.count(), 1);
    EXPECT_EQ(texts(again), QStringList{QString::number(missingFull)});
}

TEST_F(CardInfoCacheTest, PreloadingANonNumericIdRaisesTheConversionError)
{
    // Item texts are parsed as integers; "abc" raises EConvertError.
    TCardInfoList list{{QStringLiteral("12"), nullptr}, {QStringLiteral("abc"), nullptr}};
    EXPECT_THROW(cache.PreloadCardInfos(list), EConvertError);
}
