// The instance controller object itself (created by its class id from the registered library), and how
// the client composes the controller's failures.

#include "pellion2test.h"
#include "oversizedinstances.h"
#include "qstringprint.h"

#include "platform/com/comerror.h"
#include "platform/com/comobject.h"
#include "platform/com/comruntime.h"
#include "platform/com/connectionobject.h"
#include "platform/core/exception.h"
#include "platform/data/drivers/driver.h"
#include "platform/data/drivers/driverregistry.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QCursor>
#include <QGuiApplication>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

using namespace qv::com;
using ::testing::HasSubstr;

namespace {

// A controller whose calls fail with a given code and whose GetLastError gives a given text and result.
class ScriptedController final : public ComObject<IADODBPellion2> {
public:
    // The HRESULT returned by each of the fake's data calls; no case changes it, so they all fail
    // with E_FAIL.
    HRESULT callResult = E_FAIL;
    // The text GetLastError hands out; each case sets it from its server text.
    QString lastError;
    // What GetLastError itself returns; a failing value shows how the client composes its text
    // when the server text cannot be fetched.
    HRESULT lastErrorResult = S_OK;

    // Writes 7 to Result before returning callResult, so the out value is set even when the call
    // fails.
    HRESULT GetInstanceXML(qint32, qint32, IUnknown *, qv::xml::XmlDocument *, qint32 *Result) override
    {
        *Result = 7;
        return callResult;
    }
    HRESULT DeleteInstance(qint32, IUnknown *) override { return callResult; }
    // Reports 50 % and gives a result the client shows no box for.
    HRESULT VerifySignature(qint32, IUnknown *, qint32 *Result, const SignatureProgressProc &Progress) override
    {
        // Calls the progress procedure once with 50. In the test, the exchange passes this on to
        // its own progress event, which is where the check runs.
        Progress(50);
        *Result = 99;
        return S_OK;
    }
    HRESULT GetLastError(QString *Text) override
    {
        *Text = lastError;
        return lastErrorResult;
    }
    HRESULT SaveInstanceXML(qint32 *, IUnknown *, qv::xml::XmlDocument *, const UploadProc &) override { return callResult; }
    HRESULT ReadAttributeData(IUnknown *, qint32, const QString &, char *, qint32, qint64, qint32 *, quint8 *) override
    {
        return callResult;
    }
};

// A driver of a SQL Server connection that counts the statements it is given and answers none.
class CountingSqlServerDriver : public qv::data::Driver {
public:
    // Static so the count covers every driver the registry's factory makes. The test resets it
    // after opening and then expects it to stay at zero.
    static inline int statements = 0;
    void open(const qv::data::ConnectParams &) override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    std::vector<qv::data::DriverResult> execute(const qv::data::SqlStatement &, int) override
    {
        ++statements;
        // Returns a single default result per statement, so the caller gets a result that holds
        // nothing.
        return std::vector<qv::data::DriverResult>(1);
    }
    qv::data::TransactionState transactionState() const override { return qv::data::TransactionState::Idle; }
    // Fixed answers for an open driver; no server is ever reached.
    QString serverVersion() const override { return QStringLiteral("15.00.2000"); }
    QString databaseName() const override { return QStringLiteral("Space"); }
    QString userName() const override { return QStringLiteral("editor"); }

private:
    bool m_open = false;
};

} // namespace

// No members of its own: each case runs on the fixture's exchange, with message boxes recorded.
class ControllerErrors : public PellionTest {};

TEST_F(ControllerErrors, CheckControllerErrorComposition)
{
    // A failing code that the client shows as a warning box and then returns from, instead of
    // throwing.
    const HRESULT warning = TInstanceExchange::WarningCode;
    // The value GetLastError returns in two cases. The expected text is whatever
    // ComError::messageOf gives for it, so the test does not depend on the wording.
    const HRESULT lastErrorFails = hresult(0x80010108);
    const QString failedText = ComError::messageOf(lastErrorFails);
    // code is passed to CheckControllerError together with context; serverText and lastErrorResult
    // script GetLastError; text is what the exception or the box must carry.
    struct Case {
        const char *name;
        HRESULT code;
        QString context;
        QString serverText;
        HRESULT lastErrorResult;
        bool warns;
        QString text;
    };
    // Texts are joined with CRLF and empty parts are skipped: E_FAIL with "Контекст" and "Текст"
    // gives "Контекст\r\nТекст", either one alone stands alone, and neither gives the fixed
    // general text. A failing GetLastError adds its message after one more CRLF, or gives only
    // that message when there is nothing before it. S_OK gives no text at all.
    const std::vector<Case> cases = {
        {"no code", S_OK, QStringLiteral("Контекст"), QStringLiteral("Текст"), S_OK, false, QString()},
        {"context and server text", E_FAIL, QStringLiteral("Контекст"), QStringLiteral("Текст"), S_OK, false,
         QStringLiteral("Контекст\r\nТекст")},
        {"server text only", E_FAIL, QString(), QStringLiteral("Текст"), S_OK, false, QStringLiteral("Текст")},
        {"context only", E_FAIL, QStringLiteral("Контекст"), QString(), S_OK, false, QStringLiteral("Контекст")},
        {"nothing at all", E_FAIL, QString(), QString(), S_OK, false, QStringLiteral("При выполнении операции произошла ошибка")},
        {"GetLastError fails", E_FAIL, QString(), QString(), lastErrorFails, false, failedText},
        {"GetLastError fails after a text", E_FAIL, QStringLiteral("Контекст"), QStringLiteral("Текст"), lastErrorFails,
         false, QStringLiteral("Контекст\r\nТекст\r\n") + failedText},
        {"warning", warning, QStringLiteral("Контекст"), QStringLiteral("Текст"), S_OK, true, QStringLiteral("Контекст\r\nТекст")},
        {"warning without texts", warning, QString(), QString(), S_OK, true, QString()},
    };
    for (const Case &c : cases) {
        // A fresh fake for each case, so a reference left behind by one case cannot hide in the
        // next.
        ComPtr<ScriptedController> fake(new ScriptedController);
        fake->lastError = c.serverText;
        fake->lastErrorResult = c.lastErrorResult;
        // The exchange gets the same object on each creation; the reference count checked below
        // shows whether it let go of everything it took.
        exchange->CreateController = [&] { return ComPtr<IADODBPellion2>(fake.get()); };
        // Cleared so the box checks see only this case's boxes.
        boxes.clear();
        // Checked from inside an operation, while its controller object is there: the fake's signature
        // test calls the progress callback, which runs the check.
        QString raised;
        bool returned = false;
        bool hourglass = false;
        exchange->VerifySignature(1, [&](QObject *, int, const QString &, qint64, qint64) {
            // Taken inside the callback, while the controller call is running: a wait cursor must
            // be overridden at that moment.
            hourglass = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            try {
                exchange->CheckControllerError(c.code, c.context);
                returned = true;
            } catch (const qv::Exception &e) {
                raised = e.message();
            }
            // True lets the signature check go on to its end.
            return true;
        });
        // The hourglass while the controller works; the object and the cursor are gone afterwards.
        EXPECT_TRUE(hourglass) << c.name;
        // The override cursor is removed once the operation returns, even when the check inside it
        // threw.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.name;
        // AddRef returning 2 means only the test's own pointer still holds the fake. Release
        // undoes this probe.
        EXPECT_EQ(fake->AddRef(), 2u) << c.name;
        fake->Release();
        // Success and warning codes return normally. Any other code throws the composed text.
        if (c.code == S_OK || c.warns) {
            EXPECT_TRUE(returned) << c.name;
            EXPECT_TRUE(raised.isEmpty()) << c.name;
        } else {
            EXPECT_FALSE(returned) << c.name;
            EXPECT_EQ(raised, c.text) << c.name;
        }
        if (c.warns) {
            // A warning is shown exactly once, with the same composed text, the Warning kind and
            // the fixed caption.
            ASSERT_EQ(boxes.size(), 1u) << c.name;
            EXPECT_EQ(boxes[0].kind, MessageBoxKind::Warning) << c.name;
            EXPECT_EQ(boxes[0].text, c.text) << c.name;
            EXPECT_EQ(boxes[0].caption, QStringLiteral("Внимание")) << c.name;
        } else {
            // Failures that throw show no box: the text goes only into the exception.
            EXPECT_TRUE(boxes.empty()) << c.name;
        }
    }
}

// Creates the controller the way a client does, through the COM runtime by its class id, with no
// exchange in between.
class Controller : public PellionTest {
protected:
    ComPtr<IADODBPellion2> create()
    {
        ComPtr<IADODBPellion2> object;
        // EXPECT rather than ASSERT: a failed creation is reported, and the returned pointer stays
        // empty.
        EXPECT_EQ(CoCreateInstance(pellion2::CLSID_Pellion2, nullptr, IADODBPellion2::Iid, object.put()), S_OK);
        return object;
    }
    // The result of GetLastError is ignored. Reading also empties the text, as the second read
    // further down shows.
    static QString lastError(IADODBPellion2 *object)
    {
        QString text;
        object->GetLastError(&text);
        return text;
    }
};

TEST_F(Controller, ReadsSlicesOfTheValueAndHandsOutTheChecksum)
{
    const int id = newArticle(QStringLiteral("Срезы"));
    const QByteArray bytes = randomBytes(5000, 11);
    // The value is written straight into the blob store, bypassing the controller. The attribute
    // row is looked up by its alias, so the test reads bytes it did not upload itself.
    sql("insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, AttribValue) select :i, IdBaseAttrib, :v "
        "from MD_BaseAttribs where BaseAttribAlias = :a",
        {id, bytes, aFile});
    // Every slice hands back the SHA-256 of the whole value, not of the slice.
    const QByteArray sha = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    ComPtr<IADODBPellion2> object = create();
    // Wraps the administrator's connection as the COM connection object the controller accepts.
    const ComPtr<IAdoConnection> connection = ConnectionObject::create(&m_admin);
    struct Case {
        qint64 position;
        qint32 count;
        qint32 read;
    };
    // Each case is position, count and bytes expected. For example, 4990 with 100 gives 10 (5000 −
    // 4990). Positions at or past the end give 0, and so does 2^33, which no 32-bit value can
    // hold. A count of 0 reads nothing.
    const std::vector<Case> cases = {{0, 100, 100}, {4990, 100, 10}, {5000, 100, 0}, {6000, 100, 0},
                                     {qint64(1) << 33, 100, 0}, {10, 0, 0}};
    for (const Case &c : cases) {
        // Filled with 0x7f, so the byte right after the read part shows whether anything was
        // written past `read`.
        QByteArray buffer(200, '\x7f');
        // Zeroed, so a matching checksum afterwards can only have come from the controller.
        quint8 checksum[32] = {};
        qint32 read = -1;
        EXPECT_EQ(object->ReadAttributeData(connection.get(), id, aFile, buffer.data(), c.count, c.position, &read, checksum),
                  S_OK)
            << lastError(object.get()).toStdString();
        EXPECT_EQ(read, c.read) << c.position;
        EXPECT_EQ(buffer.left(read), bytes.mid(c.position, read)) << c.position;
        EXPECT_EQ(buffer.at(read), '\x7f') << c.position;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(checksum), 32), sha) << c.position;
    }

    // No value: nothing read, a checksum of zeros. A negative position is refused with a text, once.
    quint8 checksum[32];
    // Filled with ones, so the zeros expected later must have been written by the controller.
    std::fill(std::begin(checksum), std::end(checksum), quint8(1));
    qint32 read = -1;
    char buffer[8];
    // The picture attribute has no stored value for this article: S_OK, nothing read, and a
    // checksum of all zeros.
    EXPECT_EQ(object->ReadAttributeData(connection.get(), id, aPhoto, buffer, 8, 0, &read, checksum), S_OK);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(checksum), 32), QByteArray(32, '\0'));
    // A negative position is refused with E_INVALIDARG before anything is read.
    EXPECT_EQ(object->ReadAttributeData(connection.get(), id, aFile, buffer, 8, -1, &read, checksum), E_INVALIDARG);
    EXPECT_THAT(lastError(object.get()).toStdString(), HasSubstr("Неверная часть значения"));
    // The text is handed out once: the second read finds it empty.
    EXPECT_EQ(lastError(object.get()), QString());
    // A string attribute is not readable as binary data; the call fails with a text about the
    // binary attribute.
    EXPECT_NE(object->ReadAttributeData(connection.get(), id, aTitle, buffer, 8, 0, &read, checksum), S_OK);
    EXPECT_THAT(lastError(object.get()).toStdString(), HasSubstr("Двоичный атрибут"));
}

TEST_F(Controller, RefusesMissingArgumentsAndClosedConnections)
{
    ComPtr<IADODBPellion2> object = create();
    qv::xml::XmlDocument doc;
    qint32 result = 0;
    // A null connection is refused with E_POINTER and a text of its own.
    EXPECT_EQ(object->GetInstanceXML(0, articleType, nullptr, &doc, &result), E_POINTER);
    EXPECT_EQ(lastError(object.get()), QStringLiteral("Не передано соединение с базой данных"));
    // Never opened, so any call that needs the database fails on it.
    qv::data::Connection closed;
    const ComPtr<IAdoConnection> connection = ConnectionObject::create(&closed);
    // A closed connection gives E_FAIL rather than an argument error.
    EXPECT_EQ(object->DeleteInstance(1, connection.get()), E_FAIL);
    EXPECT_EQ(lastError(object.get()), QStringLiteral("Соединение с базой данных не открыто"));
    // A null document gives E_POINTER even though the connection is also closed, so arguments are
    // checked before the connection's state.
    EXPECT_EQ(object->GetInstanceXML(0, articleType, connection.get(), nullptr, &result), E_POINTER);
    qint32 id = 0;
    EXPECT_EQ(object->SaveInstanceXML(&id, connection.get(), nullptr, {}), E_POINTER);
}

TEST_F(Controller, DocumentIsReadBeforeAnythingReachesTheDatabase)
{
    ComPtr<IADODBPellion2> object = create();
    // A closed connection is never asked: the document's fault is reported first.
    qv::data::Connection closed;
    // Every document case below gets E_INVALIDARG; this shows the document is read before the
    // closed connection is ever used.
    const ComPtr<IAdoConnection> connection = ConnectionObject::create(&closed);
    struct Case {
        const char *xml;
        const char *error;
    };
    // Duplicate aliases are compared without regard to case ('a' and 'A'). A size of "1e3" is
    // refused, so only plain integers are taken. 99999999999 is larger than 2147483647, so it
    // cannot fit a 32-bit id.
    const std::vector<Case> cases = {
        {"", "В описании объекта отсутствует корневой элемент"},
        {"<r/>", "Не найден элемент описания объекта (<Instance>)"},
        {"<r><Instance/></r>", "В описании объекта не указан базовый тип (BaseTypeAlias)"},
        {"<r><Instance BaseTypeAlias='A'><attributes><x action=''/></attributes></Instance></r>",
         "Элемент <x> описания объекта не указывает атрибут"},
        {"<r><Instance BaseTypeAlias='A'><attributes><x action='' BaseAttribAlias='a'/><y action='' "
         "BaseAttribAlias='A'/></attributes></Instance></r>",
         "Атрибут \"A\" указан в описании объекта дважды"},
        {"<r><Instance BaseTypeAlias='A'><attributes><x action='' BaseAttribAlias='a' size='1e3'/></attributes></Instance></r>",
         "Неверный размер значения атрибута \"a\": \"1e3\""},
        {"<r><Instance BaseTypeAlias='A'><attributes><x action='' DerivedAttribAlias='d'><IdDerivedInstance>99999999999"
         "</IdDerivedInstance></x></attributes></Instance></r>",
         "Неверный код связанного экземпляра в атрибуте \"d\": \"99999999999\""},
    };
    for (const Case &c : cases) {
        qv::xml::XmlDocument doc;
        // The load result is ignored: an empty text leaves a document with no root, which is the
        // first case.
        doc.loadXML(QString::fromUtf8(c.xml));
        qint32 id = 0;
        EXPECT_EQ(object->SaveInstanceXML(&id, connection.get(), &doc, {}), E_INVALIDARG) << c.xml;
        EXPECT_EQ(lastError(object.get()), QString::fromUtf8(c.error)) << c.xml;
    }
    // Elements without `action`, and ids of 0, are left alone; the rest reaches the closed connection.
    qv::xml::XmlDocument doc;
    // x has no `action`, so its size "zz" is not read. y's link id 0 is skipped. With nothing
    // refused, the save goes on and fails at the closed connection.
    doc.loadXML(QStringLiteral("<r><Instance BaseTypeAlias='A'><attributes><x BaseAttribAlias='a' size='zz'/>"
                               "<y action='' DerivedAttribAlias='d'><IdDerivedInstance>0</IdDerivedInstance></y>"
                               "</attributes></Instance></r>"));
    qint32 id = 0;
    EXPECT_EQ(object->SaveInstanceXML(&id, connection.get(), &doc, {}), E_FAIL);
    EXPECT_EQ(lastError(object.get()), QStringLiteral("Соединение с базой данных не открыто"));
}

// Binary values the type cannot take are refused before the client is asked for a single byte, and
// nothing is saved: aliases of no attribute or of an attribute that is not binary, a size over the limit,
// sizes over it together, sizes whose plain sum overflows (ten of 999999999999999999 go negative,
// nineteen chosen ones come to 64), and a type that does not exist. The stand-in client writes every
// chunk it is asked for in full.
TEST_F(Controller, BinaryValuesTheTypeCannotTakeAreRefusedBeforeAnyByteIsPulled)
{
    // Nineteen more binary attributes of the article type, each named by its own alias, with
    // ordinals from 100 up.
    const QStringList extra = qvtest::numberedAliases(articleAlias + QStringLiteral(".B"), 19);
    for (int i = 0; i < extra.size(); ++i)
        sql("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, BaseAttribName, BaseAttribAlias, Ordinal) "
            "values (:t, 4, 3, :n, :a, :o)",
            {articleType, extra.at(i), extra.at(i), 100 + i});
    // 1048576000 bytes is 1000 × 1048576. The first text is for the sum of all values, the second
    // for a single value.
    const QString tooLarge = QStringLiteral("Двоичные значения экземпляра слишком велики: %1 байт, допускается не более 1048576000");
    const QString valueTooLarge = QStringLiteral("Значение атрибута \"%1\" слишком велико: %2 байт, допускается не более 1048576000");
    struct Case {
        const char *name;
        QString type;
        QStringList aliases;
        QStringList sizes;
        QString error;
    };
    // The limit applies to each value and to their sum. A single 1048576001 is over by one. Two
    // values of 600000000 are each under the limit but sum to 1200000000. The picture's alias in
    // upper case is still found. In both overflow cases the first value is already over the limit
    // alone, so the text names that value rather than a wrapped sum.
    const std::vector<Case> cases = {
        {"an alias of no attribute", articleAlias, {QStringLiteral("Probe.B00")}, {QStringLiteral("3")},
         QStringLiteral("Двоичный атрибут \"Probe.B00\" не принадлежит базовому типу \"Статья\"")},
        {"a string attribute", articleAlias, {aFile, aTitle}, {QStringLiteral("3"), QStringLiteral("3")},
         QStringLiteral("Двоичный атрибут \"%1\" не принадлежит базовому типу \"Статья\"").arg(aTitle)},
        {"one size over the limit", articleAlias, {aFile}, {QStringLiteral("1048576001")}, valueTooLarge.arg(aFile).arg(1048576001)},
        {"two sizes over it together", articleAlias, {aFile, aPhoto.toUpper()},
         {QStringLiteral("600000000"), QStringLiteral("600000000")}, tooLarge.arg(1200000000)},
        {"ten sizes whose sum goes negative", articleAlias, extra.mid(0, 10), qvtest::sizesSummingNegative(),
         valueTooLarge.arg(extra.at(0), QStringLiteral("999999999999999999"))},
        {"nineteen sizes whose sum comes to 64", articleAlias, extra, qvtest::sizesSummingTo64(),
         valueTooLarge.arg(extra.at(0), QStringLiteral("970881267037344825"))},
        {"a type that does not exist", QStringLiteral("нет"), {aFile}, {QStringLiteral("3")},
         QStringLiteral("Базовый тип \"нет\" не найден")},
    };
    ComPtr<IADODBPellion2> object = create();
    const ComPtr<IAdoConnection> connection = ConnectionObject::create(&m_admin);
    // Counted before the cases so the end check covers every refusal.
    const int before = sql("select count(*) from MD_Instances where IdBaseType = :t", {articleType}).toInt();
    for (const Case &c : cases) {
        qv::xml::XmlDocument doc;
        ASSERT_TRUE(doc.load(qvtest::declaredSizesDocument(c.type, c.aliases, c.sizes, "AAA"))) << c.name;
        int asked = 0;
        // Counts each call and fills the whole chunk. The test needs `asked` to stay 0, since
        // every refusal must come before any upload.
        const IADODBPellion2::UploadProc upload = [&](qint32, const QString &, char *buffer, qint32 count, qint64,
                                                      qint32 *read) {
            ++asked;
            std::memset(buffer, 'A', static_cast<size_t>(count));
            *read = count;
            return 0;
        };
        qint32 id = 0;
        // Each refusal is E_INVALIDARG, and the id out value stays at 0.
        EXPECT_EQ(object->SaveInstanceXML(&id, connection.get(), &doc, upload), E_INVALIDARG) << c.name;
        EXPECT_EQ(lastError(object.get()), c.error) << c.name;
        EXPECT_EQ(asked, 0) << c.name;
        EXPECT_EQ(id, 0) << c.name;
    }
    // No refused save created an instance of the type.
    EXPECT_EQ(sql("select count(*) from MD_Instances where IdBaseType = :t", {articleType}).toInt(), before);

    // The nineteen attributes take values within the limit, named in any case.
    qv::xml::XmlDocument doc;
    // The type alias in lower case and the attribute aliases in upper case, each of size 2.
    // Aliases are matched without regard to case.
    ASSERT_TRUE(doc.load(qvtest::declaredSizesDocument(articleAlias.toLower(), extra.join(u'|').toUpper().split(u'|'),
                                                       QStringList(extra.size(), QStringLiteral("2")), "AAA")));
    qint32 id = 0;
    EXPECT_EQ(object->SaveInstanceXML(&id, connection.get(), &doc,
                                      [](qint32, const QString &alias, char *buffer, qint32 count, qint64, qint32 *read) {
                                          std::memcpy(buffer, alias.right(2).toLatin1().constData(), 2);
                                          *read = std::min(count, 2);
                                          return 0;
                                      }),
              S_OK)
        << lastError(object.get()).toStdString();
    ASSERT_GT(id, 0);
    // Each attribute got its own two-byte value, "00" to "18". This shows every upload was asked
    // for its own alias.
    EXPECT_EQ(sql("select string_agg(encode(AttribValue, 'escape'), ',' order by IdBaseAttrib) from MD_DStoreBlob "
                  "where IdInstance = :i",
                  {id})
                  .toString(),
              QStringLiteral("00,01,02,03,04,05,06,07,08,09,10,11,12,13,14,15,16,17,18"));
}

TEST_F(Controller, OnASqlServerSpaceEveryOperationFailsAtOnce)
{
    // From here on, ODBC connections are opened through the counting driver, so nothing can reach
    // a real server.
    qv::data::DriverRegistry::registerDriver(qv::data::DriverRegistry::Odbc.toString(),
                                             [] { return std::make_unique<CountingSqlServerDriver>(); });
    qv::data::Connection sqlServer;
    sqlServer.setConnectionString(QStringLiteral("Provider=SQLOLEDB;Persist Security Info=False;Data Source=SRV;"
                                                 "Initial Catalog=Space;User ID=editor;Password=p"));
    sqlServer.open();
    ASSERT_EQ(sqlServer.serverKind(), qv::data::ServerKind::SqlServer);
    // Reset after opening, so only the statements of the operations below are counted.
    CountingSqlServerDriver::statements = 0;
    TInstanceExchange theirs(sqlServer, &m_sender);
    const QString text = QStringLiteral("Операции с экземплярами доступны только в информационном пространстве на "
                                        "PostgreSQL: на сервере Microsoft SQL Server у контроллера экземпляров нет "
                                        "своих объектов базы данных");
    qv::xml::XmlDocument doc;
    // The document comes from the fixture's PostgreSQL exchange, so the save below is given a real
    // document.
    exchange->LoadInstanceXML(articleType, 0, doc);
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    const std::vector<std::pair<const char *, std::function<void()>>> operations = {
        {"load", [&] { qv::xml::XmlDocument d; theirs.LoadInstanceXML(articleType, 0, d); }},
        {"save", [&] { theirs.SaveInstanceXML(0, doc, {}, {}); }},
        {"delete", [&] { theirs.DeleteInstance(5); }},
        {"signature", [&] { theirs.VerifySignature(5, {}); }},
        {"read", [&] { theirs.LoadAttributeData(5, aFile, stream, 0, {}, {}); }},
    };
    // Each operation must throw the text saying it is only available on PostgreSQL.
    for (const auto &[name, operation] : operations) {
        QString raised;
        try {
            operation();
        } catch (const qv::Exception &e) {
            raised = e.message();
        }
        EXPECT_THAT(raised.toStdString(), HasSubstr(text.toStdString())) << name;
    }
    // Not one statement was sent: the server kind is checked before any work on the database.
    EXPECT_EQ(CountingSqlServerDriver::statements, 0);
}
