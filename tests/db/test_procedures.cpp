// The write procedures and helpers as the client and the later procedures use them: keys coming back,
// deletes named by key and action only, ordered trees, versions, and the large-space generator.

#include "spacetest.h"

#include <gmock/gmock.h>

#include <QThread>

#include <thread>

namespace {

// Fixture that adds to the shared space fixture only a reader for the menu tree.
class Procedures : public SpaceTest {
protected:
    // Returns the names of a parent's child entries in Ordinal order, so one list comparison
    // checks both which children exist and their order.
    QStringList menuOrder(int parent)
    {
        return admin.exec("select MenuEntryName from vw_APP_MenuEntry where IdMenuParent = $1 order by Ordinal", {parent})
            .column("menuentryname");
    }
};

} // namespace

TEST_F(Procedures, InsertReturnsTheKeyUpdateChangesAndDeleteNeedsOnlyKeyAndAction)
{
    // A null key with action 0 inserts. The single returned row carries the new key in idmenuparam
    // and 0 in return_value.
    const PgRows inserted = admin.exec("select * from st_APP_MenuParams(null, $1, 'http://x/', 0)", {"Адрес " + prefix});
    ASSERT_EQ(inserted.count(), 1);
    const int key = inserted.integer(0, "idmenuparam");
    EXPECT_GT(key, 0);
    EXPECT_EQ(inserted.integer(0, "return_value"), 0);

    // Action 1 with the key updates the same row; the view shows the new value.
    admin.exec("select * from st_APP_MenuParams($1, $2, 'http://y/', 1)", {key, "Адрес " + prefix});
    EXPECT_EQ(admin.scalar("select ParamValue from vw_APP_MenuParams where IdMenuParam = $1", {key}), "http://y/");

    // The named Action argument lets the delete pass only the key and leave the other parameters
    // out.
    admin.exec("select * from st_APP_MenuParams($1, Action => 2)", {key});
    EXPECT_EQ(admin.scalar("select count(*) from vw_APP_MenuParams where IdMenuParam = $1", {key}), "0");

    // Updating the key just deleted is refused with a not-found message rather than silently doing
    // nothing.
    EXPECT_THAT(admin.error("select * from st_APP_MenuParams($1, 'x', 'y', 1)", {key}).toStdString(),
                ::testing::HasSubstr("Не найдена запись"));
    // An action code outside those the procedure knows is refused, and the message carries the
    // code, here 3.
    EXPECT_THAT(admin.error("select * from st_APP_MenuParams(null, 'x', 'y', 3)").toStdString(),
                ::testing::HasSubstr("Неизвестный код действия: 3"));
}

TEST_F(Procedures, MenuEntriesKeepTheirOrderAmongSiblings)
{
    // A parent of 0 makes a top-level entry that serves as the parent of the three children below.
    const int top = id("select IdMenuEntry from sp_APP_MenuEntry(null, 0, $1)", {"Меню " + prefix});
    int ids[3];
    // Children are appended in creation order, so п1, п2 and п3 get ordinals 1, 2 and 3.
    for (int i = 0; i < 3; ++i)
        ids[i] = id("select IdMenuEntry from sp_APP_MenuEntry(null, $1, $2)", {top, QString("п%1").arg(i + 1)});
    EXPECT_EQ(menuOrder(top), (QStringList{"п1", "п2", "п3"}));

    // A step of -1 moves the entry one place up. п3 at ordinal 3 swaps with п2 at ordinal 2, which
    // gives п1, п3, п2.
    admin.exec("select sp_APP_MenuEntryMove($1, -1)", {ids[2]});
    EXPECT_EQ(menuOrder(top), (QStringList{"п1", "п3", "п2"}));
    // Moving the first entry up is neither an error nor a change.
    admin.exec("select sp_APP_MenuEntryMove($1, -1)", {ids[0]});
    EXPECT_EQ(menuOrder(top), (QStringList{"п1", "п3", "п2"})) << "the first entry stays first";

    // After the delete the siblings are numbered again without a gap. п3 held ordinal 2, so п1 and
    // п2 read 1 and 2, not 1 and 3.
    admin.exec("select sp_APP_MenuEntry($1, Action => 2)", {ids[2]});
    EXPECT_EQ(admin.exec("select Ordinal from vw_APP_MenuEntry where IdMenuParent = $1 order by Ordinal", {top})
                  .column("ordinal"),
              (QStringList{"1", "2"}));

    // Moving an entry under another parent makes it that parent's last child.
    admin.exec("select sp_APP_MenuEntry($1, $2, 'п1', Action => 1)", {ids[0], ids[1]});
    // ids[1] is п2, so п1 now sits under п2, and the top entry keeps only п2.
    EXPECT_EQ(menuOrder(ids[1]), QStringList{"п1"});
    EXPECT_EQ(menuOrder(top), QStringList{"п2"});

    // Moving the top entry under its own child ids[0] would make a loop in the tree, and it is
    // refused.
    EXPECT_THAT(admin.error("select sp_APP_MenuEntry($1, $2, 'Меню', Action => 1)", {top, ids[0]}).toStdString(),
                ::testing::HasSubstr("нельзя перенести"));
}

TEST_F(Procedures, BaseTypeGroupsHandTheirIdBackAndRefuseDuplicates)
{
    // Action 0 with a null key creates the group and returns its new id.
    const int created = id("select IdBaseTypeGroup from sp_MD_BaseTypeGroups(null, $1, 0)", {"Новая " + prefix});
    EXPECT_GT(created, 0);
    // Action 1 returns the key it was given, so the caller gets an id back on both paths.
    EXPECT_EQ(id("select IdBaseTypeGroup from sp_MD_BaseTypeGroups($1, $2, 1)", {created, "Другая " + prefix}), created);
    EXPECT_EQ(admin.scalar("select BaseTypeGroupName from vw_MD_BaseTypeGroups where IdBaseTypeGroup = $1", {created}),
              "Другая " + prefix);
    // The duplicate check ignores case: "другая" is refused against the stored "Другая".
    EXPECT_THAT(admin.error("select * from sp_MD_BaseTypeGroups(null, $1, 0)", {"другая " + prefix}).toStdString(),
                ::testing::HasSubstr("уже существует"));
    // The fixture's group still holds base types, so deleting it is refused. The new group holds
    // none, so it can be deleted.
    EXPECT_THAT(admin.error("select * from sp_MD_BaseTypeGroups($1, Action => 2)", {group}).toStdString(),
                ::testing::HasSubstr("в ней есть базовые типы"));
    admin.exec("select * from sp_MD_BaseTypeGroups($1, Action => 2)", {created});
    EXPECT_EQ(admin.scalar("select count(*) from vw_MD_BaseTypeGroups where IdBaseTypeGroup = $1", {created}), "0");
}

TEST_F(Procedures, ScheduledInstancesAreAddedOnceAndTheirStateChanges)
{
    // A service queue and one schedule under it, to which the instance is attached below.
    const int queue = id("select IdQueue from st_CFG_ServiceQueue(null, $1, null, 0)", {"Служба " + prefix});
    const int schedule = id("select IdSchedule from st_CFG_QueueSchedules(null, $1, 'утро', '2030-01-01 06:00', 1, 0)", {queue});
    // The same instance is added to the schedule twice. The check below finds a single row,
    // holding the 0 of the second call.
    admin.exec("select st_CFG_ScheduleInstances($1, $2, 3)", {a1, schedule});
    admin.exec("select st_CFG_ScheduleInstances($1, $2, 0, 0)", {a1, schedule});
    const PgRows rows = admin.exec("select GeneratorStatus from vw_CFG_ScheduleInstances where IdInstance = $1", {a1});
    EXPECT_EQ(rows.column("generatorstatus"), QStringList{"0"});
    // Action 2 removes the pair; the third argument is not needed, so it is null.
    admin.exec("select st_CFG_ScheduleInstances($1, $2, null, 2)", {a1, schedule});
    EXPECT_EQ(admin.scalar("select count(*) from vw_CFG_ScheduleInstances where IdInstance = $1", {a1}), "0");

    // Deleting the service takes its schedules along.
    admin.exec("select st_CFG_ServiceQueue($1, Action => 2)", {queue});
    // The schedules are checked through the view by the queue's id, which still names rows if the
    // cascade left any.
    EXPECT_EQ(admin.scalar("select count(*) from vw_CFG_QueueSchedules where IdQueue = $1", {queue}), "0");
}

TEST_F(Procedures, PerTypeSettingsAreReadAndStored)
{
    // A null second argument only reads the setting. The value stays false until the next call
    // stores true.
    EXPECT_EQ(admin.scalar("select ShowDuplicates from sp_APP_SetBTTreeView($1, null)", {typeA}), "f");
    admin.exec("select sp_APP_SetBTTreeView($1, true)", {typeA});
    EXPECT_EQ(admin.scalar("select ShowDuplicates from sp_APP_SetBTTreeView($1, null)", {typeA}), "t");

    // Icon ids of 0 mean no icon; the view shows them as 0.
    const int icon = id("select IdIcon from sp_APP_Icons(null, '\\x424d'::bytea, 0, 0)");
    // The opened-icon argument is 0, while the closed icon is the one just created, so one call
    // checks both cases.
    admin.exec("select sp_APP_BaseTypeView($1, 0, $2, true, 0)", {typeA, icon});
    const PgRows view = admin.exec("select IdIconOpened, IdIconClosed, IgnoreCheckOut from vw_APP_BaseTypeView "
                                   "where IdBaseType = $1", {typeA});
    // Read as text so that the check tells 0 apart from null.
    EXPECT_EQ(view.text(0, "idiconopened"), "0");
    EXPECT_EQ(view.integer(0, "idiconclosed"), icon);
    EXPECT_EQ(view.text(0, "ignorecheckout"), "t");
}

TEST_F(Procedures, RichTextIsStoredByAttributeAlias)
{
    // A rich text attribute of type 9 with alias prefix + "A.rvf", which st_MD_DStoreRvf looks up
    // by alias.
    const int textAttrib = id("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias) "
                              "values ($1, 9, 'Текст', $2) returning IdBaseAttrib", {typeA, prefix + "A.rvf"});
    const QString stored = "select RvfText from MD_DStoreRvf where IdInstance = $1 and IdBaseAttrib = $2";
    // The alias is given in lower case. The next write, with the stored case, replaces the same
    // row, so the alias lookup ignores case and the store keeps one row per instance and
    // attribute.
    admin.exec("select st_MD_DStoreRvf($1, $2, '<richview/>')", {a1, (prefix + "A.RVF").toLower()});
    admin.exec("select st_MD_DStoreRvf($1, $2, '<richview>2</richview>')", {a1, prefix + "A.rvf"});
    EXPECT_EQ(admin.scalar(stored, {a1, textAttrib}), "<richview>2</richview>");
    // A null text removes the row instead of storing null.
    admin.exec("select st_MD_DStoreRvf($1, $2, null)", {a1, prefix + "A.rvf"});
    EXPECT_EQ(admin.exec(stored, {a1, textAttrib}).count(), 0);
    // An alias that names no attribute is refused.
    EXPECT_THAT(admin.error("select st_MD_DStoreRvf($1, 'нет такого', 'x')", {a1}).toStdString(),
                ::testing::HasSubstr("не найден"));
}

// A save of an instance and the storage text of its rich text in one transaction make one version that
// holds both, so that making it current again gives the text back; a storage text written in a
// transaction of its own makes a version of its own, and one that does not change makes none.
TEST_F(Procedures, TheVersionOfASaveHoldsTheRichTextWrittenInItsTransaction)
{
    id("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias) "
       "values ($1, 9, 'Текст', $2) returning IdBaseAttrib", {typeA, prefix + "A.rvf"});
    const QString versions = "select count(*) from MD_InstanceVersions where IdInstance = $1";
    const QString current = "select IdCurrentVersion from MD_Instances where IdInstance = $1";
    const QString versionText = "select e->>'v' from MD_InstanceVersions v cross join jsonb_array_elements(v.Snapshot->'rvf') e "
                                "where v.IdInstanceVersion = $1";
    const QString stored = "select RvfText from MD_DStoreRvf where IdInstance = $1";
    // Runs the save and the rich text write in one explicit transaction, then returns the
    // instance's current version id as read after the commit.
    const auto save = [&](const QString &html, const QString &text) {
        admin.exec("begin");
        admin.exec("select sp_MD_SaveInstanceXML($1, $2, $3)",
                   {a1, prefix + "A", QStringLiteral("{\"values\": [{\"a\": \"%1A.rvf\", \"v\": \"%2\"}]}").arg(prefix, html)});
        admin.exec("select st_MD_DStoreRvf($1, $2, $3)", {a1, prefix + "A.rvf", text});
        admin.exec("commit");
        return admin.scalar(current, {a1});
    };
    // Counts are taken relative to this starting number, not as absolute values.
    const int before = admin.scalar(versions, {a1}).toInt();
    const QString first = save("<p>один</p>", "<rvxml>один</rvxml>");
    const QString second = save("<p>два</p>", "<rvxml>два</rvxml>");
    EXPECT_EQ(admin.scalar(versions, {a1}).toInt(), before + 2) << "one version per save";
    // Reads the 'v' of the element in the snapshot's rvf array, which is where a version keeps its
    // storage text.
    EXPECT_EQ(admin.scalar(versionText, {first}), "<rvxml>один</rvxml>");
    EXPECT_EQ(admin.scalar(versionText, {second}), "<rvxml>два</rvxml>");

    // Making a version current writes its storage text back into MD_DStoreRvf, in both directions.
    admin.exec("select sp_MD_InstanceVersionsSet($1)", {first});
    EXPECT_EQ(admin.scalar(stored, {a1}), "<rvxml>один</rvxml>");
    admin.exec("select sp_MD_InstanceVersionsSet($1)", {second});
    EXPECT_EQ(admin.scalar(stored, {a1}), "<rvxml>два</rvxml>");

    // A save rolled back takes its note of the version with it: a storage text written afterwards in a
    // transaction of its own records a version of its own and leaves the earlier one as it was.
    admin.exec("begin");
    // An empty values document; the rollback undoes the save and its record of the version.
    admin.exec("select sp_MD_SaveInstanceXML($1, $2, '{}')", {a1, prefix + "A"});
    admin.exec("rollback");
    // Written outside begin/commit, so it runs in a transaction of its own.
    admin.exec("select st_MD_DStoreRvf($1, $2, '<rvxml>три</rvxml>')", {a1, prefix + "A.rvf"});
    const QString third = admin.scalar(current, {a1});
    EXPECT_NE(third, second);
    EXPECT_EQ(admin.scalar(versionText, {third}), "<rvxml>три</rvxml>");
    EXPECT_EQ(admin.scalar(versionText, {second}), "<rvxml>два</rvxml>");
    // The same text once more makes no version. The total is before + 3: two saves and one
    // separate write.
    admin.exec("select st_MD_DStoreRvf($1, $2, '<rvxml>три</rvxml>')", {a1, prefix + "A.rvf"});
    EXPECT_EQ(admin.scalar(versions, {a1}).toInt(), before + 3) << "an unchanged text made a version";
}

// Versions recorded before the storage text joined the save lack it; they take it from a version of the
// same instance or from the live store that holds the same text with its storage text, and then read
// back whole. A version with nothing to take it from stays as it is.
TEST_F(Procedures, VersionsWithoutTheirStorageTextTakeItFromTheSameTextElsewhere)
{
    // The rich text attribute whose storage text the old-style saves below leave out of their
    // versions.
    const int attrib = id("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias) "
                          "values ($1, 9, 'Текст', $2) returning IdBaseAttrib", {typeA, prefix + "A.rvf"});
    // coalesce turns "no rvf element in the snapshot" into "-", so a missing text compares as a
    // value instead of an empty result.
    const QString versionText = "select coalesce((select e->>'v' from MD_InstanceVersions v "
                                "cross join jsonb_array_elements(v.Snapshot->'rvf') e where v.IdInstanceVersion = $1), '-')";
    // As a save in two steps left them: the version of each save without its storage text, the text
    // written after it (and found by the next save's version when that one did not change the text).
    const auto oldSave = [&](const QString &html, const QString &text) {
        // Both stores are cleared so that each call leaves only the values it is given.
        admin.exec("delete from MD_DStoreRvf where IdInstance = $1", {a1});
        admin.exec("delete from MD_DStoreText where IdInstance = $1", {a1});
        if (!html.isEmpty())
            admin.exec("insert into MD_DStoreText (IdInstance, IdBaseAttrib, AttribValue) values ($1, $2, $3)", {a1, attrib, html});
        // The version is taken before the storage text is inserted, so its snapshot has the html
        // but no storage text.
        const QString version = admin.scalar("select qv_instance_new_version($1)", {a1});
        if (!text.isEmpty())
            admin.exec("insert into MD_DStoreRvf (IdInstance, IdBaseAttrib, RvfText) values ($1, $2, $3)", {a1, attrib, text});
        return version;
    };
    // Its text is never written to MD_DStoreRvf, so no other version or store holds it.
    const QString lost = oldSave("<p>потерян</p>", "");
    const QString first = oldSave("<p>один</p>", "<rvxml>один</rvxml>");
    // The next save changed something else: its version holds the first text with its storage text.
    const QString again = admin.scalar("select qv_instance_new_version($1)", {a1});
    const QString last = oldSave("<p>два</p>", "<rvxml>два</rvxml>");
    EXPECT_EQ(admin.scalar(versionText, {first}), "-");
    EXPECT_EQ(admin.scalar(versionText, {again}), "<rvxml>один</rvxml>");
    EXPECT_EQ(admin.scalar(versionText, {last}), "-");

    // Returns how many versions it mended; first and last must be among them.
    EXPECT_GE(admin.scalar("select qv_mend_version_rich_texts()").toInt(), 2);
    EXPECT_EQ(admin.scalar(versionText, {first}), "<rvxml>один</rvxml>") << "from the version with the same text";
    EXPECT_EQ(admin.scalar(versionText, {last}), "<rvxml>два</rvxml>") << "from the live store";
    // lost is left as it was because nothing else holds its html with a storage text.
    EXPECT_EQ(admin.scalar(versionText, {lost}), "-") << "nothing holds its text";
    // A second run finds nothing left to mend and returns 0.
    EXPECT_EQ(admin.scalar("select qv_mend_version_rich_texts()"), "0") << "mended once";

    // The mended version now restores both stores, the storage text along with its html.
    admin.exec("select sp_MD_InstanceVersionsSet($1)", {first});
    EXPECT_EQ(admin.scalar("select RvfText from MD_DStoreRvf where IdInstance = $1", {a1}), "<rvxml>один</rvxml>");
    EXPECT_EQ(admin.scalar("select AttribValue from MD_DStoreText where IdInstance = $1", {a1}), "<p>один</p>");
}

TEST_F(Procedures, AVersionRestoresNameValuesOfEveryKindAndLinks)
{
    // Four attributes of types 1, 2, 3 and 6 with aliases f, d, l and t. With attrAInt,
    // attrAString and attrABlob they give one value per store.
    const int attribs[] = {
        id("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias) "
           "values ($1, 1, 'Дробное', $2) returning IdBaseAttrib", {typeA, prefix + "A.f"}),
        id("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias) "
           "values ($1, 2, 'Дата', $2) returning IdBaseAttrib", {typeA, prefix + "A.d"}),
        id("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias) "
           "values ($1, 3, 'Флаг', $2) returning IdBaseAttrib", {typeA, prefix + "A.l"}),
        id("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias) "
           "values ($1, 6, 'Текст', $2) returning IdBaseAttrib", {typeA, prefix + "A.t"}),
    };
    // One value per store: a float with a trailing zero, a leap-day timestamp with milliseconds,
    // quotes inside text, a negative int and bytes with 00 and ff. It also adds two links inserted
    // as b2 then b1.
    const QString fill = QStringLiteral(
        "insert into MD_DStoreFloat (IdInstance, IdBaseAttrib, AttribValue) values (%1, %2, 12.50);"
        "insert into MD_DStoreDate (IdInstance, IdBaseAttrib, AttribValue) values (%1, %3, '2024-02-29 23:59:58.123');"
        "insert into MD_DStoreBool (IdInstance, IdBaseAttrib, AttribValue) values (%1, %4, true);"
        "insert into MD_DStoreText (IdInstance, IdBaseAttrib, AttribValue) values (%1, %5, 'текст ''в кавычках''');"
        "insert into MD_DStoreInt (IdInstance, IdBaseAttrib, AttribValue) values (%1, %6, -42);"
        "insert into MD_DStoreString (IdInstance, IdBaseAttrib, AttribValue) values (%1, %7, 'строка');"
        "insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, AttribValue, FileName) values (%1, %8, '\\x00ff10', 'f.bin');"
        "insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) values (%9, %1, %10), (%9, %1, %11);")
        .arg(a1).arg(attribs[0]).arg(attribs[1]).arg(attribs[2]).arg(attribs[3]).arg(attrAInt).arg(attrAString)
        .arg(attrABlob).arg(linkMany).arg(b2).arg(b1);
    admin.exec(fill);
    // Gathers the instance's whole state in one row: the blob as hex and the links joined by
    // commas in insertion order. Left joins keep the row when a store has no value and show that
    // value as null.
    const QString state = QStringLiteral(
        "select i.InstanceName, i.VersionNumber, f.AttribValue as f, d.AttribValue as d, l.AttribValue as l, "
        "t.AttribValue as t, n.AttribValue as n, s.AttribValue as s, encode(b.AttribValue, 'hex') as b, b.FileName, "
        "(select string_agg(IdDerivedInstance::text, ',' order by IdDerivedAttrInstance) from MD_DerivedAttrInstances "
        " where IdInstance = i.IdInstance) as links "
        "from MD_Instances i "
        "left join MD_DStoreFloat f on f.IdInstance = i.IdInstance left join MD_DStoreDate d on d.IdInstance = i.IdInstance "
        "left join MD_DStoreBool l on l.IdInstance = i.IdInstance left join MD_DStoreText t on t.IdInstance = i.IdInstance "
        "left join MD_DStoreInt n on n.IdInstance = i.IdInstance left join MD_DStoreString s on s.IdInstance = i.IdInstance "
        "left join MD_DStoreBlob b on b.IdInstance = i.IdInstance where i.IdInstance = %1").arg(a1);
    // The version that the later restore must return to.
    const int first = id("select qv_instance_new_version($1)", {a1});
    const PgRows before = admin.exec(state);

    // Changes of each kind at once: a rename, a deleted value, two changed values and a removed
    // link.
    admin.exec(QStringLiteral("update MD_Instances set InstanceName = 'другое' where IdInstance = %1;"
                              "delete from MD_DStoreFloat where IdInstance = %1;"
                              "update MD_DStoreDate set AttribValue = '2000-01-01' where IdInstance = %1;"
                              "update MD_DStoreBlob set AttribValue = '\\x01' where IdInstance = %1;"
                              "delete from MD_DerivedAttrInstances where IdInstance = %1 and IdDerivedInstance = %2;")
                   .arg(a1).arg(b2));
    const int second = id("select qv_instance_new_version($1)", {a1});
    // Ordered by VersionNumber, so the newer second version is the only current one.
    EXPECT_EQ(admin.exec("select IdInstanceVersion, IsCurrent from vw_APP_InstanceVersionHistory where IdInstance = $1 "
                         "order by VersionNumber", {a1}).column("iscurrent"),
              (QStringList{"0", "1"}));

    // Restores straight from the first version's snapshot column.
    admin.exec("select qv_instance_restore($1, Snapshot) from MD_InstanceVersions where IdInstanceVersion = $2", {a1, first});
    const PgRows after = admin.exec(state);
    // Every column is compared as text, so a lost fraction, millisecond or byte shows as a
    // difference.
    for (const char *column : {"instancename", "f", "d", "l", "t", "n", "s", "b", "filename", "links"}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(after.text(0, column), before.text(0, column));
    }
    // The links were inserted b2 then b1, so the restore must insert them again in snapshot order,
    // not sorted by id.
    EXPECT_EQ(before.text(0, "links"), QStringLiteral("%1,%2").arg(b2).arg(b1)) << "link order is kept";
    EXPECT_NE(first, second);
}

// A save that names the version mark its document was loaded with is refused once another save came in
// between, also when it waited for that save's row lock, and writes nothing; the mark it gets back lets the
// same document be saved again.
TEST_F(Procedures, ASaveNamingAnOlderVersionMarkIsRefusedUnderTheRowLock)
{
    // The RowKind 0 row of the loaded document carries the version mark a later save must name.
    const QString mark = "select AttribValue from sp_MD_GetInstanceXML($1, null) where RowKind = 0";
    const QString title = "select AttribValue from MD_DStoreString where IdInstance = $1 and IdBaseAttrib = $2";
    // Builds a save document that sets the A.s value and names the mark the caller loaded.
    const auto changes = [&](const QString &text, const QString &version) {
        return QStringLiteral("{\"values\": [{\"a\": \"%1A.s\", \"v\": \"%2\"}], \"version\": \"%3\"}")
            .arg(prefix, text, version);
    };
    const QString loaded = admin.scalar(mark, {a1});
    ASSERT_FALSE(loaded.isEmpty());

    // The first save holds the row; the second waits for it and then finds the mark changed.
    PgSession first;
    PgSession second;
    // The open transaction keeps the first save's row lock until the commit below.
    first.exec("begin");
    const QString next = first.scalar("select InstanceVersion from sp_MD_SaveInstanceXML($1, $2, $3)",
                                      {a1, prefix + "A", changes("первый", loaded)});
    EXPECT_NE(next, loaded);
    // The backend pid lets admin find the second session's ungranted locks in pg_locks.
    const QString secondPid = second.scalar("select pg_backend_pid()");
    QString refusal;
    // The second save blocks on the lock, so it runs on its own thread while this thread watches.
    std::thread waiting([&] {
        refusal = second.error("select * from sp_MD_SaveInstanceXML($1, $2, $3)",
                               {a1, prefix + "A", changes("второй", loaded)});
    });
    // Polls every 20 ms, up to 500 times (about 10 seconds), until the second backend shows an
    // ungranted lock.
    for (int i = 0;
         i < 500 && admin.scalar("select count(*) from pg_locks where not granted and pid = $1", {secondPid}) == "0";
         ++i)
        QThread::msleep(20);
    EXPECT_NE(admin.scalar("select count(*) from pg_locks where not granted and pid = $1", {secondPid}), "0")
        << "the second save waits for the first one's row lock";
    // Releasing the lock lets the second save go on, and it then finds the mark changed.
    first.exec("commit");
    waiting.join();
    // 40001 is PostgreSQL's serialization_failure state.
    EXPECT_EQ(second.lastState(), "40001") << refusal.toStdString();
    // The refused save wrote nothing: the value and the mark are those of the first save.
    EXPECT_EQ(admin.scalar(title, {a1, attrAString}), "первый");
    EXPECT_EQ(admin.scalar(mark, {a1}), next);

    // The mark the save handed back names the saved state: the same document is saved again with it.
    const QString third = admin.scalar("select InstanceVersion from sp_MD_SaveInstanceXML($1, $2, $3)",
                                       {a1, prefix + "A", changes("третий", next)});
    EXPECT_EQ(admin.scalar(title, {a1, attrAString}), "третий");
    // A rich text written in the save's own transaction leaves the mark as the save handed it back.
    id("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias) "
       "values ($1, 9, 'Текст', $2) returning IdBaseAttrib",
       {typeA, prefix + "A.rvf"});
    admin.exec("begin");
    const QString fourth = admin.scalar("select InstanceVersion from sp_MD_SaveInstanceXML($1, $2, $3)",
                                        {a1, prefix + "A", changes("четвёртый", third)});
    // Written in the same transaction as the save, so the mark stays the one the save returned.
    admin.exec("select st_MD_DStoreRvf($1, $2, '<rvxml>текст</rvxml>')", {a1, prefix + "A.rvf"});
    admin.exec("commit");
    EXPECT_EQ(admin.scalar(mark, {a1}), fourth);
    // A version made current is a change as well.
    admin.exec("select sp_MD_InstanceVersionsSet(IdInstanceVersion) from MD_InstanceVersions where IdInstance = $1 "
               "order by VersionNumber limit 1",
               {a1});
    // Uses error() to run the failing save; its SQL state is then read through lastState().
    admin.error("select * from sp_MD_SaveInstanceXML($1, $2, $3)", {a1, prefix + "A", changes("пятый", fourth)});
    EXPECT_EQ(admin.lastState(), "40001");
}

// Making a version current keeps a present state that no version holds (data written without a save) as a
// version of its own, so that it can be made current again; and it gives the instance the signature the
// version kept for its data, or none.
TEST_F(Procedures, MakingAVersionCurrentLosesNoStateAndRestoresTheVersionsSignature)
{
    // The per-instance signature state; the messages below say what 0, 1 and 2 mean in this test.
    const QString signState = "select SignState from sp_MD_VerifyInstanceSignature($1)";
    const QString storedTitle = "select AttribValue from MD_DStoreString where IdInstance = $1 and IdBaseAttrib = $2";
    // Stores the sha256 of the instance's snapshot text as its signature, so the data as it is now
    // counts as signed.
    const QString sign =
        "update MD_Instances set DigitalSign = sha256(convert_to(qv_instance_snapshot(IdInstance)::text, "
        "'UTF8')) where IdInstance = $1";
    admin.exec("insert into MD_DStoreString (IdInstance, IdBaseAttrib, AttribValue) values ($1, $2, 'подписанный')",
               {a1, attrAString});
    admin.exec(sign, {a1});
    // A version taken right after signing, so it keeps this signature with its data.
    const int signedVersion = id("select qv_instance_new_version($1)", {a1});
    // A save changes the data: its version keeps no signature of other data.
    admin.exec(
        "select sp_MD_SaveInstanceXML($1, $2, $3)",
        {a1, prefix + "A", QStringLiteral("{\"values\": [{\"a\": \"%1A.s\", \"v\": \"сохранённый\"}]}").arg(prefix)});
    const int savedVersion = id("select IdCurrentVersion from MD_Instances where IdInstance = $1", {a1});
    // The save changed the data, so the stored signature no longer matches it.
    EXPECT_EQ(admin.scalar(signState, {a1}), "2") << "the signature is of the data before the save";
    // Data written without a save.
    admin.exec("update MD_DStoreString set AttribValue = 'без версии' where IdInstance = $1 and IdBaseAttrib = $2",
               {a1, attrAString});
    // The number of versions before any version is made current, so the kept state can be counted.
    const int versions = id("select count(*) from MD_InstanceVersions where IdInstance = $1", {a1});

    // The current data "без версии" is in no version, so making another version current first
    // keeps that state as a new version.
    admin.exec("select sp_MD_InstanceVersionsSet($1)", {signedVersion});
    EXPECT_EQ(admin.scalar(storedTitle, {a1, attrAString}), "подписанный");
    EXPECT_EQ(admin.scalar(signState, {a1}), "1") << "the version's own signature";
    EXPECT_EQ(id("select count(*) from MD_InstanceVersions where IdInstance = $1", {a1}), versions + 1)
        << "the state no version held is kept";
    // The kept state is the newest version of the instance.
    const int kept = id("select max(IdInstanceVersion) from MD_InstanceVersions where IdInstance = $1", {a1});
    admin.exec("select sp_MD_InstanceVersionsSet($1)", {kept});
    EXPECT_EQ(admin.scalar(storedTitle, {a1, attrAString}), "без версии");
    // The unsaved state had no signature, and restoring it restores none.
    EXPECT_EQ(admin.scalar(signState, {a1}), "0");
    // Every state is held by a version now, so moving between them adds no further version.
    admin.exec("select sp_MD_InstanceVersionsSet($1)", {savedVersion});
    EXPECT_EQ(admin.scalar(storedTitle, {a1, attrAString}), "сохранённый");
    EXPECT_EQ(admin.scalar(signState, {a1}), "0") << "no signature reads broken for data the program wrote";
    EXPECT_EQ(id("select count(*) from MD_InstanceVersions where IdInstance = $1", {a1}), versions + 1)
        << "a state that a version holds is not kept twice";
    // Going back to the signed version brings its signature back, so the verify reads 1 again.
    admin.exec("select sp_MD_InstanceVersionsSet($1)", {signedVersion});
    EXPECT_EQ(admin.scalar(signState, {a1}), "1");
}

TEST_F(Procedures, TheGeneratorMakesASpaceThatKeepsTheRules)
{
    // Asks for 500 instances under a name built from the test prefix; one row comes back with the
    // counts and type ids.
    const PgRows made = admin.exec("select * from qv_generate_space(500, $1)", {prefix + "Gen"});
    ASSERT_EQ(made.count(), 1);
    EXPECT_EQ(made.integer(0, "instancecount"), 500);
    const int docType = made.integer(0, "iddoctype");
    // The 500 instances are spread over the folder, person and document types.
    EXPECT_EQ(admin.scalar(QStringLiteral("select count(*) from MD_Instances where IdBaseType in (%1, %2, %3)")
                               .arg(made.text(0, "idfoldertype"), made.text(0, "idpersontype"), made.text(0, "iddoctype"))),
              "500");
    // Every document has a value of every kind but the binary one, which every tenth has.
    const int docs = admin.scalar("select count(*) from MD_Instances where IdBaseType = $1", {docType}).toInt();
    // Counted by IdBaseType on each value store, so each document contributes one row per store.
    for (const char *store : {"MD_DStoreString", "MD_DStoreText", "MD_DStoreDate", "MD_DStoreBool", "MD_DStoreInt",
                              "MD_DStoreFloat"}) {
        SCOPED_TRACE(store);
        EXPECT_EQ(admin.scalar(QStringLiteral("select count(*) from %1 where IdBaseType = %2").arg(store).arg(docType)).toInt(),
                  docs);
    }
    // Integer division: with 500 instances the check needs exactly docs / 10 blob rows.
    EXPECT_EQ(admin.scalar("select count(*) from MD_DStoreBlob where IdBaseType = $1", {docType}).toInt(), docs / 10);
    // Each document lies in one folder and has an author.
    EXPECT_EQ(admin.scalar("select count(distinct IdInstance) from MD_DerivedAttrInstances l "
                           "join MD_DerivedAttribs d on d.IdDerivedAttrib = l.IdDerivedAttrib "
                           "where d.IdBaseType = $1 and d.IdBaseTypeDerived <> $1", {docType}).toInt(),
              docs);
    // The card's ListQuery is run as a subquery and must list every document.
    const QString listQuery = admin.scalar("select ListQuery from vw_APP_InstanceCards where IdBaseType = $1", {docType});
    EXPECT_EQ(admin.scalar("select count(*) from (" + listQuery + ") i").toInt(), docs);
    // A second run with the same name is refused rather than making a second space.
    EXPECT_THAT(admin.error("select * from qv_generate_space(500, $1)", {prefix + "Gen"}).toStdString(),
                ::testing::HasSubstr("уже создано"));
}
