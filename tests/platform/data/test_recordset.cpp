#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/recordset.h"

#include <QDate>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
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

// Texts read from the server in UTF-8: valid texts of every length around the eight-byte steps of plain
// ASCII, in several scripts, read as Qt reads them; each malformed sequence gives U+FFFD for its first
// byte and reading goes on after it.
TEST(RowStore, ReadsUtf8TextsOfEveryScriptAndMarksMalformedBytes)
{
    RowStore s({{QStringLiteral("T"), FieldType::Memo}});
    const QList<QString> pieces = {QStringLiteral("a"), QStringLiteral("Z9 "), QStringLiteral("ж"), QStringLiteral("Ёлка"),
                                   QStringLiteral("€"), QStringLiteral("漢字"), QString::fromUtf8("\xF0\x9F\x98\x80"),
                                   QStringLiteral("0123456789abcdef")};
    quint32 seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < 2000; ++i) {
        QString text;
        const int parts = static_cast<int>(next() % 9);
        for (int p = 0; p < parts; ++p)
            text += pieces[static_cast<int>(next() % pieces.size())];
        const QByteArray utf8 = text.toUtf8();
        const quint32 row = s.appendRow();
        s.setTextUtf8(row, 0, utf8.constData(), utf8.size());
        ASSERT_FALSE(s.isNull(row, 0));
        ASSERT_EQ(s.text(row, 0), text) << utf8.toHex().constData();
    }
    const struct {
        QByteArray utf8;
        std::u16string text;
    } malformed[] = {
        {"\xC3", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},
        {"\xC3(", u"\uFFFD("},
        {"\x80", u"\uFFFD"},
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
        {"\xE2\x82", u"\uFFFD\uFFFD"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"abcdefg\xD0", u"abcdefg\uFFFD"},
        {"abcdefgh\xD0", u"abcdefgh\uFFFD"},
        {"abcdefgh\xD0\xB6ijklmnop", u"abcdefgh\u0436ijklmnop"},
        {"abcdefg\x80hijklmno", u"abcdefg\uFFFDhijklmno"},
        {QByteArray("\xC0\x80", 2), std::u16string(1, u'\0')}, // an overlong zero is read as it is spelt
    };
    for (const auto &m : malformed) {
        const quint32 row = s.appendRow();
        s.setTextUtf8(row, 0, m.utf8.constData(), m.utf8.size());
        EXPECT_EQ(s.text(row, 0), QStringView(m.text)) << m.utf8.toHex().constData();
    }
    // An empty text is a text, not Null.
    const quint32 empty = s.appendRow();
    s.setTextUtf8(empty, 0, "", 0);
    EXPECT_FALSE(s.isNull(empty, 0));
    EXPECT_EQ(s.text(empty, 0).size(), 0);
}

// Texts read from outside that repeat (a category, a state) are kept once and shared by their cells; each
// cell still reads its own text, edits and the compaction after many of them keep every other cell's text,
// and a column of texts that seldom repeat, long texts, empty texts and Nulls read as before.
TEST(RowStore, RepeatedTextsReadFromOutsideAreKeptOnceAndSurviveEdits)
{
    RowStore s({{QStringLiteral("Category"), FieldType::String, 50}, {QStringLiteral("Name"), FieldType::String, 100},
                {QStringLiteral("Memo"), FieldType::Memo}});
    const int rows = 60000;
    auto category = [](int i) -> std::optional<QString> {
        if (i % 101 == 0)
            return std::nullopt;
        if (i % 103 == 0)
            return QString();
        return QStringLiteral("Категория %1").arg(i % 50);
    };
    auto name = [](int i) { return QStringLiteral("Строка %1 ").arg(i) + QString::number(i * 7919, 16); };
    auto memo = [](int i) { return QStringLiteral("Длинный повторяющийся текст №%1 ").arg(i % 3).repeated(4); };
    for (int i = 0; i < rows; ++i) {
        const quint32 row = s.appendRow();
        if (const auto c = category(i)) {
            const QByteArray utf8 = c->toUtf8();
            s.setTextUtf8(row, 0, utf8.constData(), utf8.size());
        }
        const QByteArray n = name(i).toUtf8(), m = memo(i).toUtf8();
        s.setTextUtf8(row, 1, n.constData(), n.size());
        s.setTextUtf8(row, 2, m.constData(), m.size());
    }
    auto check = [&](const std::function<std::optional<QString>(int)> &expectedCategory) {
        for (int i = 0; i < rows; ++i) {
            const auto c = expectedCategory(i);
            ASSERT_EQ(s.isNull(i, 0), !c.has_value()) << i;
            if (c) {
                ASSERT_EQ(s.text(i, 0), *c) << i;
            }
            ASSERT_EQ(s.text(i, 1), name(i)) << i;
            ASSERT_EQ(s.text(i, 2), memo(i)) << i;
        }
    };
    check(category);
    // The fifty short texts are kept once each: against a store of the same texts set one by one, the
    // column holds nearly all its characters less; the names, which never repeat, and the long texts
    // take their full room.
    RowStore plain({{QStringLiteral("Category"), FieldType::String, 50}, {QStringLiteral("Name"), FieldType::String, 100},
                    {QStringLiteral("Memo"), FieldType::Memo}});
    std::size_t categoryBytes = 0;
    for (int i = 0; i < rows; ++i) {
        const quint32 row = plain.appendRow();
        if (const auto c = category(i)) {
            plain.setText(row, 0, *c);
            categoryBytes += static_cast<std::size_t>(c->size()) * sizeof(char16_t);
        }
        plain.setText(row, 1, name(i));
        plain.setText(row, 2, memo(i));
    }
    EXPECT_GE(plain.memoryUsage(), s.memoryUsage() + categoryBytes * 9 / 10);
    EXPECT_LE(plain.memoryUsage(), s.memoryUsage() + categoryBytes + 65536);

    // Edits of shared cells, enough to compact the column several times.
    std::vector<std::optional<QString>> edited(rows);
    for (int i = 0; i < rows; ++i)
        edited[i] = category(i);
    for (int round = 0; round < 3; ++round) {
        for (int i = round; i < rows; i += 3) {
            const QString v = QStringLiteral("Правка %1-%2").arg(round).arg(i % 7);
            s.setValue(i, 0, v);
            edited[i] = v;
        }
    }
    s.setText(5, 0, s.text(7, 0)); // a text taken from the same buffer
    edited[5] = edited[7];
    s.setValue(8, 0, qv::nullVariant());
    edited[8] = std::nullopt;
    check([&](int i) { return edited[i]; });
    // Rows read after the compactions share texts again, each its own.
    for (int i = rows; i < rows + 5000; ++i) {
        const quint32 row = s.appendRow();
        const QByteArray utf8 = QStringLiteral("Категория %1").arg(i % 60).toUtf8();
        s.setTextUtf8(row, 0, utf8.constData(), utf8.size());
        edited.push_back(QStringLiteral("Категория %1").arg(i % 60));
    }
    for (int i = rows; i < rows + 5000; ++i)
        ASSERT_EQ(s.text(i, 0), *edited[i]) << i;
    // The texts are ordered as before by a sort of the shared column.
    Recordset rs(std::make_shared<RowStore>(s));
    rs.setSort(QStringLiteral("Category"));
    std::vector<std::pair<QString, int>> expected;
    for (const auto &e : edited)
        expected.emplace_back(e ? e->toCaseFolded() : QString(), e ? 1 : 0);
    for (int i = 1; i < rs.count(); ++i) {
        const quint32 a = rs.rowAt(i - 1), b = rs.rowAt(i);
        ASSERT_LE(std::make_pair(expected[a].second, expected[a].first), std::make_pair(expected[b].second, expected[b].first)) << i;
    }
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

// Texts made to hit every way the sort by one text goes: a prefix all of them share (in three cases),
// texts equal for a few characters and for many, texts that end where others go on (also with the
// character 0 after them), Cyrillic and Latin letters in both cases (ё after я, as their codes are),
// runs of texts equal but for case, empty texts and Nulls. Sorted again and again, up and down, each order
// must be a stable sort of the one before by the texts folded one unit at a time, Nulls first (last when
// descending).
TEST(Recordset, SortsTextsStablyByTheirFoldedUnitsOverThePreviousOrder)
{
    QList<ColumnInfo> cols;
    cols.append({QStringLiteral("Id"), FieldType::Integer});
    cols.append({QStringLiteral("Name"), FieldType::String, 100});
    cols.append({QStringLiteral("Short"), FieldType::String, 100});
    const QString prefixes[] = {QStringLiteral("Строка "), QStringLiteral("строка "), QStringLiteral("СТРОКА ")};
    const QString letters = QStringLiteral("aBzZ0 яЯёЁеЕжЖ") + QChar(0);
    const int rows = 100000; // several parts side by side
    // Each text folded one unit at a time (compared as QStrings compare: by their units).
    auto fold = [](const QString &text) {
        QString out = text;
        for (QChar &ch : out)
            ch = QChar(QChar::toCaseFolded(ch.unicode()));
        return out;
    };
    auto s = std::make_shared<RowStore>(cols);
    std::vector<QString> folded[2]; // of Name and Short, a null QString for Null
    quint32 seed = 12345;
    auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    for (int i = 0; i < rows; ++i) {
        QString name = prefixes[next(3)];
        // A long shared middle for some, so runs stay equal for several chunks.
        if (next(4) == 0)
            name += QStringLiteral("одинаковая середина длиной больше нескольких кусков ");
        for (int j = static_cast<int>(next(12)); j > 0; --j)
            name += letters[static_cast<qsizetype>(next(static_cast<quint32>(letters.size())))];
        QString shortName = QStringLiteral("");
        for (int j = static_cast<int>(next(4)); j > 0; --j)
            shortName += letters[static_cast<qsizetype>(next(6))];
        const quint32 row = s->appendRow();
        s->setValue(row, 0, i);
        if (next(50) != 0)
            s->setText(row, 1, name);
        if (next(20) != 0)
            s->setText(row, 2, shortName);
        folded[0].push_back(s->isNull(row, 1) ? QString() : fold(name));
        folded[1].push_back(s->isNull(row, 2) ? QString() : fold(shortName));
    }
    // The rank of every row's text among the texts of its column (-1 for Null), so that the expected
    // orders are sorts of integers.
    std::vector<int> rank[2];
    for (int c = 0; c < 2; ++c) {
        std::vector<int> byText(rows);
        for (int i = 0; i < rows; ++i)
            byText[i] = i;
        std::sort(byText.begin(), byText.end(), [&](int a, int b) { return folded[c][a].isNull() ? !folded[c][b].isNull() : (!folded[c][b].isNull() && folded[c][a] < folded[c][b]); });
        rank[c].assign(rows, -1);
        int r = -1;
        for (int i = 0; i < rows; ++i) {
            const QString &text = folded[c][byText[i]];
            if (text.isNull())
                continue;
            if (i == 0 || folded[c][byText[i - 1]].isNull() || folded[c][byText[i - 1]] != text)
                ++r;
            rank[c][byText[i]] = r;
        }
    }
    const struct {
        const char *sort;
        int column;
        bool descending;
    } steps[] = {{"Name", 0, false},  {"Name DESC", 0, true},  {"Short", 1, false},
                 {"Name", 0, false},  {"Short DESC", 1, true}, {"Name DESC", 0, true}};
    Recordset rs(s);
    QList<int> expected;
    for (int i = 0; i < rows; ++i)
        expected.append(i);
    for (const auto &step : steps) {
        const std::vector<int> &r = rank[step.column];
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return step.descending ? r[b] < r[a] : r[a] < r[b]; });
        rs.setSort(QString::fromUtf8(step.sort));
        ASSERT_EQ(ids(rs), expected) << step.sort;
    }
}

// Numbers and dates sorted by one key again and again, up and down: each order must be a stable sort of the
// one before, over values that differ in any of their bytes (negative, the extremes, far apart and close
// together) and many that are equal; Nulls first (last when descending).
TEST(Recordset, SortsNumbersAndDatesByOneKeyStablyOverThePreviousOrder)
{
    QList<ColumnInfo> cols;
    cols.append({QStringLiteral("Id"), FieldType::Integer});
    cols.append({QStringLiteral("Big"), FieldType::LargeInt});
    cols.append({QStringLiteral("Ratio"), FieldType::Float});
    cols.append({QStringLiteral("Day"), FieldType::Date});
    auto s = std::make_shared<RowStore>(cols);
    const int rows = 70000;
    quint32 seed = 777;
    auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    const qint64 extremes[] = {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), -1, 0, 1,
                               qint64(1) << 40, -(qint64(1) << 40), 255, 256, -256};
    std::vector<std::optional<qint64>> big(rows);
    std::vector<std::optional<double>> ratio(rows);
    std::vector<std::optional<qint64>> day(rows);
    for (int i = 0; i < rows; ++i) {
        const quint32 row = s->appendRow();
        s->setValue(row, 0, i);
        if (next(40) != 0) {
            const quint32 pick = next(4);
            big[i] = pick == 0 ? extremes[next(10)]
                     : pick == 1 ? qint64(next(100)) - 50
                                 : (qint64(next(1u << 30)) << next(33)) * (next(2) ? 1 : -1);
            s->setInteger(row, 1, *big[i]);
        }
        if (next(30) != 0) {
            ratio[i] = next(3) == 0 ? double(next(7)) - 3.0 : (double(next(1u << 30)) - double(1u << 29)) / 1024.0;
            s->setReal(row, 2, *ratio[i]);
        }
        if (next(25) != 0) {
            day[i] = qint64(next(200)) - 100 + (next(5) == 0 ? qint64(next(40000)) : 0);
            s->setInteger(row, 3, *day[i]);
        }
    }
    // Nulls before every value.
    auto less = [](const auto &a, const auto &b) { return !a ? bool(b) : (b && *a < *b); };
    auto byColumn = [&](int column, int a, int b) {
        switch (column) {
        case 1:
            return less(big[a], big[b]);
        case 2:
            return less(ratio[a], ratio[b]);
        default:
            return less(day[a], day[b]);
        }
    };
    const struct {
        const char *sort;
        int column;
        bool descending;
    } steps[] = {{"Big", 1, false},  {"Ratio DESC", 2, true}, {"Day", 3, false},   {"Big DESC", 1, true},
                 {"Day DESC", 3, true}, {"Ratio", 2, false},   {"Big", 1, false}};
    Recordset rs(s);
    QList<int> expected;
    for (int i = 0; i < rows; ++i)
        expected.append(i);
    for (const auto &step : steps) {
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            return step.descending ? byColumn(step.column, b, a) : byColumn(step.column, a, b);
        });
        rs.setSort(QString::fromUtf8(step.sort));
        ASSERT_EQ(ids(rs), expected) << step.sort;
    }
}

// A few texts whose order shows the collation itself: case does not count, ties keep their order, Latin
// before Cyrillic, ё after я, a text before the longer ones it begins, empty texts after Nulls.
TEST(Recordset, SortsRussianAndLatinTextsWithoutRegardToCase)
{
    QList<ColumnInfo> cols;
    cols.append({QStringLiteral("Id"), FieldType::Integer});
    cols.append({QStringLiteral("Name"), FieldType::String, 50});
    auto s = std::make_shared<RowStore>(cols);
    const char *names[] = {"яблоко", "Ёлка", "ёж", "Ежевика", "ель", "Apple", "apple", "Zebra", nullptr, "ЯБЛОКО",
                           "", "б", "Ель", "ел", "Б"};
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
        const quint32 row = s->appendRow();
        s->setValue(row, 0, i);
        if (names[i])
            s->setText(row, 1, QString::fromUtf8(names[i]));
    }
    Recordset rs(s);
    rs.setSort(QStringLiteral("Name"));
    EXPECT_EQ(ids(rs), (QList<int>{8, 10, 5, 6, 7, 11, 14, 3, 13, 4, 12, 0, 9, 2, 1}));
    rs.setSort(QStringLiteral("Name DESC"));
    EXPECT_EQ(ids(rs), (QList<int>{1, 2, 0, 9, 4, 12, 13, 3, 11, 14, 7, 5, 6, 10, 8}));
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
