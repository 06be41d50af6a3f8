// The schema files themselves: every program gets its own copy of the template, and db/pgsql loads into
// an empty database quickly and a second time without changing anything (the upgrade path); a one-time
// repair of the data runs at the first load that finds it not made, and not at a later one.

#include "pgsession.h"
#include "qstringprint.h"
#include "qvtest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace {

// Everything the schema defines, and the rows it holds, as one text per part.
struct Fingerprint {
    QString objects;
    QString rows;
    bool operator==(const Fingerprint &o) const { return objects == o.objects && rows == o.rows; }
};

Fingerprint fingerprint(PgSession &s)
{
    Fingerprint f;
    f.objects = s.scalar(
        "select string_agg(x, E'\\n' order by x) from ("
        "  select 'column ' || table_name || '.' || column_name || ' ' || data_type || ' ' ||"
        "         coalesce(character_maximum_length::text, '') || is_nullable || coalesce(column_default, '')"
        "  from information_schema.columns where table_schema = 'public'"
        "  union all select 'view ' || viewname || ' ' || definition from pg_views where schemaname = 'public'"
        "  union all select 'function ' || p.oid::regprocedure::text || ' ' || md5(pg_get_functiondef(p.oid))"
        "  from pg_proc p where p.pronamespace = 'public'::regnamespace"
        "  union all select 'constraint ' || conrelid::regclass::text || ' ' || conname || ' ' || pg_get_constraintdef(oid)"
        "  from pg_constraint where connamespace = 'public'::regnamespace"
        "  union all select 'index ' || indexname || ' ' || indexdef from pg_indexes where schemaname = 'public'"
        "  union all select 'trigger ' || tgrelid::regclass::text || ' ' || tgname from pg_trigger where not tgisinternal"
        "  union all select 'privilege ' || coalesce(defaclobjtype::text, '') || coalesce(defaclacl::text, '') from pg_default_acl"
        ") s(x)");
    const QStringList tables = s.exec("select c.oid::regclass::text as name from pg_class c "
                                      "where c.relnamespace = 'public'::regnamespace and c.relkind = 'r' order by 1")
                                   .column("name");
    for (const QString &t : tables)
        f.rows += t + ' ' + s.scalar(QStringLiteral("select md5(coalesce(string_agg(r::text, '|' order by r::text), '')) "
                                                    "from %1 r").arg(t)) + '\n';
    return f;
}

// Runs every file of db/pgsql in name order, as the cluster script does.
void loadSchema(PgSession &s)
{
    QDir dir(QStringLiteral(QV_SCHEMA_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
        SCOPED_TRACE(name.toStdString());
        s.exec(QString::fromUtf8(file.readAll()));
    }
}

} // namespace

TEST(Schema, EachProgramGetsItsOwnCopyOfTheTemplate)
{
    PgSession s;
    const PgRows r = s.exec("select current_database() as db, (select max(version) from qv_schema_version) as version");
    EXPECT_EQ(r.text(0, "db"), qvtest::database().name);
    EXPECT_FALSE(r.isNull(0, "version"));
}

TEST(Schema, LoadsIntoAnEmptyDatabaseQuicklyAndASecondLoadChangesNothing)
{
    const QString name = qvtest::database().name + QStringLiteral("_load");
    PgSession admin;
    admin.exec(QStringLiteral("drop database if exists %1").arg(name));
    admin.exec(QStringLiteral("create database %1 template template0").arg(name));
    {
        Fingerprint template_;
        {
            PgSession copy;
            template_ = fingerprint(copy);
        }
        PgSession empty(QString(), QString(), name);
        ASSERT_TRUE(empty.isOpen());
        QElapsedTimer timer;
        timer.start();
        loadSchema(empty);
        const qint64 firstLoad = timer.elapsed();
        EXPECT_LT(firstLoad, 10000) << "loading took " << firstLoad << " ms";
        const Fingerprint once = fingerprint(empty);
        EXPECT_EQ(once.objects, template_.objects) << "the cluster script's template differs from a direct load";

        loadSchema(empty);
        const Fingerprint twice = fingerprint(empty);
        EXPECT_EQ(twice.objects, once.objects);
        EXPECT_EQ(twice.rows, once.rows);
    }
    admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
}

// The one-time repair of versions that lack the storage text of a rich text runs at the load that finds
// it not yet made: on a database from before it (no row of it among the schema steps) the load mends
// such a version and records the repair; a later load finds the record and leaves such a version alone.
TEST(Schema, TheRepairOfVersionRichTextsRunsAtTheFirstLoadOnly)
{
    const QString name = qvtest::database().name + QStringLiteral("_mend");
    const QString tmpl = qEnvironmentVariableIsSet("QV_DB_TEMPLATE") ? qEnvironmentVariable("QV_DB_TEMPLATE")
                                                                     : QStringLiteral("qv_template");
    PgSession admin;
    admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
    admin.exec(QStringLiteral("create database %1 template %2").arg(name, tmpl));
    {
        PgSession db(QString(), QString(), name);
        ASSERT_TRUE(db.isOpen());
        const QString repaired = QStringLiteral("select count(*) from qv_schema_version where version = 921");
        EXPECT_EQ(db.scalar(repaired), "1") << "the template's load records the repair";
        // A database from before the repair.
        db.exec("delete from qv_schema_version where version = 921");

        // Attribute type 9: a rich text, kept as its text and its storage text.
        const QString group =
            db.scalar("insert into MD_BaseTypeGroups (BaseTypeGroupName) values ('Починка') returning IdBaseTypeGroup");
        const QString type = db.scalar("insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias) "
                                       "values ($1, 'Починка', 'Mend') returning IdBaseType",
                                       {group});
        const QString attrib = db.scalar("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, "
                                         "BaseAttribAlias) values ($1, 9, 'Текст', 'Mend.rvf') returning IdBaseAttrib",
                                         {type});
        const QString instance = db.scalar(
            "insert into MD_Instances (IdBaseType, InstanceName) values ($1, 'm1') returning IdInstance", {type});
        // A save in two steps as it was: the version taken between the text and its storage text.
        const auto oldSave = [&](const QString &html, const QString &text) {
            db.exec("delete from MD_DStoreRvf where IdInstance = $1", {instance});
            db.exec("delete from MD_DStoreText where IdInstance = $1", {instance});
            db.exec("insert into MD_DStoreText (IdInstance, IdBaseAttrib, AttribValue) values ($1, $2, $3)",
                    {instance, attrib, html});
            const QString version = db.scalar("select qv_instance_new_version($1)", {instance});
            db.exec("insert into MD_DStoreRvf (IdInstance, IdBaseAttrib, RvfText) values ($1, $2, $3)",
                    {instance, attrib, text});
            return version;
        };
        const auto versionText = [&](const QString &version) {
            return db.scalar("select coalesce((select e->>'v' from MD_InstanceVersions v cross join "
                             "jsonb_array_elements(v.Snapshot->'rvf') e where v.IdInstanceVersion = $1), '-')",
                             {version});
        };

        const QString before = oldSave("<p>один</p>", "<rvxml>один</rvxml>");
        ASSERT_EQ(versionText(before), "-");
        loadSchema(db);
        EXPECT_EQ(versionText(before), "<rvxml>один</rvxml>") << "the load did not mend the version";
        EXPECT_EQ(db.scalar(repaired), "1");

        const QString after = oldSave("<p>два</p>", "<rvxml>два</rvxml>");
        loadSchema(db);
        EXPECT_EQ(versionText(after), "-") << "a later load ran the repair again";
        EXPECT_EQ(db.scalar(repaired), "1");
        EXPECT_EQ(db.scalar("select qv_mend_version_rich_texts()"), "1") << "the repair itself still mends it";
        EXPECT_EQ(versionText(after), "<rvxml>два</rvxml>");
    }
    admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
}
