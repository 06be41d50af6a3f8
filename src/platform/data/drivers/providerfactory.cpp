/*
 * Picks the driver and SQL dialect for a connection string by its Provider value. PostgreSQL
 * providers get the libpq driver, or the ODBC driver when an ODBC Driver is named. The SQL Server
 * OLE DB provider names always get the ODBC driver with the SQL Server dialect. Before any driver
 * is made, a remote provider is refused, and an ODBC driver given as a file is refused with
 * DriverRefused, a DataError of its own type.
 */
#include "platform/data/drivers/providerfactory.h"

#include "platform/data/connection/dataerror.h"
#include "platform/data/drivers/driverregistry.h"
#include "platform/data/drivers/pgdriver.h"
#include "platform/data/drivers/postgresdialect.h"
#include "platform/data/drivers/sqlserverdialect.h"
#include <QCoreApplication>
#include <QRegularExpression>

namespace qv::data {

namespace {

// Prefixes are compared without regard to case, so "postgresql" and "PGSQL9" both match.
bool startsWithAny(const QString &text, std::initializer_list<QLatin1StringView> prefixes)
{
    for (QLatin1StringView p : prefixes) {
        if (text.startsWith(p, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::unique_ptr<Driver> odbcDriver(const QString &provider)
{
    // DriverRegistry::create yields null when no ODBC driver is available; that case becomes a
    // DataError naming the provider.
    auto driver = DriverRegistry::create(DriverRegistry::Odbc);
    if (!driver) {
        throw DataError(formatMessage(QCoreApplication::translate("providerfactory", "Поставщик данных '%s' недоступен: в программу не включён драйвер ODBC"),
                                      {provider}));
    }
    return driver;
}

} // namespace

DriverRefused::DriverRefused(QString message) : DataError(std::move(message)) {}

DriverRefused::~DriverRefused() = default;

// Example: "{PostgreSQL Unicode}" loses its braces, has no slash and no library suffix, so it
// passes with an empty result. "/usr/lib/psqlodbcw.so" and "psqlodbc.so.1" are both refused. An
// empty name passes.
QString ProviderFactory::odbcDriverRefusal(const QString &driver)
{
    QString name = driver.trimmed();
    if (name.startsWith(u'{') && name.endsWith(u'}'))
        name = name.mid(1, name.size() - 2).trimmed();
    // Matches a name ending in .so with optional numeric version parts, .dll or .dylib. Being
    // static, it is compiled once.
    static const QRegularExpression libraryFile(QStringLiteral("\\.(so(\\.[0-9]+)*|dll|dylib)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    if (!name.contains(u'/') && !name.contains(u'\\') && !libraryFile.match(name).hasMatch())
        return QString();
    return formatMessage(QCoreApplication::translate(
                             "providerfactory", "Драйвер ODBC \"%s\" указан файлом; драйвер указывается только именем, "
                                                "под которым он зарегистрирован в диспетчере драйверов ODBC, и этот "
                                                "файл не загружается"),
                         {name});
}

bool ProviderFactory::isRemoteProvider(const ConnectionString &cs)
{
    // The Provider value is compared upper-cased, so any case of "MS Remote" anywhere in it
    // matches.
    return cs.value(u"Provider").toUpper().contains(QLatin1String("MS REMOTE"));
}

Provider ProviderFactory::create(const ConnectionString &cs)
{
    const QString provider = cs.value(u"Provider").trimmed();
    if (isRemoteProvider(cs)) {
        throw DataError(QCoreApplication::translate("providerfactory", "Удалённый поставщик данных MS REMOTE (подключение через HTTP-сервер) в этой "
                                       "системе недоступен. Подключитесь к серверу базы данных напрямую."));
    }
    // Checked before any driver is made: making the ODBC driver loads the driver manager.
    const QString driver = cs.value(u"ODBC Driver");
    if (const QString refusal = odbcDriverRefusal(driver); !refusal.isEmpty())
        throw DriverRefused(refusal);
    // A driver name made only of whitespace counts as no ODBC driver.
    const bool viaOdbc = !driver.trimmed().isEmpty();
    if (startsWithAny(provider, {QLatin1StringView("PostgreSQL"), QLatin1StringView("PGSQL")})) {
        if (viaOdbc)
            return Provider{odbcDriver(provider), std::make_unique<PostgresDialect>()};
        return Provider{std::make_unique<PgDriver>(), std::make_unique<PostgresDialect>()};
    }
    if (startsWithAny(provider, {QLatin1StringView("SQLOLEDB"), QLatin1StringView("SQLNCLI"),
                                 QLatin1StringView("MSOLEDBSQL")})) {
        return Provider{odbcDriver(provider), std::make_unique<SqlServerDialect>()};
    }
    // An empty provider is shown by a placeholder word instead of empty quotes.
    throw DataError(formatMessage(QCoreApplication::translate("providerfactory", "Поставщик данных '%s' недоступен в этой системе"),
                                  {provider.isEmpty() ? QCoreApplication::translate("providerfactory", "(не указан)") : provider}));
}

} // namespace qv::data
