#include "qvtest.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>

namespace {

using Conn = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Conn connect()
{
    Conn c(PQconnectdb(qvtest::database().conninfo().toUtf8().constData()), &PQfinish);
    EXPECT_EQ(PQstatus(c.get()), CONNECTION_OK) << PQerrorMessage(c.get());
    return c;
}

} // namespace

TEST(ReferenceDatabase, EachProgramGetsItsOwnCopyOfTheTemplate)
{
    Conn c = connect();
    Result r(PQexec(c.get(), "select current_database(), (select max(version) from qv_schema_version)"), &PQclear);
    ASSERT_EQ(PQresultStatus(r.get()), PGRES_TUPLES_OK) << PQresultErrorMessage(r.get());
    EXPECT_EQ(QString::fromUtf8(PQgetvalue(r.get(), 0, 0)), qvtest::database().name);
    EXPECT_FALSE(PQgetisnull(r.get(), 0, 1));
}
