#include "qvtest.h"

#include "adminpassword.h"
#include "watchdog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QPixmap>
#include <QPointer>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

#ifdef QVTEST_DATABASE
#include <libpq-fe.h>
#endif

namespace qvtest {

namespace {
DatabaseInfo g_database;
#ifdef QVTEST_DATABASE
QString g_childDatabase; // the database of inChildProcess's child, named after this program's own
bool g_isChild = false;  // this program is such a child
#endif

QString env(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

QString quoteConnValue(const QString &v)
{
    QString q = v;
    q.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + q + u'\'';
}
} // namespace

QString DatabaseInfo::conninfo() const
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5 connect_timeout=10")
        .arg(quoteConnValue(host), QString::number(port), quoteConnValue(name), quoteConnValue(user),
             quoteConnValue(password));
}

QString DatabaseInfo::connectionString() const
{
    return QStringLiteral("Provider=PostgreSQL;Data Source=%1,%2;Initial Catalog=%3;User ID=%4;Password=%5")
        .arg(host, QString::number(port), name, user, password);
}

const DatabaseInfo &database()
{
    return g_database;
}

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = env("QV_SCREENSHOTS", QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

void whenModalShown(std::function<void(QWidget *)> action, int timeoutMs)
{
    auto *timer = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // A window that is already modal now (the dialog that opens the next one) is not the one awaited.
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    timer->setInterval(10);
    // The window becomes active a little after it is shown (the platform's activation is queued); a busy
    // machine can run the action in between, when no widget has the focus yet. It waits for the
    // activation, but not for ever: a window that the platform never activates still gets its action.
    auto shownFor = std::make_shared<QElapsedTimer>();
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QObject::connect(timer, &QTimer::timeout,
                     [timer, started, shownFor, before, action = std::move(action), timeoutMs, test] {
                         if (::testing::UnitTest::GetInstance()->current_test_info() != test) {
                             timer->stop();
                             timer->deleteLater();
                             std::fprintf(stderr, "%s: the modal window it waited for never showed\n",
                                          test != nullptr ? test->name() : "a test");
                             return;
                         }
                         QWidget *modal = QApplication::activeModalWidget();
                         if (modal != nullptr && modal != before.data() && modal->isVisible()) {
                             if (!shownFor->isValid())
                                 shownFor->start();
                             if (!modal->isActiveWindow() && shownFor->elapsed() < 2000)
                                 return;
                             timer->stop();
                             timer->deleteLater();
                             action(modal);
                             return;
                         }
                         if (started->elapsed() > timeoutMs) {
                             timer->stop();
                             timer->deleteLater();
                             ADD_FAILURE() << "no modal window was shown";
                             // Close whatever is modal so that the test fails instead of hanging.
                             if (modal != nullptr)
                                 modal->close();
                         }
                     });
    timer->start();
}

void clickButton(QWidget *window, const QString &text)
{
    const auto buttons = window->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        if (b->text().remove(u'&') == text && b->isVisible()) {
            b->click();
            return;
        }
    }
    ADD_FAILURE() << "no visible button '" << text.toStdString() << "' in " << window->metaObject()->className();
}

#ifdef QVTEST_DATABASE
namespace {

struct PgConn {
    PGconn *conn = nullptr;
    ~PgConn() { if (conn) PQfinish(conn); }
};

bool adminExec(const DatabaseInfo &info, const QString &sql, QString *error)
{
    DatabaseInfo admin = info;
    admin.name = QStringLiteral("postgres");
    PgConn c;
    c.conn = PQconnectdb(admin.conninfo().toUtf8().constData());
    if (PQstatus(c.conn) != CONNECTION_OK) {
        *error = QString::fromUtf8(PQerrorMessage(c.conn)).trimmed();
        return false;
    }
    PGresult *r = PQexec(c.conn, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    return ok;
}

} // namespace
#endif

namespace {

// gtest prints nothing of a death test's child: its failures go to the standard error, which the parent
// shows when the child fails.
void reportChildFailures()
{
    const ::testing::TestResult *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
        const ::testing::TestPartResult &part = result->GetTestPartResult(i);
        if (part.failed())
            std::fprintf(stderr, "%s:%d: Failure\n%s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                         part.message());
    }
    std::fflush(stdout);
    std::fflush(stderr);
}

} // namespace

void inChildProcess(int seconds, const std::function<void()> &step)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                Watchdog watchdog(seconds);
                step();
            }
            reportChildFailures();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << "the step in the child process crashed, hung or failed (its output is above)";
#ifdef QVTEST_DATABASE
    // (In the child, which passes by here for the calls before its own, there is nothing to drop.)
    QString error;
    if (!g_isChild &&
        !adminExec(g_database, QStringLiteral("drop database if exists %1 with (force)").arg(g_childDatabase), &error))
        ADD_FAILURE() << "cannot drop the child's database: " << error.toStdString();
#endif
}

// A plain QApplication; a test program that defines its own makeApplication (the program's application
// class, say) replaces this weak one.
__attribute__((weak)) std::unique_ptr<QApplication> makeApplication(int &argc, char **argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace qvtest

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Tests never touch the user's own settings: the registry lives in a folder of the run.
    QTemporaryDir settingsDir;
    if (qEnvironmentVariableIsEmpty("QV_REGISTRY_FILE"))
        qputenv("QV_REGISTRY_FILE", (settingsDir.path() + QStringLiteral("/registry.ini")).toUtf8());
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toUtf8());
    qputenv("XDG_DATA_HOME", settingsDir.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", settingsDir.path().toUtf8());

#ifdef QVTEST_DATABASE
    // The child of inChildProcess (gtest removes the flag from argv).
    for (int i = 1; i < argc; ++i)
        qvtest::g_isChild = qvtest::g_isChild || std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0;
#endif

    const std::unique_ptr<QApplication> app = qvtest::makeApplication(argc, argv);
    testing::InitGoogleTest(&argc, argv);

#ifdef QVTEST_DATABASE
    using qvtest::g_database;
    g_database.host = QStringLiteral("127.0.0.1");
    g_database.port = qvtest::env("QV_DB_PORT", QStringLiteral("55432")).toInt();
    g_database.user = qvtest::env("QV_DB_ADMIN", QStringLiteral("qv_admin"));
    QString error;
    if (!qvtest::adminPassword(QStringLiteral(QVTEST_SOURCE_DIR), &g_database.password, &error)) {
        std::fprintf(stderr,
                     "The administrator's password of the database cluster on 127.0.0.1:%d is unknown:\n  %s\n"
                     "Start the reference database with scripts/db start (scripts/test does it), or set\n"
                     "QV_DB_ADMIN_PASSWORD or QV_DB_ADMIN_PASSWORD_FILE.\n",
                     g_database.port, qPrintable(error));
        return 1;
    }
    const QString tmpl = qvtest::env("QV_DB_TEMPLATE", QStringLiteral("qv_template"));
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toLower().replace(u'-', u'_');
    g_database.name = QStringLiteral("qvtest_%1_%2").arg(program).arg(::getpid());
    qvtest::g_childDatabase = g_database.name + QStringLiteral("_child");
    if (qvtest::g_isChild) {
        // The parent drops it when the child has ended, however it ended.
        g_database.name = QStringLiteral("qvtest_%1_%2_child").arg(program).arg(::getppid());
        qvtest::adminExec(g_database, QStringLiteral("drop database if exists %1 with (force)").arg(g_database.name), &error);
    }

    if (!qvtest::adminExec(g_database, QStringLiteral("create database %1 template %2").arg(g_database.name, tmpl), &error)) {
        std::fprintf(stderr,
                     "Cannot create the test database from the template '%s' on 127.0.0.1:%d:\n  %s\n"
                     "Start the reference database with scripts/db start (scripts/test does it).\n",
                     qPrintable(tmpl), g_database.port, qPrintable(error));
        return 1;
    }
    const int rc = RUN_ALL_TESTS();
    if (!qvtest::adminExec(g_database, QStringLiteral("drop database if exists %1 with (force)").arg(g_database.name), &error))
        std::fprintf(stderr, "Cannot drop the test database %s: %s\n", qPrintable(g_database.name), qPrintable(error));
    return rc;
#else
    return RUN_ALL_TESTS();
#endif
}
