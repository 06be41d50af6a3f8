// The page-template copy against the reference database: markers, copied and shared items, the source
// left as it was, and one transaction that leaves nothing behind when it fails.

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/storedproc.h"
#include "shell/datamodule/tdm.h"
#include "shell/datamodule/tpagetemplatecopy.h"
#include "shelldbtest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace shelltest;

namespace {

// A pattern: template "Шаблон <INPUT_NAME> страница" / "Tpl<INPUT_ALIAS>" (priority 7) on a marked root
// container with a marked slot (markers twice in its presentation), a shared slot, a marked child that
// holds a marked grandchild, and a shared container that holds a shared slot and a marked slot.
class PageCopyTest : public ::testing::Test {
protected:
    PageCopyTest()
    {
        connect(connection);
        // The static counter gives each fixture a distinct alias prefix, e.g. "Pc1_" and then
        // "Pc2_", so rows left in the database by earlier tests do not collide with new ones; the
        // fixture deletes no rows.
        static int counter = 0;
        p = QStringLiteral("Pc%1_").arg(++counter);
        // The root carries markers in its name, alias and presentation; the tests expect all three
        // replaced in a copy.
        root = container(QStringLiteral("Корень <INPUT_NAME>"), p + QStringLiteral("Root<INPUT_ALIAS>"),
                         QStringLiteral("<p><INPUT_NAME>|<INPUT_ALIAS></p>"));
        child = container(QStringLiteral("Дочерний"), p + QStringLiteral("Child<INPUT_ALIAS>"), QVariant());
        grandchild = container(QStringLiteral("Внук <INPUT_NAME>"), p + QStringLiteral("Deep<INPUT_ALIAS>"), QVariant());
        // The shared container and the plain slot have no marker in their aliases, and the tests
        // expect them reused rather than copied. Plain keeps its <INPUT_NAME> presentation
        // unchanged even though it holds a marker.
        shared = container(QStringLiteral("Общий"), p + QStringLiteral("Shared"), QStringLiteral("<aside/>"));
        marked = slot(QStringLiteral("Слот <INPUT_NAME>"), p + QStringLiteral("Slot<INPUT_ALIAS>"),
                      QStringLiteral("<a href=\"<INPUT_ALIAS>\"><INPUT_NAME></a><b><INPUT_ALIAS>:<INPUT_NAME></b>"));
        plain = slot(QStringLiteral("Обычный"), p + QStringLiteral("plain"), QStringLiteral("<INPUT_NAME>"));
        // This slot has a marker in its alias but sits only in the shared container, and the tests
        // expect it to stay as it is because that container is reused.
        sharedMarked = slot(QStringLiteral("В общем"), p + QStringLiteral("InShared<INPUT_ALIAS>"), QVariant());
        link(root, marked);
        link(root, plain);
        nest(root, child);
        nest(root, shared);
        nest(child, grandchild);
        link(shared, plain);
        link(shared, sharedMarked);
        pattern = page(QStringLiteral("Шаблон <INPUT_NAME> страница"), p + QStringLiteral("Tpl<INPUT_ALIAS>"), root, 7);
        // The bare template has no root container and no priority; both are bound as null
        // QVariants.
        bare = page(QStringLiteral("Простой"), p + QStringLiteral("bare"), QVariant(), QVariant());
    }
    // Only the failure trigger is dropped, and "if exists" covers tests that never created it or
    // already dropped it.
    ~PageCopyTest() override { sql(QStringLiteral("drop trigger if exists pagecopy_fail on PG_Containers")); }

    QVariant sql(const QString &text, const QVariantList &values = {}) { return sqlValue(connection, text, values); }
    // Returns the new IdContainer read from the insert's returning clause; slot and page below
    // work the same way.
    int container(const QString &name, const QString &alias, const QVariant &presentation)
    {
        return sql(QStringLiteral("insert into PG_Containers (ContainerName, ContainerAlias, Presentation) "
                                  "values (:n, :a, :p) returning IdContainer"),
                   {name, alias, presentation})
            .toInt();
    }
    int slot(const QString &name, const QString &alias, const QVariant &presentation)
    {
        return sql(QStringLiteral("insert into PG_Slots (SlotName, SlotAlias, Presentation) values (:n, :a, :p) "
                                  "returning IdSlot"),
                   {name, alias, presentation})
            .toInt();
    }
    int page(const QString &name, const QString &alias, const QVariant &rootId, const QVariant &priority)
    {
        return sql(QStringLiteral("insert into PG_PagesTemplates (IdContainer, TemplateName, TemplateDesc, TemplateAlias, "
                                  "FileName, Priority, Enabled) values (:c, :n, 'Описание', :a, 'x.html', :p, true) "
                                  "returning IdTemplate"),
                   {rootId, name, alias, priority})
            .toInt();
    }
    // Links go through the stored procedures rather than direct inserts, so ordinals come from
    // them; the trailing 0 is passed as the procedures take it.
    void link(int c, int s)
    {
        sql(QStringLiteral("select sp_PG_ContainersSlots(:c, :s, 0)"), {c, s});
    }
    void nest(int c, int d)
    {
        sql(QStringLiteral("select sp_PG_ContainerRelations(:c, :d, 0)"), {c, d});
    }
    // The tree below a container as text: "alias[name|presentation](slots)(children)", ordered.
    QString tree(const QVariant &id)
    {
        // A null or empty id yields "-" instead of running the query.
        if (qv::isNullOrEmpty(id))
            return QStringLiteral("-");
        // The recursive query walks PG_ContainerRelations down from the given container and builds
        // each path from zero-padded ordinals: the root is '', its first child '/001', that
        // child's first child '/001/001'. Ordering by path makes the text deterministic. A null
        // presentation is printed as NULL, so the expected strings can tell null from empty.
        return sql(QStringLiteral(
                       "with recursive t(id, path) as (select :c::integer, ''::text union all "
                       "select r.IdContainerChild, t.path || '/' || lpad(r.Ordinal::text, 3, '0') "
                       "from PG_ContainerRelations r join t on r.IdContainer = t.id) "
                       "select string_agg(t.path || ' ' || c.ContainerAlias || '[' || c.ContainerName || '|' || "
                       "coalesce(c.Presentation, 'NULL') || '](' || coalesce((select string_agg(s.SlotAlias || '[' || "
                       "s.SlotName || '|' || coalesce(s.Presentation, 'NULL') || ']', ',' order by cs.Ordinal) "
                       "from PG_ContainersSlots cs join PG_Slots s on s.IdSlot = cs.IdSlot "
                       "where cs.IdContainer = c.IdContainer), '') || ')', E'\\n' order by t.path) "
                       "from t join PG_Containers c on c.IdContainer = t.id"),
                   {id})
            .toString();
    }
    int count(const QString &table) { return sql(QStringLiteral("select count(*) from ") + table).toInt(); }
    // Row counts of the five tables the copy writes, in a fixed order, so the before and after
    // lists can be compared as a whole.
    QList<int> counts()
    {
        QList<int> result;
        for (const char *table : {"PG_Containers", "PG_Slots", "PG_ContainerRelations", "PG_ContainersSlots", "PG_PagesTemplates"})
            result << count(QString::fromLatin1(table));
        return result;
    }
    // The column name is concatenated into the SQL text, so only the fixed column names the tests
    // pass belong here.
    QVariant templateValue(int id, const QString &column)
    {
        return sql(QStringLiteral("select ") + column + QStringLiteral(" from PG_PagesTemplates where IdTemplate = :i"), {id});
    }

    qv::data::Connection connection;
    QString p;
    int root = 0, child = 0, grandchild = 0, shared = 0, marked = 0, plain = 0, sharedMarked = 0, pattern = 0, bare = 0;
    // The data module shares the fixture's connection, so its transaction and the helper queries
    // run on the same session.
    Tdm data{connection};
};

} // namespace

TEST_F(PageCopyTest, NamesAliasesAndRootContainers)
{
    struct Case {
        const char *what;
        int *source;
        QString newName, newAlias;
        QString name, alias;
        QVariant priority;
        bool hasRoot;
    };
    // Case 1 replaces "<INPUT_NAME>" inside text, giving "Шаблон Спорт страница". In case 2 a
    // source without markers takes the new values whole, without the p prefix. In case 3 the
    // lower-case marker is left as it is, and the "<INPUT_ALIAS>" in the new alias is inserted
    // literally: "Tpl<INPUT_ALIAS>" with "<INPUT_ALIAS>x" becomes "Tpl<INPUT_ALIAS>x".
    const std::vector<Case> cases = {
        {"markers with text around", &pattern, QStringLiteral("Спорт"), QStringLiteral("sport"),
         QStringLiteral("Шаблон Спорт страница"), p + QStringLiteral("Tplsport"), 7, true},
        {"no marker gives the new name and alias", &bare, QStringLiteral("Новый"), QStringLiteral("newbare"),
         QStringLiteral("Новый"), QStringLiteral("newbare"), QVariant(), false},
        {"markers are case-sensitive in the new values too", &pattern, QStringLiteral("<input_name>"),
         QStringLiteral("<INPUT_ALIAS>x"), QStringLiteral("Шаблон <input_name> страница"),
         p + QStringLiteral("Tpl<INPUT_ALIAS>x"), 7, true},
    };
    for (const Case &c : cases) {
        const int id = data.CopyPageTemplate(*c.source, c.newName, c.newAlias);
        ASSERT_GT(id, 0) << c.what;
        EXPECT_EQ(templateValue(id, QStringLiteral("TemplateName")).toString(), c.name) << c.what;
        EXPECT_EQ(templateValue(id, QStringLiteral("TemplateAlias")).toString(), c.alias) << c.what;
        const QVariant priority = templateValue(id, QStringLiteral("Priority"));
        // The priority is normalised to an int or an invalid QVariant so it compares with the
        // case's 7 or QVariant().
        EXPECT_EQ(qv::isNullOrEmpty(priority) ? QVariant() : QVariant(priority.toInt()), c.priority) << c.what;
        // A copy has a root container exactly when its source has one.
        EXPECT_EQ(qv::isNullOrEmpty(templateValue(id, QStringLiteral("IdContainer"))), !c.hasRoot) << c.what;
        // Not set by the copy: no description, file name, disabled.
        EXPECT_TRUE(qv::isNullOrEmpty(templateValue(id, QStringLiteral("TemplateDesc")))) << c.what;
        EXPECT_TRUE(qv::isNullOrEmpty(templateValue(id, QStringLiteral("FileName")))) << c.what;
        EXPECT_FALSE(templateValue(id, QStringLiteral("Enabled")).toBool()) << c.what;
    }
    // The copy leaves its page dataset closed after a successful run.
    EXPECT_FALSE(data.PageTemplateCopy().spPage->active());
}

TEST_F(PageCopyTest, ARootContainerOfZeroIsCopiedAsNull)
{
    TPageTemplateCopy &copy = data.PageTemplateCopy();
    // The page query is replaced with one that reports 0 as the root container, and IdPage is
    // given an integer type so the template id binds as a number.
    copy.spPage->setSql({QStringLiteral("SELECT TemplateName, TemplateAlias, Priority, 0 AS IdContainer "
                                        "FROM vw_APP_PG_PagesTemplates WHERE IdTemplate = :IdPage")});
    copy.spPage->parameters().paramByName(u"IdPage")->setDataType(qv::data::FieldType::Integer);
    const int id = data.CopyPageTemplate(pattern, QStringLiteral("Ноль"), QStringLiteral("zero"));
    // The copy must bind Null, not 0, to the new page's @IdContainer, and the stored row must have
    // no root.
    EXPECT_TRUE(qv::isNull(copy.spNewPage->parameters().paramByName(u"@IdContainer")->value()));
    EXPECT_TRUE(qv::isNullOrEmpty(templateValue(id, QStringLiteral("IdContainer"))));
}

TEST_F(PageCopyTest, MarkedItemsAreCopiedSharedOnesReusedAndTheSourceStaysAsItWas)
{
    // The source trees are taken before two copies are made, so the checks below prove that
    // copying changes neither the source nor the shared subtree.
    const QString before = tree(root);
    const QString sharedBefore = tree(shared);
    const int first = data.CopyPageTemplate(pattern, QStringLiteral("Спорт"), QStringLiteral("sport"));
    const int second = data.CopyPageTemplate(pattern, QStringLiteral("Наука"), QStringLiteral("science"));
    EXPECT_EQ(tree(root), before);
    EXPECT_EQ(tree(shared), sharedBefore);

    // In the copy, the root, the marked slot, the child and the grandchild have every marker
    // replaced, including both markers in the slot's presentation. Plain, the shared container and
    // its slots appear unchanged, as the same rows.
    const QString expected = QStringLiteral(
        " %1Rootsport[Корень Спорт|<p>Спорт|sport</p>](%1Slotsport[Слот Спорт|<a href=\"sport\">Спорт</a><b>sport:Спорт</b>],"
        "%1plain[Обычный|<INPUT_NAME>])\n"
        "/001 %1Childsport[Дочерний|NULL]()\n"
        "/001/001 %1Deepsport[Внук Спорт|NULL]()\n"
        "/002 %1Shared[Общий|<aside/>](%1plain[Обычный|<INPUT_NAME>],%1InShared<INPUT_ALIAS>[В общем|NULL])")
                                 .arg(p);
    const QVariant firstRoot = templateValue(first, QStringLiteral("IdContainer"));
    EXPECT_EQ(tree(firstRoot), expected);
    QString science = expected;
    // The second copy's expectation is the first with "sport" and "Спорт" swapped for "science"
    // and "Наука".
    science.replace(QStringLiteral("sport"), QStringLiteral("science")).replace(QStringLiteral("Спорт"), QStringLiteral("Наука"));
    const QVariant secondRoot = templateValue(second, QStringLiteral("IdContainer"));
    EXPECT_EQ(tree(secondRoot), science);
    EXPECT_NE(firstRoot.toInt(), secondRoot.toInt());
    EXPECT_NE(firstRoot.toInt(), root);
    // The shared slot and container are the same rows in all three trees.
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PG_ContainersSlots where IdSlot = :s"), {plain}).toInt(), 4);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PG_ContainerRelations where IdContainerChild = :c"), {shared}).toInt(), 3);
}

TEST_F(PageCopyTest, AFailureAtTheThirdContainerLeavesNoRowOfTheCopy)
{
    // The trigger rejects a container whose name starts with "Внук " and whose alias holds no
    // marker. The fixture inserted the source grandchild before the trigger existed and with a
    // marker, so only the copied grandchild, the third container inserted after root and child,
    // fails.
    sql(QStringLiteral("create or replace function pagecopy_fail() returns trigger language plpgsql as $$ begin "
                       "if new.ContainerName like 'Внук %' and new.ContainerAlias not like '%<INPUT_ALIAS>%' then "
                       "raise exception 'Третий контейнер не сохранен'; end if; return new; end $$"));
    sql(QStringLiteral("create trigger pagecopy_fail before insert on PG_Containers for each row execute function pagecopy_fail()"));
    // Counts are taken after the trigger is created, so the comparison covers only rows the copy
    // itself might leave.
    const QList<int> before = counts();
    QString message;
    try {
        data.CopyPageTemplate(pattern, QStringLiteral("Сбой"), QStringLiteral("fail"));
    } catch (const qv::Exception &e) {
        message = e.message();
    }
    EXPECT_THAT(message.toStdString(), ::testing::HasSubstr("Третий контейнер не сохранен"));
    // The failed copy must not leave its transaction open on the connection.
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(counts(), before);
    TPageTemplateCopy &copy = data.PageTemplateCopy();
    // All five procedures' datasets must be closed after the failure.
    for (qv::data::DataSet *ds : {static_cast<qv::data::DataSet *>(copy.spPage), static_cast<qv::data::DataSet *>(copy.spCont),
                                  static_cast<qv::data::DataSet *>(copy.spSlot), static_cast<qv::data::DataSet *>(copy.spContChild),
                                  static_cast<qv::data::DataSet *>(copy.spSlotChild)})
        EXPECT_FALSE(ds->active()) << ds->objectName().toStdString();
    // The connection goes on working: the next copy succeeds.
    sql(QStringLiteral("drop trigger pagecopy_fail on PG_Containers"));
    // A copy made after the trigger is dropped succeeds on the same connection.
    EXPECT_GT(data.CopyPageTemplate(pattern, QStringLiteral("Снова"), QStringLiteral("again")), 0);
}

TEST_F(PageCopyTest, ALoginWithThePageRightsCopiesThroughTheProcedures)
{
    // The login gets rights on only the five page procedures, so the copy must work through them
    // alone.
    TestLogin login(connection, QStringLiteral("pagecopy"));
    for (const char *op : {"sp_PG_PagesTemplates", "sp_PG_Containers", "sp_PG_Slots", "sp_PG_ContainerRelations",
                           "sp_PG_ContainersSlots"})
        login.grant(QString::fromLatin1(op));
    qv::data::Connection theirs;
    shelltest::connect(theirs, login.name(), TestLogin::password());
    Tdm theirData(theirs);
    const int id = theirData.CopyPageTemplate(pattern, QStringLiteral("Логин"), QStringLiteral("login"));
    // "login" occurs 7 times in the copied tree: Rootlogin, once in the root's presentation,
    // Slotlogin, twice in the slot's presentation, Childlogin and Deeplogin. The Cyrillic name
    // "Логин" does not match.
    EXPECT_EQ(tree(templateValue(id, QStringLiteral("IdContainer"))).count(QStringLiteral("login")), 7);
}

namespace {

// A marked container or slot whose presentation is an empty text keeps an empty text in the copy; only a
// Null presentation is copied as Null.
TEST_F(PageCopyTest, AnEmptyPresentationStaysEmptyAndOnlyNullStaysNull)
{
    // QString("") is an empty but non-null text, while QVariant::fromValue(nullptr) gives a null
    // value; the two are kept apart here.
    const int emptyRoot = container(QStringLiteral("Пусто <INPUT_NAME>"), p + QStringLiteral("Empty<INPUT_ALIAS>"), QString(""));
    const int emptySlot = slot(QStringLiteral("Слот <INPUT_NAME>"), p + QStringLiteral("EmptySlot<INPUT_ALIAS>"), QString(""));
    const int nullSlot = slot(QStringLiteral("Слот Null <INPUT_NAME>"), p + QStringLiteral("NullSlot<INPUT_ALIAS>"),
                              QVariant::fromValue(nullptr));
    link(emptyRoot, emptySlot);
    link(emptyRoot, nullSlot);
    const int emptyPage = page(QStringLiteral("Пустая <INPUT_NAME>"), p + QStringLiteral("EmptyTpl<INPUT_ALIAS>"), emptyRoot, 3);
    const int copy = data.CopyPageTemplate(emptyPage, QStringLiteral("Копия"), QStringLiteral("copy"));
    // An empty presentation is printed as nothing between "|" and "]", and a null one as NULL, so
    // this expectation checks that each keeps its kind in the copy.
    EXPECT_EQ(tree(templateValue(copy, QStringLiteral("IdContainer"))),
              QStringLiteral(" %1Emptycopy[Пусто Копия|](%1EmptySlotcopy[Слот Копия|],%1NullSlotcopy[Слот Null Копия|NULL])").arg(p));
}

} // namespace
