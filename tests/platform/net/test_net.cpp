// The report senders against servers that the test starts on 127.0.0.1: a folder, a mail server
// (aiosmtpd), an FTP server (pyftpdlib) and a SOAP endpoint (http.server).

#include "platform/core/codepage.h"
#include "platform/net/soapcodec.h"
#include "platform/net/texceptionsendfile.h"
#include "platform/net/texceptionsendftp.h"
#include "platform/net/texceptionsendmail.h"
#include "platform/net/texceptionsendweb.h"

#include "localserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <memory>

using namespace qv;

namespace {

// Report host with fixed program and computer names. The program folder is a public field so a
// test can point `$APPDIR` at a temporary folder or give it a trailing separator; the senders read
// it only through GetReportProgramFolder.
class NetTestHost : public TExceptionReportHost {
public:
    // Default program folder, the one the expected folders in the path-expansion cases are built
    // from.
    QString folder = QStringLiteral("/opt/qv/bin");
    QString GetProgramFileName() const override { return QStringLiteral("qvclient"); }
    QString GetClientComputerName() const override { return QStringLiteral("PC12"); }
    QString GetReportProgramFolder() const override { return folder; }
};

// A name made at send time: twelve time digits, the computer and the program.
const QRegularExpression reportNamePattern(QStringLiteral("^\\d{12}\\{PC12\\}qvclient\\.xml$"));

// The report is turned into windows-1251 bytes, and the tests compare those bytes as they arrive
// at the far end. The Cyrillic text and the `&amp;` entity mean any re-encoding or unescaping by a
// sender shows up as a mismatch.
QByteArray sampleReport()
{
    return toCp1251(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                                   "<exception><message>Ошибка &amp; сбой</message></exception>\r\n"));
}

// Gives an empty array when the file cannot be opened, so a log the server never wrote fails the
// comparison instead of raising.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One of the Python servers of this folder.
class LocalServer : public qvtest::LocalServer {
public:
    // Prefixes the script with the folder of this test set, so a case names only the file. Callers
    // check that port is above 0 before using it.
    LocalServer(const QString &script, const QStringList &args)
        : qvtest::LocalServer(QStringLiteral(QVTEST_NET_DIR "/") + script, args)
    {
    }
};

} // namespace

// ReportFileNameAt writes two digits each for year, month, day, hour, minute and second, then
// `{computer}`, the program name and `.xml`. ReportFileName takes the current time, so only its
// shape can be checked.
TEST(ExceptionSendKind, ReportFileNameAndAssign)
{
    NetTestHost host;
    TExceptionSendFile file(host);
    EXPECT_EQ(file.ReportFileNameAt(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 4))),
              QStringLiteral("260307090504{PC12}qvclient.xml"));
    EXPECT_TRUE(reportNamePattern.match(file.ReportFileName()).hasMatch());

    TExceptionSendMail mail(host);
    mail.Active = true;
    mail.Host = QStringLiteral("mx");
    mail.Port = 587;
    mail.Address = QStringLiteral("a@b");
    TExceptionSendMail mailCopy(host);
    // Assign between two mail senders carries every field set above: Active, Host, Port and
    // Address.
    mailCopy.Assign(mail);
    EXPECT_TRUE(mailCopy.Active);
    EXPECT_EQ(mailCopy.Host, QStringLiteral("mx"));
    EXPECT_EQ(mailCopy.Port, 587);
    EXPECT_EQ(mailCopy.Address, QStringLiteral("a@b"));

    // From another class only Active is copied.
    file.Path = QStringLiteral("/keep");
    // Assigning a mail sender to a file sender carries only Active; the file sender's own Path is
    // left as it was.
    file.Assign(mail);
    EXPECT_TRUE(file.Active);
    EXPECT_EQ(file.Path, QStringLiteral("/keep"));

    TExceptionSendFtp ftp(host);
    ftp.ProxySettings = {8, QStringLiteral("proxy"), 3128, QStringLiteral("u"), QStringLiteral("p")};
    ftp.Password = QStringLiteral("secret");
    TExceptionSendFtp ftpCopy(host);
    ftpCopy.Assign(ftp);
    EXPECT_EQ(ftpCopy.ProxySettings, ftp.ProxySettings);
    EXPECT_EQ(ftpCopy.Password, QStringLiteral("secret"));
    // Port was set on neither object, so 21 is the default, and Assign keeps it.
    EXPECT_EQ(ftpCopy.Port, 21);
    // The proxy type list is fixed at nine texts.
    EXPECT_EQ(FtpProxyTypeTexts().size(), 9);
}

// Folder() expands a leading `$APPDIR` in any letter case to the host folder. It turns backslashes
// into slashes, joins repeated separators and always ends with one slash. Example:
// `$APPDIR\ERROR.LOG` gives `/opt/qv/bin/ERROR.LOG/`, so even a name that looks like a file is
// taken as a folder, and an empty Path gives `/`.
TEST(ExceptionSendFile, PathExpansion)
{
    struct Case {
        const char *path;
        const char *folder;
    };
    const Case cases[] = {
        {"$APPDIR\\ERROR.LOG", "/opt/qv/bin/ERROR.LOG/"},
        {"$appdir\\reports", "/opt/qv/bin/reports/"},
        {"$AppDir", "/opt/qv/bin/"},
        {"/var/reports", "/var/reports/"},
        {"/var/reports/", "/var/reports/"},
        {"\\\\var\\\\reports\\\\", "/var/reports/"},
        {"/var//a\\\\b", "/var/a/b/"},
        {"", "/"},
    };
    NetTestHost host;
    TExceptionSendFile file(host);
    // One sender serves every case. Each case sets Path again, so nothing carries over, and `<<
    // c.path` names the failing one.
    for (const Case &c : cases) {
        file.Path = QString::fromUtf8(c.path);
        EXPECT_EQ(file.Folder(), QString::fromUtf8(c.folder)) << c.path;
    }
    // A program folder given with its trailing separator gives no doubled one.
    host.folder = QStringLiteral("/opt/qv/bin/");
    // The host folder ends in `/` here, yet the joined result has exactly one separator before
    // `r`.
    file.Path = QStringLiteral("$APPDIR\\r");
    EXPECT_EQ(file.Folder(), QStringLiteral("/opt/qv/bin/r/"));
}

// Neither `reports` nor `deep` exists under the temporary folder, so Send must create both levels.
// It then writes exactly one file with the time-based name and the unchanged bytes.
TEST(ExceptionSendFile, WritesIntoNewFoldersAndRaisesOnFailure)
{
    QTemporaryDir dir;
    NetTestHost host;
    host.folder = dir.path();
    TExceptionSendFile file(host);
    file.Path = QStringLiteral("$APPDIR\\reports\\deep");
    const QByteArray report = sampleReport();
    file.Send(report);
    const QStringList written = QDir(dir.path() + QStringLiteral("/reports/deep")).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(reportNamePattern.match(written.first()).hasMatch()) << written.first().toStdString();
    EXPECT_EQ(readAll(dir.path() + QStringLiteral("/reports/deep/") + written.first()), report);

    // A plain file where the folder should be.
    QFile blocker(dir.path() + QStringLiteral("/blocked"));
    // An empty plain file named `blocked` means the folder `blocked/sub` cannot be created, and
    // Send must raise ReportFileException rather than return.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    file.Path = dir.path() + QStringLiteral("/blocked/sub");
    EXPECT_THROW(file.Send(report), ReportFileException);
}

// Recipients() splits the address list at commas and takes the part inside angle brackets when a
// display name comes first. The mail server script stores each accepted message as `msgN` files
// with `.rcpt`, `.name`, `.data`, `.type` and `.subject` endings.
TEST(ExceptionSendMail, OneMessageToEveryRecipientAndRefusal)
{
    QTemporaryDir dir;
    LocalServer server(QStringLiteral("smtp_server.py"), {dir.path()});
    ASSERT_GT(server.port, 0);
    NetTestHost host;
    TExceptionSendMail mail(host);
    mail.Host = QStringLiteral("127.0.0.1");
    mail.Port = server.port;
    mail.Address = QStringLiteral("first@example.test, Второй <second@example.test>");
    EXPECT_EQ(mail.Recipients(), (QStringList{QStringLiteral("first@example.test"), QStringLiteral("second@example.test")}));
    const QByteArray report = sampleReport();
    mail.Send(report);

    const QString base = dir.path() + QStringLiteral("/msg1");
    // Both recipients go in one message, so no second message exists.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/msg2.rcpt")));
    // The recipients are logged in the order given, one per line.
    EXPECT_EQ(readAll(base + QStringLiteral(".rcpt")), QByteArray("first@example.test\nsecond@example.test"));
    EXPECT_TRUE(reportNamePattern.match(QString::fromUtf8(readAll(base + QStringLiteral(".name")))).hasMatch());
    EXPECT_EQ(readAll(base + QStringLiteral(".data")), report);
    // The attachment keeps the report's windows-1251 charset and bytes; the subject is the program
    // name as an encoded header word.
    EXPECT_EQ(readAll(base + QStringLiteral(".type")), QByteArray("text/plain; charset=windows-1251"));
    EXPECT_EQ(readAll(base + QStringLiteral(".subject")), EncodeHeaderWord(QStringLiteral("qvclient")));

    mail.Address = QStringLiteral("refuse@example.test");
    try {
        mail.Send(report);
        FAIL() << "a refused recipient must raise";
    } catch (const Exception &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/msg2.rcpt")));

    // An address holding CR LF, which would begin a new SMTP command line, raises. So does an
    // empty address.
    mail.Address = QStringLiteral("bad\r\nRCPT TO:<x@y>");
    EXPECT_THROW(mail.Send(report), Exception);
    mail.Address.clear();
    EXPECT_THROW(mail.Send(report), Exception);
}

// The FTP server gets its root folder, a user and a password. The upload lands directly in the
// login folder under the time-based name.
TEST(ExceptionSendFtp, UploadsIntoLoginFolder)
{
    QTemporaryDir dir;
    LocalServer server(QStringLiteral("ftp_server.py"), {dir.path(), QStringLiteral("reporter"), QStringLiteral("s3cret")});
    ASSERT_GT(server.port, 0);
    NetTestHost host;
    TExceptionSendFtp ftp(host);
    ftp.Host = QStringLiteral("127.0.0.1");
    ftp.Port = server.port;
    ftp.Username = QStringLiteral("reporter");
    ftp.Password = QStringLiteral("s3cret");
    const QByteArray report = sampleReport();
    ftp.Send(report);
    const QStringList written = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(reportNamePattern.match(written.first()).hasMatch()) << written.first().toStdString();
    EXPECT_EQ(readAll(dir.path() + u'/' + written.first()), report);

    // A wrong password must raise.
    ftp.Password = QStringLiteral("wrong");
    EXPECT_THROW(ftp.Send(report), Exception);

    ftp.Password = QStringLiteral("s3cret");
    ftp.ProxySettings.ProxyType = 3;
    try {
        ftp.Send(report);
        FAIL() << "proxy type 3 must raise";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Open - использует команду OPEN"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("не поддерживается"))) << e.what();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

namespace {
QMap<QString, QString> soapArguments(const QByteArray &body)
{
    QMap<QString, QString> args;
    QXmlStreamReader reader(body);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Envelope") || reader.name() == QLatin1String("Body"))
            continue;
        if (reader.name() == QLatin1String("post_error")) {
            EXPECT_EQ(reader.namespaceUri().toString(), QString::fromLatin1(PostErrorNamespace));
            while (reader.readNextStartElement())
                args.insert(reader.name().toString(), reader.readElementText());
        } else {
            reader.skipCurrentElement();
        }
    }
    return args;
}
} // namespace

// The HTTP server script logs each POST as `postN.headers` and `postN.body` in the given folder.
TEST(ExceptionSendWeb, PostsErrorAndRaisesFaults)
{
    QTemporaryDir dir;
    LocalServer server(QStringLiteral("http_server.py"), {dir.path()});
    ASSERT_GT(server.port, 0);
    NetTestHost host;
    TExceptionSendWeb web(host);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port);
    web.Address = base + QStringLiteral("/Posterror.asmx");
    const QByteArray report = sampleReport();
    web.Send(report);

    const QByteArray headers = readAll(dir.path() + QStringLiteral("/post1.headers"));
    // SOAPAction is the quoted PostErrorNamespace joined directly to `post_error`.
    EXPECT_TRUE(headers.contains("SOAPAction: \"" + QByteArray(PostErrorNamespace) + "post_error\"")) << headers.constData();
    EXPECT_TRUE(headers.contains("Content-Type: text/xml; charset=utf-8")) << headers.constData();
    const QByteArray body = readAll(dir.path() + QStringLiteral("/post1.body"));
    // LastSoapRequest holds exactly the body that went out.
    EXPECT_EQ(LastSoapRequest(), QString::fromUtf8(body));
    const auto args = soapArguments(body);
    EXPECT_EQ(args.keys(), (QStringList{QStringLiteral("body"), QStringLiteral("product_code"),
                                        QStringLiteral("product_name"), QStringLiteral("sender")}));
    EXPECT_EQ(args.value(QStringLiteral("product_name")), QStringLiteral("qvclient"));
    // The product code is sent as `0` and the sender is empty.
    EXPECT_EQ(args.value(QStringLiteral("product_code")), QStringLiteral("0"));
    EXPECT_EQ(args.value(QStringLiteral("sender")), QString());
    // The body argument is the report decoded from windows-1251, so the sender turns the report
    // bytes into text for the UTF-8 envelope.
    EXPECT_EQ(args.value(QStringLiteral("body")), fromCp1251(report));

    // The fault endpoint answers with a SOAP fault. SoapFaultException carries faultstring as its
    // message, plus the code, the actor and the detail's inner XML as text.
    web.Address = base + QStringLiteral("/fault");
    try {
        web.Send(report);
        FAIL() << "a fault must raise";
    } catch (const SoapFaultException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Отчет не принят"));
        EXPECT_EQ(e.FaultCode(), QStringLiteral("soap:Server"));
        EXPECT_EQ(e.FaultActor(), QStringLiteral("http://127.0.0.1/Posterror.asmx"));
        EXPECT_EQ(e.FaultDetail(), QStringLiteral("<reason>disk full</reason>"));
    }
    // LastSoapRequest is updated even when the answer is a fault.
    EXPECT_EQ(LastSoapRequest(), QString::fromUtf8(readAll(dir.path() + QStringLiteral("/post2.body"))));

    // An answer that is not SOAP, an address with the file scheme and a port where connecting
    // fails each raise.
    web.Address = base + QStringLiteral("/notsoap");
    EXPECT_THROW(web.Send(report), Exception);
    web.Address = QStringLiteral("file:///etc/passwd");
    EXPECT_THROW(web.Send(report), Exception);
    web.Address = QStringLiteral("http://127.0.0.1:1/Posterror.asmx");
    EXPECT_THROW(web.Send(report), Exception);
}

// A fault counts only as the direct child of Body. Any other body content gives `found` false.
// Anything that is not an envelope in the SOAP envelope namespace raises: empty text, plain text,
// an Envelope with no namespace or another namespace, and unclosed tags.
TEST(SoapCodec, ReadsFaultsAndRefusesOtherDocuments)
{
    const QByteArray env = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
    const QByteArray end = "</s:Body></s:Envelope>";
    SoapFault f = ReadSoapResponse(env + "<s:Fault><faultcode>s:Client</faultcode><faultstring>bad</faultstring></s:Fault>" + end);
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.faultCode, QStringLiteral("s:Client"));
    EXPECT_EQ(f.faultString, QStringLiteral("bad"));
    EXPECT_TRUE(f.faultActor.isEmpty());
    EXPECT_FALSE(ReadSoapResponse(env + "<r xmlns=\"urn:x\"/>" + end).found);
    // A fault deeper than the body's child is an answer's content, not a fault.
    EXPECT_FALSE(ReadSoapResponse(env + "<r><s:Fault/></r>" + end).found);
    const QByteArray notEnvelopes[] = {"", "plain", "<Envelope/>", "<s:Envelope xmlns:s=\"urn:other\"/>", "<a><b>"};
    for (const QByteArray &text : notEnvelopes)
        EXPECT_THROW(ReadSoapResponse(text), Exception) << text.constData();
}
