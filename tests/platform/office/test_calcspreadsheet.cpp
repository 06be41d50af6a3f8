/*
 * Tests the spreadsheet that drives a running office, first for workbook behaviour and then for
 * the life of the office process itself. Most tests share the one office that OfficeEnvironment
 * starts on first use and shuts down after the last test. The process tests make CalcSpreadsheet
 * objects of their own on temporary profiles. Some tests run this same program again as a child,
 * selected by the QV_OFFICE_ORPHAN_PROFILE variable, so that an office can be killed together with
 * its program. A profile's office processes are found by scanning /proc command lines for the
 * profile folder.
 */
#include "fulldisk.h"
#include "officefixture.h"
#include "qstringprint.h"

#include "platform/core/exception.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qv;
using officetest::OfficeEnvironment;

namespace {

// Registering the environment makes gtest call its TearDown after all tests, which shuts the
// shared office and checks that no process of its profile is left. gtest takes ownership of the
// object.
[[maybe_unused]] ::testing::Environment *const calcEnvironment = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

// Scratch files go in the shared office's temporary folder. Asking for one starts the office if it
// is not running yet.
QString calcTestFile(const char *name)
{
    return OfficeEnvironment::scratch(QString::fromLatin1(name));
}

// Everything here is read back from the live workbook before any save. The formula's value is
// computed (2 + 3.5 = 5.5) and its text follows the "0.00" format, giving "5.50".
TEST(CalcSpreadsheet, ReadsBackWhatItWroteBeforeSaving)
{
    auto book = OfficeEnvironment::office().newWorkbook(QString());
    auto sheet = book->sheet(1);
    sheet->range(QStringLiteral("A1"))->setValue(2);
    sheet->range(QStringLiteral("A2"))->setValue(3.5);
    auto sum = sheet->range(QStringLiteral("A3"));
    sum->setFormula(QStringLiteral("=SUM(A1:A2)"));
    sum->setNumberFormat(QStringLiteral("0.00"));
    EXPECT_EQ(sum->value(), QVariant(5.5));
    EXPECT_EQ(sum->text(), QStringLiteral("5.50"));
    EXPECT_EQ(sum->formula(), QStringLiteral("=SUM(A1:A2)"));
    auto condition = sheet->range(QStringLiteral("B1"));
    condition->setFormula(QStringLiteral("=IF(A1>1,\"a, b\",\"c\")"));
    EXPECT_EQ(condition->value(), QVariant(QStringLiteral("a, b")));
    EXPECT_EQ(condition->formula(), QStringLiteral("=IF(A1>1,\"a, b\",\"c\")"));
    // A cell never written reads back as an empty QVariant.
    EXPECT_FALSE(sheet->range(QStringLiteral("C9"))->value().isValid());
    // A malformed address throws. So does asking for sheet 2 of a workbook that has only one
    // sheet.
    EXPECT_THROW(sheet->range(QStringLiteral("A1:")), Exception);
    EXPECT_THROW(book->sheet(2), Exception);
    EXPECT_EQ(book->activeSheet()->name(), sheet->name());
    auto second = book->addSheet();
    second->activate();
    EXPECT_EQ(book->activeSheet()->name(), second->name());
    book->close();
    // Once the workbook is closed, calls on it throw instead of reaching the office.
    EXPECT_THROW(book->addSheet(), Exception);
}

TEST(CalcSpreadsheet, AutoFitGrowsARowOfWrappedText)
{
    auto book = OfficeEnvironment::office().newWorkbook(QString());
    auto sheet = book->sheet(1);
    auto cell = sheet->range(QStringLiteral("A2"));
    cell->setValue(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
    cell->setWrapText(true);
    cell->autoFitRows();
    const QString path = calcTestFile("autofit.xls");
    book->saveAs(path, QString());
    book->close();
    // The heights of rows 1 and 2 of the saved file. Row 1 is empty and keeps the default height,
    // so it is the yardstick for the wrapped row 2.
    const QList<int> heights = OfficeEnvironment::office().readRowHeights(path, 1, 2);
    ASSERT_EQ(heights.size(), 2);
    EXPECT_GT(heights[1], heights[0] * 2) << "the wrapped row shows all its lines";
}

TEST(CalcSpreadsheet, LayoutLoadsAsAnUnsavedCopyAndKeepsItsParts)
{
    CalcSpreadsheet &office = OfficeEnvironment::office();
    const QString layout = calcTestFile("keep-layout.xls");
    {
        auto book = office.newWorkbook(QString());
        auto sheet = book->sheet(1);
        sheet->range(QStringLiteral("A1:B4"))->setValue(1);
        sheet->range(QStringLiteral("C1:D2"))->merge();
        sheet->range(QStringLiteral("C4"))->setBorder(BorderLine::EdgeBottom, true);
        auto &builder = dynamic_cast<CalcLayoutBuilder &>(*book);
        builder.addNamedRange(QStringLiteral("Area"), 1, QStringLiteral("A2:B3"));
        builder.addChart(1, QStringLiteral("F2:J10"), QStringLiteral("A1:B4"));
        book->saveAs(layout, QStringLiteral("xls"));
    }
    // The layout's modification time is taken before the copy is saved, so a write to the layout
    // would show up as a changed time.
    const QDateTime written = QFileInfo(layout).lastModified();
    auto copy = office.newWorkbook(layout);
    // An empty location means the copy is not tied to the layout file, so saving it cannot
    // overwrite the layout.
    EXPECT_TRUE(dynamic_cast<CalcLayoutBuilder &>(*copy).location().isEmpty()) << "a layout opens as an unsaved copy";
    copy->sheet(1)->range(QStringLiteral("A1"))->setValue(QStringLiteral("changed"));
    const QString saved = calcTestFile("keep-copy.xls");
    copy->saveAs(saved, QString());
    copy->close();
    EXPECT_EQ(QFileInfo(layout).lastModified(), written) << "the layout itself is left alone";
    const WorkbookState state = office.readFile(saved, 5, 5);
    ASSERT_EQ(state.sheets.size(), 1);
    const SheetState &s = state.sheets[0];
    EXPECT_EQ(s.cell(1, 1).value, QVariant(QStringLiteral("changed")));
    // QRect(3, 1, 2, 2) has left 3, top 1, width 2 and height 2: the C1:D2 merge made above.
    EXPECT_EQ(s.merges, QList<QRect>{QRect(3, 1, 2, 2)});
    // The bottom edge of C4 is listed as a horizontal line on row 5 at column 3.
    EXPECT_TRUE(s.borderLines().contains(QStringLiteral("h:5:3")));
    ASSERT_EQ(s.charts.size(), 1);
    EXPECT_EQ(s.charts[0].source, QStringLiteral("A1:B4"));
    // A named range reads back as an address qualified with its sheet's name.
    EXPECT_EQ(state.namedRanges.value(QStringLiteral("Area")), s.name + QStringLiteral("!A2:B3"));
    // Asking for a layout file that does not exist throws.
    EXPECT_THROW(office.newWorkbook(calcTestFile("no-such-layout.xls")), Exception);
}

TEST(CalcSpreadsheet, RunsABasicMacroOfALayoutByName)
{
    CalcSpreadsheet &office = OfficeEnvironment::office();
    const QString layout = calcTestFile("macro-layout.ods");
    {
        auto book = office.newWorkbook(QString());
        dynamic_cast<CalcLayoutBuilder &>(*book).addBasicModule(
            QStringLiteral("Filler"),
            QStringLiteral("Sub FillIt\n"
                           "  ThisComponent.Sheets.getByIndex(0).getCellByPosition(0, 0).setValue(42)\n"
                           "  ThisComponent.Sheets.insertNewByName(\"FromMacro\", 1)\n"
                           "End Sub\n"));
        // Without a layout, the workbook's format is xlsx. A workbook opened from a layout takes
        // the layout's format, ods here.
        EXPECT_EQ(book->fileFormat(), QStringLiteral("xlsx")) << "a workbook without a layout saves as xlsx";
        book->saveAs(layout, QStringLiteral("ods"));
    }
    // The bare sub name, module.sub and library.module.sub must all find the same macro. Each is
    // tried on a fresh copy of the layout.
    for (const QString &name : {QStringLiteral("FillIt"), QStringLiteral("Filler.FillIt"), QStringLiteral("Standard.Filler.FillIt")}) {
        auto book = office.newWorkbook(layout);
        EXPECT_EQ(book->fileFormat(), QStringLiteral("ods"));
        book->sheet(1)->range(QStringLiteral("B1"))->setValue(1);
        book->runMacro(name);
        EXPECT_EQ(book->sheet(1)->range(QStringLiteral("A1"))->value(), QVariant(42.0)) << name.toStdString();
        // The macro inserts a sheet behind the workbook's back. The count of 2 shows that the
        // workbook asks the office instead of keeping its own list.
        ASSERT_EQ(book->sheetCount(), 2) << "the workbook sees the macro's sheet";
        EXPECT_EQ(book->sheet(2)->name(), QStringLiteral("FromMacro"));
        book->close();
    }
    // A macro name that cannot be found must throw, and the message must name the macro.
    auto book = office.newWorkbook(layout);
    try {
        book->runMacro(QStringLiteral("NoSuchMacro"));
        FAIL() << "an unknown macro must fail";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NoSuchMacro")));
    }
}

TEST(CalcSpreadsheet, SavedFileConvertsToCsvOnTheOfficeCommandLine)
{
    auto book = OfficeEnvironment::office().newWorkbook(QString());
    auto sheet = book->sheet(1);
    sheet->range(QStringLiteral("A1"))->setValue(QStringLiteral("name"));
    sheet->range(QStringLiteral("B1"))->setValue(QStringLiteral("sum"));
    sheet->range(QStringLiteral("A2"))->setValue(QStringLiteral("x"));
    sheet->range(QStringLiteral("B2"))->setValue(2);
    sheet->range(QStringLiteral("B3"))->setFormula(QStringLiteral("=B2*3"));
    const QString saved = calcTestFile("convert.xls");
    book->saveAs(saved, QStringLiteral("xls"));
    book->close();

    // The conversion runs as a separate soffice on a fresh profile prepared by prepareProfile. It
    // is given its own profile so that it never meets the shared office's profile.
    QTemporaryDir profile;
    CalcSpreadsheet::prepareProfile(profile.path());
    QProcess convert;
    convert.setProcessChannelMode(QProcess::MergedChannels);
    convert.start(QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(), QStringLiteral("--headless"),
                   QStringLiteral("--convert-to"), QStringLiteral("csv"), QStringLiteral("--outdir"), profile.path(), saved});
    // The wait is up to 60 seconds. The merged output is shown if the process does not finish in
    // time.
    ASSERT_TRUE(convert.waitForFinished(60000)) << convert.readAll().toStdString();
    QFile csv(profile.filePath(QStringLiteral("convert.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << convert.readAll().toStdString();
    // The formula's result (2 * 3 = 6) is written, not its text. The empty A3 leaves the third
    // line starting with a comma.
    EXPECT_EQ(csv.readAll(), QByteArray("name,sum\nx,2\n,6\n"));
}

TEST(CalcSpreadsheet, PrintsWorkbooksAndTextDocumentsIntoFiles)
{
    CalcSpreadsheet &office = OfficeEnvironment::office();
    auto book = office.newWorkbook(QString());
    book->sheet(1)->range(QStringLiteral("A1"))->setValue(QStringLiteral("printed"));
    const QString sheetOut = calcTestFile("sheet.ps");
    // Both kinds of print go into files here, and the test checks only that each file is not
    // empty.
    book->print(QString(), sheetOut);
    book->close();
    EXPECT_GT(QFileInfo(sheetOut).size(), 0);

    const QString rtf = calcTestFile("letter.rtf");
    QFile file(rtf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Printed letter.\\par}");
    file.close();
    const QString textOut = calcTestFile("letter.ps");
    office.printTextDocument(rtf, QString(), textOut);
    EXPECT_GT(QFileInfo(textOut).size(), 0);
}

TEST(CalcSpreadsheet, DesktopOpenerIsReplaceable)
{
    QStringList opened;
    // The opener is replaced with one that only records paths.
    CalcSpreadsheet::setDesktopOpener([&](const QString &path) { opened.append(path); });
    CalcSpreadsheet::openWithDesktop(QStringLiteral("/tmp/report.xls"));
    // Afterwards a no-op opener is put back, so a later call in this program opens nothing on the
    // desktop.
    CalcSpreadsheet::setDesktopOpener([](const QString &) {});
    EXPECT_EQ(opened, QStringList{QStringLiteral("/tmp/report.xls")});
}

TEST(CalcSpreadsheet, KilledOfficeFailsThatRunAndTheNextRunWorks)
{
    CalcSpreadsheet &office = OfficeEnvironment::office();
    auto book = office.newWorkbook(QString());
    book->sheet(1)->range(QStringLiteral("A1"))->setValue(1);
    const qint64 pid = office.processId();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    try {
        book->sheet(1)->range(QStringLiteral("A1"))->value();
        FAIL() << "a call into a killed office must fail";
    } catch (const Exception &e) {
        // The call fails with an Exception whose message contains this word, not with a hang or a
        // crash.
        EXPECT_TRUE(e.message().contains(QStringLiteral("завершился"))) << e.message().toStdString();
    }
    // The failed workbook is dropped first. The next newWorkbook then starts a new office process,
    // which the different processId confirms.
    book.reset();
    auto next = office.newWorkbook(QString());
    next->sheet(1)->range(QStringLiteral("A1"))->setValue(5);
    EXPECT_EQ(next->sheet(1)->range(QStringLiteral("A1"))->value(), QVariant(5.0));
    EXPECT_NE(office.processId(), pid);
}

// Runs this test program again as another program that starts an office on the profile and then waits;
// true once its office has started.
bool startOfficeInAnotherProgram(QProcess &other, const QString &profile, QByteArray *output,
                                 const QString &temporaryFolder = QString())
{
    // The variable makes the child take the child branch of OfficeEndsWhenTheProgramDies. TMPDIR,
    // when given, moves the child's temporary files into a folder the test can inspect.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_OFFICE_ORPHAN_PROFILE"), profile);
    if (!temporaryFolder.isEmpty())
        env.insert(QStringLiteral("TMPDIR"), temporaryFolder);
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CalcSpreadsheet.OfficeEndsWhenTheProgramDies")});
    QElapsedTimer timer;
    timer.start();
    // Reads the child's output until it reports "office started", the child exits, or 60 seconds
    // pass. Each wait lasts at most a second, so an exit is noticed quickly.
    while (!output->contains("office started") && timer.elapsed() < 60000 && other.state() != QProcess::NotRunning) {
        other.waitForReadyRead(1000);
        *output += other.readAllStandardOutput();
    }
    return output->contains("office started");
}

// Kills the other program and waits up to 10 seconds for the office it started on the profile to go; true
// once no office of the profile runs.
bool killedWithItsOffice(QProcess &other, const QString &profile)
{
    // The program is killed, then the profile's processes are polled every 100 ms for up to 10
    // seconds, because the office may take a moment to go after its parent.
    other.kill();
    other.waitForFinished(10000);
    QElapsedTimer timer;
    timer.start();
    while (!officetest::officeProcessesOfProfile(profile).isEmpty() && timer.elapsed() < 10000)
        QThread::msleep(100);
    return officetest::officeProcessesOfProfile(profile).isEmpty();
}

// The office of a program that dies goes with it: the test runs itself as a child program that starts an
// office and is then killed.
TEST(CalcSpreadsheet, OfficeEndsWhenTheProgramDies)
{
    // In the child, the office is started and the line is flushed at once, because with stdout on
    // a pipe it would otherwise sit in the buffer. The child then sleeps 60 seconds so that only
    // the parent's kill ends it.
    const QString childProfile = qEnvironmentVariable("QV_OFFICE_ORPHAN_PROFILE");
    if (!childProfile.isEmpty()) {
        CalcSpreadsheet office(childProfile);
        office.start();
        std::printf("office started\n");
        std::fflush(stdout);
        QThread::sleep(60);
        return;
    }
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("profile"));
    QProcess child;
    QByteArray output;
    // Exactly one office must run on the profile before the kill, or the empty list afterwards
    // would prove nothing.
    ASSERT_TRUE(startOfficeInAnotherProgram(child, profile, &output)) << output.toStdString();
    ASSERT_EQ(officetest::officeProcessesOfProfile(profile).size(), 1);
    EXPECT_TRUE(killedWithItsOffice(child, profile));
}

// Two programs of one user share the profile folder in the user's cache. While another program's office
// runs on it, this program's office is a process of its own, and the other program ending (its office
// with it) leaves this program's open workbook working.
TEST(CalcSpreadsheet, AnotherProgramsOfficeOnTheSameProfileLeavesThisOneItsOwn)
{
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("profile"));
    QProcess other;
    QByteArray output;
    ASSERT_TRUE(startOfficeInAnotherProgram(other, profile, &output)) << output.toStdString();
    const QList<qint64> othersOffice = officetest::officeProcessesOfProfile(profile);
    ASSERT_EQ(othersOffice.size(), 1);

    // This office uses the profile on which the other program's office already runs.
    CalcSpreadsheet office(profile);
    try {
        auto book = office.newWorkbook(QString());
        book->sheet(1)->range(QStringLiteral("A1"))->setValue(7);
        // The office process must be new, not the other program's office taken over: its id has to
        // be valid and must not be among those found on the profile.
        EXPECT_GT(office.processId(), 0) << "this program has no office process of its own";
        EXPECT_FALSE(othersOffice.contains(office.processId()));

        other.kill();
        other.waitForFinished(10000);
        QElapsedTimer timer;
        timer.start();
        // Waits up to 10 seconds for the other office to go before reading, so the read happens
        // after it has ended.
        while (officetest::officeProcessesOfProfile(profile).contains(othersOffice.first()) && timer.elapsed() < 10000)
            QThread::msleep(100);
        EXPECT_EQ(book->sheet(1)->range(QStringLiteral("A1"))->value(), QVariant(7.0));
        book->close();
    } catch (const Exception &e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    office.shutdown();
    EXPECT_TRUE(officetest::officeProcessesOfProfile(profile).isEmpty());
}

TEST(CalcSpreadsheet, EndedOfficeLeavesNoProcessOfItsProfile)
{
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("profile"));
    QElapsedTimer timer;
    timer.start();
    {
        CalcSpreadsheet office(profile);
        office.start();
        // The time from construction to a started office on a fresh profile is printed for
        // information only and is not checked.
        std::printf("[ office   ] cold start with a fresh profile: %lld ms\n", timer.elapsed());
        EXPECT_EQ(officetest::officeProcessesOfProfile(profile).size(), 1);
    }
    // Leaving the block destroys the office, and that alone must end its process.
    EXPECT_TRUE(officetest::officeProcessesOfProfile(profile).isEmpty());
}

// Whether a process listens on the Unix socket at path (a socket left behind refuses the connection).
bool listenedOn(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the closing zero (the struct is zeroed), so a path that fills it or
    // more is treated as not listened on.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // connect succeeds only if some process accepts on the socket. A socket file left behind
    // refuses the connection.
    const bool listened = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return listened;
}

// The office's pipe sockets in the system's temporary folder go when the office ends, also when it was
// killed: none that appeared while the office ran is left without a listener.
TEST(CalcSpreadsheet, AnEndedOrKilledOfficeLeavesNoPipeSocket)
{
    const auto pipes = [] {
        const QStringList names = QDir(QDir::tempPath())
                                      .entryList({QStringLiteral("OSL_PIPE_*")}, QDir::System | QDir::Hidden | QDir::AllEntries);
        return QSet<QString>(names.begin(), names.end());
    };
    // Pipes that existed before the test are left out, so only the ones that appear during the
    // test are judged.
    const QSet<QString> before = pipes();
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("profile"));
    // The same profile is used twice: first the office ends through its destructor, then it is
    // killed before the destructor runs.
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "ended");
        QSet<QString> during;
        {
            CalcSpreadsheet office(profile);
            office.start();
            during = pipes() - before;
            // The office's pipe carries this program's pid in its name, so it can be told apart
            // from the pipes of other programs.
            const QString own = QStringLiteral("qvoffice_%1_").arg(QCoreApplication::applicationPid());
            EXPECT_TRUE(std::any_of(during.begin(), during.end(), [&own](const QString &name) { return name.contains(own); }))
                << "the office's pipe is not where it is looked for";
            if (killed) {
                const qint64 pid = office.processId();
                ASSERT_GT(pid, 0);
                ::kill(pid_t(pid), SIGKILL);
            }
        }
        // Other programs' offices (tests running beside this one) make pipes of their own meanwhile; those
        // still have their listener.
        QSet<QString> left;
        // Only pipes that appeared during the run and still exist are checked. Any of them that no
        // process accepts on is a leftover.
        for (const QString &name : pipes() & during)
            if (!listenedOn(QDir(QDir::tempPath()).filePath(name)))
                left << name;
        EXPECT_TRUE(left.isEmpty()) << QStringList(left.begin(), left.end()).join(u' ').toStdString();
    }
}

// A program killed while its office runs leaves the office's pipe socket and temporary folders behind
// (the office dies with it but removes nothing); the next start of an office removes them, and leaves
// those of a program that still runs alone.
TEST(CalcSpreadsheet, TheLeftoversOfAKilledProgramsOfficeGoAtTheNextStart)
{
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("profile"));
    const QString childTemp = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(childTemp));
    QProcess child;
    QByteArray output;
    ASSERT_TRUE(startOfficeInAnotherProgram(child, profile, &output, childTemp)) << output.toStdString();
    // Leftovers are told apart by the child's pid: in pipe names it appears as _qvoffice_<pid>_,
    // and the office's temporary folders start with <pid>_.
    const QString mark = QStringLiteral("_qvoffice_%1_").arg(child.processId());
    const QString killedFolders = QStringLiteral("%1_").arg(child.processId());
    // The killed program's pipe sockets and the office's temporary folders, wherever they are.
    const auto leftovers = [&] {
        QStringList found;
        // Pipes are looked for in each likely temporary folder, because the child's TMPDIR differs
        // from this program's. removeDuplicates drops entries found twice when QDir::tempPath() is
        // one of the other folders.
        for (const QString &folder : {QStringLiteral("/tmp"), QStringLiteral("/var/tmp"), QDir::tempPath(), childTemp}) {
            for (const QString &name : QDir(folder).entryList({QStringLiteral("OSL_PIPE_*")}, QDir::System | QDir::Hidden | QDir::AllEntries))
                if (name.contains(mark))
                    found << folder + u'/' + name;
        }
        for (const QString &name : QDir(childTemp).entryList({QStringLiteral("lu*.tmp")}, QDir::Dirs | QDir::Hidden))
            found << childTemp + u'/' + name;
        const QDir own(dir.filePath(QStringLiteral("office-tmp")));
        for (const QString &name : own.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (name.startsWith(killedFolders))
                found << own.filePath(name);
        found.removeDuplicates();
        return found;
    };
    // Before the kill, leftovers() must find something, or its being empty after the next start
    // would prove nothing.
    ASSERT_FALSE(leftovers().isEmpty()) << "the running office shows no pipe or temporary folder";
    ASSERT_TRUE(killedWithItsOffice(child, profile));
    const QStringList left = leftovers();
    // After the kill, at least one pipe socket and more than one item in all must be left for the
    // next start to clean up.
    ASSERT_FALSE(left.filter(QStringLiteral("OSL_PIPE_")).isEmpty()) << left.join(u' ').toStdString();
    ASSERT_GT(left.size(), 1) << left.join(u' ').toStdString();

    CalcSpreadsheet office(profile);
    office.start();
    // Starting an office on the profile must remove everything the killed program left.
    EXPECT_EQ(leftovers(), QStringList());
    office.shutdown();
    // After shutdown, the profile's office temporary folder is gone too.
    EXPECT_FALSE(QFileInfo::exists(CalcSpreadsheet::officeTempFolder(profile)));
}

// An office that cannot make its profile on a full disk says why it ended and leaves no half-made profile;
// once there is space again it starts on that folder.
TEST(CalcSpreadsheet, AnOfficeOnAFullDiskSaysSoAndLeavesNoHalfMadeProfile)
{
    // FullDisk provides a small disk of its own. Where none can be mounted, the test is skipped
    // instead of failing.
    FullDisk disk(64 * 1024);
    if (!disk.valid())
        GTEST_SKIP() << "no small disk of its own can be mounted here";
    const QString profile = disk.path() + QStringLiteral("/cache/office-profile");
    ASSERT_TRUE(QDir().mkpath(disk.path() + QStringLiteral("/cache")));
    // The disk is filled after the cache folder is made, so only the profile itself cannot be
    // written.
    disk.fill();
    CalcSpreadsheet office(profile);
    try {
        office.newWorkbook(QString());
        ADD_FAILURE() << "an office started on a full disk";
    } catch (const Exception &e) {
        // The failure must give this exact message, naming the profile folder. Afterwards the
        // folder must not exist and no office may run on it.
        EXPECT_EQ(e.message(),
                  QStringLiteral("Офисный пакет завершился при запуске: на диске нет места для его профиля \"%1\"").arg(profile));
    }
    EXPECT_FALSE(QFileInfo::exists(profile));
    EXPECT_TRUE(officetest::officeProcessesOfProfile(profile).isEmpty());

    // Once space is freed, the same CalcSpreadsheet object must start an office on that profile
    // and serve a workbook.
    disk.release();
    try {
        auto book = office.newWorkbook(QString());
        book->sheet(1)->range(QStringLiteral("A1"))->setValue(3);
        EXPECT_EQ(book->sheet(1)->range(QStringLiteral("A1"))->value(), QVariant(3.0));
        book->close();
    } catch (const Exception &e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    office.shutdown();
}

} // namespace
