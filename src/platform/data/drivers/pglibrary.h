#pragma once

#include "platform/core/sonamelibrary.h"

#include <libpq-fe.h>

namespace qv::data {

// The functions of libpq the PostgreSQL driver calls. The library is loaded by its soname the first time
// a connection is opened, not linked: with the Kerberos, LDAP and TLS libraries behind it, linking it
// would load all of them before the program's main() on every start, before the login dialog shows;
// loaded at the login, they come while the connection is made.
#define QV_PG_LIBRARY_FUNCTIONS(X)                                                                          \
    X(PQcancel) X(PQclear) X(PQcmdTuples) X(PQconnectdbParams) X(PQconnectionNeedsPassword)                 \
    X(PQconsumeInput) X(PQdb) X(PQdescribePrepared) X(PQerrorMessage) X(PQexecParams) X(PQfformat)           \
    X(PQfinish) X(PQfmod) X(PQfname) X(PQfreeCancel) X(PQftable) X(PQftablecol) X(PQftype) X(PQgetCancel)    \
    X(PQgetisnull) X(PQgetlength) X(PQgetResult) X(PQgetvalue) X(PQisBusy) X(PQnfields) X(PQnparams)         \
    X(PQntuples) X(PQparameterStatus) X(PQparamtype) X(PQprepare) X(PQresultErrorField)                     \
    X(PQresultErrorMessage) X(PQresultStatus) X(PQsendQuery) X(PQsendQueryParams) X(PQsetNoticeReceiver)    \
    X(PQsetSingleRowMode) X(PQsocket) X(PQstatus) X(PQtransactionStatus) X(PQuser)

struct PgLibrary {
    QV_SONAME_LIBRARY_FUNCTIONS(QV_PG_LIBRARY_FUNCTIONS)
};

namespace pglibrary_detail {
extern qv::SonameLibrary<PgLibrary> library;
[[noreturn]] void fail();
} // namespace pglibrary_detail

// The loaded library, loading it (or waiting for another thread's load) the first time; it stays loaded.
// Throws qv::Exception when the library or one of its functions is missing.
inline const PgLibrary &pgLibrary()
{
    if (const PgLibrary *library = pglibrary_detail::library.tryLoad())
        return *library;
    pglibrary_detail::fail();
}

} // namespace qv::data
