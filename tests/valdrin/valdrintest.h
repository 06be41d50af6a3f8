#pragma once

#include "platform/com/comptr.h"
#include "platform/data/connection/connection.h"
#include "valdrin/ivaldrin.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// The controller library registered in a class registry of the test's own, and an open connection to
// the test database with a base-type group, a related base type and a method of it to refer to.
class ValdrinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new controller object, created through the class registry.
    qv::com::ComPtr<IValdrin> create();
    // A new object bound to the test connection (fails the test when binding fails).
    qv::com::ComPtr<IValdrin> createBound();
    qv::com::HRESULT bind(IValdrin *object, qv::data::Connection *connection);
    // The object's last-error text (empty when it has none).
    static QString lastError(IValdrin *object);

    // Runs a query on the test connection and returns the first column of its first row.
    QVariant scalar(const QString &sql);
    // An alias no other test uses.
    static QString unique(const QString &stem);

    QTemporaryDir m_dir;
    std::unique_ptr<qv::data::Connection> m_connection;
    int m_group = 0;
    int m_otherGroup = 0;
    int m_relatedType = 0;
    int m_relatedMethod = 0;
};
