#include "platform/data/drivers/pglibrary.h"

#include "platform/core/exception.h"

#include <QCoreApplication>
#include <QString>

#include <dlfcn.h>

#include <mutex>

namespace qv::data {

namespace pglibrary_detail {
std::atomic<const PgLibrary *> loaded{nullptr};

namespace {
std::once_flag once;
PgLibrary library;
QString failure;

void loadOnce()
{
    void *handle = dlopen(QV_PG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        failure = QString::fromLocal8Bit(dlerror());
        return;
    }
    // The handle is kept open for the rest of the run: connections may be made until the program ends.
#define QV_PG_LIBRARY_TAKE(name)                                                                             \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                \
    if (library.name == nullptr) {                                                                           \
        failure = QString::fromLocal8Bit(dlerror());                                                         \
        return;                                                                                              \
    }
    QV_PG_LIBRARY_FUNCTIONS(QV_PG_LIBRARY_TAKE)
#undef QV_PG_LIBRARY_TAKE
    loaded.store(&library, std::memory_order_release);
}
} // namespace

const PgLibrary &load()
{
    std::call_once(once, loadOnce);
    if (const PgLibrary *done = loaded.load(std::memory_order_acquire))
        return *done;
    throw Exception(QCoreApplication::translate("PgDriver", "Не удалось загрузить библиотеку клиента PostgreSQL %1: %2")
                        .arg(QStringLiteral(QV_PG_LIBRARY), failure));
}
} // namespace pglibrary_detail

} // namespace qv::data
