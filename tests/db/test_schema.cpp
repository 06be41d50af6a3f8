// The schema files themselves: every program gets its own copy of the template, and db/pgsql loads into
// an empty database quickly and a second time without changing anything (the upgrade path).

#include "pgsession.h"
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
