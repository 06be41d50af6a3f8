// The instance selection frame: positioning the type rows on their group, check-mark propagation, the
// result list and the footer counts on the model alone; then the frame over the demo content and rows of
// the test's own (groups and types without instances left out, counts, the browse view of a type's menu
// entry, picking through the instance list, the dialog) with a screenshot of the dialog.

#include "metadata/trees/tfrmselectinstance.h"
#include "metadata/trees/tselectinstancemodel.h"
#include "platform/com/comruntime.h"
#include "platform/data/connection/connection.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistmodel.h"
#include "platform/grid/treelist/treelistnode.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"

#include "demologin.h"
#include "qvtest.h"
#include "shelldbtest.h"
#include "qstringprint.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

namespace {

// ---- the model alone

QList<TSelectTypeRow> typeRows(const QList<int> &groups)
{
    // Builds one type row per entry of groups, with ids counting up from 101. Each row's name,
    // description and alias are T, D and A followed by the id, and its instance count equals the
    // id, so {1, 1, 2} gives T101 and T102 in group 1 and T103 in group 2, counting 101, 102 and
    // 103.
    QList<TSelectTypeRow> rows;
    int id = 100;
    for (int g : groups) {
        ++id;
        // The fields in order: group, id, name, description, alias, instance count.
        rows.append({g, id, QStringLiteral("T%1").arg(id), QStringLiteral("D%1").arg(id), QStringLiteral("A%1").arg(id), id});
    }
    return rows;
}

// The rows {1, 1, 2, 2, 3} take indexes 0 to 4, and the search for a group's first row starts at
// the current index.
TEST(SelectInstanceModel, PositionOnGroupSearchesForwardThenWrapsAround)
{
    const QList<TSelectTypeRow> rows = typeRows({1, 1, 2, 2, 3});
    struct Case {
        int current;
        int group;
        int expected;
    };
    // Trace of {4, 2, 2}: row 4 belongs to group 3, so nothing is found forward. The search wraps
    // to row 0, skips rows 0 and 1 (group 1) and stops at row 2. For group 7 it passes every row
    // and gives -1.
    const QList<Case> cases = {
        {0, 1, 0}, {2, 2, 2}, {3, 2, 3}, // found going forward
        {3, 1, 0}, {4, 2, 2},            // only found from the first row
        {5, 3, 4}, {9, 1, 0},            // starting past the end
        {2, 7, -1}, {0, 7, -1},          // a group without rows: the search stops where it began
    };
    // The streamed text names the failing case, since the loop runs every case under one test.
    for (const Case &c : cases)
        EXPECT_EQ(TSelectInstanceModel::PositionOnGroup(rows, c.current, c.group), c.expected)
            << "from " << c.current << " for group " << c.group;
}

// The tree as text: name and mark of every node in tree order, a level deeper indented by ">".
QString dumpSelectTree(const TSelectInstanceModel &model)
{
    // An empty mark prints as "~", which is how grey marks appear in the expected strings.
    // Placeholder rows print as "ph" instead of their prompt text.
    QStringList parts;
    // A std::function rather than a plain lambda, so that walk can call itself for the children.
    std::function<void(const TSelectNode *, int)> walk = [&](const TSelectNode *node, int depth) {
        const QString mark = node->Mark.isEmpty() ? QStringLiteral("~") : node->Mark;
        parts.append(QString(depth, u'>') + (node->Level == TSelectLevel::Placeholder ? QStringLiteral("ph") : node->text()) +
                     u':' + mark);
        for (int i = 0; i < node->count(); ++i)
            walk(node->item(i), depth + 1);
    };
    // Groups are the roots at depth 0, so they get no ">" prefix.
    for (int i = 0; i < model.count(); ++i)
        walk(model.group(i), 0);
    return parts.join(u' ');
}

TEST(SelectInstanceModel, LoadPutsEveryTypeUnderItsGroupWhateverTheGroupOrder)
{
    // Each group row holds an id, a name and a count, and the counts here are 3, 2 and 1.
    TSelectInstanceModel model;
    // Groups in an order that makes the type search wrap around: 3 first, then 1 (behind it), then 2.
    const QList<TSelectGroupRow> groups = {{3, QStringLiteral("G3"), 3}, {1, QStringLiteral("G1"), 2}, {2, QStringLiteral("G2"), 1}};
    // T101 and T102 go to group 1, T103 to group 2 and T104 to group 3. The expected dump lists
    // G1, G2, G3, and every type gets one placeholder child.
    model.Load(groups, typeRows({1, 1, 2, 3}));
    EXPECT_EQ(dumpSelectTree(model), QStringLiteral("G1:0 >T101:0 >>ph:0 >T102:0 >>ph:0 G2:0 >T103:0 >>ph:0 "
                                                    "G3:0 >T104:0 >>ph:0"));
    const TSelectNode *t = model.group(0)->item(0);
    EXPECT_EQ(t->Data->Id, 101);
    EXPECT_EQ(t->Data->InstCount, 101);
    EXPECT_EQ(t->Data->Descript, QStringLiteral("D101"));
    EXPECT_EQ(t->Data->BaseTypeAlias, QStringLiteral("A101"));
    // The placeholder is a type's first child. It carries the type's id with an instance count of
    // 0, so it adds nothing to counts.
    const TSelectNode *ph = t->item(0);
    EXPECT_EQ(ph->text(), QStringLiteral("<выбрать экземпляры...>"));
    EXPECT_EQ(ph->Data->Id, 101);
    EXPECT_EQ(ph->Data->InstCount, 0);
    // 6 is the sum of the group rows' counts (3 + 2 + 1), not of the type counts, which would be
    // 101 + 102 + 103 + 104.
    EXPECT_EQ(model.TotalCount(), 6);
}

// G1 {T101 (picks a, b), T102}, G2 {T103}.
struct SelectTree {
    // The group counts are 10 and 4, so TotalCount is 14 in every test built on this tree.
    SelectTree()
    {
        model.Load({{1, QStringLiteral("G1"), 10}, {2, QStringLiteral("G2"), 4}}, typeRows({1, 1, 2}));
        // The picks are given as b then a, yet the dumps show a before b under T101.
        model.ReplacePicks(t1(), {{QStringLiteral("b"), 12}, {QStringLiteral("a"), 11}});
        // As the NewPicks test shows, ReplacePicks leaves the new picks checked and the type and
        // group grey. Unchecking both groups resets every mark to "0", so each case starts from
        // the same state.
        model.SetMark(model.group(0), SelectMark::Unchecked);
        model.SetMark(model.group(1), SelectMark::Unchecked);
    }
    // The accessors look the node up again on each call instead of caching it, since GetSelected
    // can remove children.
    TSelectNode *t1() const { return model.group(0)->item(0); }
    TSelectNode *t2() const { return model.group(0)->item(1); }
    TSelectNode *t3() const { return model.group(1)->item(0); }
    // Returns nullptr once the named pick has left T101, which the GetSelected test relies on.
    TSelectNode *pick(const QString &name) const
    {
        for (int i = 0; i < t1()->count(); ++i) {
            if (t1()->item(i)->text() == name)
                return t1()->item(i);
        }
        return nullptr;
    }
    TSelectInstanceModel model;
};

// A checked node passes its mark down to every child except placeholders. A parent takes its
// children's mark when they all agree and turns grey where they differ, as the expected dumps
// show.
TEST(SelectInstanceModel, MarksGoDownPastPlaceholdersAndUpTurningGreyWhereSiblingsDiffer)
{
    struct Step {
        std::function<TSelectNode *(SelectTree &)> node;
        QString mark;
    };
    struct Case {
        const char *name;
        QList<Step> steps;
        QString expected;
    };
    const auto g1 = [](SelectTree &m) { return m.model.group(0); };
    const auto t1 = [](SelectTree &m) { return m.t1(); };
    const auto t2 = [](SelectTree &m) { return m.t2(); };
    const auto t3 = [](SelectTree &m) { return m.t3(); };
    const auto a = [](SelectTree &m) { return m.pick(QStringLiteral("a")); };
    const auto b = [](SelectTree &m) { return m.pick(QStringLiteral("b")); };
    const auto ph1 = [](SelectTree &m) { return m.t1()->item(0); };
    // The marks here are the strings "1" and "0", the same values the dump prints. In the third
    // case T101 reads 1 while its placeholder stays 0, so placeholders do not count when a
    // parent's mark is worked out.
    const QList<Case> cases = {
        {"a group down, placeholders skipped", {{g1, "1"}},
         "G1:1 >T101:1 >>ph:0 >>a:1 >>b:1 >T102:1 >>ph:0 G2:0 >T103:0 >>ph:0"},
        {"one type of two: the group turns grey", {{t2, "1"}},
         "G1:~ >T101:0 >>ph:0 >>a:0 >>b:0 >T102:1 >>ph:0 G2:0 >T103:0 >>ph:0"},
        {"both types: the group takes the mark", {{t2, "1"}, {t1, "1"}},
         "G1:1 >T101:1 >>ph:0 >>a:1 >>b:1 >T102:1 >>ph:0 G2:0 >T103:0 >>ph:0"},
        {"all picks and the placeholder alike: up to the group", {{t2, "1"}, {a, "1"}, {b, "1"}, {ph1, "1"}},
         "G1:1 >T101:1 >>ph:1 >>a:1 >>b:1 >T102:1 >>ph:0 G2:0 >T103:0 >>ph:0"},
        {"one pick off: type and group grey", {{g1, "1"}, {b, "0"}},
         "G1:~ >T101:~ >>ph:0 >>a:1 >>b:0 >T102:1 >>ph:0 G2:0 >T103:0 >>ph:0"},
        {"a single type decides its group", {{t3, "1"}},
         "G1:0 >T101:0 >>ph:0 >>a:0 >>b:0 >T102:0 >>ph:0 G2:1 >T103:1 >>ph:0"},
    };
    // Each case gets a fresh tree so that the marks of one case cannot leak into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SelectTree fresh;
        for (const Step &s : c.steps)
            fresh.model.SetMark(s.node(fresh), s.mark);
        EXPECT_EQ(dumpSelectTree(fresh.model), c.expected);
    }
}

// ReplacePicks on an unchecked type checks the new picks and turns both the type and its group
// grey.
TEST(SelectInstanceModel, NewPicksTurnTheTypeAndItsGroupGrey)
{
    SelectTree s;
    TSelectInstanceModel &model = s.model;
    [[maybe_unused]] const auto t1 = [&s] { return s.t1(); };
    [[maybe_unused]] const auto t3 = [&s] { return s.t3(); };
    [[maybe_unused]] const auto pick = [&s](const QString &name) { return s.pick(name); };
    int changes = 0;
    // OnChanged fires whenever the model changes; the test only needs it to fire at least once.
    model.OnChanged = [&] { ++changes; };
    model.ReplacePicks(t3(), {{QStringLiteral("z"), 31}});
    // section(u' ', 7) drops the seven tokens of the G1 subtree (G1, T101, ph, a, b, T102, ph),
    // leaving G2 onward.
    EXPECT_EQ(dumpSelectTree(model).section(u' ', 7), QStringLiteral("G2:~ >T103:~ >>ph:0 >>z:1"));
    EXPECT_GT(changes, 0) << "the tree repaints";
    // CheckedPicks gives the name and id of every checked pick under the type.
    EXPECT_EQ(model.CheckedPicks(t3()), (QList<QPair<QString, int>>{{QStringLiteral("z"), 31}}));
    // New picks replace the old ones.
    model.ReplacePicks(t3(), {{QStringLiteral("y"), 32}});
    EXPECT_EQ(dumpSelectTree(model).section(u' ', 7), QStringLiteral("G2:~ >T103:~ >>ph:0 >>y:1"));
}

// Start: G1 is checked and pick b unchecked, so T101 turns grey with only a checked, T102 is
// checked and has no picks, and T103 is unchecked.
TEST(SelectInstanceModel, ResultsPicksInReverseOrderOrAllInstancesOfATypeWithoutPicks)
{
    SelectTree s;
    TSelectInstanceModel &model = s.model;
    [[maybe_unused]] const auto t1 = [&s] { return s.t1(); };
    [[maybe_unused]] const auto t3 = [&s] { return s.t3(); };
    [[maybe_unused]] const auto pick = [&s](const QString &name) { return s.pick(name); };
    model.SetMark(model.group(0), SelectMark::Checked);
    model.SetMark(pick(QStringLiteral("b")), SelectMark::Unchecked);
    QList<int> asked;
    const auto instancesOf = [&](int id) {
        asked.append(id);
        return QList<QPair<int, QString>>{{5, QStringLiteral("x")}, {7, QStringLiteral("y")}};
    };
    QList<int> percents;
    TSelectedInstances list;
    // A stale entry, expected to be gone from the result, since GetSelected clears the list first.
    list.push_back({QStringLiteral("old"), nullptr});
    // Returning false from the progress callback lets GetSelected go on; returning true stops it
    // (next test).
    ASSERT_TRUE(model.GetSelected(list, instancesOf, [&](int p) {
        percents.append(p);
        return false;
    }));
    QStringList texts;
    for (const auto &e : list)
        texts.append(e.Text);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("11"), QStringLiteral("5"), QStringLiteral("7")}))
        << "T101: the pick marked 1 only; T102 has no picks: all, by id; T103 unchecked";
    // Only T102 asks for all of its instances: T101 has picks of its own and T103 is unchecked.
    EXPECT_EQ(asked, QList<int>{102});
    // The percents come from i * 100 / 3 for three type nodes, integer division: 33, 66, 100.
    EXPECT_EQ(percents, (QList<int>{33, 66, 100})) << "once per type node";
    ASSERT_TRUE(list[0].Object);
    EXPECT_EQ(list[0].Object->IdInstance, 11);
    EXPECT_EQ(list[0].Object->IdBaseType, 101);
    EXPECT_EQ(list[0].Object->InstanceName, QStringLiteral("a"));
    EXPECT_EQ(list[0].Object->BaseTypeAlias, QStringLiteral("A101"));
    EXPECT_EQ(list[0].Object->BaseTypeName, QStringLiteral("T101"));
    EXPECT_EQ(list[2].Object->InstanceName, QStringLiteral("y"));
    // GetSelected deletes unchecked picks from the tree, while checked picks stay.
    EXPECT_EQ(pick(QStringLiteral("b")), nullptr) << "the unchecked pick left the tree";
    EXPECT_NE(pick(QStringLiteral("a")), nullptr);

    // Reverse tree order of several picks; a grey type counts as chosen.
    model.ReplacePicks(t3(), {{QStringLiteral("p"), 41}, {QStringLiteral("q"), 42}, {QStringLiteral("r"), 43}});
    model.SetMark(model.group(0), SelectMark::Unchecked);
    // An empty progress function is accepted, and the list from the first call is replaced, not
    // appended to.
    ASSERT_TRUE(model.GetSelected(list, instancesOf, {}));
    texts.clear();
    for (const auto &e : list)
        texts.append(e.Text);
    EXPECT_EQ(t3()->Mark, SelectMark::Grey);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("43"), QStringLiteral("42"), QStringLiteral("41")}));
}

// A progress callback that returns true on its first call stops GetSelected. The call returns
// false, the list ends up empty, and the picks are left untouched.
TEST(SelectInstanceModel, AProgressThatStopsAtOnceGivesNothing)
{
    SelectTree s;
    TSelectInstanceModel &model = s.model;
    [[maybe_unused]] const auto t1 = [&s] { return s.t1(); };
    [[maybe_unused]] const auto t3 = [&s] { return s.t3(); };
    [[maybe_unused]] const auto pick = [&s](const QString &name) { return s.pick(name); };
    model.SetMark(model.group(0), SelectMark::Checked);
    TSelectedInstances list;
    list.push_back({QStringLiteral("old"), nullptr});
    int calls = 0;
    EXPECT_FALSE(model.GetSelected(list, [](int) { return QList<QPair<int, QString>>{{1, QStringLiteral("x")}}; },
                                   [&](int) { return ++calls > 0; }));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(calls, 1);
    EXPECT_NE(pick(QStringLiteral("a")), nullptr);
}

// A type without picks counts its whole instance count, and a type with picks counts only its
// checked picks. TotalCount stays at 10 + 4 = 14 whatever is checked.
TEST(SelectInstanceModel, FooterCountsChosenInstances)
{
    struct Case {
        const char *name;
        std::function<void(SelectTree &)> act;
        int chosen;
    };
    const QList<Case> cases = {
        {"nothing checked", [](SelectTree &) {}, 0},
        {"a type without picks counts whole", [](SelectTree &m) { m.model.SetMark(m.t2(), "1"); }, 102},
        {"a type with picks counts its checked picks", [](SelectTree &m) { m.model.SetMark(m.t1(), "1"); }, 2},
        {"one pick unchecked", [](SelectTree &m) {
             // T101 is checked with both picks, and then pick a alone is unchecked, leaving b, a
             // count of 1.
             m.model.SetMark(m.t1(), "1");
             m.model.SetMark(m.pick(QStringLiteral("a")), "0");
         }, 1},
        {"everything", [](SelectTree &m) {
             // Checking both groups gives 2 picks under T101, plus 102 for T102 and 103 for T103,
             // neither of which has picks.
             m.model.SetMark(m.model.group(0), "1");
             m.model.SetMark(m.model.group(1), "1");
         }, 2 + 102 + 103},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SelectTree fresh;
        c.act(fresh);
        EXPECT_EQ(fresh.model.ChosenCount(), c.chosen);
        EXPECT_EQ(fresh.model.TotalCount(), 14);
    }
}

// ---- the frame over the reference database

class SelectInstanceFrame : public ::testing::Test {
protected:
    // Both registry variables must point at files in the temporary directory before the server
    // library is registered. The suite then connects one admin connection, loads the demo script
    // and builds a Tdm over that connection, and every test shares all three.
    static void SetUpTestSuite()
    {
        registryDir = std::make_unique<QTemporaryDir>();
        qputenv("QV_CLASS_REGISTRY_FILE", registryDir->filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        qputenv("QV_REGISTRY_FILE", registryDir->filePath(QStringLiteral("registry.ini")).toLocal8Bit());
        ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), qv::com::S_OK);
        admin = std::make_unique<qv::data::Connection>();
        shelltest::connect(*admin);
        admin->execute(DemoScript());
        data = std::make_unique<Tdm>(*admin);
    }
    static void TearDownTestSuite()
    {
        // The Tdm is released before the connection it was built over.
        data.reset();
        admin.reset();
        registryDir.reset();
    }
    void TearDown() override
    {
        // The hooks capture the locals of the test that set them, so they are cleared after each
        // test.
        NeighbourServices().SelectInstances = nullptr;
        OnSelectInstancesShown = nullptr;
    }
    static QVariant sql(const QString &text, const QVariantList &values = {})
    {
        return shelltest::sqlValue(*admin, text, values);
    }
    // Looks only at groups and types, never at picks, and gives nullptr when no node has that
    // level and id.
    static TSelectNode *findNode(TSelectInstanceModel &model, TSelectLevel level, int id)
    {
        for (int g = 0; g < model.count(); ++g) {
            TSelectNode *group = model.group(g);
            if (level == TSelectLevel::Group && group->Data->Id == id)
                return group;
            for (int t = 0; t < group->count(); ++t) {
                if (level == TSelectLevel::Type && group->item(t)->Data->Id == id)
                    return group->item(t);
            }
        }
        return nullptr;
    }

    // The members are static and live for the whole suite, so rows a test inserts stay in the
    // database until it deletes them.
    static std::unique_ptr<QTemporaryDir> registryDir;
    static std::unique_ptr<qv::data::Connection> admin;
    static std::unique_ptr<Tdm> data;
};
std::unique_ptr<QTemporaryDir> SelectInstanceFrame::registryDir;
std::unique_ptr<qv::data::Connection> SelectInstanceFrame::admin;
std::unique_ptr<Tdm> SelectInstanceFrame::data;

// The same type id that the SQL below writes as the literal 3.
constexpr int DemoArticleType = 3;

// The tree loaded while its window does not paint (a window being opened or arranged) paints again with
// its window: it stayed locked, and showed blank rows, once the window painted again.
TEST_F(SelectInstanceFrame, ATreeLoadedWhileItsWindowDoesNotPaintPaintsWithIt)
{
    // The window owns the frame as its parent, so the frame is deleted along with it.
    QWidget window;
    auto *frame = new TfrmSelectInstance(&window, admin.get());
    // The tree is loaded while painting is off for the whole window. Both the tree and its
    // viewport must take updates again once the window turns them back on.
    window.setUpdatesEnabled(false);
    frame->LoadTree();
    window.setUpdatesEnabled(true);
    EXPECT_TRUE(frame->Tree()->updatesEnabled());
    EXPECT_TRUE(frame->Tree()->view()->viewport()->updatesEnabled());
}

TEST_F(SelectInstanceFrame, TreeHoldsOnlyGroupsAndTypesWithInstancesWithTheirCounts)
{
    // A group of the test's own: a type with three instances, one without any; and a group with no
    // instances at all.
    const int full = sql("insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal) values ('Выбор: полная', 9) "
                         "returning IdBaseTypeGroup").toInt();
    const int empty = sql("insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal) values ('Выбор: пустая', 10) "
                          "returning IdBaseTypeGroup").toInt();
    const QString newType = QStringLiteral("insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, "
                                           "BaseTypeDescript, Ordinal) values (:g, :n, :a, 'Описание', 1) returning IdBaseType");
    const int used = sql(newType, {full, QStringLiteral("Выбор с экземплярами"), QStringLiteral("SelUsed")}).toInt();
    const int unused = sql(newType, {full, QStringLiteral("Выбор без экземпляров"), QStringLiteral("SelUnused")}).toInt();
    const int lonely = sql(newType, {empty, QStringLiteral("Выбор в пустой"), QStringLiteral("SelLonely")}).toInt();
    // Instances are inserted as Третий, Первый, Второй. Ids rise in that order, so the result by
    // id at the end keeps this order, not alphabetical order.
    for (const char *name : {"Третий", "Первый", "Второй"})
        sql("insert into MD_Instances (IdBaseType, InstanceName) values (:t, :n)", {used, QString::fromUtf8(name)});

    TfrmSelectInstance frame(nullptr, admin.get());
    frame.LoadTree();
    TSelectInstanceModel &model = frame.Model();
    // Groups and types with no instances are left out of the tree altogether.
    EXPECT_EQ(findNode(model, TSelectLevel::Group, empty), nullptr);
    EXPECT_EQ(findNode(model, TSelectLevel::Type, unused), nullptr);
    EXPECT_EQ(findNode(model, TSelectLevel::Type, lonely), nullptr);
    TSelectNode *group = findNode(model, TSelectLevel::Group, full);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->count(), 1);
    // The group's count is the sum of its types' counts: 3 + 0.
    EXPECT_EQ(group->Data->InstCount, 3);
    TSelectNode *type = findNode(model, TSelectLevel::Type, used);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Data->InstCount, 3);
    EXPECT_EQ(type->Data->BaseTypeAlias, QStringLiteral("SelUsed"));
    EXPECT_EQ(type->Data->Descript, QStringLiteral("Описание"));

    // Every count agrees with the instances visible.
    for (const TSelectNode *t : model.TypeNodes())
        EXPECT_EQ(t->Data->InstCount, sql("select count(*) from vw_APP_InterfaceInstances where IdBaseType = :t", {t->Data->Id}).toInt())
            << t->text().toStdString();
    EXPECT_EQ(model.TotalCount(), sql("select count(*) from vw_APP_InterfaceInstances i join vw_MD_BaseTypes t "
                                      "on t.IdBaseType = i.IdBaseType").toInt());

    // The widget shows the model: group image, type image, placeholder, columns, footer.
    qv::grid::TreeListNode *shown = frame.TreeNodeOf(type);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(1), QStringLiteral("Выбор с экземплярами"));
    EXPECT_EQ(shown->value(2).toInt(), 3);
    EXPECT_EQ(shown->text(0), QStringLiteral("0"));
    EXPECT_EQ(shown->imageIndex(), 51);
    EXPECT_EQ(frame.TreeNodeOf(group)->imageIndex(), 47);
    ASSERT_EQ(shown->count(), 1);
    EXPECT_EQ(shown->item(0)->text(1), QStringLiteral("<выбрать экземпляры...>"));
    EXPECT_EQ(shown->item(0)->imageIndex(), -1);
    EXPECT_EQ(frame.ChosenFooter(), QStringLiteral("0"));
    // The total footer is formatted with the current locale, so large counts may carry group
    // separators.
    EXPECT_EQ(frame.TotalFooter(), QLocale().toString(model.TotalCount()));

    // A checked type without picks gives all its instances, by id.
    model.SetMark(type, SelectMark::Checked);
    EXPECT_EQ(shown->text(0), QStringLiteral("1"));
    EXPECT_EQ(frame.TreeNodeOf(group)->text(0), QStringLiteral("1"));
    EXPECT_EQ(frame.ChosenFooter(), QStringLiteral("3"));
    TSelectedInstances list;
    QList<int> percents;
    // The frame passes itself to the progress callback as the sender.
    ASSERT_TRUE(frame.GetSelectedInstances(list, [&](TfrmSelectInstance *sender, int p) {
        EXPECT_EQ(sender, &frame);
        percents.append(p);
        return false;
    }));
    // The frame reports progress once per type node.
    EXPECT_EQ(percents.size(), model.TypeNodes().size());
    ASSERT_EQ(list.size(), 3u);
    QStringList names;
    int previous = 0;
    for (const auto &e : list) {
        names.append(e.Object->InstanceName);
        // The ids must strictly rise, and each entry's text is its id.
        EXPECT_GT(e.Object->IdInstance, previous);
        EXPECT_EQ(e.Text, QString::number(e.Object->IdInstance));
        previous = e.Object->IdInstance;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Третий"), QStringLiteral("Первый"), QStringLiteral("Второй")}));

    // Instances go first, then types, then groups, so no row is deleted while another still refers
    // to it.
    sql("delete from MD_Instances where IdBaseType = :t", {used});
    sql("delete from MD_BaseTypes where IdBaseType in (:a, :b, :c)", {used, unused, lonely});
    sql("delete from MD_BaseTypeGroups where IdBaseTypeGroup in (:a, :b)", {full, empty});
}

TEST_F(SelectInstanceFrame, TheBrowseViewOfATypeComesFromItsFirstMenuEntry)
{
    TfrmSelectInstance frame(nullptr, admin.get());
    // BTForBrowse must match the BTforBrowse of the lowest-id TfmMetaData menu entry whose
    // parameter is the type, with NULL read as 0. An unknown type such as -5 also gives 0.
    EXPECT_EQ(frame.BTForBrowse(DemoArticleType),
              sql("select coalesce(BTforBrowse, 0) from APP_MenuEntry where ClassFormParam = 3 "
                  "and ClassFormName = 'TfmMetaData' order by IdMenuEntry limit 1").toInt());
    EXPECT_NE(frame.BTForBrowse(DemoArticleType), 0) << "the demo's \"Статьи\" entry names its view";
    EXPECT_EQ(frame.BTForBrowse(-5), 0);
}

TEST_F(SelectInstanceFrame, PickingReplacesThePicksAndACancelKeepsThem)
{
    TfrmSelectInstance frame(nullptr, admin.get());
    frame.LoadTree();
    TSelectNode *type = findNode(frame.Model(), TSelectLevel::Type, DemoArticleType);
    ASSERT_NE(type, nullptr);
    const int first = sql("select min(IdInstance) from MD_Instances where IdBaseType = 3").toInt();
    const int last = sql("select max(IdInstance) from MD_Instances where IdBaseType = 3").toInt();
    // An answer of 1 accepts the browse and returns two picks; -1 cancels it and leaves List as
    // given.
    int answer = 1;
    QString caption, prompt;
    TChosenInstances given;
    int view = -1;
    NeighbourServices().SelectInstances = [&](int BTforBrowse, const QString &Caption, const QString &Prompt,
                                              TChosenInstances &List, int IdBaseType, bool AllowCreate, bool MultiSelect,
                                              int IdInstance) {
        view = BTforBrowse;
        caption = Caption;
        prompt = Prompt;
        given = List;
        EXPECT_EQ(IdBaseType, DemoArticleType);
        EXPECT_FALSE(AllowCreate);
        EXPECT_TRUE(MultiSelect);
        EXPECT_EQ(IdInstance, 0);
        if (answer == 1)
            List = {{QStringLiteral("Последняя"), last}, {QStringLiteral("Первая"), first}};
        return answer;
    };
    // The first browse starts from an empty list, since the type has no picks yet. Accepting it
    // makes the type and its group grey, with a placeholder plus two picks.
    frame.PickInstances(type);
    EXPECT_EQ(view, frame.BTForBrowse(DemoArticleType));
    EXPECT_EQ(caption, QStringLiteral("Экспорт данных"));
    EXPECT_EQ(prompt, QStringLiteral("Выберите объекты типа \"") + type->Data->Name + QStringLiteral("\" для экспорта"));
    EXPECT_TRUE(given.isEmpty());
    EXPECT_EQ(type->Mark, SelectMark::Grey);
    EXPECT_EQ(type->Parent->Mark, SelectMark::Grey);
    ASSERT_EQ(type->count(), 3);
    EXPECT_EQ(frame.TreeNodeOf(type)->count(), 3);
    // A grey row shows a null value in the mark column, not "0" or "1".
    EXPECT_TRUE(frame.TreeNodeOf(type)->value(0).isNull()) << "grey";
    EXPECT_EQ(frame.ChosenFooter(), QStringLiteral("2"));

    // Unchecking a pick through the tree; the next browse gets only the checked one.
    qv::grid::TreeListNode *shownPick = frame.TreeNodeOf(type)->item(1);
    ASSERT_EQ(shownPick->text(1), QStringLiteral("Первая"));
    QAbstractItemModel *itemModel = frame.Tree()->treeModel();
    // Unchecking through the Qt model with CheckStateRole reaches the model's mark and updates the
    // footer.
    itemModel->setData(frame.Tree()->indexOf(shownPick), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(type->item(1)->Mark, SelectMark::Unchecked);
    EXPECT_EQ(frame.ChosenFooter(), QStringLiteral("1"));
    answer = -1;
    frame.PickInstances(type);
    // The next browse is handed only the checked picks, and cancelling it leaves all three rows in
    // place.
    EXPECT_EQ(given, (TChosenInstances{{QStringLiteral("Последняя"), last}}));
    EXPECT_EQ(type->count(), 3) << "a cancelled browse leaves the picks";

    // The name column's button works on the placeholder only; a double click on a pick opens its card,
    // view-only.
    const auto editable = [&](qv::grid::TreeListNode *node, int column) {
        bool allow = true;
        frame.Tree()->OnEditing(frame.Tree(), frame.Tree()->indexOf(node).siblingAtColumn(column), allow);
        return allow;
    };
    EXPECT_TRUE(editable(frame.TreeNodeOf(type)->item(0), 1));
    EXPECT_FALSE(editable(frame.TreeNodeOf(type), 1));
    EXPECT_FALSE(editable(shownPick, 1));
    EXPECT_FALSE(editable(shownPick, 2));
    EXPECT_TRUE(editable(shownPick, 0));
    QList<QList<int>> cards;
    // The hook records the instance, the type and the view-only flag of each card that is opened.
    NeighbourServices().ShowInstanceCardModal = [&](int IdInstance, int IdBaseType, const QList<TDefaultValue *> *,
                                                    bool ViewOnly) {
        cards.append({IdInstance, IdBaseType, ViewOnly ? 1 : 0});
        return IdInstance;
    };
    emit frame.Tree()->nodeDoubleClicked(frame.Tree()->indexOf(frame.TreeNodeOf(type)->item(2)));
    // Cleared right away, since TearDown clears only SelectInstances and OnSelectInstancesShown.
    NeighbourServices().ShowInstanceCardModal = nullptr;
    EXPECT_EQ(cards, (QList<QList<int>>{{last, DemoArticleType, 1}}));

    // The result removes the unchecked pick from the tree.
    TSelectedInstances list;
    // No progress callback here. The result holds only the checked pick and deletes the unchecked
    // one from both the model and the widget.
    ASSERT_TRUE(frame.GetSelectedInstances(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Object->IdInstance, last);
    EXPECT_EQ(type->count(), 2);
    EXPECT_EQ(frame.TreeNodeOf(type)->count(), 2);
}

TEST_F(SelectInstanceFrame, DialogOnTheDemoWithPicksAndGreyMarks)
{
    const int first = sql("select min(IdInstance) from MD_Instances where IdBaseType = 3").toInt();
    NeighbourServices().SelectInstances = [&](int, const QString &, const QString &, TChosenInstances &List, int, bool,
                                              bool, int) {
        // The browse hook returns two picks of the demo type, using ids taken from the lowest
        // instance id.
        List = {{QStringLiteral("Первая статья"), first}, {QStringLiteral("Вторая статья"), first + 1}};
        return 1;
    };
    bool shown = false;
    // Called once the dialog is up. It picks, unchecks one of the two picks so the type stays
    // grey, expands every group and focuses the type.
    OnSelectInstancesShown = [&](TfrmSelectInstance &frame, QDialog &dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Выбор экземпляров"));
        TSelectNode *type = findNode(frame.Model(), TSelectLevel::Type, DemoArticleType);
        ASSERT_NE(type, nullptr);
        frame.PickInstances(type);
        frame.Model().SetMark(type->item(2), SelectMark::Unchecked);
        for (int g = 0; g < frame.Model().count(); ++g)
            frame.TreeNodeOf(frame.Model().group(g))->setExpanded(true);
        frame.Tree()->setFocusedTreeNode(frame.TreeNodeOf(type));
        // A zero-delay timer defers the screenshot until the dialog's event loop is running.
        // processEvents flushes pending paints before the capture, and accept then ends the
        // dialog.
        QTimer::singleShot(0, &dialog, [&dialog] {
            QApplication::processEvents();
            EXPECT_FALSE(qvtest::saveScreenshot(&dialog, QStringLiteral("selectinstances_demo")).isEmpty());
            dialog.accept();
        });
    };
    TSelectedInstances list;
    // An accepted dialog returns true with only the checked pick of the grey type.
    ASSERT_TRUE(SelectInstancesDialog(list));
    EXPECT_TRUE(shown);
    ASSERT_EQ(list.size(), 1u) << "only the checked pick of the grey type";
    EXPECT_EQ(list[0].Object->IdBaseType, DemoArticleType);

    // The reject is also deferred through the event loop. A rejected dialog returns false and
    // leaves the cleared list empty.
    OnSelectInstancesShown = [](TfrmSelectInstance &, QDialog &dialog) { QTimer::singleShot(0, &dialog, &QDialog::reject); };
    list.clear();
    EXPECT_FALSE(SelectInstancesDialog(list));
    EXPECT_TRUE(list.empty());
}

} // namespace
