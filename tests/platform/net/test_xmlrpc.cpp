// The XML-RPC codec (values both ways, faults, malformed answers) and the client against the tests'
// forum server on 127.0.0.1.

#include "platform/net/xmlrpc.h"

#include "localserver.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// One value with the exact bytes it must be written as; ValuesBothWays uses each case for writing
// and for reading.
struct XmlRpcCodecCase {
    const char *what;
    XmlRpcValue value;
    QByteArray xml;
};

// Member order in the expected XML (`section` before `hidden`, `id` before `title`) is the order
// of addMember, not a sorted one.
XmlRpcValue xmlRpcSampleStruct()
{
    XmlRpcValue inner = XmlRpcValue::makeStruct();
    inner.addMember(QStringLiteral("id"), XmlRpcValue::fromInt(7));
    inner.addMember(QStringLiteral("title"), XmlRpcValue::fromString(QStringLiteral("Новости")));
    XmlRpcValue outer = XmlRpcValue::makeStruct();
    outer.addMember(QStringLiteral("section"), inner);
    outer.addMember(QStringLiteral("hidden"), XmlRpcValue::fromBool(false));
    return outer;
}

// An array mixing an int and a string, so item types are kept per element.
XmlRpcValue xmlRpcSampleArray()
{
    XmlRpcValue a = XmlRpcValue::makeArray();
    a.append(XmlRpcValue::fromInt(1));
    a.append(XmlRpcValue::fromString(QStringLiteral("x")));
    return a;
}

// Wraps one `<value>` as the single param of a methodResponse. The newlines between tags show the
// reader ignores whitespace between elements.
QByteArray xmlRpcRespond(const QByteArray &value)
{
    return "<?xml version=\"1.0\"?>\n<methodResponse>\n<params>\n<param>\n" + value + "\n</param>\n</params>\n</methodResponse>\n";
}

QString xmlRpcForumScript()
{
    return QStringLiteral(QVTEST_CARDS_DIR "/forum_server.py");
}

// Gives an empty array when the file cannot be opened.
QByteArray xmlRpcReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each case must write exactly its bytes and read back equal. 5000000000 is above 2147483647, the
// largest 32-bit int, so it is written as `i8`, while -42 stays `int`. CR is written as `&#13;`
// because an XML parser would turn a raw CR into LF; LF and tab stay raw. Bytes 01 02 `h` `i`
// (four bytes) give eight base64 characters with two `=` of padding.
TEST(XmlRpcCodec, ValuesBothWays)
{
    const QDateTime when(QDate(2026, 3, 9), QTime(14, 5, 30));
    const std::vector<XmlRpcCodecCase> cases = {
        {"int", XmlRpcValue::fromInt(-42), "<value><int>-42</int></value>"},
        {"64-bit int", XmlRpcValue::fromInt(5000000000LL), "<value><i8>5000000000</i8></value>"},
        {"boolean", XmlRpcValue::fromBool(true), "<value><boolean>1</boolean></value>"},
        {"string", XmlRpcValue::fromString(QStringLiteral("a<b & c>")), "<value><string>a&lt;b &amp; c&gt;</string></value>"},
        {"cyrillic", XmlRpcValue::fromString(QStringLiteral("Форум")), QStringLiteral("<value><string>Форум</string></value>").toUtf8()},
        {"line breaks", XmlRpcValue::fromString(QStringLiteral("a\r\nb\tc")), "<value><string>a&#13;\nb\tc</string></value>"},
        {"double", XmlRpcValue::fromDouble(2.5), "<value><double>2.5</double></value>"},
        {"date-time", XmlRpcValue::fromDateTime(when), "<value><dateTime.iso8601>20260309T14:05:30</dateTime.iso8601></value>"},
        {"base64", XmlRpcValue::fromBase64("\x01\x02hi"), "<value><base64>AQJoaQ==</base64></value>"},
        {"empty int", XmlRpcValue::empty(XmlRpcValue::Int), "<value><int></int></value>"},
        {"empty date", XmlRpcValue::empty(XmlRpcValue::DateTime), "<value><dateTime.iso8601></dateTime.iso8601></value>"},
        {"nested struct", xmlRpcSampleStruct(),
         QStringLiteral("<value><struct><member><name>section</name><value><struct><member><name>id</name><value><int>7</int>"
                        "</value></member><member><name>title</name><value><string>Новости</string></value></member>"
                        "</struct></value></member><member><name>hidden</name><value><boolean>0</boolean></value>"
                        "</member></struct></value>")
             .toUtf8()},
        {"array", xmlRpcSampleArray(),
         "<value><array><data><value><int>1</int></value><value><string>x</string></value></data></array></value>"},
    };
    // An ASSERT failing inside the loop ends the whole test, not just the case; SCOPED_TRACE names
    // the case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WriteXmlRpcValue(c.value), c.xml);
        const XmlRpcResponse r = ReadXmlRpcResponse(xmlRpcRespond(c.xml));
        ASSERT_FALSE(r.isFault);
        ASSERT_EQ(r.params.size(), 1);
        EXPECT_TRUE(r.params.first() == c.value);
    }
}

// The reader accepts more than the writer produces: bare text as a string, `i4` with spaces around
// the digits, a date with dashes, base64 broken by a line feed, `nil` as an empty String, and an
// empty string element.
TEST(XmlRpcCodec, ReadsOtherSpellings)
{
    struct {
        const char *xml;
        XmlRpcValue value;
    } cases[] = {
        {"<value>bare text</value>", XmlRpcValue::fromString(QStringLiteral("bare text"))},
        {"<value><i4> 12 </i4></value>", XmlRpcValue::fromInt(12)},
        {"<value><dateTime.iso8601>2026-03-09T14:05:30</dateTime.iso8601></value>",
         XmlRpcValue::fromDateTime(QDateTime(QDate(2026, 3, 9), QTime(14, 5, 30)))},
        {"<value><base64>AQJo\naQ==</base64></value>", XmlRpcValue::fromBase64("\x01\x02hi")},
        {"<value><nil/></value>", XmlRpcValue::empty(XmlRpcValue::String)},
        {"<value><string></string></value>", XmlRpcValue::fromString(QString())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml);
        const XmlRpcResponse r = ReadXmlRpcResponse(xmlRpcRespond(c.xml));
        ASSERT_EQ(r.params.size(), 1);
        EXPECT_TRUE(r.params.first() == c.value) << r.params.first().text().toStdString();
    }
}

// Ints become qint64 even when small, and base64 becomes a QString of the decoded bytes. An empty
// value and a struct both give a null variant.
TEST(XmlRpcCodec, VariantsOfValues)
{
    const QDateTime when(QDate(2026, 3, 9), QTime(14, 5, 30));
    EXPECT_EQ(XmlRpcValue::fromInt(5).toVariant(), QVariant(qint64(5)));
    EXPECT_EQ(XmlRpcValue::fromBool(true).toVariant(), QVariant(true));
    EXPECT_EQ(XmlRpcValue::fromDouble(0.5).toVariant(), QVariant(0.5));
    EXPECT_EQ(XmlRpcValue::fromDateTime(when).toVariant(), QVariant(when));
    EXPECT_EQ(XmlRpcValue::fromBase64("abc").toVariant(), QVariant(QStringLiteral("abc")));
    EXPECT_TRUE(XmlRpcValue::empty(XmlRpcValue::Int).toVariant().isNull());
    EXPECT_TRUE(XmlRpcValue::makeStruct().toVariant().isNull());
}

TEST(XmlRpcCodec, ControlCharactersXmlCannotCarryAreLeftOut)
{
    // The frames escape such characters as text references before they get here; the codec itself
    // must still write well-formed XML.
    const QByteArray xml = WriteXmlRpcValue(XmlRpcValue::fromString(QStringLiteral("a\x01\x1f" "b")));
    // The 0x01 and 0x1f characters are dropped. The string literal is split before `b` because a
    // hex escape takes every hex digit after it, and `\x1fb` would be one character.
    EXPECT_EQ(xml, "<value><string>ab</string></value>");
}

TEST(XmlRpcCodec, RequestAndFault)
{
    const QByteArray request = WriteXmlRpcRequest(QStringLiteral("listSections"), {XmlRpcValue::fromInt(3)});
    // A request has a UTF-8 declaration, no whitespace between elements and one trailing newline.
    EXPECT_EQ(request, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<methodCall><methodName>listSections</methodName>"
                       "<params><param><value><int>3</int></value></param></params></methodCall>\n");

    const XmlRpcResponse fault = ReadXmlRpcResponse(QStringLiteral(
        "<?xml version=\"1.0\"?><methodResponse><fault><value><struct>"
        "<member><name>faultCode</name><value><int>4</int></value></member>"
        "<member><name>faultString</name><value><string>Раздел не найден</string></value></member>"
        "</struct></value></fault></methodResponse>").toUtf8());
    EXPECT_TRUE(fault.isFault);
    // faultText writes each fault member as `name = value`, in member order, joined by CR LF.
    EXPECT_EQ(fault.faultText(), QStringLiteral("faultCode = 4\r\nfaultString = Раздел не найден"));
}

TEST(XmlRpcCodec, MalformedAnswersRaise)
{
    // Each must raise: empty text, non-XML, an unclosed root, a methodCall, a non-numeric int, a
    // boolean other than 0 or 1, an unknown type element, bad base64, a fault that is not a
    // struct, and a second root.
    const char *bad[] = {
        "",
        "hello",
        "<methodResponse>",
        "<methodCall><params/></methodCall>",
        "<methodResponse><params><param><value><int>x</int></value></param></params></methodResponse>",
        "<methodResponse><params><param><value><boolean>2</boolean></value></param></params></methodResponse>",
        "<methodResponse><params><param><value><foo/></value></param></params></methodResponse>",
        "<methodResponse><params><param><value><base64>@@@</base64></value></param></params></methodResponse>",
        "<methodResponse><fault><value><int>1</int></value></fault></methodResponse>",
        "<methodResponse><params/></methodResponse><methodResponse/>",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ReadXmlRpcResponse(QByteArray(text)), Exception);
    }
    // Deep nesting stops at a fixed depth instead of exhausting the stack.
    QByteArray deep;
    // Two hundred nested arrays, with no closing tags; the reader must raise on depth before
    // reaching the end.
    for (int i = 0; i < 200; ++i)
        deep += "<value><array><data>";
    EXPECT_THROW(ReadXmlRpcResponse(xmlRpcRespond(deep)), Exception);
}

TEST(XmlRpcClient, CallsTheLocalServerWithBasicHeaderOnlyWithTheFlag)
{
    QTemporaryDir logs;
    // The forum server gets its log folder and the only user and password it accepts.
    qvtest::LocalServer server(xmlRpcForumScript(), {logs.path(), QStringLiteral("moder"), QStringLiteral("pa:ss")});
    ASSERT_NE(server.port, 0);
    QTemporaryDir debugDir;
    XmlRpcDebugFolder() = [&] { return debugDir.path(); };

    XmlRpcCall call;
    call.url = QStringLiteral("http://127.0.0.1:%1/xmlrpc").arg(server.port);
    call.userName = QStringLiteral("moder");
    call.password = QStringLiteral("pa:ss");
    call.methodName = QStringLiteral("listCategories");
    // Without the flag no credentials go out and the server refuses; the error names the address
    // and not the password.
    try {
        // Credentials are set, but without basicAuthentication no Authorization header goes out.
        // The 401 error names the address and leaves out the password.
        call.Execute();
        ADD_FAILURE() << "no error without credentials";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(call.url)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("401")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("pa:ss")));
    }

    call.basicAuthentication = true;
    XmlRpcValue row = XmlRpcValue::makeStruct();
    row.addMember(QStringLiteral("title"), XmlRpcValue::fromString(QStringLiteral("Общий")));
    row.addMember(QStringLiteral("position"), XmlRpcValue::empty(XmlRpcValue::Int));
    call.methodName = QStringLiteral("addCategory");
    call.params = {row};
    const XmlRpcResponse added = call.Execute();
    ASSERT_FALSE(added.isFault) << added.faultText().toStdString();
    ASSERT_EQ(added.params.size(), 1);
    EXPECT_EQ(added.params.first().type(), XmlRpcValue::Int);

    call.methodName = QStringLiteral("listCategories");
    call.params.clear();
    const XmlRpcResponse listed = call.Execute();
    ASSERT_EQ(listed.params.size(), 1);
    // `items` holds the array's elements. `member()` returns a pointer that is null when the name
    // is absent, hence the check before dereferencing.
    ASSERT_EQ(listed.params.first().items.size(), 1);
    const XmlRpcValue &first = listed.params.first().items.first();
    ASSERT_NE(first.member(QStringLiteral("title")), nullptr);
    EXPECT_EQ(first.member(QStringLiteral("title"))->toString(), QStringLiteral("Общий"));

    // The server logged the refused request without a header and the accepted ones with it.
    const QByteArray refused = xmlRpcReadFile(logs.filePath(QStringLiteral("req1.headers")));
    // The server numbers its request logs. `req1` is the refused call and `req2` is addCategory.
    const QByteArray accepted = xmlRpcReadFile(logs.filePath(QStringLiteral("req2.headers")));
    const QByteArray sent = xmlRpcReadFile(logs.filePath(QStringLiteral("req2.body")));
    EXPECT_TRUE(sent.contains("<methodName>addCategory</methodName>")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("<int></int>")) << sent.toStdString();
    EXPECT_FALSE(refused.contains("Authorization")) << refused.toStdString();
    // The header is Basic with the base64 of user, colon and password. The colon inside the
    // password is sent unchanged.
    EXPECT_TRUE(accepted.contains("Authorization: Basic " + QByteArray("moder:pa:ss").toBase64()))
        << accepted.toStdString();

    // The debug dumps hold the last request and answer, and never the password.
    const QByteArray dumpSend = xmlRpcReadFile(QDir(debugDir.path()).filePath(QStringLiteral("http_send.xml")));
    // Each call overwrites the dumps, so they hold the final listCategories call. Neither the
    // password nor its base64 form may appear.
    const QByteArray dumpRecv = xmlRpcReadFile(QDir(debugDir.path()).filePath(QStringLiteral("http_recv.xml")));
    EXPECT_TRUE(dumpSend.contains("listCategories"));
    EXPECT_TRUE(dumpRecv.contains("methodResponse"));
    EXPECT_FALSE(dumpSend.contains("pa:ss"));
    EXPECT_FALSE(dumpSend.contains(QByteArray("moder:pa:ss").toBase64()));
    XmlRpcDebugFolder() = [] { return QString(); };
}

TEST(XmlRpcClient, FaultOnDemandAndSilentServer)
{
    QTemporaryDir logs;
    qvtest::LocalServer server(xmlRpcForumScript(), {logs.path()});
    ASSERT_NE(server.port, 0);
    XmlRpcCall setup;
    setup.url = QStringLiteral("http://127.0.0.1:%1/xmlrpc").arg(server.port);
    // `test.setFault` makes the server answer the named method with this fault code and string.
    setup.methodName = QStringLiteral("test.setFault");
    setup.params = {XmlRpcValue::fromString(QStringLiteral("listCategories")), XmlRpcValue::fromInt(3),
                    XmlRpcValue::fromString(QStringLiteral("Нет доступа"))};
    ASSERT_FALSE(setup.Execute().isFault);

    XmlRpcCall call;
    call.url = setup.url;
    call.methodName = QStringLiteral("listCategories");
    // A fault comes back as a normal result with isFault set, not as an exception; responseText
    // keeps the raw answer.
    const XmlRpcResponse r = call.Execute();
    EXPECT_TRUE(r.isFault);
    EXPECT_EQ(r.faultText(), QStringLiteral("faultCode = 3\r\nfaultString = Нет доступа"));
    EXPECT_TRUE(call.responseText.contains("<fault>"));

    // A server that accepts the connection and never answers: the time-out's transport error.
    QTcpServer silent;
    // The listener accepts a connection but nothing ever writes an answer. The 300 ms time-out
    // must end the call with an error naming the address.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    XmlRpcCall hang;
    hang.url = QStringLiteral("http://127.0.0.1:%1/xmlrpc").arg(silent.serverPort());
    hang.methodName = QStringLiteral("listCategories");
    hang.timeoutMs = 300;
    try {
        hang.Execute();
        ADD_FAILURE() << "no error from a silent server";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(hang.url)) << e.message().toStdString();
    }
}

TEST(XmlRpcClient, AnEndlessAnswerIsCutOffAtItsLimitWithoutHoldingUpTheEventLoop)
{
    qvtest::LocalServer server(QStringLiteral(QVTEST_NET_DIR "/endless_server.py"), {});
    ASSERT_NE(server.port, 0);
    const std::function<qint64()> setting = XmlRpcMaxAnswerBytes();
    const struct {
        const char *path;
        // `callLimit` below 0 means the call uses the process-wide setting.
        qint64 callLimit;  // below 0: the setting's
        qint64 settingLimit;
        const char *said;
    } cases[] = {
        {"length", 1024 * 1024, 0, "(1 МБ)"},
        {"close", 1024 * 1024, 0, "(1 МБ)"},
        {"close", 512 * 1024, 0, "(512 КБ)"},
        {"close", -1, 2 * 1024 * 1024, "(2 МБ)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        if (c.settingLimit > 0)
            XmlRpcMaxAnswerBytes() = [&c] { return c.settingLimit; };
        XmlRpcCall call;
        call.url = QStringLiteral("http://127.0.0.1:%1/%2").arg(server.port).arg(QLatin1String(c.path));
        call.methodName = QStringLiteral("listCategories");
        call.maxAnswerBytes = c.callLimit;
        // Short: without a limit the answer would be taken until the time-out.
        call.timeoutMs = 10000;
        QElapsedTimer clock;
        clock.start();
        try {
            call.Execute();
            ADD_FAILURE() << "an endless answer was taken";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("больше допустимого размера"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.said))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(call.url)) << e.message().toStdString();
        }
        EXPECT_LT(clock.elapsed(), 9000);
        // Nothing of the cut-off answer is kept in responseText.
        EXPECT_LE(call.responseText.size(), 0);
        XmlRpcMaxAnswerBytes() = setting;
    }
    // After restoring, the default limit is 32 × 1024 × 1024 = 33554432 bytes.
    EXPECT_EQ(XmlRpcMaxAnswerBytes()(), 32 * 1024 * 1024);
}
