// Report engines: the parameter step of a parameter engine against the reference database (the
// dialog answered by the test), the engine registry, the report folder's path rule and output names.

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/registry/registry.h"
#include "platform/registry/registrywritefailure.h"
#include "qel_common/reportparams/tparamrec.h"
#include "reports/reportfiles.h"
#include "reports/tcmprintengine.h"

#include "fulldisk.h"
#include "qstringprint.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A parameter as the test engine reports it: its name, its type (string unless given) and whether
// it is an input (true unless given), since only inputs are expected to receive a value.
struct EngineParam {
    QString name;
    TParamType type = ptString;
    bool input = true;
};

// A parameter engine over a fixed parameter list that records what it is handed.
class TestParamEngine : public TParamEngine {
public:
    // The engine's own class name comes first and the base list follows, so a lookup or a design
    // handler registered for a base class name can still match this engine through the inherited
    // names.
    QStringList ClassNames() const override { return QStringList{QStringLiteral("TTestEngine")} + TParamEngine::ClassNames(); }
    bool CanPrint() override { return false; }
    void GetEngineName(QString &Name) override { Name = QStringLiteral("Тестовый"); }
    // Running is not under test here, so the result is always a null variant and every argument is
    // ignored.
    void Execute(const QString &, const QString &, bool, const TParamCallback &, void *, int, QVariant &Result) override
    {
        Result = qv::nullVariant();
    }
    void GetReportFiles(QStringList &Strings) override { Strings = {QStringLiteral("a.xml")}; }
    void GetReportParams(const QString &, QStringList &) override {}
    // params.at() throws std::out_of_range for an index outside the list, so the engine under test
    // must ask only for indices below GetParamCount().
    bool IsInputParam(int Index) override { return params.at(Index).input; }
    void GetParamName(int Index, QString &Name) override { Name = params.at(Index).name; }
    int GetParamCount() override { return static_cast<int>(params.size()); }
    TParamType GetParamType(int Index) override { return params.at(Index).type; }
    // Each set value is kept by parameter index; a test proves a parameter was never set by that
    // index being absent from values.
    void SetParamValue(int Index, const QVariant &Value) override { values[Index] = Value; }

    // Filled by each test before prepare(); left empty, GetParamCount() is 0.
    std::vector<EngineParam> params;
    // Written only through SetParamValue. A later write to the same index replaces the earlier
    // one.
    QMap<int, QVariant> values;
};

// Its class list is TDerivedEngine, then TTestEngine, then the parameter engine's names, so
// handlers set for either ancestor reach it.
class TestDerivedEngine : public TestParamEngine {
public:
    QStringList ClassNames() const override { return QStringList{QStringLiteral("TDerivedEngine")} + TestParamEngine::ClassNames(); }
};

// Not a parameter engine. It has no parameter step, and the connect test expects the registry to
// hand it back unchanged.
class TestPlainEngine : public TCMPrintEngine {
public:
    QStringList ClassNames() const override { return QStringList{QStringLiteral("TPlainEngine")} + TCMPrintEngine::ClassNames(); }
    bool CanPrint() override { return true; }
    void GetEngineName(QString &Name) override { Name = QStringLiteral("Простой"); }
    void Execute(const QString &, const QString &, bool, const TParamCallback &, void *, int, QVariant &Result) override
    {
        Result = qv::nullVariant();
    }
    void GetReportFiles(QStringList &Strings) override { Strings.clear(); }
    void GetReportParams(const QString &, QStringList &) override {}
};

// What the replaced dialog saw on its one call.
struct DialogCall {
    // How many times the handler ran; the tests compare it with 0 or 1.
    int calls = 0;
    // One entry per record, "Name|DisplayName", with "|save" appended when the record's SaveValue
    // is set.
    QStringList shown;
    QString key;
    QString caption;
};

// Each test starts with no stored descriptions for reports 0 and 7 and a dialog handler that
// records what it shows and answers from answers.
class PrepareParams : public testing::Test {
protected:
    void SetUp() override
    {
        conn.setConnectionString(qvtest::database().connectionString());
        conn.open();
        // Rows left by earlier runs would change the display names, prompt and save flags the
        // tests compare, so both report ids used here are cleared first.
        conn.execute(QStringLiteral("delete from APP_ReportParams where id_report in (0, 7)"));
        engine.Connection = &conn;
        // Both connections are the same here. One test nulls ParamConnection to see the parameter
        // step go without the stored descriptions.
        engine.ParamConnection = &conn;
        // The dialog key is built from this root: for report 0 the test expects the root followed
        // by Reports\report0.
        engine.SetRegistryRoot(QStringLiteral("Software\\Quorvane\\2.0\\"));
        // The replaced handler is kept in previous so that TearDown can put it back. Returning
        // false from the handler stands for the user cancelling.
        previous = SetShowReportParamsHandler([this](const QList<TParamRec *> &list, qv::data::Connection *,
                                                     const QString &caption, const QString &key,
                                                     const TParamCallback &, void *) {
            ++dialog.calls;
            dialog.key = key;
            dialog.caption = caption;
            for (TParamRec *rec : list) {
                dialog.shown << rec->Name + u'|' + rec->DisplayName + (rec->SaveValue ? QStringLiteral("|save") : QString());
                // Only records whose name has an entry in answers get a value. The others keep
                // whatever the engine or callback gave them.
                if (answers.contains(rec->Name))
                    rec->SetValue(answers.value(rec->Name));
            }
            return !cancel;
        });
    }
    // Restoring the earlier handler keeps this fixture's lambda, which captures this, from
    // outliving the fixture.
    void TearDown() override { SetShowReportParamsHandler(previous); }

    // Adds one stored description. An empty formula is written as SQL null, and any other formula
    // is quoted. For example, storedRow(0, "F", "Формула", true, false, "1+1") stores prompt true,
    // save_value false and formula_str '1+1'.
    void storedRow(int id, const QString &name, const QString &display, bool prompt, bool save,
                   const QString &formula = QString())
    {
        conn.execute(QStringLiteral("insert into APP_ReportParams (id_report, ParamName, ParamDisplay, prompt,"
                                    " save_value, formula_str, name_formula) values (%1, '%2', '%3', %4, %5, %6, 'f')")
                         .arg(id)
                         .arg(name, display, prompt ? QStringLiteral("true") : QStringLiteral("false"),
                              save ? QStringLiteral("true") : QStringLiteral("false"),
                              formula.isEmpty() ? QStringLiteral("null") : u'\'' + formula + u'\''));
    }
    // The fixture itself is passed as the user data. The callback test checks that it comes back
    // unchanged.
    bool prepare(int id = 0, const TParamCallback &callback = {})
    {
        return engine.PrepareReportParams(id, QStringLiteral("Отчёт"), callback, this);
    }

    qv::data::Connection conn;
    TestParamEngine engine;
    DialogCall dialog;
    QMap<QString, QVariant> answers;
    // When set, the dialog handler returns false.
    bool cancel = false;
    // The handler that was in place before SetUp.
    TShowReportParamsHandler previous;
};

TEST_F(PrepareParams, AnEngineWithoutParametersAsksNothing)
{
    // With no parameters the step reports false and never opens the dialog.
    EXPECT_FALSE(prepare());
    EXPECT_EQ(dialog.calls, 0);
}

TEST_F(PrepareParams, TheReportIdIsGivenAndNotAskedUnlessAlwaysPrompt)
{
    // The third entry is an output (input false). Both id_report and @id_report are expected to be
    // filled from the report id.
    engine.params = {{QStringLiteral("id_report"), ptInt}, {QStringLiteral("@id_report"), ptInt},
                     {QStringLiteral("out"), ptInt, false}};
    // Report 7 has no stored rows yet, so nothing forces a prompt. Both id parameters get 7
    // without a dialog.
    EXPECT_TRUE(prepare(7));
    EXPECT_EQ(dialog.calls, 0);
    EXPECT_EQ(engine.values.value(0).toInt(), 7);
    EXPECT_EQ(engine.values.value(1).toInt(), 7);
    EXPECT_FALSE(engine.values.contains(2)) << "a parameter that is not input is never set";

    // A stored row with prompt set for id_report makes the dialog appear even though the id is
    // known.
    storedRow(7, QStringLiteral("id_report"), QStringLiteral("Отчёт №"), true, false);
    EXPECT_TRUE(prepare(7));
    EXPECT_EQ(dialog.calls, 1);
    // @id_report has no stored row, so its display name is its own name.
    EXPECT_EQ(dialog.shown, (QStringList{QStringLiteral("id_report|Отчёт №"), QStringLiteral("@id_report|@id_report")}));
}

TEST_F(PrepareParams, RowsOfTheStoredDescriptionsShapeTheRecordsAndTheKey)
{
    // "A" appears at indices 0 and 2. "F" will carry a stored formula.
    engine.params = {{QStringLiteral("A"), ptString}, {QStringLiteral("B"), ptInt}, {QStringLiteral("A"), ptString},
                     {QStringLiteral("F"), ptString}};
    storedRow(0, QStringLiteral("A"), QStringLiteral("Поле А"), false, true);
    storedRow(0, QStringLiteral("F"), QStringLiteral("Формула"), true, false, QStringLiteral("1+1"));
    // The answer for F is never applied, because F is not among the records shown.
    answers = {{QStringLiteral("A"), QStringLiteral("ответ")}, {QStringLiteral("B"), 3}, {QStringLiteral("F"), 99}};
    EXPECT_TRUE(prepare());
    EXPECT_EQ(dialog.calls, 1);
    EXPECT_EQ(dialog.caption, QStringLiteral("Отчёт"));
    // The dialog key is the registry root plus Reports\report plus the report id, which is 0 here.
    EXPECT_EQ(dialog.key, QStringLiteral("Software\\Quorvane\\2.0\\Reports\\report0"));
    // One record for the two "A"s, B made by the engine, the formula never shown.
    EXPECT_EQ(dialog.shown, (QStringList{QStringLiteral("A|Поле А|save"), QStringLiteral("B|B")}));
    // The single record for "A" feeds both of its indices, 0 and 2.
    EXPECT_EQ(engine.values.value(0).toString(), QStringLiteral("ответ"));
    EXPECT_EQ(engine.values.value(2).toString(), QStringLiteral("ответ"));
    EXPECT_EQ(engine.values.value(1).toInt(), 3);
    // With no callback, the formula parameter stays null.
    EXPECT_TRUE(qv::isNull(engine.values.value(3))) << "a formula gets a value only from the callback";
}

TEST_F(PrepareParams, TheCallbackFillsValuesAndReceivesEveryFinalOne)
{
    engine.params = {{QStringLiteral("A"), ptString}, {QStringLiteral("F"), ptString}, {QStringLiteral("B"), ptInt}};
    storedRow(0, QStringLiteral("F"), QStringLiteral("Формула"), false, false, QStringLiteral("x"));
    QStringList finals;
    // In mode 0 the callback gives a starting value to every name but B. In mode 1 it records each
    // final value as name=value.
    auto callback = [&](void *userData, int mode, const QString &name, QVariant &value) {
        // The user data is the pointer that prepare() passed, which is the fixture.
        EXPECT_EQ(userData, this);
        if (mode == 0 && name != QLatin1String("B"))
            value = name + QStringLiteral("-из вызова");
        if (mode == 1)
            finals << name + u'=' + value.toString();
    };
    // B is the only parameter the callback leaves empty, so the dialog has to answer it.
    answers = {{QStringLiteral("B"), 5}};
    EXPECT_TRUE(prepare(0, callback));
    // The whole parameter list goes to the dialog, the record the callback assigned included.
    EXPECT_EQ(dialog.shown, (QStringList{QStringLiteral("A|A"), QStringLiteral("B|B")}));
    // The final values arrive in the engine's parameter order (A, F, B), with F included though it
    // was never shown.
    EXPECT_EQ(finals, (QStringList{QStringLiteral("A=A-из вызова"), QStringLiteral("F=F-из вызова"), QStringLiteral("B=5")}));
    // Index 1 is F, so the engine receives the value the callback gave it.
    EXPECT_EQ(engine.values.value(1).toString(), QStringLiteral("F-из вызова"));

    // Everything assigned and nothing forced: no dialog.
    dialog = {};
    // A single parameter that the callback fills, with no stored prompt row: the test expects no
    // dialog.
    engine.params = {{QStringLiteral("A"), ptString}};
    EXPECT_TRUE(prepare(0, callback));
    EXPECT_EQ(dialog.calls, 0);
}

TEST_F(PrepareParams, AlwaysPromptForcesTheDialogOnce)
{
    // Two "A" parameters with one stored row that has prompt set. The dialog must still open only
    // once.
    engine.params = {{QStringLiteral("A"), ptString}, {QStringLiteral("A"), ptString}};
    storedRow(0, QStringLiteral("A"), QStringLiteral("Поле"), true, false);
    // The callback fills A in mode 0, so only the prompt flag can bring up the dialog.
    auto callback = [](void *, int mode, const QString &, QVariant &value) {
        if (mode == 0)
            value = QStringLiteral("есть");
    };
    EXPECT_TRUE(prepare(0, callback));
    // Exactly one call, not one per duplicate.
    EXPECT_EQ(dialog.calls, 1);
}

TEST_F(PrepareParams, ACancelAbortsSilentlyWithNothingSet)
{
    engine.params = {{QStringLiteral("A"), ptString}, {QStringLiteral("B"), ptInt}};
    cancel = true;
    int finals = 0;
    // finals adds each mode it sees. Any mode 1 call would leave it above 0, so 0 means no final
    // value was delivered.
    auto callback = [&](void *, int mode, const QString &, QVariant &) { finals += mode; };
    // A cancel is expected as a qv::data::SilentAbort exception, not as a false return.
    EXPECT_THROW(prepare(0, callback), qv::data::SilentAbort);
    // After a cancel no parameter index is set.
    EXPECT_TRUE(engine.values.isEmpty());
    EXPECT_EQ(finals, 0);
}

TEST_F(PrepareParams, WithoutTheStoredDescriptionsEveryParameterGetsTheEngineRecord)
{
    engine.params = {{QStringLiteral("A"), ptString}};
    // This row would give A the display name "Поле" and the save flag if the stored descriptions
    // were read.
    storedRow(0, QStringLiteral("A"), QStringLiteral("Поле"), true, true);
    // Without ParamConnection the stored row is expected to be ignored, so the record shows its
    // plain name and no save flag.
    engine.ParamConnection = nullptr;
    answers = {{QStringLiteral("A"), QStringLiteral("x")}};
    EXPECT_TRUE(prepare());
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("A|A")});
    EXPECT_EQ(engine.values.value(0).toString(), QStringLiteral("x"));
}

// ---------------------------------------------------------------- the registry

class EngineRegistry : public testing::Test {
protected:
    void SetUp() override
    {
        // Clearing the registry first keeps engines registered by other tests from shifting the
        // indices. The three registrations below become indices 0, 1 and 2.
        UnregisterReportEngines();
        RegisterReportEngine(std::make_unique<TestPlainEngine>());
        RegisterReportEngine(std::make_unique<TestParamEngine>());
        RegisterReportEngine(std::make_unique<TestDerivedEngine>());
    }
    void TearDown() override { UnregisterReportEngines(); }
};

TEST_F(EngineRegistry, EnginesAreFoundByClassNameInAnyCase)
{
    // The three engines registered in SetUp, so index 3 is past the end and gives nullptr.
    ASSERT_EQ(GetReportEngineCount(), 3);
    EXPECT_EQ(GetReportEngine(3), nullptr);
    // Lookups ignore case. A name that is only inherited (TParamEngine), an empty name and an
    // unknown name are all expected to find nothing.
    const struct {
        const char *name;
        int index;
    } cases[] = {{"TPlainEngine", 0}, {"tplainengine", 0}, {"TTESTENGINE", 1}, {"TDerivedEngine", 2},
                 {"TParamEngine", -1}, {"", -1}, {"TExcelEngine", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(FindReportEngine(QString::fromUtf8(c.name)), c.index < 0 ? nullptr : GetReportEngine(c.index)) << c.name;
}

TEST_F(EngineRegistry, DesignHandlersReachTheClassAndItsDescendants)
{
    QStringList designed;
    // Each design call is recorded as class name, colon, file.
    auto handler = [&](TCMPrintEngine *engine, const QString &file) { designed << engine->ClassName() + u':' + file; };
    const struct {
        const char *cls;
        QStringList expected;
    } cases[] = {
        {"TTestEngine", {QStringLiteral("TTestEngine:r"), QStringLiteral("TDerivedEngine:r")}},
        {"tparamengine", {QStringLiteral("TTestEngine:r"), QStringLiteral("TDerivedEngine:r")}},
        {"TDerivedEngine", {QStringLiteral("TDerivedEngine:r")}},
        {"TCMPrintEngine", {QStringLiteral("TPlainEngine:r"), QStringLiteral("TTestEngine:r"), QStringLiteral("TDerivedEngine:r")}},
    };
    for (const auto &c : cases) {
        // The root handler is reset before each case. The third case expects only TDerivedEngine
        // after the second case set a handler on tparamengine, so this reset must also clear
        // handlers set for descendants.
        SetEngineDesignHandler(QStringLiteral("TCMPrintEngine"), nullptr);
        SetEngineDesignHandler(QString::fromUtf8(c.cls), handler);
        designed.clear();
        // Every registered engine is asked to design "r". Only the engines the handler's class
        // reaches add an entry.
        for (int i = 0; i < GetReportEngineCount(); ++i)
            GetReportEngine(i)->Design(QStringLiteral("r"));
        EXPECT_EQ(designed, c.expected) << c.cls;
    }
}

TEST_F(EngineRegistry, ConnectingReachesOnlyParameterEngines)
{
    qv::data::Connection conn;
    // The lookup ignores case, and both connections are set to conn. An empty root gives the
    // default root checked below.
    auto *engine = dynamic_cast<TParamEngine *>(GetConnectedReportEngine(QStringLiteral("ttestengine"), &conn, QString()));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Connection, &conn);
    EXPECT_EQ(engine->ParamConnection, &conn);
    EXPECT_EQ(engine->RegistryRoot, QStringLiteral("Software\\QEL\\Reports\\"));
    // A second connect on the same engine with a root replaces the root on that same instance.
    GetConnectedReportEngine(QStringLiteral("TTestEngine"), &conn, QStringLiteral("Software\\Quorvane\\2.0\\"));
    EXPECT_EQ(engine->RegistryRoot, QStringLiteral("Software\\Quorvane\\2.0\\"));
    // The plain engine is still returned as the registered instance itself.
    EXPECT_EQ(GetConnectedReportEngine(QStringLiteral("TPlainEngine"), &conn, QString()), GetReportEngine(0));
    EXPECT_EQ(GetConnectedReportEngine(QStringLiteral("TNone"), &conn, QString()), nullptr);
}

// ---------------------------------------------------------------- report files

class ReportFiles : public testing::Test {
protected:
    // Builds a report folder with a subfolder and an upper-case extension so that case-insensitive
    // resolution can be checked. The setting names the folder without a trailing slash, while
    // GetReportsFolder() is expected to end with one.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/Reports/");
        QDir().mkpath(folder + QStringLiteral("Sub"));
        for (const char *name : {"report.xml", "Sub/Inner.xml", "Mixed.XML"}) {
            QFile f(folder + QString::fromUtf8(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        qv::Registry reg;
        // true lets openKey create the key when it is missing.
        ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Application"), true));
        reg.writeString(QStringLiteral("ReportsFolder"), dir.path() + QStringLiteral("/Reports"));
    }
    // Deletes only the folder setting. One test calls this early to run without it.
    void TearDown() override
    {
        qv::Registry reg;
        if (reg.openKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Application"), false))
            reg.deleteValue(QStringLiteral("ReportsFolder"));
    }
    QTemporaryDir dir;
    QString folder;
};

// Points the user's cache folder at path until the returned guard ends.
auto cacheFolderAt(const QString &path)
{
    // qgetenv returns a null array when the variable is unset, which lets the guard tell unset
    // apart from empty and restore either one.
    const QByteArray previous = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", path.toLocal8Bit());
    // The guard is returned by value. The caller must keep it in a named variable, or the old
    // value comes back at once.
    return qScopeGuard([previous] {
        if (previous.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", previous);
    });
}

QFileDevice::Permissions ownerOnly(bool folder)
{
    // Both owner and user bits are expected, since QFileInfo reports the user bits for a file
    // owned by the running user. Folders also need the execute bits so they can be entered.
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    if (folder)
        p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    return p;
}

// Output files are the user's own: a folder of the user's cache that only the user may enter, files
// only the user may read; a folder there that is a link or another user's is refused with a message
// naming it, and nothing is written into it.
TEST_F(ReportFiles, OutputGoesToAFolderOfTheUsersOwn)
{
    // The user's cache is pointed into the temporary folder, so the output folder is created under
    // it.
    const auto restoreCache = cacheFolderAt(dir.path() + QStringLiteral("/cache"));
    const QString expected = dir.path() + QStringLiteral("/cache/quorvane-reports/");
    EXPECT_EQ(ReportOutputFolder(), expected);
    EXPECT_EQ(QFileInfo(expected).permissions(), ownerOnly(true));
    // The name begins with the output folder, and the file is expected to be created with
    // owner-only permissions.
    const QString file = ReportOutputFile(QStringLiteral(".rtf"));
    EXPECT_TRUE(file.startsWith(expected));
    EXPECT_EQ(QFileInfo(file).permissions(), ownerOnly(false));

    // A folder that others may read is closed to them.
    QFile::setPermissions(expected, QFileDevice::Permissions(0x7777));
    ReportOutputFolder();
    EXPECT_EQ(QFileInfo(expected).permissions(), ownerOnly(true));

    // A link put in place of the folder is refused, and nothing is written where it points.
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The real folder is removed so that the link can take its path.
    ASSERT_TRUE(QDir(expected).removeRecursively());
    // chopped(1) drops the trailing slash, because the link is the folder path itself.
    ASSERT_TRUE(QFile::link(elsewhere, expected.chopped(1)));
    try {
        ReportOutputFile(QStringLiteral(".xls"));
        ADD_FAILURE() << "a linked folder was used";
    } catch (const qv::Exception &e) {
        // The message must name the refused folder in native separators.
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(expected.chopped(1)))) << e.message().toStdString();
    }
    // The link target must stay empty, proving nothing was written through the link.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    QFile::remove(expected.chopped(1));

    // Another user's folder is refused the same way (only a superuser can make one here).
    if (::geteuid() == 0) {
        ASSERT_TRUE(QDir().mkpath(expected));
        ASSERT_EQ(::chown(QFile::encodeName(expected).constData(), 65534, 65534), 0);
        EXPECT_THROW(ReportOutputFile(QStringLiteral(".doc")), qv::Exception);
        // The refused folder must stay empty.
        EXPECT_TRUE(QDir(expected).isEmpty());
    }
}

TEST_F(ReportFiles, StoredNamesAreFoundInTheReportFolder)
{
    EXPECT_EQ(GetReportsFolder(), folder);
    // Each stored name and the path it should resolve to. Absolute Windows and UNC names keep only
    // their file name under the report folder. Backslash subpaths become slashes and match the
    // on-disk case. A missing relative name is placed in the folder, and a missing absolute Unix
    // path is returned as it is.
    const struct {
        const char *stored;
        QString expected;
    } cases[] = {
        {"report.xml", folder + QStringLiteral("report.xml")},
        {"C:\\Program Files\\QEL\\Reports\\report.xml", folder + QStringLiteral("report.xml")},
        {"\\\\server\\share\\report.xml", folder + QStringLiteral("report.xml")},
        {"Sub\\Inner.xml", folder + QStringLiteral("Sub/Inner.xml")},
        {"SUB\\inner.XML", folder + QStringLiteral("Sub/Inner.xml")},
        {"mixed.xml", folder + QStringLiteral("Mixed.XML")},
        {"missing.xml", folder + QStringLiteral("missing.xml")},
        {"/usr/share/missing-report.xml", QStringLiteral("/usr/share/missing-report.xml")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolveReportPath(QString::fromUtf8(c.stored)), c.expected) << c.stored;
    const QString absolute = folder + QStringLiteral("report.xml");
    // An absolute path that already exists inside the folder is returned unchanged.
    EXPECT_EQ(ResolveReportPath(absolute), absolute);
}

// The settings file on a full disk: the program's writes to it fail, and the report folder it names is
// still the one reports are looked for in.
TEST_F(ReportFiles, TheFolderOfASettingsFileOnAFullDiskStaysInUse)
{
    // FullDisk gives a small mounted disk that can be filled. Without the right to mount, the test
    // is skipped.
    FullDisk disk;
    if (!disk.valid())
        GTEST_SKIP() << "a superuser needs the right to mount for a disk that fills up";
    const QString file = disk.path() + QStringLiteral("/reg.ini");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The settings file names the report folder with its trailing slash, under the application
        // key.
        f.write("[Software/Quorvane/2.0/Application]\nReportsFolder=" + QFile::encodeName(folder) + '\n');
    }
    const QByteArray previous = qgetenv("QV_REGISTRY_FILE");
    qputenv("QV_REGISTRY_FILE", file.toLocal8Bit());
    // The guard puts the earlier registry file variable back when the test ends.
    const auto back = qScopeGuard([&previous] { qputenv("QV_REGISTRY_FILE", previous); });
    // The disk is filled only after the settings file exists, so reading still works while writes
    // fail.
    disk.fill();
    QStringList told;
    // Every write-failure text is collected. The returned earlier handler is put back further on.
    const auto handler = qv::SetRegistryWriteFailureHandler([&told](const QString &text) { told << text; });
    {
        // What the program writes at a login.
        qv::Registry registry;
        ASSERT_TRUE(registry.openKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Connection"), true));
        // This write cannot reach the full disk, and the test expects it to raise one failure
        // report.
        registry.writeInteger(QStringLiteral("LastConfig"), 1);
    }
    // The folder read from the file is still the one in use after the failed write.
    EXPECT_EQ(GetReportsFolder(), folder);
    EXPECT_EQ(ResolveReportPath(QStringLiteral("report.xml")), folder + QStringLiteral("report.xml"));
    qv::SetRegistryWriteFailureHandler(handler);
    // One failed write gives exactly one message.
    EXPECT_EQ(told.size(), 1);
}

TEST_F(ReportFiles, WithoutTheSettingTheFolderIsBesideTheProgram)
{
    // Deleting the setting leaves the default folder rule to apply.
    TearDown();
    EXPECT_TRUE(GetReportsFolder().endsWith(QStringLiteral("/Reports/")));
    // "/Reports/" is 9 characters, so chopped(9) leaves the folder the reports folder sits in,
    // which must exist.
    EXPECT_TRUE(QFileInfo(GetReportsFolder().chopped(9)).isDir());
}

TEST_F(ReportFiles, OutputNamesAreStampedAndUniqueWithinAMillisecond)
{
    // Output goes below the user's cache folder, which other test programs share while they run: the
    // clean-up below must not delete a report that one of them is still reading.
    const auto restoreCache = cacheFolderAt(dir.path());
    ASSERT_TRUE(ReportOutputFolder().startsWith(dir.path()));
    // A fixed time makes the stamp predictable.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    const QString first = ReportOutputFile(QStringLiteral(".rtf"), when);
    const QString second = ReportOutputFile(QStringLiteral(".rtf"), when);
    // The stamp is the two-digit year, month and day, a dash, then hour, minute, second and
    // three-digit milliseconds, so the 89 ms here appear as 089.
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("Отчет(260304-050607089).rtf"));
    // A second name in the same millisecond must differ. The part that tells it apart goes before
    // the closing ")".
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(second).fileName().startsWith(QStringLiteral("Отчет(260304-050607089")));
    EXPECT_TRUE(second.endsWith(QStringLiteral(").rtf")));
    EXPECT_EQ(QFileInfo(first).absolutePath() + u'/', ReportOutputFolder());

    // Files of earlier runs older than a day go at the next start; recent ones stay.
    EXPECT_GE(DeleteStaleReportOutputFiles(24 * 60 * 60, QDateTime::currentDateTime().addDays(2)), 2);
    EXPECT_FALSE(QFile::exists(first));
    const QString recent = ReportOutputFile(QStringLiteral(".xls"));
    // With the default arguments a file made just now is not stale, so nothing is deleted.
    EXPECT_EQ(DeleteStaleReportOutputFiles(), 0);
    EXPECT_TRUE(QFile::exists(recent));
    QFile::remove(recent);
}

} // namespace
