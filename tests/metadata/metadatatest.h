#pragma once

// Support of the metadata tests: the program's database as its administrator with a data module on it,
// the controller library registered in a class registry of the test's own, message boxes recorded and
// answered, and a small set of base types of each test's own.

#include "platform/data/connection/connection.h"
#include "shelldbtest.h"
#include "qstringprint.h"

#include <QTemporaryDir>
#include <QVariantList>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

class Tdm;
class TfrmTypesTree;

namespace qv::grid {
class TreeListNode;
}

class MetadataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Runs a statement as the administrator; the first value of its first row.
    static QVariant sql(const QString &text, const QVariantList &values = {});
    static int id(const QString &text, const QVariantList &values = {}) { return sql(text, values).toInt(); }

    // The node of that kind and id among the node's children (the top level for nullptr).
    static qv::grid::TreeListNode *child(TfrmTypesTree &tree, qv::grid::TreeListNode *parent, QChar kind, int dbid);
    // Opens the path of (kind, id) steps from the top and returns the last node (nullptr where one is
    // missing).
    static qv::grid::TreeListNode *open(TfrmTypesTree &tree, const QList<QPair<QChar, int>> &path);

    static std::unique_ptr<qv::data::Connection> adminConnection;
    static std::unique_ptr<Tdm> dataModule;
    static std::unique_ptr<QTemporaryDir> registryDir;

    // This test's rows: group (types A, B, Self), an empty group, type A with a string attribute, a
    // method and a related attribute to B; B with an attribute; Self with a related attribute to itself.
    QString prefix;
    int group = 0;
    int emptyGroup = 0;
    int otherGroup = 0;
    int typeA = 0;
    int typeB = 0;
    int typeSelf = 0;
    int attrA = 0;
    int methodA = 0;
    int linkAB = 0;
    int attrB = 0;
    int linkSelf = 0;
    std::unique_ptr<shelltest::BoxRecorder> boxes;
};
