/*
 * Builds a fixture for the controller tests. SetUp points the class registry at a file in the
 * fixture's temporary directory and registers the controller library there. It then opens a
 * connection to the test database and inserts two base-type groups, a base type in the first group
 * and a method of that type, keeping their ids for the tests. create makes objects through that
 * registry, createBound also binds them to the open connection, and scalar runs SQL on the same
 * connection. TearDown closes the connection and removes the registry variable.
 */
#include "valdrintest.h"

#include "platform/com/comruntime.h"
#include "platform/com/connectionobject.h"
#include "platform/data/connection/command.h"
#include "qvtest.h"

using namespace qv::com;

void ValdrinTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // The variable must be set before the registration below, so that the library is recorded in
    // the temporary file.
    qputenv("QV_CLASS_REGISTRY_FILE", m_dir.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
    ASSERT_EQ(RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), S_OK);

    m_connection = std::make_unique<qv::data::Connection>();
    m_connection->setConnectionString(qvtest::database().connectionString());
    m_connection->open();

    // Each call appends a fresh counter value, so the stem followed by 1 is followed by the stem
    // with 2, and so on.
    const QString group = unique(QStringLiteral("Группа"));
    m_group = scalar(QStringLiteral("insert into MD_BaseTypeGroups (BaseTypeGroupName) values ('%1') "
                                    "returning IdBaseTypeGroup")
                         .arg(group))
                  .toInt();
    // The second group is named after the first with the suffix -2, so the two names never clash.
    m_otherGroup = scalar(QStringLiteral("insert into MD_BaseTypeGroups (BaseTypeGroupName) values ('%1-2') "
                                         "returning IdBaseTypeGroup")
                              .arg(group))
                       .toInt();
    const QString alias = unique(QStringLiteral("Rubric"));
    m_relatedType = scalar(QStringLiteral("insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias) "
                                          "values (%1, 'Рубрика', '%2') returning IdBaseType")
                               .arg(m_group)
                               .arg(alias))
                        .toInt();
    // The method's alias is the type's alias with All appended, and its parsed value is the query
    // select 1.
    m_relatedMethod = scalar(QStringLiteral("insert into MD_BaseMethods (IdBaseType, BaseMethodName, BaseMethodAlias, "
                                            "ParsedValue) values (%1, 'Все рубрики', '%2All', 'select 1') "
                                            "returning IdBaseMethod")
                                 .arg(m_relatedType)
                                 .arg(alias))
                          .toInt();
}

void ValdrinTest::TearDown()
{
    m_connection.reset();
    qunsetenv("QV_CLASS_REGISTRY_FILE");
}

ComPtr<IValdrin> ValdrinTest::create()
{
    ComPtr<IValdrin> object;
    EXPECT_EQ(CreateObject(QStringLiteral("Valdrin.Valdrin"), object), S_OK);
    return object;
}

ComPtr<IValdrin> ValdrinTest::createBound()
{
    ComPtr<IValdrin> object = create();
    if (object) {
        // The failure message carries the object's own error text, read through GetLastError.
        EXPECT_EQ(bind(object.get(), m_connection.get()), S_OK) << lastError(object.get()).toStdString();
    }
    return object;
}

HRESULT ValdrinTest::bind(IValdrin *object, qv::data::Connection *connection)
{
    // The object reaches the connection only through this ADO-connection COM wrapper.
    ComPtr<IAdoConnection> ado = ConnectionObject::create(connection);
    return object->SetADODBConnection(ado.get());
}

QString ValdrinTest::lastError(IValdrin *object)
{
    QString text;
    object->GetLastError(&text);
    return text;
}

QVariant ValdrinTest::scalar(const QString &sql)
{
    qv::data::Command cmd;
    cmd.setConnection(m_connection.get());
    cmd.setCommandText(sql);
    qv::data::Recordset rows = cmd.open();
    // With no rows the result is an invalid QVariant, which SetUp's toInt turns into 0.
    return rows.count() > 0 ? rows.valueAt(0, 0) : QVariant();
}

QString ValdrinTest::unique(const QString &stem)
{
    static int next = 0;
    return stem + QString::number(++next);
}
