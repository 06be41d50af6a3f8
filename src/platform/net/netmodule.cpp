#include "platform/net/netmodule.h"

#include "platform/core/exception.h"
#include "platform/core/programmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <mutex>

namespace qv {

QString NetModulePath()
{
#ifdef QV_NET_MODULE
    return ProgramModulePath(QStringLiteral("libqvnet.so"), QStringLiteral(QV_NET_MODULE));
#else
    return ProgramModulePath(QStringLiteral("libqvnet.so"), QString());
#endif
}

netmodule::HttpExchangeFunction LoadNetModule(const QString &path)
{
    const QString notLoaded = QCoreApplication::translate("netmodule", "Не удалось загрузить модуль сети \"%1\": %2");
    // For a missing file the loader would report the last of the other names it tried (with "lib" put in
    // front and a processor's subfolder), which only confuses.
    if (!QFileInfo::exists(path))
        throw Exception(
            notLoaded.arg(QDir::toNativeSeparators(path), QCoreApplication::translate("netmodule", "файл не найден")));
    return reinterpret_cast<netmodule::HttpExchangeFunction>(
        LoadProgramModule(path, netmodule::HttpExchangeEntry, notLoaded,
                          QCoreApplication::translate("netmodule", "Модуль сети \"%1\" не годится: %2")));
}

netmodule::HttpExchangeResult RunHttpExchange(const netmodule::HttpExchangeRequest &request)
{
    // Exchanges may start on several threads; a module that failed to load is tried again next time.
    static std::atomic<netmodule::HttpExchangeFunction> loaded{nullptr};
    static std::mutex loading;
    netmodule::HttpExchangeFunction exchange = loaded.load(std::memory_order_acquire);
    if (exchange == nullptr) {
        const std::lock_guard<std::mutex> lock(loading);
        exchange = loaded.load(std::memory_order_acquire);
        if (exchange == nullptr) {
            exchange = LoadNetModule(NetModulePath());
            loaded.store(exchange, std::memory_order_release);
        }
    }
    netmodule::HttpExchangeResult result;
    exchange(request, result);
    if (!result.failure.isEmpty())
        throw Exception(result.failure);
    return result;
}

} // namespace qv
