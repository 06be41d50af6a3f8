#pragma once

#include "platform/data/connection/connectionstring.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/drivers/driver.h"
#include "platform/data/drivers/serverdialect.h"

#include <memory>

namespace qv::data {

// The driver and the dialect of one connection.
struct Provider {
    std::unique_ptr<Driver> driver;
    std::unique_ptr<ServerDialect> dialect;
};

// Reads from a connection string which server kind it asks for and which driver reaches it:
//   Provider=PostgreSQL (or PGSQL)      PostgreSQL over libpq, or over ODBC when "ODBC Driver" names an
//                                       ODBC driver (such as "PostgreSQL Unicode");
//   Provider=SQLOLEDB (SQLNCLI..., MSOLEDBSQL...)
//                                       SQL Server over ODBC, with the ODBC driver that "ODBC Driver"
//                                       names (FreeTDS when it names none).
// The "MS REMOTE" provider, which passes commands through an HTTP data server, does not exist on this
// system: asking for it fails at once with a DataError that says so, as does any other provider.
class ProviderFactory {
public:
    static Provider create(const ConnectionString &cs);

    // True when the provider named in the connection string is the remote one.
    static bool isRemoteProvider(const ConnectionString &cs);

    // Why an "ODBC Driver" value may not be handed to the ODBC driver manager; empty when it may. A driver
    // is named as it is registered with the driver manager (odbcinst.ini). The driver manager takes any
    // name it does not know for the file of a driver library and loads that file into the program, so a
    // value with a path separator or the name of a library file is refused.
    static QString odbcDriverRefusal(const QString &driver);
};

// A connection string that names its ODBC driver by a file: refused before any driver is made, so that no
// driver manager and no library is loaded for it.
class DriverRefused : public DataError {
public:
    explicit DriverRefused(QString message);
    ~DriverRefused() override;
};

} // namespace qv::data
