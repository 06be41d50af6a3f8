// Qt Network and the libraries behind it are loaded at the first HTTP exchange, not with the program.
// The test program links the network library and nothing of Qt Network; its one test must run before
// any exchange in the process.

#include "platform/net/httpblocking.h"
#include "platform/net/texceptionsendweb.h"

#include "loadedlibraries.h"
#include "localserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ReportHost : public qv::TExceptionReportHost {
public:
    QString GetProgramFileName() const override { return QStringLiteral("qvclient"); }
    QString GetClientComputerName() const override { return QStringLiteral("PC12"); }
    QString GetReportProgramFolder() const override { return QStringLiteral("/opt/qv/bin"); }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(NetOnDemand, QtNetworkIsLoadedOnlyWhenTheFirstErrorReportGoesToTheWebService)
{
    EXPECT_FALSE(qvtest::libraryLoaded("libQt6Network.so")) << "Qt Network was loaded with the program";
    EXPECT_FALSE(qvtest::libraryLoaded("libproxy.so")) << "libproxy was loaded with the program";
    EXPECT_FALSE(qvtest::libraryLoaded("libqvnet.so"));

    QTemporaryDir dir;
    qvtest::LocalServer server(QStringLiteral(QVTEST_NET_DIR "/http_server.py"), {dir.path()});
    ASSERT_GT(server.port, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port);
    ReportHost host;
    qv::TExceptionSendWeb web(host);
    web.Address = base + QStringLiteral("/Posterror.asmx");
    web.Send(QByteArrayLiteral("<exception/>"));
    EXPECT_TRUE(readAll(dir.path() + QStringLiteral("/post1.body")).contains("post_error"));
    EXPECT_TRUE(qvtest::libraryLoaded("libqvnet.so"));
    EXPECT_TRUE(qvtest::libraryLoaded("libQt6Network.so"));

    // The blocking POST goes through the same module.
    const QByteArray answer = qv::HttpPostBlocking(QUrl(base + QStringLiteral("/rpc")), QByteArrayLiteral("<call/>"),
                                                   QByteArrayLiteral("text/xml"), false, QString(), QString());
    EXPECT_TRUE(answer.contains("post_errorResponse")) << answer.constData();
    EXPECT_EQ(readAll(dir.path() + QStringLiteral("/post2.body")), QByteArray("<call/>"));
}

} // namespace
