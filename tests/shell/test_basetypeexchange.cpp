/*
 * Exercises TBaseTypeExchange against the test database: it stores a base type from XML, reads its
 * XML back, sends move and delete actions, and turns server failures and warnings into exceptions
 * and message boxes. Each test's setup registers a server library in a class registry file inside
 * its own temporary directory, opens the connection, records message boxes in m_boxes and pushes
 * an I-beam override cursor. After each operation the tests check the returned XML or database
 * rows, the exception text, the recorded boxes and that the caller's cursor is back on top.
 * FakeExchangeTest runs the same setup with QV_FAKE_VALDRIN_LIBRARY and reads the last document
 * sent from QV_FAKE_VALDRIN_LAST.
 */
#include "platform/com/comerror.h"
#include "platform/com/comruntime.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/ui/messageboxes.h"
#include "qvtest.h"
#include "shell/datamodule/tbasetypeexchange.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace qv::com;

namespace {

// One recorded message box call; m_boxes keeps them in the order the handler received them.
struct ShownBox {
    MessageBoxKind kind;
    QString text;
    QString caption;
};

// A connection to the test database, the controller library (or the stand-in) registered in a class
// registry of the test's own, message boxes recorded instead of shown, and a cursor of its own set
// before every operation.
class ExchangeTest : public ::testing::Test {
protected:
    // Every ExchangeTest registers QV_VALDRIN_LIBRARY; FakeExchangeTest overrides SetUp to pass
    // another library through the same path.
    void SetUp() override { setUpWith(QStringLiteral(QV_VALDRIN_LIBRARY)); }

    // A failed ASSERT returns from this helper early; because it is called from SetUp, gtest then
    // skips the test body.
    void setUpWith(const QString &library)
    {
        ASSERT_TRUE(m_dir.isValid());
        // Set before RegisterServerLibrary so the registration goes to a file under m_dir, which
        // is deleted with the fixture.
        qputenv("QV_CLASS_REGISTRY_FILE", m_dir.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        ASSERT_EQ(RegisterServerLibrary(library), S_OK);
        m_connection.setConnectionString(qvtest::database().connectionString());
        m_connection.open();
        // Returning 0 answers every box without showing it; the old handler is kept so TearDown
        // can put it back.
        m_previousHandler =
            SetMessageBoxHandler([this](MessageBoxKind kind, const QString &text, const QString &caption) {
                m_boxes.push_back({kind, text, caption});
                return 0;
            });
        // The I-beam shape differs from any cursor an operation would push, so
        // cursorIsTheCallersOwn can tell whether an operation left its own cursor behind or popped
        // this one.
        QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
    }

    void TearDown() override
    {
        // Pops every override, including any an operation left pushed, so the next test starts
        // with none.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        SetMessageBoxHandler(m_previousHandler);
        qunsetenv("QV_CLASS_REGISTRY_FILE");
    }

    bool cursorIsTheCallersOwn() const
    {
        // True only when an override exists and its shape is the I-beam from setUpWith, meaning
        // the stack is back to the caller's level.
        return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::IBeamCursor;
    }

    // Returns the first column of the first row, or a null QVariant when the query yields no rows;
    // toInt() on that gives 0.
    QVariant scalar(const QString &sql)
    {
        qv::data::Command cmd;
        cmd.setConnection(&m_connection);
        cmd.setCommandText(sql);
        qv::data::Recordset rows = cmd.open();
        return rows.count() > 0 ? rows.valueAt(0, 0) : QVariant();
    }

    // A stored base type in a group of its own; returns its id.
    int newType(const QString &alias)
    {
        // The alias also names the group, so each type gets a group of its own and the returned
        // group id goes into the document below.
        const int group = scalar(QStringLiteral("insert into MD_BaseTypeGroups (BaseTypeGroupName) values ('%1') "
                                                "returning IdBaseTypeGroup")
                                     .arg(alias))
                              .toInt();
        // The document has Action 0 and IdBaseType 0, and its value is used as the new id; the
        // alias appears both in the name ("Тип Exchange1") and as the alias.
        return m_exchange.ApplyBaseTypeXML(
            QStringLiteral("<BaseTypes><BaseType><Action>0</Action><IdBaseType>0</IdBaseType>"
                           "<IdBaseTypeGroup>%1</IdBaseTypeGroup><BaseTypeName><![CDATA[Тип %2]]></BaseTypeName>"
                           "<BaseTypeAlias><![CDATA[%2]]></BaseTypeAlias></BaseType></BaseTypes>")
                .arg(group)
                .arg(alias));
    }

    // Only qv::Exception is caught, so any other exception type fails the test. The "(no
    // exception)" text makes an unexpected success show up readably in the EXPECT_EQ.
    QString exceptionText(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const qv::Exception &e) {
            return e.message();
        }
        return QStringLiteral("(no exception)");
    }

    // m_connection is declared before m_exchange, so it is constructed first and the exchange gets
    // a live reference.
    QTemporaryDir m_dir;
    qv::data::Connection m_connection;
    TBaseTypeExchange m_exchange{m_connection};
    MessageBoxHandler m_previousHandler;
    std::vector<ShownBox> m_boxes;
};

// Same fixture with QV_FAKE_VALDRIN_LIBRARY registered in place of QV_VALDRIN_LIBRARY.
class FakeExchangeTest : public ExchangeTest {
protected:
    void SetUp() override { setUpWith(QStringLiteral(QV_FAKE_VALDRIN_LIBRARY)); }
    void TearDown() override
    {
        // One test sets this variable; clearing it here keeps it from reaching later tests.
        qunsetenv("QV_FAKE_VALDRIN_BIND_WARNING");
        ExchangeTest::TearDown();
    }
};

// The "(unreadable)" and "(none)" texts keep a parse failure and a missing element distinct from
// an element with empty text.
QString elementText(const QString &xml, const QString &name)
{
    qv::xml::XmlDocument doc;
    if (!doc.loadXML(xml))
        return QStringLiteral("(unreadable)");
    const QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("BaseType")).firstChildElement(name);
    return e.isNull() ? QStringLiteral("(none)") : e.text();
}

} // namespace

TEST_F(ExchangeTest, ADocumentIsStoredAndReadBack)
{
    const int id = newType(QStringLiteral("Exchange1"));
    ASSERT_GT(id, 0);
    EXPECT_TRUE(cursorIsTheCallersOwn());
    // Starting with text in xml checks that GetBaseTypeXML replaces the out parameter rather than
    // appending to it.
    QString xml = QStringLiteral("left over");
    m_exchange.GetBaseTypeXML(id, xml);
    EXPECT_EQ(elementText(xml, QStringLiteral("IdBaseType")), QString::number(id));
    EXPECT_EQ(elementText(xml, QStringLiteral("BaseTypeAlias")), QStringLiteral("Exchange1"));
    // The returned document has no XML declaration, although FakeExchangeTest shows that stored
    // documents carry one.
    EXPECT_FALSE(xml.startsWith(QStringLiteral("<?xml")));
    // Id 0 asks for no stored type and yields the empty document.
    m_exchange.GetBaseTypeXML(0, xml);
    EXPECT_EQ(xml, QStringLiteral("<BaseTypes><BaseType/></BaseTypes>"));
    EXPECT_TRUE(cursorIsTheCallersOwn());
    // Each operation released its object: no temporary table is left on the connection.
    EXPECT_FALSE(scalar(QStringLiteral("select to_regclass('pg_temp.\"#tmp_xml_table\"') is not null")).toBool());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ExchangeTest, TheActionDocumentMovesAndDeletes)
{
    const int id = newType(QStringLiteral("Exchange2"));
    const int group = scalar(QStringLiteral("insert into MD_BaseTypeGroups (BaseTypeGroupName) values ('Другая') "
                                            "returning IdBaseTypeGroup"))
                          .toInt();
    // With DebugMode on, each action's document is written to xml_dbg.xml beside the executable,
    // which is how the loop sees what was sent.
    m_exchange.DebugMode = true;
    const QString debugFile = QCoreApplication::applicationDirPath() + QStringLiteral("/xml_dbg.xml");

    // Action -1 moves the type to group: no Action element is sent, the group is, and the row
    // stays. Action 2 deletes it: Action 2 is sent without a group, and 0 rows remain. The delete
    // must come last because the move needs the row.
    const struct {
        int action, group;
        QString expectedAction, expectedGroup;
        int typesLeft;
    } steps[] = {
        {-1, group, QStringLiteral("(none)"), QString::number(group), 1},
        {2, 0, QStringLiteral("2"), QStringLiteral("(none)"), 0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.action);
        // Removing the file first keeps the previous step's document from passing this step's
        // checks.
        QFile::remove(debugFile);
        m_exchange.ExecBaseTypeAction(id, s.action, s.group);
        QFile file(debugFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString sent = QString::fromUtf8(file.readAll());
        EXPECT_EQ(elementText(sent, QStringLiteral("Action")), s.expectedAction);
        EXPECT_EQ(elementText(sent, QStringLiteral("IdBaseType")), QString::number(id));
        EXPECT_EQ(elementText(sent, QStringLiteral("IdBaseTypeGroup")), s.expectedGroup);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from MD_BaseTypes where IdBaseType = %1").arg(id)).toInt(),
                  s.typesLeft);
        // Only a row that still exists can have its group checked.
        if (s.typesLeft) {
            EXPECT_EQ(scalar(QStringLiteral("select IdBaseTypeGroup from MD_BaseTypes where IdBaseType = %1").arg(id))
                          .toInt(),
                      group);
        }
    }
    QFile::remove(debugFile);
}

// Each server message is raised unchanged, including the trailing newline of the serialization
// error.
TEST_F(ExchangeTest, ServerFailuresRaiseTheServersText)
{
    EXPECT_EQ(exceptionText([&] { m_exchange.ApplyBaseTypeXML(QStringLiteral("<BaseTypes/>")); }),
              QStringLiteral("Не найден элемент описания объекта (<BaseType>)"));
    EXPECT_TRUE(cursorIsTheCallersOwn());
    QString xml;
    EXPECT_EQ(exceptionText([&] { m_exchange.GetBaseTypeXML(987654, xml); }),
              QStringLiteral("Cannot serialize instance! exec sp_MD_GetBaseTypeInfo_XML 987654, '#tmp_xml_table' "
                             "returned zero rows in the temporary table '#tmp_xml_table'!\n"));
    EXPECT_TRUE(cursorIsTheCallersOwn());
    EXPECT_EQ(exceptionText([&] { m_exchange.ExecBaseTypeAction(987654, 2, 0); }),
              QStringLiteral("Базовый тип с кодом 987654 не найден"));
    // The failed operations released their objects, so the next one can bind.
    m_exchange.GetBaseTypeXML(0, xml);
    EXPECT_EQ(xml, QStringLiteral("<BaseTypes><BaseType/></BaseTypes>"));
}

// The closed connection is refused with its own message and is not reopened by the call.
TEST_F(ExchangeTest, AClosedConnectionIsRefused)
{
    m_connection.close();
    QString xml;
    EXPECT_EQ(exceptionText([&] { m_exchange.GetBaseTypeXML(0, xml); }),
              QStringLiteral("ADODB.Connection is not opened!"));
    EXPECT_FALSE(m_connection.connected());
}

// After unregistering, creating the object fails with REGDB_E_CLASSNOTREG as a ComError; any other
// exception type leaves the catch and fails the test.
TEST_F(ExchangeTest, AnUnregisteredControllerIsTheCreationError)
{
    ASSERT_EQ(UnregisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), S_OK);
    QString xml;
    try {
        m_exchange.GetBaseTypeXML(0, xml);
        FAIL() << "no exception";
    } catch (const ComError &e) {
        EXPECT_EQ(e.errorCode(), REGDB_E_CLASSNOTREG);
        EXPECT_EQ(e.message(), QStringLiteral("Класс не зарегистрирован"));
    }
    EXPECT_TRUE(cursorIsTheCallersOwn());
}

// The insert is visible inside the client's transaction and gone after rollback, so the object
// works on the same connection and transaction.
TEST_F(ExchangeTest, TheObjectTakesPartInTheClientsTransaction)
{
    m_connection.beginTrans();
    const int id = newType(QStringLiteral("Exchange3"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MD_BaseTypes where IdBaseType = %1").arg(id)).toInt(), 1);
    m_connection.rollbackTrans();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MD_BaseTypes where IdBaseType = %1").arg(id)).toInt(), 0);
}

// The fake returns 1 and records what it received: the declaration line with CRLF is prepended.
// Documents built by ExecBaseTypeAction also end in CRLF; action -1 omits Action, and group 0
// omits IdBaseTypeGroup.
TEST_F(FakeExchangeTest, TheStoredDocumentCarriesTheDeclaration)
{
    EXPECT_EQ(m_exchange.ApplyBaseTypeXML(QStringLiteral("<BaseTypes/>")), 1);
    EXPECT_EQ(qEnvironmentVariable("QV_FAKE_VALDRIN_LAST"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n<BaseTypes/>"));
    m_exchange.ExecBaseTypeAction(7, 2, 0);
    EXPECT_EQ(
        qEnvironmentVariable("QV_FAKE_VALDRIN_LAST"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n"
                       "<BaseTypes><BaseType><Action>2</Action><IdBaseType>7</IdBaseType></BaseType></BaseTypes>\r\n"));
    m_exchange.ExecBaseTypeAction(7, -1, 3);
    EXPECT_EQ(qEnvironmentVariable("QV_FAKE_VALDRIN_LAST"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n"
                             "<BaseTypes><BaseType><IdBaseType>7</IdBaseType><IdBaseTypeGroup>3</IdBaseTypeGroup>"
                             "</BaseType></BaseTypes>\r\n"));
}

// Warnings do not stop operations: each call still returns its result, and the three recorded
// boxes must match texts in order, each a Warning with the caption "Внимание".
TEST_F(FakeExchangeTest, AWarningIsShownAndTheOperationGoesOn)
{
    EXPECT_EQ(m_exchange.ApplyBaseTypeXML(QStringLiteral("<warn/>")), 5);
    QString xml;
    m_exchange.GetBaseTypeXML(-2, xml);
    EXPECT_EQ(xml, QStringLiteral("<BaseTypes><BaseType/></BaseTypes>"));
    qputenv("QV_FAKE_VALDRIN_BIND_WARNING", "1");
    m_exchange.GetBaseTypeXML(4, xml);
    EXPECT_EQ(xml, QStringLiteral("<doc id=\"4\"/>"));

    ASSERT_EQ(m_boxes.size(), 3u);
    const QString texts[] = {QStringLiteral("Тип сохранён с предупреждением"), QStringLiteral("Описание неполное"),
                             QStringLiteral("Соединение только для чтения")};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_boxes[i].kind, MessageBoxKind::Warning);
        EXPECT_EQ(m_boxes[i].text, texts[i]);
        EXPECT_EQ(m_boxes[i].caption, QStringLiteral("Внимание"));
    }
    EXPECT_TRUE(cursorIsTheCallersOwn());
}

// When a failure carries no text, the general message is raised, and the cursor is restored
// afterward.
TEST_F(FakeExchangeTest, AFailureWithoutTextRaisesTheGeneralText)
{
    const QString general = QStringLiteral("При выполнении операции произошла ошибка");
    EXPECT_EQ(exceptionText([&] { m_exchange.ApplyBaseTypeXML(QStringLiteral("<silent/>")); }), general);
    QString xml = QStringLiteral("x");
    EXPECT_EQ(exceptionText([&] { m_exchange.GetBaseTypeXML(-1, xml); }), general);
    EXPECT_TRUE(cursorIsTheCallersOwn());
    // Outside an operation there is no object to ask.
    EXPECT_EQ(exceptionText([&] { m_exchange.CheckTypeControlError(E_FAIL); }), general);
    EXPECT_NO_THROW(m_exchange.CheckTypeControlError(S_OK));
}
