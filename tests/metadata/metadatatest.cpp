/*
 * Sets up a database fixture for the metadata tests. Once per suite it points the class and
 * settings registry variables at files in a temporary directory, registers the server library,
 * opens the administrator connection and builds the data module on it, then releases them in
 * reverse order. Before each test it inserts groups, types, attributes, a method and two derived
 * attributes whose names and aliases carry a per-test prefix, so rows from different tests in one
 * run do not share names. The child and open helpers walk a TfrmTypesTree by node kind and
 * database id, expanding each node before searching its children.
 */
#include "metadatatest.h"

#include "metadata/trees/tfrmtypestree.h"
#include "metadata/trees/ttypenodeinfo.h"
#include "platform/com/comruntime.h"
#include "platform/grid/treelist/treelistnode.h"
#include "shell/datamodule/tdm.h"

std::unique_ptr<qv::data::Connection> MetadataTest::adminConnection;
std::unique_ptr<Tdm> MetadataTest::dataModule;
std::unique_ptr<QTemporaryDir> MetadataTest::registryDir;

void MetadataTest::SetUpTestSuite()
{
    // The directory object must exist before the variables can name files in it. It is kept until
    // TearDownTestSuite, so the paths stay valid for the whole suite.
    registryDir = std::make_unique<QTemporaryDir>();
    qputenv("QV_CLASS_REGISTRY_FILE", registryDir->filePath(QStringLiteral("classes.reg")).toLocal8Bit());
    qputenv("QV_REGISTRY_FILE", registryDir->filePath(QStringLiteral("registry.ini")).toLocal8Bit());
    // The variables are set first, so the registration and everything after it see the temporary
    // registry paths.
    ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), qv::com::S_OK);
    adminConnection = std::make_unique<qv::data::Connection>();
    shelltest::connect(*adminConnection);
    // The data module is given the connection by reference, so it is built after the connection
    // and released before it.
    dataModule = std::make_unique<Tdm>(*adminConnection);
}

void MetadataTest::TearDownTestSuite()
{
    // Release runs in reverse order of creation: the data module goes before the connection it
    // uses, and the directory holding the registry files goes last.
    dataModule.reset();
    adminConnection.reset();
    registryDir.reset();
}

QVariant MetadataTest::sql(const QString &text, const QVariantList &values)
{
    return shelltest::sqlValue(*adminConnection, text, values);
}

void MetadataTest::SetUp()
{
    // The counter is shared by every test in the process, so prefixes run M1, M2, M3 and so on.
    // This keeps each test's names and aliases apart from rows left by earlier tests.
    static int counter = 0;
    prefix = QStringLiteral("M%1").arg(++counter);
    boxes = std::make_unique<shelltest::BoxRecorder>();
    const QString newGroup = QStringLiteral("insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal) "
                                            "values (:name, :ordinal) returning IdBaseTypeGroup");
    // id() returns the key from the RETURNING clause, read as the first value of the first row.
    // The three groups get ordinals 1, 2 and 3.
    group = id(newGroup, {QStringLiteral("Группа ") + prefix, 1});
    emptyGroup = id(newGroup, {QStringLiteral("Пустая ") + prefix, 2});
    otherGroup = id(newGroup, {QStringLiteral("Другая ") + prefix, 3});
    const QString newType = QStringLiteral("insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, "
                                           "BaseTypeDescript, Ordinal) values (:g, :name, :alias, :d, :o) returning IdBaseType");
    typeA = id(newType, {group, QStringLiteral("Тип A ") + prefix, prefix + QStringLiteral("A"),
                         QStringLiteral("Описание A"), 1});
    typeB = id(newType, {group, QStringLiteral("Тип B ") + prefix, prefix + QStringLiteral("B"), QVariant(), 2});
    typeSelf = id(newType, {otherGroup, QStringLiteral("Тип S ") + prefix, prefix + QStringLiteral("S"), QVariant(), 3});
    const QString attrib = QStringLiteral("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, "
                                          "BaseAttribAlias, Ordinal) values (:t, 7, :name, :alias, :o) returning IdBaseAttrib");
    // Aliases combine the prefix, the type letter and a suffix; in the third test, for example,
    // this gives M3A.s.
    attrA = id(attrib, {typeA, QStringLiteral("Строка"), prefix + QStringLiteral("A.s"), 1});
    attrB = id(attrib, {typeB, QStringLiteral("Строка B"), prefix + QStringLiteral("B.s"), 1});
    methodA = id(QStringLiteral("insert into MD_BaseMethods (IdBaseType, BaseMethodName, BaseMethodAlias, Ordinal) "
                                "values (:t, :name, :alias, 2) returning IdBaseMethod"),
                 {typeA, QStringLiteral("Все"), prefix + QStringLiteral("A.all")});
    const QString link = QStringLiteral("insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, "
                                        "DerivedAttribName, DerivedAttribAlias, Ordinal) values (:t, :d, 1, :name, :alias, 3) "
                                        "returning IdDerivedAttrib");
    linkAB = id(link, {typeA, typeB, QStringLiteral("Связь с B"), prefix + QStringLiteral("A.b")});
    // The Self link has typeSelf as both source and target, so the tree gets a derived attribute
    // that leads back to its own type.
    linkSelf = id(link, {typeSelf, typeSelf, QStringLiteral("Родитель"), prefix + QStringLiteral("S.parent")});
}

void MetadataTest::TearDown()
{
    // Only the box recorder is released. The rows inserted in SetUp stay in the database, which is
    // why the prefix changes with each test.
    boxes.reset();
}

qv::grid::TreeListNode *MetadataTest::child(TfrmTypesTree &tree, qv::grid::TreeListNode *parent, QChar kind, int dbid)
{
    // With a null parent, the search runs over the tree's top-level items.
    const int count = parent ? parent->count() : tree.count();
    for (int i = 0; i < count; ++i) {
        qv::grid::TreeListNode *node = parent ? parent->item(i) : tree.item(i);
        // Nodes without node info are skipped, and the first node matching both kind and id is
        // returned.
        if (const TTypeNodeInfo *info = tree.GetNodeInfo(node); info && info->ItemType == kind && info->DBId == dbid)
            return node;
    }
    return nullptr;
}

qv::grid::TreeListNode *MetadataTest::open(TfrmTypesTree &tree, const QList<QPair<QChar, int>> &path)
{
    qv::grid::TreeListNode *node = nullptr;
    for (const auto &[kind, dbid] : path) {
        // Each node is expanded before its children are searched, so a path can reach levels that
        // were not open. The top level is searched without any expansion.
        if (node)
            tree.expandNode(node, false);
        node = child(tree, node, kind, dbid);
        // A missing step ends the walk at once. For example, a second step whose id is not under
        // the first node returns nullptr.
        if (!node)
            return nullptr;
    }
    return node;
}
