// The service status monitor against the program's database: settings and their labels, polling (also
// while the connection is busy or the view cannot be read), in-place editing of the settings, message
// colouring, statistics, the message archive, and the simulated services feeding the window.

#include "browse/tfmstatus.h"

#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "platform/registry/registry.h"
#include "qvtest.h"
#include "shelldbtest.h"
#include "shell/main/tapplication.h"
#include "shell/ui/tregistryinifile.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using shelltest::sqlValue;

// Fixture for the monitor tests. Each test gets a fresh admin connection and no stored window
// settings. Exceptions passed to the application handler are collected in errors, so a test can
// require none, or count them, instead of a dialog stopping the run.
class StatusMonitor : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::connect(admin);
        // Wipes the window's stored interval, limit, archive period and code filter, so no value
        // written by an earlier test reaches this one; tests then call store() for what they need.
        qv::Registry().deleteKey(QStringLiteral("\\") + TfmStatus::RegistryKey());
        // The previous handler is kept so that TearDown can put it back.
        previousHandler = TApplication::SetExceptionHandler(
            [this](const std::exception &e) { errors.append(QString::fromUtf8(e.what())); });
    }
    void TearDown() override { TApplication::SetExceptionHandler(previousHandler); }

    // Writes the poll interval in seconds (Value1) and the message limit (Value2) to the "Status"
    // section. It must run before a TfmStatus is built, because the checks that follow
    // construction expect the labels and timer to reflect these values already.
    void store(int interval, int limit)
    {
        TRegistryIniFile ini(TfmStatus::RegistryKey());
        ini.WriteInteger("Status", "Value1", interval);
        ini.WriteInteger("Status", "Value2", limit);
    }
    // The -99 fallback makes a missing value show as -99, not as a plausible 0.
    int stored(const QString &name, int fallback = -99)
    {
        return TRegistryIniFile(TfmStatus::RegistryKey()).ReadInteger("Status", name, fallback);
    }
    // spMessages is ordered by CDate DESC, so the first row is the newest message. An empty result
    // yields an empty string, which callers read as "nothing polled".
    static QString firstMessage(TfmStatus &w)
    {
        w.spMessages->first();
        return w.spMessages->eof() ? QString() : w.spMessages->fieldByName(u"MessageString")->asString();
    }
    // Sends only a key press, with no release; the editors' Return and Escape handling reacts to
    // the press.
    static void key(QWidget *w, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
    }
    // Searches only the direct children, comparing column 0; callers assert the result before
    // using it.
    static qv::grid::TreeListNode *child(qv::grid::TreeListNode *n, const QString &text)
    {
        for (int i = 0; i < n->count(); ++i)
            if (n->item(i)->text(0) == text)
                return n->item(i);
        return nullptr;
    }

    // Used both by the window under test and by sqlValue to set up rows.
    qv::data::Connection admin;
    QStringList errors;
    TApplication::ExceptionHandler previousHandler;
};

} // namespace

// Each case stores its settings, builds a new window, and checks the labels, timer, dataset and
// row count that follow from them.
TEST_F(StatusMonitor, StoredSettingsGiveTheLabelsTheTimerAndTheLimit)
{
    // Five extra rows make a limit of 3 cut the list while a limit of 100 does not.
    sqlValue(admin, "insert into SRV_MessageLog (MessageString) select 'row ' || g from generate_series(1, 5) g");
    struct Case {
        int interval, limit;
        const char *timeLabel, *maxLabel;
        bool polling;
    };
    // An interval of 0 means no polling and a limit of 0 means no cap; both show "без
    // ограничений".
    const Case cases[] = {
        {0, 0, "Интервал: без ограничений", "Макс. кол-во сообщений: без ограничений", false},
        {5, 100, "Интервал: 5 сек.", "Макс. кол-во сообщений: 100 строк", true},
        {300, 3, "Интервал: 300 сек.", "Макс. кол-во сообщений: 3 строк", true},
        {1, 0, "Интервал: 1 сек.", "Макс. кол-во сообщений: без ограничений", true},
    };
    // Counted from the view the window reads, so rows left by earlier tests are included.
    const int all = sqlValue(admin, "select count(*) from vw_SRV_MessageLog").toInt();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.timeLabel);
        store(c.interval, c.limit);
        TfmStatus w(admin);
        EXPECT_EQ(w.lbTime->text(), QString::fromUtf8(c.timeLabel));
        EXPECT_EQ(w.lbMax->text(), QString::fromUtf8(c.maxLabel));
        EXPECT_EQ(w.GetSetting(0), c.interval);
        EXPECT_EQ(w.GetSetting(1), c.limit);
        EXPECT_EQ(w.Timer2->isActive(), c.polling);
        EXPECT_EQ(w.spMessages->active(), c.polling);
        if (c.polling) {
            // With all = 5, for example: a limit of 3 gives 3 rows, a limit of 100 gives 5, and a
            // limit of 0 gives all 5.
            EXPECT_EQ(w.spMessages->recordCount(), c.limit > 0 ? qMin(c.limit, all) : all);
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Covers the timer staying off at interval 0, and a new interval polling at once and clearing the
// pause button.
TEST_F(StatusMonitor, IntervalZeroNeverPollsAndSettingItPollsAtOnceEvenWhenPaused)
{
    store(0, 100);
    TfmStatus w(admin);
    // Lets queued events and timers run, so the inactive state is not just "not yet started".
    QTest::qWait(50);
    EXPECT_FALSE(w.spMessages->active());
    EXPECT_FALSE(w.Timer2->isActive());

    w.BtnPause->click();
    ASSERT_TRUE(w.BtnPause->isChecked());
    // A click on the label opens the interval editor; while it is open, the label shows only its
    // prefix.
    QTest::mouseClick(w.lbTime, Qt::LeftButton);
    ASSERT_FALSE(w.SpinEdit1->isHidden());
    EXPECT_EQ(w.lbTime->text(), "Интервал:");
    w.SpinEdit1->setValue(5);
    // Return commits the edit: it hides the editor, stores the value and polls.
    key(w.SpinEdit1, Qt::Key_Return);

    EXPECT_TRUE(w.SpinEdit1->isHidden());
    EXPECT_TRUE(w.spMessages->active());
    EXPECT_TRUE(w.Timer2->isActive());
    // The stored seconds become milliseconds: 5 gives 5000.
    EXPECT_EQ(w.Timer2->interval(), 5000);
    EXPECT_FALSE(w.BtnPause->isChecked()) << "the button never shows paused while polling runs";
    EXPECT_EQ(stored("Value1"), 5);
    EXPECT_EQ(w.lbTime->text(), "Интервал: 5 сек.");

    // Pause stops the timer, resume starts it without polling at once.
    w.BtnPause->click();
    EXPECT_FALSE(w.Timer2->isActive());
    w.BtnPause->click();
    EXPECT_TRUE(w.Timer2->isActive());
}

// Index 1 edits the message limit (SpinEdit3, Value2). Escape must restore the old value
// everywhere, while losing focus must commit like Return.
TEST_F(StatusMonitor, EscapeRestoresAndStoresNothingLeavingStoresLikeEnter)
{
    store(5, 100);
    TfmStatus w(admin);

    w.EditSetting(1);
    EXPECT_EQ(w.lbMax->text(), "Макс. кол-во сообщений:");
    w.SpinEdit3->setValue(7);
    key(w.SpinEdit3, Qt::Key_Escape);
    EXPECT_TRUE(w.SpinEdit3->isHidden());
    // After Escape the setting, the editor, the label and the registry all still hold 100.
    EXPECT_EQ(w.GetSetting(1), 100);
    EXPECT_EQ(w.SpinEdit3->value(), 100);
    EXPECT_EQ(w.lbMax->text(), "Макс. кол-во сообщений: 100 строк");
    EXPECT_EQ(stored("Value2"), 100);

    w.EditSetting(1);
    w.SpinEdit3->setValue(7);
    // A tab-away focus loss is treated as leaving the editor, which stores the new limit.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w.SpinEdit3, &out);
    EXPECT_TRUE(w.SpinEdit3->isHidden());
    EXPECT_EQ(w.GetSetting(1), 7);
    EXPECT_EQ(stored("Value2"), 7);
    EXPECT_EQ(stored("Value1"), 5) << "the other setting is untouched";
    // The open query still carries the old limit; Timer2Timer is called directly to stand in for
    // the next tick.
    EXPECT_EQ(w.spMessages->sqlText(),
              "SELECT CDate, MessageString FROM vw_SRV_MessageLog ORDER BY CDate DESC OFFSET 0 ROWS FETCH NEXT 100 ROWS ONLY")
        << "the limit takes effect at the next poll";
    w.Timer2Timer();
    EXPECT_TRUE(w.spMessages->sqlText().endsWith("FETCH NEXT 7 ROWS ONLY"));
}

// Fires a tick while a statement is running on the same connection, and checks that the poll is
// skipped without an error.
TEST_F(StatusMonitor, ATickWhileTheConnectionIsBusySkipsItsPoll)
{
    store(5, 10);
    TfmStatus w(admin);
    // Closing the dataset makes active() show afterwards whether the tick ran a query.
    w.spMessages->close();
    bool ranInside = false;
    // The hook runs before each statement. ranInside lets the block run once, because the
    // statements issued inside it call the hook again.
    admin.OnWillExecute = [&](qv::data::Connection *c, qv::data::Connection::ExecuteInfo &) {
        if (!c->busy() || ranInside)
            return;
        ranInside = true;
        w.Timer2Timer();
        // Shows that a second statement on a busy connection really fails, which is why the window
        // must skip its poll.
        EXPECT_THROW(sqlValue(*c, "select 2"), qv::data::DataError) << "a second statement on a busy connection";
    };
    sqlValue(admin, "select 1");
    // Cleared before the later statements, so they run without the hook.
    admin.OnWillExecute = nullptr;
    EXPECT_TRUE(ranInside);
    EXPECT_FALSE(w.spMessages->active()) << "no poll while busy";
    EXPECT_TRUE(w.Timer2->isActive()) << "the next tick tries again";
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_FALSE(admin.busy());
    // Once the connection is free, a tick polls again.
    w.Timer2Timer();
    EXPECT_TRUE(w.spMessages->active());
}

// The window runs on a separate test login, so revoking from qv_user makes its poll fail while
// admin keeps its rights.
TEST_F(StatusMonitor, AFailingPollLeavesTheTimerStoppedUntilPauseAndResume)
{
    shelltest::TestLogin login(admin, "status");
    qv::data::Connection conn;
    shelltest::connect(conn, login.name(), shelltest::TestLogin::password());
    store(5, 10);
    {
        TfmStatus w(conn);
        ASSERT_TRUE(w.spMessages->active());
        // Revoke, tick, grant: exactly one poll fails. Rights are restored at once so the later
        // polls in this test can read the view.
        sqlValue(admin, "revoke select on vw_SRV_MessageLog from qv_user");
        w.Timer2Timer();
        sqlValue(admin, "grant select on vw_SRV_MessageLog to qv_user");
        ASSERT_EQ(errors.size(), 1);
        // After a failed poll, both the timer and the dataset stay off.
        EXPECT_FALSE(w.Timer2->isActive());
        EXPECT_FALSE(w.spMessages->active());

        // Pause followed by resume is what restarts the timer after a failure.
        w.BtnPause->click();
        w.BtnPause->click();
        EXPECT_TRUE(w.Timer2->isActive());
        w.Timer2Timer();
        EXPECT_TRUE(w.spMessages->active());
        // The repeated poll succeeds and adds no second error.
        EXPECT_EQ(errors.size(), 1);
    }
    conn.close();
}

// Calls the grid's draw hook directly with sample texts, and checks bold and text colour for the
// message column only.
TEST_F(StatusMonitor, MessagesAreColouredByTheirMarkers)
{
    struct Case {
        const char *text;
        bool bold;
        QColor colour;
    };
    // <B> makes text bold; _AR and _SR give blue, _AG gives dark green. When _AR and _AG both
    // appear, green is used.
    const Case cases[] = {
        {"plain", false, QColor()},
        {"<B>done</B>", true, QColor()},
        {"x_AR y", false, QColor(Qt::blue)},
        {"x_SR y", false, QColor(Qt::blue)},
        {"x_AG y", false, QColor(Qt::darkGreen)},
        {"_AR and _AG", false, QColor(Qt::darkGreen)},
        {"<B>_SR</B>", true, QColor(Qt::blue)},
    };
    // No polling, so the draw hook is tested without loaded rows.
    store(0, 0);
    TfmStatus w(admin);
    qv::grid::GridColumn *message = w.dxDBGrid1->columnByFieldName("MessageString");
    qv::grid::GridColumn *date = w.dxDBGrid1->columnByFieldName("CDate");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QStyleOptionViewItem option;
        option.text = QString::fromUtf8(c.text);
        // The default text colour, which unmarked messages must keep.
        const QColor plainText = option.palette.color(QPalette::Text);
        w.dxDBGrid1->OnCustomDrawCell(w.dxDBGrid1, QModelIndex(), message, option);
        EXPECT_EQ(option.font.bold(), c.bold);
        EXPECT_EQ(option.palette.color(QPalette::Text), c.colour.isValid() ? c.colour : plainText);
        QStyleOptionViewItem other;
        other.text = option.text;
        // The same text in the date column must stay plain.
        w.dxDBGrid1->OnCustomDrawCell(w.dxDBGrid1, QModelIndex(), date, other);
        EXPECT_FALSE(other.font.bold()) << "only the message column is coloured";
    }
    EXPECT_FALSE(w.dxDBGrid1->showHeader());
    EXPECT_TRUE(w.dxDBGrid1->testOption(qv::grid::TreeListOption::RowAutoHeight));
}

// Seeds a template, six page instances, a site and its files, then checks the statistics trees and
// the detail grid against these rows.
TEST_F(StatusMonitor, StatisticsAddUpAndTheLeavesListTheirFiles)
{
    // A 601-character address, used to check that the detail grid keeps whole URLs.
    const QString longUrl = "/" + QString(600, 'u') + ".html";
    sqlValue(admin, "insert into PG_PagesTemplates (IdTemplate, TemplateName, TemplateAlias) overriding system value "
                     "values (900, 't', 'stat_t')");
    // Three dynamic (Type 1) and three static (Type 0) pages; every page except '/s3' has
    // GeneratorStatus 2.
    sqlValue(admin, "insert into PG_PageInstances (IdTemplate, Type, URL, GeneratorStatus) values "
                     "(900, 1, :u, 2), (900, 1, '/d2', 2), (900, 1, '/d3', 2), (900, 0, '/s1', 2), (900, 0, '/s2', 2), "
                     "(900, 0, '/s3', 0)", {longUrl});
    sqlValue(admin, "insert into CFG_Sites (IdSite, SiteAlias) overriding system value values (900, 'stat_site')");
    // row_number % 3 over six rows gives 1,2,0,1,2,0, so each FileState appears twice; hence the
    // 2, 2, 2 expected for the site.
    sqlValue(admin, "insert into PG_SiteFiles (IdPageInstance, IdSite, FileState) "
                     "select IdPageInstance, 900, row_number() over (order by IdPageInstance) % 3 from PG_PageInstances "
                     "where IdTemplate = 900");
    store(0, 0);
    TfmStatus w(admin);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    qv::grid::TreeListNode *objects = w.StatTree->item(0);
    qv::grid::TreeListNode *files = w.StatTree->item(1);
    qv::grid::TreeListNode *sites = w.SiteTree->item(0);
    EXPECT_EQ(objects->text(0), "Объекты");
    EXPECT_EQ(objects->imageIndex(), 84);
    // The objects node totals MD_Instances and has one child per row of APP_InstanceStatus.
    EXPECT_EQ(objects->value(1).toInt(), sqlValue(admin, "select count(*) from MD_Instances").toInt());
    EXPECT_EQ(objects->count(), sqlValue(admin, "select count(*) from APP_InstanceStatus").toInt());
    EXPECT_EQ(files->text(0), "Дисковые файлы");
    EXPECT_EQ(files->imageIndex(), 43);
    EXPECT_EQ(files->value(1).toInt(), sqlValue(admin, "select count(*) from PG_PageInstances").toInt());
    EXPECT_EQ(sites->imageIndex(), 1);
    // The site node's value columns 1 to 3 hold the counts for FileState 0, 2 and 1, in that
    // order.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sites->value(i + 1).toInt(),
                  sqlValue(admin, QString("select count(*) from PG_SiteFiles where FileState = %1").arg(QList<int>{0, 2, 1}[i]))
                      .toInt());
    qv::grid::TreeListNode *site = child(sites, "stat_site");
    ASSERT_TRUE(site);
    EXPECT_EQ(site->value(1).toInt(), 2);
    EXPECT_EQ(site->value(2).toInt(), 2);
    EXPECT_EQ(site->value(3).toInt(), 2);

    qv::grid::TreeListNode *changed = child(files, "Изменён");
    ASSERT_TRUE(changed);
    // 3 dynamic plus 2 static pages have status 2, giving 5.
    EXPECT_EQ(changed->value(1).toInt(), 5);
    EXPECT_EQ(changed->data().toInt(), 2);
    EXPECT_EQ(changed->imageIndex(), 109);
    qv::grid::TreeListNode *dynamicLeaf = child(changed, "Динамические");
    qv::grid::TreeListNode *staticLeaf = child(changed, "Статические");
    ASSERT_TRUE(dynamicLeaf && staticLeaf);
    // The leaves hold 2 for dynamic and 1 for static, while the detail query gets IdType 1 and 0
    // (see below).
    EXPECT_EQ(dynamicLeaf->data().toInt(), 2);
    EXPECT_EQ(staticLeaf->data().toInt(), 1);
    EXPECT_EQ(dynamicLeaf->value(1).toInt(), 3);
    EXPECT_EQ(staticLeaf->value(1).toInt(), 2);
    EXPECT_EQ(dynamicLeaf->imageIndex(), 108);

    // Focusing a leaf shows the detail grid and reloads spDet for that type and its parent's
    // status.
    w.StatTree->setFocusedTreeNode(staticLeaf);
    EXPECT_FALSE(w.DetGrid->isHidden());
    EXPECT_EQ(w.spDet->recordCount(), 2);
    EXPECT_EQ(w.spDet->parameters().paramByName(u"IdType")->value().toInt(), 0);
    w.StatTree->setFocusedTreeNode(dynamicLeaf);
    EXPECT_EQ(w.spDet->recordCount(), 3);
    EXPECT_EQ(w.spDet->parameters().paramByName(u"IdType")->value().toInt(), 1);
    EXPECT_EQ(w.spDet->parameters().paramByName(u"Status")->value().toInt(), 2);
    bool whole = false;
    for (w.spDet->first(); !w.spDet->eof(); w.spDet->next())
        whole = whole || w.spDet->fieldByName(u"URL")->asString() == longUrl;
    EXPECT_TRUE(whole) << "addresses are not cut";
    // Focusing a node that is not a leaf hides the detail grid again.
    w.StatTree->setFocusedTreeNode(changed);
    EXPECT_TRUE(w.DetGrid->isHidden());
}

// Inserts four messages, three of them inside the period. They include markup, an ampersand and a
// null code, to check formatting, escaping, the code filter and stored settings.
TEST_F(StatusMonitor, TheArchiveListsThePeriodEscapedAndFilteredByCode)
{
    sqlValue(admin, "insert into SRV_MessageLog (CDate, MessageString, ErrorCode) values "
                     "('2001-05-06 07:08:09.010', 'Без кода', null), "
                     "('2001-05-06 07:08:10.000', '<B>Жирный</B> <script>alert(1)</script> & _AR', 17), "
                     "('2001-05-06 07:08:11.500', 'Код семь', 7), "
                     "('2001-05-08 00:00:00.000', 'Вне периода', null)");
    store(0, 0);
    TfmStatus w(admin);
    // The period runs from 6 May 00:00 to 7 May 12:00, so the 8 May row is left out.
    w.bDate->setDate(QDate(2001, 5, 6));
    w.bTime->setTime(QTime(0, 0));
    w.eDate->setDate(QDate(2001, 5, 7));
    w.eTime->setTime(QTime(12, 0));
    w.BtnRefreshClick();
    ASSERT_EQ(w.ArchiveLines.size(), 3) << w.ArchiveLines.join('\n').toStdString();
    // Lines read dd.MM.yy hh:mm:ss.zzz, then the code padded to three digits (17 gives 017, null
    // gives nothing), then the text and <br>.
    EXPECT_EQ(w.ArchiveLines.at(0), "06.05.01 07:08:09.010 (): Без кода<br>");
    EXPECT_EQ(w.ArchiveLines.at(1),
              "06.05.01 07:08:10.000 (017): <B>Жирный</B> &lt;script&gt;alert(1)&lt;/script&gt; &amp; _AR<br>");
    EXPECT_EQ(w.ArchiveLines.at(2), "06.05.01 07:08:11.500 (007): Код семь<br>");
    EXPECT_TRUE(w.arcSave->isEnabled());
    EXPECT_TRUE(w.arcCopy->isEnabled());
    const QString shown = w.ArcMsg->toPlainText();
    // The browser shows the escaped script as literal text and renders the <B> part in bold.
    EXPECT_TRUE(shown.contains("<script>alert(1)</script>")) << shown.toStdString();
    QTextCursor bold = w.ArcMsg->document()->find("Жирный");
    ASSERT_FALSE(bold.isNull());
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    // With the code filter off, the stored ErrorCode is -1.
    EXPECT_EQ(TRegistryIniFile(TfmStatus::RegistryKey()).ReadInteger("MsgArchive", "ErrorCode", 0), -1);

    QTemporaryDir dir;
    const QString file = dir.filePath("archive.htm");
    // Returns a temporary path instead of opening a file dialog.
    w.ChooseSaveFile = [&] { return file; };
    w.arcSave->click();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    // The file holds the lines joined by newlines, plus a final newline.
    EXPECT_EQ(text, w.ArchiveLines.join('\n') + '\n');
    EXPECT_FALSE(text.contains("<script>"));

    // The code filter: 17 only; a code nobody has leaves nothing to copy or save.
    w.cbError->click();
    EXPECT_TRUE(w.upError->isEnabled());
    w.upError->setValue(17);
    key(w.upError, Qt::Key_Return);
    ASSERT_EQ(w.ArchiveLines.size(), 1);
    EXPECT_TRUE(w.ArchiveLines.at(0).contains("(017)"));
    w.upError->setValue(99);
    w.BtnRefreshClick();
    EXPECT_TRUE(w.ArchiveLines.isEmpty());
    EXPECT_FALSE(w.arcSave->isEnabled());
    EXPECT_FALSE(w.arcCopy->isEnabled());

    // The period and the code come back with the next window.
    TfmStatus again(admin);
    EXPECT_EQ(again.bDate->date(), QDate(2001, 5, 6));
    EXPECT_EQ(again.eTime->time(), QTime(12, 0));
    EXPECT_TRUE(again.cbError->isChecked());
    EXPECT_EQ(again.upError->value(), 99);
    // Unchecking and refreshing stores the filter as off, as the third window shows.
    again.cbError->click();
    again.BtnRefreshClick();
    TfmStatus third(admin);
    EXPECT_FALSE(third.cbError->isChecked());
    EXPECT_FALSE(third.upError->isEnabled());
}

// ArchiveLine closes an unclosed <B> before <br>, escapes lowercase <b>, pads 6 ms to .006, and
// shows code 0 as (000) but a null code as ().
TEST_F(StatusMonitor, ArchiveLinesCloseAnUnclosedBold)
{
    EXPECT_EQ(TfmStatus::ArchiveLine(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 6)), QVariant(), "<B>open <b>x</b>"),
              "02.01.20 03:04:05.006 (): <B>open &lt;b&gt;x&lt;/b&gt;</B><br>");
    EXPECT_EQ(TfmStatus::ArchiveLine(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)), 0, "a"), "02.01.20 03:04:05.000 (000): a<br>");
}

// A running queue makes qv_service_step write a step message that the window must show, first by a
// direct tick and then while an external simulator writes steps.
TEST_F(StatusMonitor, TheStepsOfTheSimulatedServicesReachTheWindow)
{
    sqlValue(admin, "insert into CFG_ServiceQueue (QueueName, IsRunning) values ('Монитор', true)");
    // Polls every second, with up to 50 messages.
    store(1, 50);
    TfmStatus w(admin);
    const int step = sqlValue(admin, "select qv_service_step()::integer").toInt();
    w.Timer2Timer();
    EXPECT_EQ(firstMessage(w), QString("Служба \"Монитор\"_SR: шаг %1").arg(step));

    // The simulator on a connection of its own: three steps while the window polls every second.
    const qvtest::DatabaseInfo &db = qvtest::database();
    // The simulator uses its own connection; the password goes in through PGPASSWORD, not the
    // connection string.
    QProcess sim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", db.password);
    sim.setProcessEnvironment(env);
    sim.start(QV_SERVICESIM, {"--interval", "0.7", "--steps", "3",
                              QString("host=%1 port=%2 dbname=%3 user=%4").arg(db.host).arg(db.port).arg(db.name, db.user)});
    QStringList seen;
    // Waits at most 100 × 100 ms. It stops once three distinct newest messages have been seen and
    // the simulator has exited, and records a message only when the newest one changes.
    for (int i = 0; i < 100 && !(seen.size() >= 3 && sim.state() == QProcess::NotRunning); ++i) {
        QTest::qWait(100);
        const QString top = w.spMessages->active() ? firstMessage(w) : QString();
        if (!top.isEmpty() && (seen.isEmpty() || seen.last() != top))
            seen.append(top);
    }
    sim.waitForFinished(5000);
    EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    // The simulator prints "step " once for each of the three steps.
    EXPECT_EQ(QString::fromUtf8(sim.readAllStandardOutput()).count("step "), 3);
    EXPECT_GE(seen.size(), 3) << seen.join('\n').toStdString();
    // Waiting longer than one interval lets the window poll after the last step, whose number is
    // step + 3.
    QTest::qWait(1200);
    EXPECT_EQ(firstMessage(w), QString("Служба \"Монитор\"_SR: шаг %1").arg(step + 3));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Fills each page with data and saves one screenshot of each.
TEST_F(StatusMonitor, ScreenshotsOfTheThreePages)
{
    sqlValue(admin, "insert into CFG_ServiceQueue (QueueName, IsRunning) values ('Публикация', true)");
    sqlValue(admin, "insert into SRV_MessageLog (MessageString, ErrorCode) values "
                     "('<B>Сгенерировано страниц: 12</B>', 0), ('Ошибка выгрузки на зеркало_SR: нет соединения', 17)");
    // Six steps add service messages to the first page.
    for (int i = 0; i < 6; ++i)
        sqlValue(admin, "select qv_service_step()");
    store(5, 100);
    TfmStatus w(admin);
    w.Timer2Timer();
    w.resize(886, 433);
    w.show();
    QTest::qWait(50);
    qvtest::saveScreenshot(&w, "status_messages");
    w.PageControl1->setCurrentIndex(1);
    qv::grid::TreeListNode *files = w.StatTree->item(1);
    // The first leaf under the files node is focused only if one exists, so the detail grid
    // appears in the shot.
    if (files->count() > 0 && files->item(0)->count() > 0)
        w.StatTree->setFocusedTreeNode(files->item(0)->item(0));
    QTest::qWait(50);
    qvtest::saveScreenshot(&w, "status_statistics");
    w.PageControl1->setCurrentIndex(2);
    // A period from yesterday to tomorrow takes in the messages inserted today.
    w.bDate->setDate(QDate::currentDate().addDays(-1));
    w.eDate->setDate(QDate::currentDate().addDays(1));
    w.BtnRefreshClick();
    QTest::qWait(50);
    qvtest::saveScreenshot(&w, "status_archive");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}
