#pragma once

// A generated information space of 200 instances under the prefix "Q" (made once per program) and a
// grid over its instance list, for the tests of the grid actions, search and summaries.

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/data/tqeladoquery.h"

#include <gtest/gtest.h>

class GridSpace : public ::testing::Test {
public:
    static void SetUpTestSuite();

protected:
    void SetUp() override;

    QVariant scalar(const QString &sql);
    qv::grid::GridColumn *col(const char *field) const;

    // IdInstance, InstanceName, BaseTypeName, GeneratorStatusName, VersionNumber, Pages, Fee and Lead (the
    // documents' annotations) of the space's instances, in the order of their ids.
    static const QString InstancesSql;

    qv::data::Connection conn;
    TQELADOQuery query;
    qv::data::DataSource source;
    qv::grid::DBGrid grid;
};
