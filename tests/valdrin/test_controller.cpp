/*
 * Tests of the Valdrin COM object against the test database: its registry keys and their removal,
 * binding to a connection, and the codes and last-error texts of Process and Serialize. They also
 * cover the temporary table "#tmp_xml_table" that binding creates and releasing drops, and work
 * inside the caller's transaction. Tests that replace sp_APP_BaseTypes do so inside a transaction
 * that they roll back, so the real procedure is back for the next case and the next test. Each
 * object is made in an inner scope so that it is released, and its table dropped, before the
 * transaction ends.
 */
#include "basetypexml.h"
#include "platform/com/classregistry.h"
#include "platform/com/comruntime.h"
#include "platform/com/connectionobject.h"
#include "platform/xml/xmldocument.h"
#include "valdrintest.h"

#include <QFileInfo>

using namespace qv::com;
using namespace basetypexml;

namespace {

// What Serialize gives for id 0: an empty BaseType under BaseTypes; a test that gets it knows that
// the object is bound and that its table works.
const QString kNewDocument = QStringLiteral("<BaseTypes><BaseType/></BaseTypes>");

class ControllerTest : public ValdrinTest {
protected:
    // Replaces sp_APP_BaseTypes, inside the open transaction of the test connection, by one that returns
    // the given code and output text.
    void replaceProcedure(int returnValue, const QString &output)
    {
        // The output is put between single quotes without escaping, so it must hold none; a null
        // output makes ResultXML an SQL null, which the "returned document is missing" case relies
        // on.
        m_connection->execute(
            QStringLiteral(
                "create or replace function sp_APP_BaseTypes(XMLText text, inout ResultXML text default null, "
                "out return_value integer) language plpgsql as $$ begin ResultXML := %1; return_value := %2; end $$")
                .arg(output.isNull() ? QStringLiteral("null") : u'\'' + output + u'\'')
                .arg(returnValue));
    }
    bool tableExists()
    {
        // to_regclass gives null rather than an error for a missing relation, so this is true only
        // while the session's temporary table exists; the name is quoted because of its '#'.
        return scalar(QStringLiteral("select to_regclass('pg_temp.\"#tmp_xml_table\"') is not null")).toBool();
    }
};

} // namespace

TEST_F(ControllerTest, RegistrationWritesTheClassesKeys)
{
    const ClassRegistry r;
    const QString clsid = QStringLiteral("{675F6F53-4CE9-4E0D-8730-00795000889A}");
    const QString libid = QStringLiteral("{D44AB6A4-58FD-41C7-8193-A0BA75177B20}");
    const QString key = QStringLiteral("CLSID\\") + clsid;
    const struct {
        QString key, name, value;
    } expected[] = {
        {QStringLiteral("Valdrin.Valdrin.1"), QString(), QStringLiteral("Valdrin Class")},
        {QStringLiteral("Valdrin.Valdrin.1\\CLSID"), QString(), clsid},
        {QStringLiteral("Valdrin.Valdrin"), QString(), QStringLiteral("Valdrin Class")},
        {QStringLiteral("Valdrin.Valdrin\\CLSID"), QString(), clsid},
        {QStringLiteral("Valdrin.Valdrin\\CurVer"), QString(), QStringLiteral("Valdrin.Valdrin.1")},
        {key, QString(), QStringLiteral("Valdrin Class")},
        {key + QStringLiteral("\\ProgID"), QString(), QStringLiteral("Valdrin.Valdrin.1")},
        {key + QStringLiteral("\\VersionIndependentProgID"), QString(), QStringLiteral("Valdrin.Valdrin")},
        {key + QStringLiteral("\\InprocServer32"), QString(),
         QFileInfo(QStringLiteral(QV_VALDRIN_LIBRARY)).absoluteFilePath()},
        {key + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"), QStringLiteral("Apartment")},
        {key + QStringLiteral("\\TypeLib"), QString(), libid},
        {QStringLiteral("TypeLib\\") + libid + QStringLiteral("\\1.0"), QString(),
         QStringLiteral("valdrin 1.0 Type Library")},
    };
    // The message names the key and value name of each mismatch, so one run reports every wrong
    // entry rather than the first.
    for (const auto &e : expected)
        EXPECT_EQ(r.value(e.key, e.name), e.value) << e.key.toStdString() << " " << e.name.toStdString();

    ASSERT_EQ(UnregisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), S_OK);
    const ClassRegistry after;
    for (const auto &e : expected)
        EXPECT_FALSE(after.keyExists(e.key)) << e.key.toStdString();
    // Unregistering must remove only this class's keys, never the shared CLSID root.
    EXPECT_TRUE(after.keyExists(QStringLiteral("CLSID")));
    ComPtr<IValdrin> v;
    // With the keys gone, creation by the version-independent name must fail as not registered.
    EXPECT_EQ(CreateObject(QStringLiteral("Valdrin.Valdrin"), v), REGDB_E_CLASSNOTREG);
}

TEST_F(ControllerTest, BindingNeedsAnOpenConnection)
{
    ComPtr<IValdrin> v = create();
    // Both a null pointer and an object of the wrong kind are refused with E_POINTER before any
    // connection is looked at.
    EXPECT_EQ(v->SetADODBConnection(nullptr), E_POINTER);
    // An object that is no connection.
    EXPECT_EQ(v->SetADODBConnection(v.get()), E_POINTER);

    // Same connection string but never opened: binding fails with E_FAIL and a fixed text, and
    // must not open the connection itself.
    qv::data::Connection closed;
    closed.setConnectionString(m_connection->connectionString());
    EXPECT_EQ(bind(v.get(), &closed), E_FAIL);
    EXPECT_EQ(lastError(v.get()), QStringLiteral("ADODB.Connection is not opened!"));
    EXPECT_FALSE(closed.connected());

    // Still unbound: the command is missing.
    qint32 id = 9;
    // id starts at 9 to show that Process writes 0 even when it fails for want of a binding, and
    // that this failure leaves no error text.
    EXPECT_EQ(v->Process(QStringLiteral("<a/>"), &id), E_POINTER);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(lastError(v.get()), QString());

    // A successful binding to the open test connection is what creates the temporary table.
    EXPECT_EQ(bind(v.get(), m_connection.get()), S_OK);
    EXPECT_TRUE(tableExists());
    // A second binding changes nothing, even to a closed connection.
    EXPECT_EQ(bind(v.get(), &closed), S_OK);
    QString xml;
    // After the refused second binding, Serialize still works, so the first connection is the one
    // in use.
    EXPECT_EQ(v->Serialize(0, &xml), S_OK);
    EXPECT_EQ(xml, kNewDocument);
}

TEST_F(ControllerTest, FailuresGiveTheirCodeAndText)
{
    // The unclosed IdBaseType makes the text unreadable; the parser's own reason becomes the
    // expected error, so Process must pass that reason on unchanged.
    const QString notXml = QStringLiteral("<BaseTypes><IdBaseType>1</BaseTypes>");
    qv::xml::XmlDocument parser;
    ASSERT_FALSE(parser.loadXML(notXml));

    const struct {
        const char *name;
        int returnValue; // of the replaced procedure; -1: the real one
        QString output;
        QString document;
        HRESULT code;
        QString text;
    } cases[] = {
        {"empty document", -1, QString(), QString(), E_FAIL,
         QStringLiteral("The first parameter (basetypeXML) of the Process method is empty!\n")},
        {"procedure returns not zero", 1, kNewDocument, QStringLiteral("<a/>"), E_FAIL,
         QStringLiteral("Cannot process instance: sp_APP_BaseTypes returned not zero!\n")},
        {"returned document does not parse", 0, notXml, QStringLiteral("<a/>"), E_FAIL, parser.parseError().reason},
        {"returned document is missing", 0, QString(), QStringLiteral("<a/>"), E_FAIL, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_connection->beginTrans();
        if (c.returnValue >= 0)
            replaceProcedure(c.returnValue, c.output);
        {
            ComPtr<IValdrin> v = createBound();
            qint32 id = 7;
            EXPECT_EQ(v->Process(c.document, &id), c.code);
            // id starts at 7, so the check shows that every failure writes 0 to it.
            EXPECT_EQ(id, 0);
            // An empty expected text accepts any non-empty error, for the case where the test
            // fixes no wording.
            if (!c.text.isEmpty())
                EXPECT_EQ(lastError(v.get()), c.text);
            else
                EXPECT_FALSE(lastError(v.get()).isEmpty());
        }
        m_connection->rollbackTrans();
    }
}

TEST_F(ControllerTest, ADocumentWithoutIdGivesZero)
{
    m_connection->beginTrans();
    // A returned document without IdBaseType gives S_OK and id 0, not an error.
    replaceProcedure(0, QStringLiteral("<r><x>1</x></r>"));
    {
        ComPtr<IValdrin> v = createBound();
        qint32 id = 7;
        EXPECT_EQ(v->Process(QStringLiteral("<a/>"), &id), S_OK);
        EXPECT_EQ(id, 0);
    }
    // The id comes from the first IdBaseType anywhere in the result: " 12ab" reads as 12, since
    // the leading space is skipped and reading stops at the first non-digit, and the later 3 is
    // ignored.
    replaceProcedure(0, QStringLiteral("<r><IdBaseType> 12ab</IdBaseType><IdBaseType>3</IdBaseType></r>"));
    {
        ComPtr<IValdrin> v = createBound();
        qint32 id = 0;
        EXPECT_EQ(v->Process(QStringLiteral("<a/>"), &id), S_OK);
        EXPECT_EQ(id, 12);
    }
    m_connection->rollbackTrans();
}

TEST_F(ControllerTest, ServerErrorsComeWithTheirText)
{
    ComPtr<IValdrin> v = createBound();
    qint32 id = 0;
    // The real procedure finds no BaseType in this document and raises; the object must give that
    // failure with its own code, not E_FAIL, and the server's message in its text.
    const HRESULT hr = v->Process(declared(QStringLiteral("<BaseTypes><Other/></BaseTypes>")), &id);
    EXPECT_TRUE(failed(hr));
    EXPECT_NE(hr, E_FAIL);
    EXPECT_TRUE(lastError(v.get()).contains(QStringLiteral("Не найден элемент описания объекта (<BaseType>)")))
        << lastError(v.get()).toStdString();
    // The object stays usable.
    QString xml;
    EXPECT_EQ(v->Serialize(0, &xml), S_OK);
}

TEST_F(ControllerTest, SerializeOfAnUnknownTypeFindsNoRow)
{
    ComPtr<IValdrin> v = createBound();
    // "left over" shows that a failing Serialize clears its output, whether bound or not.
    QString xml = QStringLiteral("left over");
    EXPECT_EQ(v->Serialize(0, &xml), S_OK);
    EXPECT_EQ(v->Serialize(987654, &xml), E_FAIL);
    EXPECT_EQ(xml, QString());
    // The error names the call made and the temporary table, with id 987654 in the call.
    EXPECT_EQ(lastError(v.get()),
              QStringLiteral("Cannot serialize instance! exec sp_MD_GetBaseTypeInfo_XML 987654, '#tmp_xml_table' "
                             "returned zero rows in the temporary table '#tmp_xml_table'!\n"));

    ComPtr<IValdrin> unbound = create();
    xml = QStringLiteral("left over");
    EXPECT_EQ(unbound->Serialize(0, &xml), E_POINTER);
    EXPECT_EQ(xml, QString());
}

TEST_F(ControllerTest, TheLastErrorIsHandedOutOnce)
{
    ComPtr<IValdrin> v = createBound();
    QString msg = QStringLiteral("untouched");
    // With no pending error GetLastError still gives S_OK and leaves its output as it was; a text
    // is handed out once and then gone.
    EXPECT_EQ(v->GetLastError(&msg), S_OK);
    EXPECT_EQ(msg, QStringLiteral("untouched"));

    qint32 id = 0;
    ASSERT_EQ(v->Process(QString(), &id), E_FAIL);
    EXPECT_EQ(v->GetLastError(&msg), S_OK);
    EXPECT_EQ(msg, QStringLiteral("The first parameter (basetypeXML) of the Process method is empty!\n"));
    msg = QStringLiteral("untouched");
    EXPECT_EQ(v->GetLastError(&msg), S_OK);
    EXPECT_EQ(msg, QStringLiteral("untouched"));

    // A success does not clear a text that was not fetched.
    ASSERT_EQ(v->Process(QString(), &id), E_FAIL);
    QString xml;
    EXPECT_EQ(v->Serialize(0, &xml), S_OK);
    EXPECT_EQ(v->GetLastError(&msg), S_OK);
    EXPECT_EQ(msg, QStringLiteral("The first parameter (basetypeXML) of the Process method is empty!\n"));
}

TEST_F(ControllerTest, ReleasingABoundObjectDropsItsTable)
{
    // The temporary table belongs to the connection, so while one object holds it, a second
    // binding on the same connection fails when it tries to make the table.
    ComPtr<IValdrin> first = createBound();
    EXPECT_TRUE(tableExists());

    // While the first lives, a second object on the same connection cannot make the table.
    ComPtr<IValdrin> second = create();
    EXPECT_TRUE(failed(bind(second.get(), m_connection.get())));
    EXPECT_FALSE(lastError(second.get()).isEmpty());

    // The second object stays bound after its failure, so its release drops the table too: release both.
    first.reset();
    second.reset();
    EXPECT_FALSE(tableExists());

    // After both releases the table can be made again, and a fresh object serializes normally.
    ComPtr<IValdrin> third = createBound();
    QString xml;
    EXPECT_EQ(third->Serialize(0, &xml), S_OK);
    EXPECT_EQ(xml, kNewDocument);
}

TEST_F(ControllerTest, AReleasedObjectLeavesAClosedConnectionClosed)
{
    ComPtr<IValdrin> v = createBound();
    // Releasing after the connection is closed must not reopen it to drop the table.
    m_connection->close();
    v.reset();
    EXPECT_FALSE(m_connection->connected());
}

TEST_F(ControllerTest, TheObjectWorksInTheClientsTransaction)
{
    // A unique alias keeps the row count to rows of this test, even after the committed run leaves
    // its row behind.
    const QString alias = unique(QStringLiteral("Tx"));
    const QString doc = element(
        QStringLiteral("BaseTypes"),
        {element(QStringLiteral("BaseType"), {text(QStringLiteral("Action"), QStringLiteral("0")),
                                              text(QStringLiteral("IdBaseType"), QStringLiteral("0")),
                                              text(QStringLiteral("IdBaseTypeGroup"), QString::number(m_group)),
                                              cdata(QStringLiteral("BaseTypeName"), QStringLiteral("Временный")),
                                              cdata(QStringLiteral("BaseTypeAlias"), alias)})});
    const QString count = QStringLiteral("select count(*) from MD_BaseTypes where BaseTypeAlias = '%1'").arg(alias);

    m_connection->beginTrans();
    qint32 id = 0;
    {
        ComPtr<IValdrin> v = createBound();
        ASSERT_EQ(v->Process(declared(doc), &id), S_OK) << lastError(v.get()).toStdString();
        EXPECT_GT(id, 0);
    }
    // The row is visible inside the transaction after the object is released, and the rollback
    // removes it, so Process ran in the caller's transaction and committed nothing of its own.
    EXPECT_EQ(scalar(count).toInt(), 1);
    m_connection->rollbackTrans();
    EXPECT_EQ(scalar(count).toInt(), 0);

    m_connection->beginTrans();
    {
        ComPtr<IValdrin> v = createBound();
        // The same alias can be stored again because the rollback removed the first row; this time
        // the commit keeps it.
        ASSERT_EQ(v->Process(declared(doc), &id), S_OK);
    }
    m_connection->commitTrans();
    EXPECT_EQ(scalar(count).toInt(), 1);
}
