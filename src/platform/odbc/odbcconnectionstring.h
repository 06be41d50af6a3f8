#pragma once

#include "platform/data/drivers/driver.h"

#include <QString>

namespace qv::odbc {

// The connection string handed to the ODBC driver manager, made from the settings of the client's own
// connection string: the ODBC driver named by "ODBC Driver" (FreeTDS when none is named), server, port,
// database, user and password under the driver's keywords, Windows authentication as a trusted
// connection, and the settings a PostgreSQL driver needs to report types as the data layer reads them.
// Every value that could end its setting early (";", braces, "=", blanks at either end) is enclosed in
// braces, a closing brace doubled inside, so that no value can add a setting of its own. A driver named
// by a file is refused (DriverRefused), as the data layer refuses it before a driver is made.
class OdbcConnectionString {
public:
    static QString build(const qv::data::ConnectParams &params);

    // The ODBC driver the settings name.
    static QString driverName(const qv::data::ConnectParams &params);
    static bool isPostgreSqlDriver(const QString &driverName);

    static QString quoteValue(const QString &value);
};

} // namespace qv::odbc
