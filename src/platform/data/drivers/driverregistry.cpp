/*
 * Keeps the driver factories in one list for the whole process, searched by name without regard to
 * case.
 */
#include "platform/data/drivers/driverregistry.h"

#include <QList>

#include <utility>

namespace qv::data {

namespace {

QList<std::pair<QString, DriverRegistry::Factory>> &registry()
{
    // A function-local static exists from the first call, whatever order the start-up
    // registrations run in.
    static QList<std::pair<QString, DriverRegistry::Factory>> drivers;
    return drivers;
}

} // namespace

void DriverRegistry::registerDriver(const QString &name, Factory factory)
{
    for (auto &entry : registry()) {
        // A matching name only swaps the factory, so the name keeps its first spelling and place
        // in the list.
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = std::move(factory);
            return;
        }
    }
    registry().append({name, std::move(factory)});
}

bool DriverRegistry::contains(QStringView name)
{
    for (const auto &entry : registry()) {
        if (QStringView(entry.first).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::unique_ptr<Driver> DriverRegistry::create(QStringView name)
{
    for (const auto &entry : registry()) {
        // The factory runs on each call, so every call gets a driver of its own.
        if (QStringView(entry.first).compare(name, Qt::CaseInsensitive) == 0)
            return entry.second();
    }
    return nullptr;
}

} // namespace qv::data
