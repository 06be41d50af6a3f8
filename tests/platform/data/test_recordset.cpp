#include "platform/core/variant.h"
#include "platform/data/dataerror.h"
#include "platform/data/recordset.h"

#include <QDate>

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// Id, Name, Born, Price: five people, one with Nulls.
std::shared_ptr<RowStore> people()
{
    QList<ColumnInfo> cols;
    cols.append({QStringLiteral("Id"), FieldType::Integer});
    cols.append({QStringLiteral("Name"), FieldType::String, 50});
    cols.append({QStringLiteral("Born"), FieldType::Date});
    cols.append({QStringLiteral("Price"), FieldType::BCD});
    auto s = std::make_shared<RowStore>(cols);
    const struct {
        int id;
        const char *name;
        QDate born;
        double price;
    } rows[] = {{3, "борис", QDate(1990, 5, 1), 10.5},
                {1, "Анна", QDate(1985, 1, 2), 7},
                {5, "вера", QDate(2001, 3, 4), 10.5},
                {2, "Борис", QDate(1970, 7, 8), 1}};
    for (const auto &r : rows) {
        const quint32 row = s->appendRow();
        s->setValue(row, 0, r.id);
        s->setValue(row, 1, QString::fromUtf8(r.name));
        s->setValue(row, 2, r.born);
        s->setValue(row, 3, r.price);
    }
    const quint32 row = s->appendRow();
    s->setValue(row, 0, 4);
    return s;
}

QList<int> ids(const Recordset &rs)
{
    QList<int> out;
    for (int i = 0; i < rs.count(); ++i)
        out.append(rs.valueAt(i, 0).toInt());
    return out;
}

} // namespace

TEST(Recordset, SortsByASortTextKeepingTheCurrentRow)
{
    Recordset rs(people());
    rs.setPosition(2); // Id 5
    const struct {
        const char *sort;
        QList<int> order;
    } cases[] = {
        {"Id", {1, 2, 3, 4, 5}},
        {"Id DESC", {5, 4, 3, 2, 1}},
        {"Name ASC, Id DESC", {4, 1, 3, 2, 5}}, // Null first; "борис" and "Борис" are equal without case
        {"[Price] DESC, Born", {3, 5, 1, 2, 4}},
        {"born desc", {5, 3, 1, 2, 4}},
        {"", {3, 1, 5, 2, 4}},
    };
    for (const auto &c : cases) {
        rs.setSort(QString::fromUtf8(c.sort));
        EXPECT_EQ(ids(rs), c.order) << c.sort;
        EXPECT_EQ(rs.value(0).toInt(), 5) << c.sort;
    }
    EXPECT_THROW(rs.setSort(QStringLiteral("Nope")), DataError);
    EXPECT_EQ(rs.sort(), QString());
}

TEST(Recordset, FiltersWithTheFilterLanguage)
{
    Recordset rs(people());
    const struct {
        const char *filter;
        QList<int> ids;
    } cases[] = {
        {"Id > 2", {3, 5, 4}},
        {"Name = 'БОРИС'", {3, 2}},
        {"Name LIKE 'б*' AND Price >= 10", {3}},
        {"Name LIKE '%ер%' OR (Id <= 1)", {1, 5}},
        {"Name IS NULL", {4}},
        {"Name <> NULL", {3, 1, 5, 2}},
        {"NOT (Id = 3) AND Born < #01.01.1990#", {1, 2}},
        {"Born = #1985-01-02#", {1}},
        {"", {3, 1, 5, 2, 4}},
    };
    for (const auto &c : cases) {
        rs.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(ids(rs), c.ids) << c.filter;
    }
    EXPECT_THROW(rs.setFilter(QStringLiteral("Id = ")), DataError);
    EXPECT_THROW(rs.setFilter(QStringLiteral("Missing = 1")), DataError);
    EXPECT_THROW(rs.setFilter(QStringLiteral("Id = 'x'")), DataError);
    rs.setFilterFunction([&rs](quint32 row) { return rs.store().value(row, 0).toInt() % 2 == 1; });
    EXPECT_EQ(ids(rs), (QList<int>{3, 1, 5}));
}

TEST(Recordset, FindsRowsForwardBackwardAndByPartialKey)
{
    Recordset rs(people());
    const std::vector<int> name{1};
    EXPECT_EQ(rs.find(name, {QStringLiteral("борис")}, {}), 0);
    EXPECT_EQ(rs.find(name, {QStringLiteral("борис")}, LocateOption::CaseInsensitive, 1), 3);
    EXPECT_EQ(rs.find(name, {QStringLiteral("Бор")}, LocateOption::PartialKey), 3);
    EXPECT_EQ(rs.find(name, {QStringLiteral("бор")}, LocateOption::PartialKey | LocateOption::CaseInsensitive, 4, true), 3);
    EXPECT_EQ(rs.find(name, {qv::nullVariant()}, {}), 4);
    EXPECT_EQ(rs.find({0, 3}, {QStringLiteral("5"), 10.5}, {}), 2);
    EXPECT_EQ(rs.find({0}, {QStringLiteral("not a number")}, {}), -1);
    EXPECT_EQ(rs.find({2}, {QDate(2001, 3, 4)}, {}), 2);
}

TEST(Recordset, ClonesShareRowsAndSeeDeletions)
{
    Recordset rs(people());
    rs.setSort(QStringLiteral("Id"));
    rs.setPosition(3); // Id 4
    Recordset other = rs.clone();
    EXPECT_EQ(ids(other), ids(rs));
    EXPECT_EQ(other.position(), 0);
    other.setPosition(2);
    other.setValue(1, QStringLiteral("Изменён"));
    rs.setPosition(2);
    EXPECT_EQ(rs.value(1).toString(), QStringLiteral("Изменён"));

    const Recordset::Bookmark b = rs.bookmark();
    rs.setPosition(4);
    other.removeAt(other.position()); // Id 3 through the clone
    EXPECT_EQ(ids(rs), (QList<int>{1, 2, 4, 5}));
    EXPECT_EQ(rs.value(0).toInt(), 5);
    EXPECT_FALSE(rs.bookmarkValid(b));
    EXPECT_FALSE(rs.gotoBookmark(b));

    rs.setPosition(1);
    const Recordset::Bookmark b2 = rs.bookmark();
    rs.setSort(QStringLiteral("Id DESC"));
    rs.setPosition(0);
    ASSERT_TRUE(rs.gotoBookmark(b2));
    EXPECT_EQ(rs.value(0).toInt(), 2);

    const quint32 row = rs.insertRow(1);
    rs.setValue(0, 99);
    EXPECT_EQ(rs.position(), 1);
    EXPECT_EQ(rs.store().value(row, 0).toInt(), 99);
    EXPECT_EQ(other.count(), 4); // the clone's order does not take the new row
}

TEST(RowStore, KeepsTextsAndBytesThroughManyEdits)
{
    QList<ColumnInfo> cols;
    cols.append({QStringLiteral("T"), FieldType::Memo});
    cols.append({QStringLiteral("B"), FieldType::Blob});
    RowStore s(cols);
    s.appendRows(100);
    for (int round = 0; round < 50; ++round) {
        for (quint32 r = 0; r < 100; ++r) {
            s.setValue(r, 0, QStringLiteral("значение %1-%2").arg(r).arg(round).repeated(20));
            s.setValue(r, 1, QByteArray(static_cast<int>(r % 7) * 100, static_cast<char>(round)));
        }
    }
    for (quint32 r = 0; r < 100; ++r) {
        EXPECT_EQ(s.value(r, 0).toString(), QStringLiteral("значение %1-49").arg(r).repeated(20));
        EXPECT_EQ(s.value(r, 1).toByteArray(), QByteArray(static_cast<int>(r % 7) * 100, 49));
    }
    s.setText(3, 0, s.text(5, 0)); // a text copied from the same buffer
    EXPECT_EQ(s.text(3, 0), s.text(5, 0));
    EXPECT_LT(s.memoryUsage(), std::size_t(1) << 20);
    s.setValue(1, 0, qv::nullVariant());
    EXPECT_TRUE(s.isNull(1, 0));
    s.setValue(2, 0, QVariant());
    EXPECT_TRUE(s.isNull(2, 0));
}

// Enough rows to be sorted in parts side by side: names sharing a long prefix (so most comparisons go
// past the packed key), many equal ones, Nulls, and several keys. Each order must be the one a single
// stable sort of the stored order gives.
TEST(Recordset, SortsLargeStoresStablyByOneKeyAndSeveral)
{
    QList<ColumnInfo> cols;
    cols.append({QStringLiteral("Id"), FieldType::Integer});
    cols.append({QStringLiteral("Name"), FieldType::String, 50});
    cols.append({QStringLiteral("Score"), FieldType::Float});
    auto s = std::make_shared<RowStore>(cols);
    const int rows = 60000;
    struct Ref {
        int id;
        bool hasName;
        QString folded;
        bool hasScore;
        double score;
    };
    std::vector<Ref> ref;
    for (int i = 0; i < rows; ++i) {
        const quint32 row = s->appendRow();
        const int n = (i * 7919) % 901;
        const QString name = (i % 3 ? QStringLiteral("Документ номер ") : QStringLiteral("ДОКУМЕНТ НОМЕР ")) + QString::number(n);
        const bool hasName = i % 97 != 0;
        const bool hasScore = i % 89 != 0;
        const double score = (i % 13) - 6.5;
        s->setValue(row, 0, i);
        if (hasName)
            s->setValue(row, 1, name);
        if (hasScore)
            s->setValue(row, 2, score);
        ref.push_back({i, hasName, name.toCaseFolded(), hasScore, score});
    }
    auto byName = [](const Ref &a, const Ref &b) {
        if (a.hasName != b.hasName || !a.hasName)
            return a.hasName == b.hasName ? 0 : (a.hasName ? 1 : -1);
        return a.folded < b.folded ? -1 : (b.folded < a.folded ? 1 : 0);
    };
    auto byScore = [](const Ref &a, const Ref &b) {
        if (a.hasScore != b.hasScore || !a.hasScore)
            return a.hasScore == b.hasScore ? 0 : (a.hasScore ? 1 : -1);
        return a.score < b.score ? -1 : (b.score < a.score ? 1 : 0);
    };
    const struct {
        const char *sort;
        std::function<bool(const Ref &, const Ref &)> less;
    } cases[] = {
        {"Name", [&](const Ref &a, const Ref &b) { return byName(a, b) < 0; }},
        {"Name DESC", [&](const Ref &a, const Ref &b) { return byName(a, b) > 0; }},
        {"Score DESC", [&](const Ref &a, const Ref &b) { return byScore(a, b) > 0; }},
        {"Name DESC, Score", [&](const Ref &a, const Ref &b) {
             const int c = byName(a, b);
             return c != 0 ? c > 0 : byScore(a, b) < 0;
         }},
    };
    for (const auto &c : cases) {
        std::vector<Ref> expected = ref;
        std::stable_sort(expected.begin(), expected.end(), c.less);
        QList<int> expectedIds;
        for (const Ref &r : expected)
            expectedIds.append(r.id);
        Recordset rs(s);
        rs.setSort(QString::fromUtf8(c.sort));
        EXPECT_EQ(ids(rs), expectedIds) << c.sort;
    }
}

TEST(RowStore, IntegerValueReadsEveryKindOfCell)
{
    QList<ColumnInfo> cols;
    cols.append({QStringLiteral("I"), FieldType::Integer});
    cols.append({QStringLiteral("R"), FieldType::Float});
    cols.append({QStringLiteral("S"), FieldType::String, 10});
    cols.append({QStringLiteral("B"), FieldType::LargeInt});
    RowStore s(cols);
    const struct {
        QVariantList values;
        QList<qint64> expected;
    } cases[] = {
        {{7, 3.7, QStringLiteral("42"), qint64(1) << 40}, {7, 3, 42, qint64(1) << 40}},
        {{-5, -2.5, QStringLiteral("-9"), -1}, {-5, -2, -9, -1}},
        {{qv::nullVariant(), qv::nullVariant(), qv::nullVariant(), qv::nullVariant()}, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        const quint32 row = s.appendRow();
        for (int col = 0; col < 4; ++col)
            s.setValue(row, col, c.values[col]);
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(s.integerValue(row, col), c.expected[col]) << row << ' ' << col;
    }
}
