/*
 * Holds the one libpq loader behind pgLibrary() and turns a failed load into a translated
 * qv::Exception that carries the loader's failure message.
 */
#include "platform/data/drivers/pglibrary.h"

#include <QCoreApplication>

namespace qv::data::pglibrary_detail {

constinit qv::SonameLibrary<PgLibrary> library(QV_PG_LIBRARY);

void fail()
{
    throw Exception(library.failureMessage(
        QCoreApplication::translate("PgDriver", "Не удалось загрузить библиотеку клиента PostgreSQL %1: %2")));
}

} // namespace qv::data::pglibrary_detail
