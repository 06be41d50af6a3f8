#include "qel_common/connect/serverlist.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/connectionstring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

using qv::data::ServerKind;

// Reads the sections of an ini-style file ("[name]" lines and "key = value" lines below them; lines
// starting with '#' or ';' are comments) and calls section(name, keys) for each, keys lower-cased.
void readIniSections(const QString &fileName,
                     const std::function<void(const QString &, const QHash<QString, QString> &)> &section)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QString name;
    QHash<QString, QString> keys;
    bool inSection = false;
    auto flush = [&] {
        if (inSection)
            section(name, keys);
        keys.clear();
    };
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            flush();
            name = line.mid(1, line.size() - 2).trimmed();
            inSection = !name.isEmpty();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            keys.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    flush();
}

QString envOr(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

void addUnique(QStringList &names, const QString &name)
{
    if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
        names << name;
}

bool isSqlServerDriver(const QString &driver)
{
    return driver.contains(QLatin1String("tds"), Qt::CaseInsensitive) ||
           driver.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive);
}

} // namespace

void ListSqlServers(QStringList &names)
{
    names.clear();
    QStringList files;
    if (!qEnvironmentVariable("FREETDSCONF").isEmpty())
        files << qEnvironmentVariable("FREETDSCONF");
    files << QDir::homePath() + QStringLiteral("/.freetds.conf") << QStringLiteral("/etc/freetds/freetds.conf");
    for (const QString &file : files) {
        readIniSections(file, [&names](const QString &name, const QHash<QString, QString> &) {
            if (name.compare(QLatin1String("global"), Qt::CaseInsensitive) != 0)
                addUnique(names, name);
        });
    }
    QStringList sources;
    ListOleDbSqlServers(sources);
    for (const QString &source : std::as_const(sources))
        addUnique(names, source);
}

void ListOleDbSqlServers(QStringList &names)
{
    names.clear();
    const QString files[] = {
        envOr("ODBCINI", QDir::homePath() + QStringLiteral("/.odbc.ini")),
        envOr("ODBCSYSINI", QStringLiteral("/etc")) + QStringLiteral("/odbc.ini"),
    };
    for (const QString &file : files) {
        readIniSections(file, [&names](const QString &name, const QHash<QString, QString> &keys) {
            if (name.compare(QLatin1String("ODBC Data Sources"), Qt::CaseInsensitive) == 0 ||
                name.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) == 0 ||
                !isSqlServerDriver(keys.value(QStringLiteral("driver"))))
                return;
            // The server a data source reaches, written as a configuration's Server: the connection
            // names the server, not the data source.
            const QString host = keys.value(QStringLiteral("server"));
            const QString port = keys.value(QStringLiteral("port"));
            if (!host.isEmpty())
                addUnique(names, port.isEmpty() ? host : host + u',' + port);
            else
                addUnique(names, keys.value(QStringLiteral("servername")));
        });
    }
}

void ListPostgresServers(QStringList &names)
{
    names.clear();
    const QString files[] = {
        envOr("PGSERVICEFILE", QDir::homePath() + QStringLiteral("/.pg_service.conf")),
        envOr("PGSYSCONFDIR", QStringLiteral("/etc/postgresql-common")) + QStringLiteral("/pg_service.conf"),
    };
    for (const QString &file : files) {
        readIniSections(file, [&names](const QString &, const QHash<QString, QString> &keys) {
            const QString host = keys.value(QStringLiteral("host"));
            const QString port = keys.value(QStringLiteral("port"));
            if (!host.isEmpty())
                addUnique(names, port.isEmpty() ? host : host + u',' + port);
        });
    }
}

void ListServers(ServerKind kind, QStringList &names)
{
    if (kind == ServerKind::PostgreSQL)
        ListPostgresServers(names);
    else
        ListSqlServers(names);
}

QString ServerDatabasesStatement(ServerKind kind)
{
    if (kind != ServerKind::PostgreSQL)
        return QStringLiteral("EXEC sp_databases");
    // The right is asked by the database's oid, not its name: a database dropped after the statement's
    // snapshot still has its row here, and a name that no longer resolves would fail the whole listing
    // ("database ... does not exist"); an oid that is gone answers null, and the row is left out.
    return QStringLiteral("select datname as DATABASE_NAME from pg_database "
                          "where datallowconn and not datistemplate "
                          "and has_database_privilege(oid, 'CONNECT') order by datname");
}

void ListServerDatabases(ServerKind kind, const QString &connectionString, int connectTimeout, int commandTimeout,
                         QStringList &names)
{
    names.clear();
    qv::data::Connection connection;
    QString text = connectionString;
    if (kind == ServerKind::PostgreSQL) {
        // Without a database PostgreSQL would look for one named after the login; the catalogue is
        // readable from the maintenance database as well.
        qv::data::ConnectionString cs = qv::data::ConnectionString::parse(text);
        if (cs.value({u"Initial Catalog", u"Database"}).isEmpty()) {
            cs.setValue(QStringLiteral("Initial Catalog"), QStringLiteral("postgres"));
            text = cs.toString();
        }
    }
    connection.setConnectionString(text);
    connection.setConnectionTimeout(connectTimeout);
    connection.setCommandTimeout(commandTimeout);
    connection.open();

    qv::data::Command command;
    command.setConnection(&connection);
    command.setCommandTimeout(commandTimeout);
    command.setParamCheck(false);
    command.setCommandText(ServerDatabasesStatement(kind));
    const qv::data::Recordset rows = command.open();
    const int column = rows.columnIndex(u"DATABASE_NAME");
    if (column < 0)
        return;
    for (int i = 0; i < rows.count(); ++i)
        names << rows.valueAt(i, column).toString();
}
