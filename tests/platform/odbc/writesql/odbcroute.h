// Forced into the common library's write-SQL tests when they are compiled once more for the ODBC
// route: everything they include comes first, then their one connection string gains the name of
// PostgreSQL's ODBC driver, so that the same tests run through the ODBC driver.
// (Every header that declares a connectionString() member is among those included first.)
#pragma once

#include "qvtest.h"

#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/servererror.h"
#include "platform/data/datasets/sqldataset.h"
#include "platform/odbc/odbcdriver.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/data/tqeladotable.h"
#include "qel_common/ui/messageboxes.h"

#include <gtest/gtest.h>

#define connectionString() connectionString() + QStringLiteral(";ODBC Driver=PostgreSQL Unicode")
