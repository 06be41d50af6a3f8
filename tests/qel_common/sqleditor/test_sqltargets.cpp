// Multi-target execution of the SQL editor: target lists from the targets file and from the directory
// service (served here by a small HTTP server), the target window's three-state ticks, batches run on
// every ticked target of two databases of the reference server with the database prefix replaced by
// each one's stem, and a target that cannot be connected logged and tried again with the next batch.

#include "sqleditortest.h"

#include "boxanswers.h"
#include "loadedlibraries.h"
#include "localhttpserver.h"
#include "markerlibrary.h"
#include "windowclick.h"

#include "platform/core/exception.h"
#include "platform/data/connection/connectionstring.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistmodel.h"
#include "platform/grid/treelist/treelistnode.h"
#include "platform/net/httpblocking.h"
#include "platform/odbc/odbcdriver.h"
#include "qel_common/sqleditor/tfmresultset.h"
#include "qel_common/sqleditor/tfmtargetconns.h"
#include "qel_common/sqleditor/tresultdataset.h"
#include "qel_common/sqleditor/tsqltargets.h"
#include "qel_common/util/scrambler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace qv::data;
using qv::grid::TreeListNode;

namespace {

// Parses the reference server's connection string and replaces only "Initial Catalog". Each target
// made from it therefore shares the server, port and login and differs in its database alone.
// adminExecute passes "postgres" to reach the server's maintenance database.
QString connectionStringFor(const QString &database)
{
    ConnectionString cs = ConnectionString::parse(qvtest::database().connectionString());
    cs.setValue(QStringLiteral("Initial Catalog"), database);
    return cs.toString();
}

// Runs the statement on its own connection to "postgres", because a database cannot be created or
// dropped from a session connected to it. The fixture creates and drops its test databases this
// way.
void adminExecute(const QString &sql)
{
    Connection admin;
    admin.setConnectionString(connectionStringFor(QStringLiteral("postgres")));
    admin.open();
    admin.execute(sql);
}

// Mirrors the stem the editor is expected to use. A name ending in lowercase "doc" loses those
// three characters, and any other name loses its last four. Example: "abc_tdoc" gives "abc_t" and
// "abc_late" gives "abc_". The check is case-sensitive, matching DatabaseStem("braskDOC") giving
// "bras".
QString stem(const QString &database)
{
    return database.endsWith(QLatin1String("doc")) ? database.left(database.size() - 3) : database.left(database.size() - 4);
}

// Flattens the tree two levels deep into "label=state" lines, with a child indented by two spaces
// under its group. Column 1 holds the label and column 0 the tick state as text: "1" ticked, "0"
// not, and empty for a group whose targets are partly ticked.
QStringList nodeTexts(const qv::grid::TreeList *tree)
{
    QStringList out;
    for (int i = 0; i < tree->count(); ++i) {
        const TreeListNode *top = tree->item(i);
        out.append(top->text(1) + u'=' + top->text(0));
        for (int j = 0; j < top->count(); ++j)
            out.append(QStringLiteral("  ") + top->item(j)->text(1) + u'=' + top->item(j)->text(0));
    }
    return out;
}

} // namespace

TEST(SqlTargets, TextRules)
{
    // Of the directory's settings only those a target needs stay: server, port, database, login,
    // time-outs, encryption. A driver, another provider or a driver's options are left out.
    const struct {
        const char *given;
        const char *normalised;
    } strings[] = {
        {"Server=srv,1433;Provider=MSDASQL;Database=db;Uid=sa;Pwd=x",
         "Provider=SQLOLEDB.1;Data Source=srv,1433;Database=db;User ID=sa;Pwd=x"},
        {"server=s;uid=u;provider=x", "Provider=SQLOLEDB.1;Data Source=s;User ID=u"},
        {"Data Source=h;Port=1433;Initial Catalog=c;User ID=u;Password=\"p;w\";Connect Timeout=5;Encrypt=yes",
         "Provider=SQLOLEDB.1;Data Source=h;Port=1433;Initial Catalog=c;User ID=u;Password=\"p;w\";Connect Timeout=5;"
         "Encrypt=yes"},
        {"Server=h;ODBC Driver=PostgreSQL Unicode;Driver={/tmp/x.so};Application Name=a;Trusted_Connection=yes;Uid=u",
         "Provider=SQLOLEDB.1;Data Source=h;User ID=u"},
        {"Server=h;Database=\"unterminated", "Provider=SQLOLEDB.1"},
    };
    // The expected strings trace these rules: each starts with the same fixed provider, "Server"
    // becomes "Data Source", and "Uid" becomes "User ID" while "Pwd" keeps its key. A quoted value
    // keeps its quotes and inner semicolon, and a string with an unterminated quote keeps the
    // provider alone.
    for (const auto &c : strings)
        EXPECT_EQ(TSqlTargets::NormalizeConnectionString(QString::fromUtf8(c.given)), QString::fromUtf8(c.normalised))
            << c.given;

    const struct {
        const char *code;
        const char *group;
    } territories[] = {{"01", "ЦАО"}, {"05123", "ЮВАО"}, {"10x", "Зеленоград"}, {"9", "СЗАО"},
                       {"11", ""},   {"00", ""},         {"", ""},             {"ab", ""}};
    // A code picks its district group by its leading digits: "05123" falls under ЮВАО like a
    // two-digit code, "10x" still gives Зеленоград despite the trailing letter, and a lone "9"
    // maps to СЗАО. "11", "00", an empty code and letters give no group.
    for (const auto &t : territories)
        EXPECT_EQ(TSqlTargets::TerritoryGroup(QString::fromUtf8(t.code)), QString::fromUtf8(t.group)) << t.code;

    // "ПРАВА" is a fragment of "Управа" in upper case, yet it lands in "Прочие" (others), so a
    // fragment of the word does not count. A text with neither word, like "Склад", also goes to
    // "Прочие".
    EXPECT_EQ(TSqlTargets::KindGroup(QStringLiteral("Управа при Префектуре")), QStringLiteral("Управы"));
    EXPECT_EQ(TSqlTargets::KindGroup(QStringLiteral("Префектура ЦАО")), QStringLiteral("Префектуры"));
    EXPECT_EQ(TSqlTargets::KindGroup(QStringLiteral("ПРАВА")), QStringLiteral("Прочие"));
    EXPECT_EQ(TSqlTargets::KindGroup(QStringLiteral("Склад")), QStringLiteral("Прочие"));

    // The "doc" ending is matched case-sensitively, so "braskDOC" loses four characters like
    // "cao_data". A name of three characters has no stem at all.
    EXPECT_EQ(TSqlTargets::DatabaseStem(QStringLiteral("braskdoc")), QStringLiteral("brask"));
    EXPECT_EQ(TSqlTargets::DatabaseStem(QStringLiteral("braskDOC")), QStringLiteral("bras"));
    EXPECT_EQ(TSqlTargets::DatabaseStem(QStringLiteral("cao_data")), QStringLiteral("cao_"));
    EXPECT_EQ(TSqlTargets::DatabaseStem(QStringLiteral("abc")), QString());

    // The prefix is matched without regard to case and also inside a quoted literal, so "$pfx$" in
    // the string is replaced as well.
    EXPECT_EQ(TSqlTargets::ReplacePrefix(QStringLiteral("use $PFX$doc; select '$pfx$'"), QStringLiteral("$PFX$"),
                                         QStringLiteral("x")),
              QStringLiteral("use xdoc; select 'x'"));
    // With an empty prefix nothing is looked for, so the marker text stays as written.
    EXPECT_EQ(TSqlTargets::ReplacePrefix(QStringLiteral("select '$PFX$'"), QString(), QStringLiteral("x")),
              QStringLiteral("select '$PFX$'"));
}

TEST(SqlTargets, ProgramSettingsReadThePasswordPlainOrMarkedAsScrambled)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("qvclient.ini"));
    // The case "plain that the scrambler would change" stores Cyrillic text unmarked, and it must
    // come back as stored. A value made by ScrambledPassword, which begins with ScrambledMarker,
    // is read back as its clear text.
    const struct {
        const char *name;
        QString stored;
        QString password;
    } cases[] = {
        {"plain", QStringLiteral("s3cret"), QStringLiteral("s3cret")},
        {"plain that the scrambler would change", QStringLiteral("пароль-1"), QStringLiteral("пароль-1")},
        {"marked", TSqlTargets::ScrambledPassword(QStringLiteral("s3cret")), QStringLiteral("s3cret")},
        {"marked, Cyrillic", TSqlTargets::ScrambledPassword(QStringLiteral("пароль-1")), QStringLiteral("пароль-1")},
        {"empty", QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is rewritten for each case. The [Other] section comes first with its own
        // URL, so the URL must be taken from [braskdoc] and not from the first section. The spaces
        // around "=" after DBPrefix must be trimmed.
        writeText(ini, QStringLiteral("[Other]\nURL=wrong\n[braskdoc]\nDBPrefix = $PFX$\nURL=http://dir/list\nUSER=reader\nPASSWORD=") +
                           c.stored + u'\n');
        const TSqlTargets::ProgramSettings s = TSqlTargets::ReadProgramSettings(ini);
        EXPECT_EQ(s.dbPrefix, QStringLiteral("$PFX$"));
        EXPECT_EQ(s.url, QStringLiteral("http://dir/list"));
        EXPECT_EQ(s.user, QStringLiteral("reader"));
        EXPECT_EQ(s.password, c.password);
    }
    // The scrambled form starts with the marker that tells it from a plain password, and it does
    // not carry the clear text.
    EXPECT_TRUE(TSqlTargets::ScrambledPassword(QStringLiteral("s3cret")).startsWith(TSqlTargets::ScrambledMarker));
    EXPECT_FALSE(TSqlTargets::ScrambledPassword(QStringLiteral("s3cret")).contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(TSqlTargets::ProgramIniFileName().endsWith(QStringLiteral("/test_qel_common_sqleditor.ini")));
}

TEST(SqlTargets, TheTargetWindowTicksTargetsTogetherAndGroupsInThreeStates)
{
    TSqlTargets targets;
    // Targets are numbered in the order appended: A is 0, B is 1 and C is 2. These are the numbers
    // that IsTargetChecked and NodeOfTarget take below.
    targets.append(QStringLiteral("A"), QStringLiteral("cs-a"));
    targets.append(QStringLiteral("B"), QStringLiteral("cs-b"));
    targets.append(QStringLiteral("C"), QStringLiteral("cs-c"));
    // Group and member names are matched without regard to case, so "g1" adds to G1 and "a" finds
    // target A. Members are kept as written, "no such" included, though it names no target and
    // gets no node.
    targets.addToGroup(QStringLiteral("G1"), QStringLiteral("a"));
    targets.addToGroup(QStringLiteral("G1"), QStringLiteral("B"));
    targets.addToGroup(QStringLiteral("g1"), QStringLiteral("no such"));
    targets.addToGroup(QStringLiteral("G2"), QStringLiteral("B"));
    EXPECT_EQ(targets.groups()[0].members, QStringLiteral("a;B;no such"));

    QWidget owner;
    TfmTargetConns window(&owner);
    window.BuildTree(targets);
    // The main connection comes first, ticked. Each group follows with its targets, and B appears
    // under both groups. C belongs to no group and stands at the top level after the groups.
    EXPECT_EQ(nodeTexts(window.Tree), QStringList({QStringLiteral("<Основная>=1"), QStringLiteral("G1=0"),
                                                   QStringLiteral("  A=0"), QStringLiteral("  B=0"), QStringLiteral("G2=0"),
                                                   QStringLiteral("  B=0"), QStringLiteral("C=0")}));
    // MainConnection is an index of its own, apart from the targets' 0 to 2.
    EXPECT_TRUE(window.IsTargetChecked(TfmTargetConns::MainConnection));
    EXPECT_FALSE(window.IsTargetChecked(0));

    // The user ticks B under G2: its other node follows, G1 turns grey.
    TreeListNode *g2 = window.GroupNode(QStringLiteral("G2"));
    // The tick goes through the model's setData with CheckStateRole, as a view would set it, and
    // not through SetChecked.
    const QModelIndex cell = window.Tree->indexOf(g2->item(0));
    window.Tree->treeModel()->setData(cell, Qt::Checked, Qt::CheckStateRole);
    // Both of B's nodes are now ticked. G1 has A unticked and B ticked, so it is partly ticked and
    // shows an empty state. G2, whose only target is B, is ticked.
    EXPECT_EQ(nodeTexts(window.Tree), QStringList({QStringLiteral("<Основная>=1"), QStringLiteral("G1="),
                                                   QStringLiteral("  A=0"), QStringLiteral("  B=1"), QStringLiteral("G2=1"),
                                                   QStringLiteral("  B=1"), QStringLiteral("C=0")}));
    EXPECT_EQ(window.Tree->treeModel()->data(window.Tree->indexOf(window.GroupNode(QStringLiteral("G1"))), Qt::CheckStateRole)
                  .toInt(),
              Qt::PartiallyChecked);

    // A group passes its value to its targets; the first target is a target like the others.
    window.SetChecked(window.GroupNode(QStringLiteral("G1")), true);
    // Ticking G1 ticked its targets A (0) and B (1). C (2), outside G1, kept its state.
    EXPECT_TRUE(window.IsTargetChecked(0));
    EXPECT_TRUE(window.IsTargetChecked(1));
    EXPECT_FALSE(window.IsTargetChecked(2));
    // Unticking B through its target node leaves G1 with only A ticked and G2 with nothing ticked.
    window.SetChecked(window.NodeOfTarget(1), false);
    EXPECT_EQ(nodeTexts(window.Tree)[1], QStringLiteral("G1="));
    EXPECT_EQ(nodeTexts(window.Tree)[4], QStringLiteral("G2=0"));
    // The main connection can be unticked like any target.
    window.SetChecked(window.NodeOfTarget(TfmTargetConns::MainConnection), false);
    EXPECT_FALSE(window.IsTargetChecked(TfmTargetConns::MainConnection));

    // The window hides when it loses activation.
    window.show();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window, &deactivate);
    EXPECT_TRUE(window.isHidden());
}

// A driver named by a file is never loaded: a target of the directory that names one is not taken (the box
// names it), and a target of the targets file that names one is refused with its name in the log before
// the ODBC driver manager is loaded. Run alone in a fresh process, so that nothing loaded the driver
// manager before.
TEST_F(SqlEditorTest, ATargetThatNamesItsDriverByAFileIsRefusedBeforeTheDriverManagerLoads)
{
    // The test starts itself again in a child process and returns. The checks run in the child,
    // where no earlier test can have loaded the driver manager; a manager loaded earlier would
    // make the final library check meaningless.
    if (!qvtest::inFreshProcess()) {
        qvtest::runAloneInFreshProcess();
        return;
    }
    // Registering the ODBC driver with the data layer must not load the driver manager, which the
    // assertion after the copy checks.
    qv::odbc::OdbcDriver::registerWithDataLayer();
    QTemporaryDir dir;
    const QString driver = dir.filePath(QStringLiteral("libqvdriver.so"));
    // A copy of the marker library becomes the driver file, with mode 0755 so that it could be
    // loaded. markerLibraryLoaded later tells whether anything loaded it.
    ASSERT_TRUE(qvtest::copyMarkerLibrary(driver, 0755));
    ASSERT_FALSE(qvtest::libraryLoaded("libodbc.so"));

    LocalHttpServer server;
    // One source names the driver file through "ODBC Driver={path}". The other carries an
    // Application Name, which normalisation drops, so only the first is refused.
    server.body =
        QStringLiteral("<sources>"
                       "<source soo_name=\"Управа Чужая\" connection=\"Server=127.0.0.1,1;Database=x;Uid=u;Pwd=p;"
                       "ODBC Driver={%1}\" terr_kod=\"01\"/>"
                       "<source soo_name=\"Управа Своя\" connection=\"Server=127.0.0.1,1;Database=y;Uid=u;"
                       "Application Name=z\" terr_kod=\"01\"/>"
                       "</sources>")
            .arg(driver)
            .toUtf8();
    // BoxAnswers records the text of each message box shown while it lives. An empty user and
    // password are passed to this server, which was made without credentials.
    BoxAnswers boxes;
    editor->FetchTargets(server.url(), QString(), QString());
    EXPECT_EQ(
        boxes.texts,
        QStringList(QStringLiteral("Источник \"Управа Чужая\" не добавлен: Драйвер ODBC \"%1\" указан файлом; драйвер "
                                   "указывается только именем, под которым он зарегистрирован в диспетчере драйверов "
                                   "ODBC, и этот файл не загружается")
                        .arg(driver)));
    // The other source becomes target 0, with its Application Name removed.
    EXPECT_EQ(editor->Targets().indexOf(QStringLiteral("Управа Своя")), 0);
    EXPECT_EQ(editor->Targets().connectionString(0),
              QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;Database=y;User ID=u"));
    const int foreign = editor->Targets().indexOf(QStringLiteral("Управа Чужая"));
    EXPECT_EQ(foreign, -1);
    // This is reached only if the refused source was taken after all. Running it then shows
    // whether the driver file would be loaded.
    if (foreign >= 0) {
        editor->fmTargetConns->SetChecked(editor->fmTargetConns->NodeOfTarget(foreign), true);
        editor->SetText(QStringLiteral("select 1"));
        editor->Execute(false);
    }
    EXPECT_FALSE(qvtest::markerLibraryLoaded());

    // The targets file is the user's own list: its strings are kept, and the connection refuses the driver.
    const QString targets = dir.filePath(QStringLiteral("targets.ini"));
    // The file's line is the reference server's string with the driver file appended. Unlike a
    // directory string, it is kept as written, so the refusal has to come from the connection
    // itself when the batch runs.
    writeText(targets, QStringLiteral("[main]\nСвой файл=%1;ODBC Driver=%2\n")
                           .arg(ConnectionString::parse(qvtest::database().connectionString()).toString(), driver));
    editor->SetConnectionsIni(targets);
    ASSERT_EQ(editor->Targets().count(), 1);
    editor->fmTargetConns->SetChecked(editor->fmTargetConns->NodeOfTarget(0), true);
    editor->SetText(QStringLiteral("select 1 as one"));
    editor->Execute(false);
    // The main connection still ran ("Получено 1 записей", received 1 records), while "Свой файл"
    // logged the refusal naming the file.
    const QStringList log = editor->MessageLines();
    EXPECT_FALSE(log.filter(QStringLiteral("<Основная>: Получено 1 записей")).isEmpty())
        << log.join(u'\n').toStdString();
    EXPECT_FALSE(log.filter(QStringLiteral("Свой файл: Драйвер ODBC \"%1\" указан файлом").arg(driver)).isEmpty())
        << log.join(u'\n').toStdString();
    EXPECT_FALSE(qvtest::markerLibraryLoaded());
    // Neither the file nor the driver manager library was loaded, so the refusal came before any
    // load.
    EXPECT_FALSE(qvtest::libraryLoaded("libodbc.so"));
}

TEST(SqlTargets, HttpGetAnswersTheServersRequestForCredentials)
{
    // The server demands this login, and authorized counts the requests it accepted. Here that is
    // one, because the blocking GET answered the credential challenge.
    LocalHttpServer server("reader", "s3cret");
    server.body = "<list/>";
    EXPECT_EQ(qv::HttpGetBlocking(QUrl(server.url()), QStringLiteral("reader"), QStringLiteral("s3cret")), QByteArray("<list/>"));
    EXPECT_EQ(server.authorized, 1);

    // Refused credentials and failures name the address, never the password.
    try {
        // With a wrong password the call must throw, with the status 401 in the message and no
        // password. ADD_FAILURE is reached only if nothing was thrown.
        qv::HttpGetBlocking(QUrl(server.url()), QStringLiteral("reader"), QStringLiteral("wrong-pass"));
        ADD_FAILURE() << "no failure";
    } catch (const qv::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("401"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("wrong-pass")));
    }
    try {
        // Here the URL itself carries a password and the server answers 500. The message must name
        // the status without the URL's password.
        QUrl withUser(server.url());
        withUser.setUserName(QStringLiteral("reader"));
        withUser.setPassword(QStringLiteral("in-url-pass"));
        server.status = 500;
        qv::HttpGetBlocking(withUser, QStringLiteral("reader"), QStringLiteral("s3cret"));
        ADD_FAILURE() << "no failure";
    } catch (const qv::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("500"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("in-url-pass")));
    }
}

// Fixture with three targets on the reference server: the main database, secondDb created afresh
// in SetUp, and lateDb. lateDb is dropped and not created, so "Поздняя" cannot connect until a
// test creates it.
class SqlMultiTargetTest : public SqlEditorTest {
protected:
    static QString mainDb() { return qvtest::database().name; }
    static QString secondDb() { return qvtest::database().name + QStringLiteral("_tdoc"); }
    static QString lateDb() { return qvtest::database().name + QStringLiteral("_late"); }

    void SetUp() override
    {
        SqlEditorTest::SetUp();
        // Dropping with force first ends any session still on these databases and clears databases
        // left by a run that stopped before TearDown. template0 gives an empty database.
        adminExecute(QStringLiteral("drop database if exists %1 with (force)").arg(secondDb()));
        adminExecute(QStringLiteral("drop database if exists %1 with (force)").arg(lateDb()));
        adminExecute(QStringLiteral("create database %1 template template0").arg(secondDb()));
        iniFile = dir.filePath(QStringLiteral("targets.ini"));
        // "Все" lists Первая, Вторая and "Нет такой", which names no target. "Пара" lists Вторая
        // and Поздняя, so the two groups share Вторая.
        writeText(iniFile, QStringLiteral("[main]\nПервая=%1\nВторая=%2\nПоздняя=%3\n[groups]\nВсе=Первая;Вторая;Нет такой\nПара=Вторая;Поздняя\n")
                               .arg(connectionStringFor(mainDb()), connectionStringFor(secondDb()),
                                    connectionStringFor(lateDb())));
    }
    void TearDown() override
    {
        // The base TearDown runs first. Force then ends any session still left on the two
        // databases.
        SqlEditorTest::TearDown();
        adminExecute(QStringLiteral("drop database if exists %1 with (force)").arg(secondDb()));
        adminExecute(QStringLiteral("drop database if exists %1 with (force)").arg(lateDb()));
    }
    // The notice of each connection: its label, the prefix's replacement and its database.
    QStringList notices() const
    {
        QStringList out;
        for (const QString &line : editor->MessageLines()) {
            // Finds ": [at " (6 characters) and keeps the label before it plus the text after it
            // up to the next ';'. Example: "Вторая: [at abc_t;abc_tdoc" gives "Вторая abc_t".
            // Lines without the marker are skipped.
            const qsizetype at = line.indexOf(QStringLiteral(": [at "));
            if (at >= 0)
                out.append(line.left(at) + u' ' + line.mid(at + 6, line.indexOf(u';', at) - at - 6));
        }
        return out;
    }

    QTemporaryDir dir;
    QString iniFile;
};

TEST_F(SqlMultiTargetTest, BatchesRunOnEveryTickedTargetWithItsOwnStem)
{
    editor->SetConnectionsIni(iniFile);
    ASSERT_EQ(editor->Targets().count(), 3);
    EXPECT_TRUE(editor->tbTargetAction->isVisible());
    // The prefix is set after the file is read. The script uses it in lower case, which
    // ReplacePrefix also matches.
    editor->SetDBPrefix(QStringLiteral("$PFX$"));
    // Ticking "Все" ticks Первая and Вторая, and target 2 is Поздняя. "Пара" therefore has both
    // its targets ticked and shows "1".
    editor->fmTargetConns->SetChecked(editor->fmTargetConns->GroupNode(QStringLiteral("Все")), true);
    editor->fmTargetConns->SetChecked(editor->fmTargetConns->NodeOfTarget(2), true);
    EXPECT_EQ(editor->fmTargetConns->GroupNode(QStringLiteral("Пара"))->text(0), QStringLiteral("1"));

    // Each connection raises a notice carrying the replaced prefix and its current database. "go"
    // splits the text into two batches, the second a select.
    const QString script = QStringLiteral("do $$ begin raise notice 'at %;%', '$pfx$', current_database(); end $$");
    editor->SetText(script + QStringLiteral("\ngo\nselect current_database() as db"));
    editor->Execute(false);
    // The main label comes first, then the ticked targets in file order, each with its own
    // database's stem; for example "…_tdoc" gives "…_t". Поздняя could not connect and raised no
    // notice.
    EXPECT_EQ(notices(),
              QStringList({TQELSQLEditor::MainLabel() + u' ' + stem(mainDb()),
                           QStringLiteral("Первая ") + stem(mainDb()), QStringLiteral("Вторая ") + stem(secondDb())}));
    // Поздняя is expected at least twice in the log, since it is tried again with each batch after
    // failing.
    const QStringList log = editor->MessageLines();
    // The late target could not connect: logged with its name, and the run went on.
    ASSERT_GE(log.filter(QStringLiteral("Поздняя: ")).size(), 2) << log.join(u'\n').toStdString();
    EXPECT_FALSE(log.filter(QStringLiteral("Вторая: Получено 1 записей")).isEmpty());
    // The result pages show the last connection's results.
    ASSERT_EQ(editor->ResultCount(), 1);
    // The one result page holds the select's row from Вторая, the last connection that answered,
    // so its field 0 is secondDb.
    EXPECT_EQ(editor->ResultPage(0)->DataSet->field(0)->asString(), secondDb());

    // Once its database exists, the late target connects with the next run.
    adminExecute(QStringLiteral("create database %1 template template0").arg(lateDb()));
    // With its database now created, Поздняя connects and adds its notice after the others.
    editor->SetText(script);
    editor->Execute(false);
    EXPECT_EQ(
        notices(),
        QStringList({TQELSQLEditor::MainLabel() + u' ' + stem(mainDb()), QStringLiteral("Первая ") + stem(mainDb()),
                     QStringLiteral("Вторая ") + stem(secondDb()), QStringLiteral("Поздняя ") + stem(lateDb())}));

    // Without a prefix the text runs as it stands; unticked targets do not run.
    editor->SetDBPrefix(QString());
    // With an empty prefix "$pfx$" stays literal. Unticking "Пара" unticks Вторая and Поздняя, and
    // with the main connection also unticked only Первая runs.
    editor->fmTargetConns->SetChecked(editor->fmTargetConns->GroupNode(QStringLiteral("Пара")), false);
    editor->fmTargetConns->SetChecked(editor->fmTargetConns->NodeOfTarget(TfmTargetConns::MainConnection), false);
    editor->Execute(false);
    EXPECT_EQ(notices(), QStringList({QStringLiteral("Первая $pfx$")}));
}

TEST_F(SqlEditorTest, DirectoryServiceTargetsFormGroupsAndAFailedFetchStillLetsBatchesRun)
{
    // The directory demands this login. The three sources cover a provider to be replaced, a
    // prefecture of territory 06, and an entry with no territory code.
    LocalHttpServer server("reader", "s3cret");
    server.body = QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?><sources>"
                      "<source soo_name=\"Управа Арбат\" connection=\"Server=127.0.0.1,1;Provider=MSDASQL;Database=arbatdoc;Uid=u;Pwd=p\" terr_kod=\"01002\"/>"
                      "<source soo_name=\"Префектура ЮАО\" connection=\"Server=127.0.0.1,1;Database=yuaodoc;Uid=u\" terr_kod=\"06\"/>"
                      "<source soo_name=\"Архив\" connection=\"Server=127.0.0.1,1;Database=archive\" terr_kod=\"\"/>"
                      "</sources>")
                      .toUtf8();
    BoxAnswers boxes;
    editor->FetchTargets(server.url(), QStringLiteral("reader"), QStringLiteral("s3cret"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(server.authorized, 1);
    ASSERT_EQ(editor->Targets().count(), 3);
    // The MSDASQL provider is replaced by the fixed one and "Pwd" keeps its key, as in TextRules.
    EXPECT_EQ(editor->Targets().connectionString(0),
              QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;Database=arbatdoc;User ID=u;Pwd=p"));
    // Each source gives its territory group, then its kind group, in source order. "Архив" has an
    // empty code, so it gets only "Прочие".
    QStringList groups;
    for (const TSqlTargets::Group &g : editor->Targets().groups())
        groups.append(g.name + u'=' + g.members);
    EXPECT_EQ(groups, QStringList({QStringLiteral("ЦАО=Управа Арбат"), QStringLiteral("Управы=Управа Арбат"),
                                   QStringLiteral("ЮАО=Префектура ЮАО"), QStringLiteral("Префектуры=Префектура ЮАО"),
                                   QStringLiteral("Прочие=Архив")}));
    EXPECT_TRUE(editor->tbTargetAction->isVisible());
    // There are six top-level nodes: the main connection and the five groups. Each target sits in
    // a group, so none stands alone.
    EXPECT_EQ(editor->fmTargetConns->Tree->count(), 6);

    // A target that cannot be reached is logged; the main connection runs.
    editor->fmTargetConns->SetChecked(editor->fmTargetConns->NodeOfTarget(2), true);
    // Target 2 is "Архив" on port 1, expected to be unreachable. The single batch gives it exactly
    // one log line, while the main connection reads its row.
    editor->SetText(QStringLiteral("select 1 as one"));
    editor->Execute(false);
    const QStringList log = editor->MessageLines();
    EXPECT_FALSE(log.filter(QStringLiteral("<Основная>: Получено 1 записей")).isEmpty()) << log.join(u'\n').toStdString();
    ASSERT_EQ(log.filter(QStringLiteral("Архив: ")).size(), 1) << log.join(u'\n').toStdString();

    // A fetch that fails is shown (without the password); what was read stays, and the tree is built, so
    // the main connection still runs.
    server.status = 500;
    // The status stays 500 for this request. One box is expected, naming the status without the
    // password, and the three targets read before stay.
    editor->FetchTargets(server.url(), QStringLiteral("reader"), QStringLiteral("s3cret"));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("500")));
    EXPECT_FALSE(boxes.texts[0].contains(QStringLiteral("s3cret")));
    EXPECT_EQ(editor->Targets().count(), 3);
    // The main connection still runs after the failed fetch.
    editor->Execute(false);
    EXPECT_FALSE(editor->MessageLines().filter(QStringLiteral("<Основная>: Получено 1 записей")).isEmpty());

    // A targets file that does not exist leaves no targets and hides "Источники".
    editor->SetConnectionsIni(QStringLiteral("/no/such/targets.ini"));
    // A missing file clears the targets, and with no targets the "Источники" action is hidden.
    EXPECT_EQ(editor->Targets().count(), 0);
    EXPECT_FALSE(editor->tbTargetAction->isVisible());
}

// A target that takes the connection and never answers: the click on "Прервать выполнение", delivered to
// the window as the window system delivers it, gives the target up; the run ends, and the editor runs
// again.
TEST_F(SqlEditorTest, ACancelClickGivesUpATargetThatNeverAnswers)
{
    // SilentServer accepts connections and never answers. taken() lists the connections it
    // accepted, which tells when the target's connect has begun.
    SilentServer silent;
    ASSERT_TRUE(silent.listening());
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("targets.ini"));
    writeText(ini, QStringLiteral("[main]\nМолчащая=%1\n").arg(silent.connectionString()));
    editor->SetConnectionsIni(ini);
    ASSERT_EQ(editor->Targets().count(), 1);
    editor->fmTargetConns->SetChecked(editor->fmTargetConns->NodeOfTarget(0), true);
    // The window must be shown and exposed for the click to go through the window system to the
    // button.
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));

    // The click comes once the target's server took the connection (the main connection is done then).
    bool waiting = false;
    // Every 50 ms the timer checks whether the silent server took a connection. Once it has, the
    // timer stops, records whether the editor still counts as running, and clicks the button for
    // aCancelRun on the exec toolbar.
    QTimer click;
    click.setInterval(50);
    QObject::connect(&click, &QTimer::timeout, [&] {
        if (silent.taken().isEmpty())
            return;
        click.stop();
        waiting = editor->Running();
        qvtest::clickThroughWindow(editor->tbExec->widgetForAction(editor->aCancelRun));
    });
    click.start();
    QElapsedTimer clock;
    clock.start();
    // run returns once the run ends. The clock bounds it at 10 s, so the run must end soon after
    // the click.
    run(QStringLiteral("select 42 as probe"));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(waiting);
    EXPECT_FALSE(editor->Running());
    const QStringList log = editor->MessageLines();
    // The main connection finished first. The last line is the cancel message for Молчащая
    // ("Выполнение прервано пользователем", stopped by the user).
    EXPECT_FALSE(log.filter(TQELSQLEditor::MainLabel() + QStringLiteral(": Получено 1 записей")).isEmpty())
        << log.join(u'\n').toStdString();
    EXPECT_EQ(log.last(), QStringLiteral("Молчащая: Выполнение прервано пользователем"))
        << log.join(u'\n').toStdString();

    // The editor runs again; the target is tried anew only when it is ticked.
    editor->fmTargetConns->SetChecked(editor->fmTargetConns->NodeOfTarget(0), false);
    // Once unticked, Молчащая is not tried, so the run gives the main connection's one result page
    // and ends.
    run(QStringLiteral("select 1 as again"));
    EXPECT_EQ(editor->ResultCount(), 1);
    EXPECT_FALSE(editor->Running());
}
