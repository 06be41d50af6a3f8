#pragma once

#include "platform/data/drivers/driver.h"

#include <QString>

#include <functional>
#include <memory>

namespace qv::data {

// Drivers that live in libraries of their own (ODBC) register here under a name, so that a connection
// string can choose them without the data layer linking them. Registration happens once at start-up, on
// the main thread.
class DriverRegistry {
public:
    using Factory = std::function<std::unique_ptr<Driver>()>;

    static constexpr QStringView Odbc = u"ODBC";

    // Replaces a driver registered earlier under the same name (compared without regard to case).
    static void registerDriver(const QString &name, Factory factory);
    static bool contains(QStringView name);
    // A new driver of that name; nullptr when none is registered.
    static std::unique_ptr<Driver> create(QStringView name);
};

} // namespace qv::data
