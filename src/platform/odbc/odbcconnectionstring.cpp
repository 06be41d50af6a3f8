/*
 * Builds the connection string passed to the ODBC driver manager from the data layer's connect
 * parameters. build() gets the driver from driverName() and refuses a driver named by a file
 * before anything else is written. It then joins keyword=value items with ';', passing each
 * free-form value through quoteValue() so that it reads as exactly one value. isPostgreSqlDriver()
 * decides whether PostgreSQL's option items or an APP name end the string.
 */
#include "platform/odbc/odbcconnectionstring.h"

#include "platform/data/drivers/providerfactory.h"

namespace qv::odbc {

// Wraps the value in braces only when it holds a character that could end or split its setting.
// Example: "a;b}" holds ';', so it becomes "{a;b}}}": an opening brace, each '}' doubled, then a
// closing brace. "abc" comes back unchanged, and an empty value also stays empty.
QString OdbcConnectionString::quoteValue(const QString &value)
{
    const bool needsBraces = value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
                             value.contains(u'=') || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needsBraces)
        return value;
    QString out = QStringLiteral("{");
    for (const QChar c : value) {
        out += c;
        if (c == u'}')
            out += c;
    }
    out += u'}';
    return out;
}

QString OdbcConnectionString::driverName(const qv::data::ConnectParams &params)
{
    QString name = params.settings.value(u"ODBC Driver").trimmed();
    // A name that already came in braces, such as "{FreeTDS}", loses one pair here so that build()
    // does not wrap it twice. A blank name falls back to FreeTDS.
    if (name.startsWith(u'{') && name.endsWith(u'}'))
        name = name.mid(1, name.size() - 2);
    return name.isEmpty() ? QStringLiteral("FreeTDS") : name;
}

bool OdbcConnectionString::isPostgreSqlDriver(const QString &driverName)
{
    return driverName.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) ||
           driverName.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive);
}

QString OdbcConnectionString::build(const qv::data::ConnectParams &params)
{
    QStringList items;
    auto add = [&items](const QString &key, const QString &value) { items.append(key + u'=' + quoteValue(value)); };
    const QString driver = driverName(params);
    // The driver manager would load a driver named by a file from that file.
    if (const QString refusal = qv::data::ProviderFactory::odbcDriverRefusal(driver); !refusal.isEmpty())
        throw qv::data::DriverRefused(refusal);
    // The driver's name always goes in braces: names such as "PostgreSQL Unicode" hold blanks.
    items.append(QStringLiteral("DRIVER={") + QString(driver).replace(u'}', QStringLiteral("}}")) + u'}');
    add(QStringLiteral("SERVER"), params.host.isEmpty() ? QStringLiteral("localhost") : params.host);
    if (params.port > 0)
        add(QStringLiteral("PORT"), QString::number(params.port));
    if (!params.database.isEmpty())
        add(QStringLiteral("DATABASE"), params.database);
    // This is the value found under either setting name. SSPI, yes or true, in any letter case,
    // asks for a trusted connection, and then no UID or PWD is sent at all. Any other value, or
    // none, sends both, even when they are empty.
    const QString integrated = params.settings.value({u"Integrated Security", u"Trusted_Connection"}).trimmed();
    if (integrated.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0 ||
        integrated.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
        integrated.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        items.append(QStringLiteral("Trusted_Connection=Yes"));
    } else {
        add(QStringLiteral("UID"), params.user);
        add(QStringLiteral("PWD"), params.password);
    }
    if (isPostgreSqlDriver(driver)) {
        // Booleans as bits, no communication log of the driver's own.
        items.append(QStringLiteral("BoolsAsChar=0;CommLog=0;Debug=0"));
    } else {
        const QString app = params.settings.value({u"Application Name", u"App"});
        add(QStringLiteral("APP"), app.isEmpty() ? QStringLiteral("Quorvane") : app);
    }
    return items.join(u';');
}

} // namespace qv::odbc
