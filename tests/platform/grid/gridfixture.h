#pragma once

#include "qvtest.h"

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/query.h"

#include <QVariant>

#include <gtest/gtest.h>

// A connection to the program's database holding a generated information space of 400 instances under
// the prefix "G" (made once per program), and a query over its instance list with the documents' page
// counts, fees and annotations.
class SpaceTest : public ::testing::Test {
public:
    static void SetUpTestSuite();

protected:
    void SetUp() override;

    // The first column of the first row of a statement.
    QVariant scalar(const QString &sql);
    // Rows of a statement, each as a list of texts.
    QList<QStringList> rows(const QString &sql);

    static const QString InstancesSql;

    qv::data::Connection conn;
    qv::data::Query query;
    qv::data::DataSource source;
};
