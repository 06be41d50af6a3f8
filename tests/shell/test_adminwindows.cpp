// The administrator's windows against the reference database: the event log's period (the default ten
// days up to today with today's events, the dialog's answers, no reload for the same period, offsets
// kept relative to today), the period dialog itself, the operations window (procedure names for the
// object list, roles granted and taken away) and the configuration window (the defaults of new rows,
// every write text against its procedure, the parameters offered for a site component), and the
// refusal of a login without the operation.

#include "shelldbtest.h"

#include "platform/core/exception.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/editcolumns.h"
#include "platform/registry/registry.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qvtest.h"
#include "shell/admin/adminforms.h"
#include "shell/main/formregistry.h"
#include "shell/main/shelltexts.h"
#include "shell/datamodule/tdm.h"
#include "shell/admin/tfmactions.h"
#include "shell/admin/tfmcfg.h"
#include "shell/admin/tfmevents.h"
#include "shell/admin/tfminputperiod.h"
#include "shell/ui/tregistryinifile.h"
#include "shell/ui/ttoolbarbuttons.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for the suite. One admin connection and one data module are shared by every test. Each
// test gets its own message-box recorder, a cleared stored period and fixed hooks for the log's
// date and period dialog.
class AdminWindows : public ::testing::Test {
protected:
    // Runs once for the suite. The connection is connected before the module is built on it,
    // because Tdm is handed that connection.
    static void SetUpTestSuite()
    {
        admin = std::make_unique<qv::data::Connection>();
        shelltest::connect(*admin);
        module = std::make_unique<Tdm>(*admin);
    }
    static void TearDownTestSuite()
    {
        // The module goes first, in the reverse order of creation, because it was built on the
        // connection that is reset next.
        module.reset();
        admin.reset();
    }
    void SetUp() override
    {
        // A new recorder for each test, so boxes shown in one test are never counted in the next.
        boxes = std::make_unique<shelltest::BoxRecorder>(QList<int>{}, mrYes);
        // Removes any offsets stored by an earlier test, so each test starts from the ten-day
        // default.
        clearPeriod();
        // Today reads the real date, and AskPeriod declines, so opening the log never stops on a
        // modal dialog unless a test installs its own answer.
        TfmEvents::Today = [] { return QDate::currentDate(); };
        TfmEvents::AskPeriod = [](QDateTime &, QDateTime &) { return false; };
    }
    void TearDown() override
    {
        boxes.reset();
        // Puts Today back on the real date and routes AskPeriod to the real ShowPeriodDialog.
        TfmEvents::Today = [] { return QDate::currentDate(); };
        TfmEvents::AskPeriod = [](QDateTime &b, QDateTime &e) { return ShowPeriodDialog(b, e); };
    }

    static QVariant sql(const QString &text, const QVariantList &values = {})
    {
        // Runs one statement on the admin connection with positional values and returns the single
        // value it yields.
        return shelltest::sqlValue(*admin, text, values);
    }
    // toInt gives 0 for a null or non-numeric result, so a missing row reads as 0 here.
    static int number(const QString &text, const QVariantList &values = {}) { return sql(text, values).toInt(); }

    static void clearPeriod()
    {
        qv::Registry registry;
        // Both stored offsets are deleted only when the Period subkey opens. If it cannot be
        // opened, nothing is removed.
        if (registry.openKey(TfmEvents::PeriodKey() + QStringLiteral("\\Period"), false)) {
            registry.deleteValue(QStringLiteral("DateStart"));
            registry.deleteValue(QStringLiteral("DateEnd"));
        }
    }

    // The event texts the log shows.
    static QStringList shownEvents(TfmEvents &log)
    {
        QStringList texts;
        // The field is looked up once, and the lambda reads it again on each display row.
        const qv::data::Field *text = log.spData->fieldByName(u"EventText");
        // Walks rows in display order. withDisplayRow runs the lambda with the dataset positioned
        // on that row and returns its result.
        for (int row = 0; row < log.spData->displayRowCount(); ++row)
            texts << log.spData->withDisplayRow(row, [text] { return text->asString(); });
        return texts;
    }

    template <typename Form> static std::unique_ptr<Form> open()
    {
        // Each call makes a new form owned by the caller.
        auto form = std::make_unique<Form>();
        // Delete-on-close is turned off, so close() hides the form and saves its state but leaves
        // deletion to the unique_ptr.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // A fixed size keeps column widths and splitter sizes the same from run to run.
        form->resize(900, 520);
        return form;
    }

    // Shared by all tests. Tests that log in as someone else use their own Connection objects.
    static std::unique_ptr<qv::data::Connection> admin;
    // Rebuilt on the admin connection by the login test after it builds a module on the login's
    // connection.
    static std::unique_ptr<Tdm> module;
    // Per test: created in SetUp and reset in TearDown.
    std::unique_ptr<shelltest::BoxRecorder> boxes;
};

// Out-of-class definitions of the suite's static members.
std::unique_ptr<qv::data::Connection> AdminWindows::admin;
std::unique_ptr<Tdm> AdminWindows::module;

} // namespace

// ---- event log

TEST_F(AdminWindows, TheFirstLogShowsTheLastTenDaysUpToTodayWhetherTheDialogIsConfirmedOrCancelled)
{
    const QDate today = QDate::currentDate();
    // A negative daysBack lies in the future. For example, at(-1, 0, 0) is midnight of tomorrow.
    auto at = [&today](int daysBack, int hour, int minute) {
        return QDateTime(today.addDays(-daysBack), QTime(hour, minute));
    };
    const QString insert = QStringLiteral("insert into APP_LOG_Logs (CDate, EventText) values (:d, :t)");
    // Boundary rows. Both of today's events, including 23:59, must show, so the end day counts
    // whole. Midnight ten days back is the first day shown. 23:59 eleven days back and tomorrow's
    // midnight must not show.
    sql(insert, {at(0, 15, 0), QStringLiteral("ev-today-15")});
    sql(insert, {at(0, 23, 59), QStringLiteral("ev-today-late")});
    sql(insert, {at(10, 0, 0), QStringLiteral("ev-first-day")});
    sql(insert, {at(11, 23, 59), QStringLiteral("ev-before")});
    sql(insert, {at(-1, 0, 0), QStringLiteral("ev-tomorrow")});

    // With nothing stored, both answers must end in the same default period and an open log.
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        // Cleared on each pass, because the first pass may store offsets that would change the
        // second pass's default.
        clearPeriod();
        QDateTime askedBegin, askedEnd;
        // Records the dates the log hands to the dialog and answers OK or Cancel without changing
        // them.
        TfmEvents::AskPeriod = [&](QDateTime &b, QDateTime &e) {
            askedBegin = b;
            askedEnd = e;
            return confirm;
        };
        auto log = open<TfmEvents>();
        // The dialog is offered midnight ten days back to midnight today.
        EXPECT_EQ(askedBegin, QDateTime(today.addDays(-10), QTime(0, 0)));
        EXPECT_EQ(askedEnd, QDateTime(today, QTime(0, 0)));
        ASSERT_TRUE(log->spData->active());
        EXPECT_EQ(log->BeginDate, today.addDays(-10));
        EXPECT_EQ(log->EndDate, today);
        const QStringList shown = shownEvents(*log);
        for (const char *in : {"ev-today-15", "ev-today-late", "ev-first-day"})
            EXPECT_TRUE(shown.contains(QString::fromLatin1(in))) << in;
        for (const char *out : {"ev-before", "ev-tomorrow"})
            EXPECT_FALSE(shown.contains(QString::fromLatin1(out))) << out;
        // The label shows both ends in dd.MM.yyyy form after the fixed prefix.
        EXPECT_EQ(log->lbPeriod->text(), QStringLiteral("Период: %1 - %2")
                                             .arg(today.addDays(-10).toString(QStringLiteral("dd.MM.yyyy")),
                                                  today.toString(QStringLiteral("dd.MM.yyyy"))));
        // Every column of the view, none wider than 200 pixels.
        EXPECT_EQ(log->Grid->columns().size(), log->spData->fieldCount());
        // Every column is checked against the 200 pixel limit.
        for (const qv::grid::GridColumn *c : log->Grid->columns())
            EXPECT_LE(c->width(), 200) << c->fieldName().toStdString();
    }
}

TEST_F(AdminWindows, TheSamePeriodChosenAgainDoesNotReloadTheLogAndAnotherOneDoes)
{
    // OK with the dates left as offered keeps the period it already has.
    TfmEvents::AskPeriod = [](QDateTime &, QDateTime &) { return true; };
    auto log = open<TfmEvents>();
    ASSERT_TRUE(log->spData->active());
    const QDate today = QDate::currentDate();
    {
        // Counts the statements run on the admin connection while in scope. Zero means the log was
        // not reloaded.
        shelltest::StatementCounter counter(*admin);
        log->ChoosePeriod();
        EXPECT_EQ(counter.count(), 0) << counter.statements.join(u'\n').toStdString();
    }
    // Cancel with other dates in the dialog changes nothing either.
    TfmEvents::AskPeriod = [&today](QDateTime &b, QDateTime &) {
        // Changes only the begin, to three days back, but then answers Cancel.
        b = QDateTime(today.addDays(-3), QTime(0, 0));
        return false;
    };
    {
        shelltest::StatementCounter counter(*admin);
        log->ChoosePeriod();
        EXPECT_EQ(counter.count(), 0);
        // Cancel leaves BeginDate at the ten-day default even though the dialog's date was
        // changed.
        EXPECT_EQ(log->BeginDate, today.addDays(-10));
    }
    TfmEvents::AskPeriod = [&today](QDateTime &b, QDateTime &) {
        // The same change answered with OK, so the period really differs.
        b = QDateTime(today.addDays(-3), QTime(0, 0));
        return true;
    };
    {
        shelltest::StatementCounter counter(*admin);
        log->ChoosePeriod();
        // A new period makes at least one statement run, which is the reload.
        EXPECT_GT(counter.count(), 0);
    }
    EXPECT_EQ(log->BeginDate, today.addDays(-3));
    EXPECT_TRUE(log->spData->active());
    // Only the prefix and the begin are checked, since the end is still today.
    EXPECT_TRUE(log->lbPeriod->text().startsWith(
        QStringLiteral("Период: ") + today.addDays(-3).toString(QStringLiteral("dd.MM.yyyy"))));
}

TEST_F(AdminWindows, APeriodStoredOnOneDayIsShiftedByADayOnTheNext)
{
    // A fixed day makes the stored offsets and the dates derived from them exact.
    const QDate day(2026, 3, 10);
    TfmEvents::Today = [day] { return day; };
    // Chooses a period from five days back to two days back on that day.
    TfmEvents::AskPeriod = [day](QDateTime &b, QDateTime &e) {
        b = QDateTime(day.addDays(-5), QTime(0, 0));
        e = QDateTime(day.addDays(-2), QTime(0, 0));
        return true;
    };
    {
        auto log = open<TfmEvents>();
        EXPECT_EQ(log->BeginDate, day.addDays(-5));
        // Closing the log stores the period.
        log->close();
    }
    const TRegistryIniFile ini(TfmEvents::PeriodKey());
    // The period is stored as day counts back from that day's Today: "5" and "2", not dates.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Period"), QStringLiteral("DateStart"), QString()), QStringLiteral("5"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Period"), QStringLiteral("DateEnd"), QString()), QStringLiteral("2"));

    // On the next day the same offsets resolve against day+1: 5 back is day-4, and 2 back is
    // day-1.
    TfmEvents::Today = [day] { return day.addDays(1); };
    // Declining keeps the stored period, so the offsets alone give the dates.
    TfmEvents::AskPeriod = [](QDateTime &, QDateTime &) { return false; };
    {
        auto log = open<TfmEvents>();
        EXPECT_EQ(log->BeginDate, day.addDays(-4));
        EXPECT_EQ(log->EndDate, day.addDays(-1));
    }
    // A stored value that is no number reads as the default.
    TRegistryIniFile stored(TfmEvents::PeriodKey());
    stored.WriteString(QStringLiteral("Period"), QStringLiteral("DateStart"), QStringLiteral("десять"));
    // An empty end is stored as well. The expected end below is the default's end, today.
    stored.WriteString(QStringLiteral("Period"), QStringLiteral("DateEnd"), QString());
    auto log = open<TfmEvents>();
    // The default counts ten days back from the new Today (day+1), so the begin is day-9 and the
    // end is day+1.
    EXPECT_EQ(log->BeginDate, day.addDays(1 - 10));
    EXPECT_EQ(log->EndDate, day.addDays(1));
}

TEST_F(AdminWindows, ThePeriodDialogReturnsWholeDaysOnOkAndLeavesTheDatesOnCancel)
{
    // Begin and end carry times of day, so the test can see whether OK drops them.
    const QDateTime begin(QDate(2026, 1, 5), QTime(13, 45));
    const QDateTime end(QDate(2026, 1, 20), QTime(9, 30));
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        QDateTime b = begin, e = end;
        QString caption, from;
        // The callback runs once the modal dialog is shown. It checks the dialog, reads its
        // labels, changes the begin date and presses a button by its text.
        qvtest::whenModalShown([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfmInputPeriod *>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выбор периода"));
            EXPECT_EQ(dialog->dtBegin->date(), begin.date());
            EXPECT_EQ(dialog->dtEnd->date(), end.date());
            caption = dialog->lbCaption->text();
            from = dialog->lbFrom->text();
            // Moves the begin two days later, so OK must return the edit and Cancel must drop it.
            dialog->dtBegin->setDate(QDate(2026, 1, 7));
            if (ok)
                qvtest::saveScreenshot(dialog, QStringLiteral("period_dialog"));
            qvtest::clickButton(dialog, ok ? QStringLiteral("OK") : QStringLiteral("Отмена"));
        });
        // The OK pass uses the default caption and "from" label. The Cancel pass passes its own
        // two texts.
        const bool result = ok ? ShowPeriodDialog(b, e) : ShowPeriodDialog(b, e, QStringLiteral("Период отчёта"),
                                                                            QStringLiteral("от"));
        EXPECT_EQ(result, ok);
        if (ok) {
            EXPECT_EQ(caption, QStringLiteral("Выберите период"));
            EXPECT_EQ(from, QStringLiteral("с"));
            // OK returns the edited begin and the unchanged end date, both at midnight, so the
            // times given in are lost.
            EXPECT_EQ(b, QDateTime(QDate(2026, 1, 7), QTime(0, 0)));
            EXPECT_EQ(e, QDateTime(end.date(), QTime(0, 0)));
        } else {
            EXPECT_EQ(caption, QStringLiteral("Период отчёта"));
            EXPECT_EQ(from, QStringLiteral("от"));
            // Cancel leaves both values exactly as given, times included.
            EXPECT_EQ(b, begin);
            EXPECT_EQ(e, end);
        }
    }
}

// ---- operations

TEST_F(AdminWindows, TheObjectListOffersProcedureNamesWithoutTheirVersionSuffixFilledOnce)
{
    // Only a trailing ";1" is stripped. ";12" stays, a name with no suffix stays, and ";1" alone
    // becomes an empty string.
    EXPECT_EQ(ProcedureNamesWithoutVersion({QStringLiteral("st_USR_Actions;1"), QStringLiteral("sp_A;12"),
                                            QStringLiteral("uf_B"), QStringLiteral(";1")}),
              (QStringList{QStringLiteral("st_USR_Actions"), QStringLiteral("sp_A;12"), QStringLiteral("uf_B"),
                           QString()}));
    auto form = open<TfmActions>();
    // The catalogue of the reference database lists the write procedures.
    form->FillObjectNames();
    // Checked without regard to case, so the catalogue's own spelling of the name does not matter.
    EXPECT_TRUE(form->ObjectNames.contains(QStringLiteral("st_usr_actions"), Qt::CaseInsensitive));

    // The names are cleared and the procedure source replaced, so the next fill can be counted.
    form->ObjectNames.clear();
    int calls = 0;
    form->ListProcedures = [&calls] {
        ++calls;
        return QStringList{QStringLiteral("st_USR_Actions;1"), QStringLiteral("sp_Other")};
    };
    // The pick list is asked for twice, and both times holds the stripped names.
    for (int i = 0; i < 2; ++i) {
        QStringList items;
        form->colObjectName->OnGetPickList(form->colObjectName, items);
        EXPECT_EQ(items, (QStringList{QStringLiteral("st_USR_Actions"), QStringLiteral("sp_Other")}));
    }
    // The source was called once, so the second pick list came from the names kept by the first.
    EXPECT_EQ(calls, 1);
}

TEST_F(AdminWindows, RolesAreGrantedThroughTheChooserTakenAwayAndNeverEdited)
{
    // st_USR_Actions with a null id creates an operation and returns its IdAction.
    const int action = number(QStringLiteral("select IdAction from st_USR_Actions(null, 'Операция окна', 'admwin_op', "
                                             "'st_Whatever', 0)"));
    const int role = number(QStringLiteral("insert into USR_Roles (RoleName) values ('Роль окна операций') returning IdRole"));
    auto form = open<TfmActions>();
    // Positions the operations on the new row, whose detail list of roles is then empty and whose
    // delete button is off.
    ASSERT_TRUE(LocateFieldValue(form->spActions, QStringLiteral("IdAction"), action));
    EXPECT_TRUE(form->UserGroups->isEmpty());
    EXPECT_FALSE(form->btDelGroup->isEnabled());
    // Counts the permission rows linking this operation and this role on the admin connection.
    auto permitted = [&] {
        return number(QStringLiteral("select count(*) from USR_Permissions where IdAction = :a and IdRole = :r"),
                      {action, role});
    };

    // Cancel in the chooser: nothing granted, no row left half-inserted.
    QString asked;
    // SelectRole gets the dataset of roles offered and the caption. Returning false stands for
    // Cancel in the chooser.
    form->SelectRole = [&asked](qv::data::DataSet *, const QString &caption) {
        asked = caption;
        return false;
    };
    form->AddGroup();
    EXPECT_EQ(asked, QStringLiteral("Выберите группу пользователей"));
    // After Cancel the role list is back in Browse and the dataset of offered roles is closed
    // again.
    EXPECT_EQ(form->UserGroups->state(), qv::data::DataSetState::Browse);
    EXPECT_FALSE(form->AvGroups->active());
    EXPECT_EQ(permitted(), 0);

    // The chooser offers the roles that do not hold the operation yet.
    form->SelectRole = [role](qv::data::DataSet *roles, const QString &) {
        return LocateFieldValue(roles, QStringLiteral("idRole"), role);
    };
    form->AddGroup();
    EXPECT_EQ(permitted(), 1);
    // The granted row shows the chosen role's name, and removal is now possible.
    EXPECT_EQ(form->UserGroups->fieldByName(u"RoleName")->asString(), QStringLiteral("Роль окна операций"));
    EXPECT_TRUE(form->btDelGroup->isEnabled());
    // Once the role holds the operation, it must no longer be among the offered roles. Answering
    // false leaves nothing granted.
    form->SelectRole = [role](qv::data::DataSet *roles, const QString &) {
        EXPECT_FALSE(LocateFieldValue(roles, QStringLiteral("idRole"), role));
        return false;
    };
    form->AddGroup();

    // A permission is never edited.
    EXPECT_THROW(form->UserGroups->edit(), qv::data::SilentAbort);
    EXPECT_EQ(form->UserGroups->state(), qv::data::DataSetState::Browse);

    // Removes the only permission, so the count drops to zero and the delete button turns off.
    form->DeleteGroup();
    EXPECT_EQ(permitted(), 0);
    EXPECT_FALSE(form->btDelGroup->isEnabled());
    // The role and the operation created above are deleted directly on the admin connection.
    sql(QStringLiteral("delete from USR_Roles where IdRole = :r"), {role});
    sql(QStringLiteral("delete from USR_Actions where IdAction = :a"), {action});
}

TEST_F(AdminWindows, OperationsAreWrittenThroughTheirProcedure)
{
    auto form = open<TfmActions>();
    form->spActions->append();
    form->spActions->fieldByName(u"ActionDescription")->setValue(QStringLiteral("Новая операция"));
    form->spActions->fieldByName(u"ActionAlias")->setValue(QStringLiteral("admwin_new"));
    form->spActions->fieldByName(u"ObjectName")->setValue(QStringLiteral("st_New"));
    // Posting a new row fills IdAction, which is then checked to be positive.
    form->spActions->post();
    const int id = form->spActions->fieldByName(u"IdAction")->asInteger();
    EXPECT_GT(id, 0);
    form->spActions->edit();
    form->spActions->fieldByName(u"ObjectName")->setValue(QStringLiteral("st_Changed"));
    // The edit is read back from the table on the admin connection to see that it was written.
    form->spActions->post();
    EXPECT_EQ(sql(QStringLiteral("select ObjectName from USR_Actions where IdAction = :a"), {id}).toString(),
              QStringLiteral("st_Changed"));
    // Deleting the current row removes the table row with that id.
    form->spActions->deleteRecord();
    EXPECT_EQ(number(QStringLiteral("select count(*) from USR_Actions where IdAction = :a"), {id}), 0);
}

TEST_F(AdminWindows, ALoginWithoutTheOperationIsRefusedByStUsrPermissions)
{
    // A test login with its own role, and a second connection opened under that login.
    shelltest::TestLogin login(*admin, QStringLiteral("admwin"));
    qv::data::Connection conn;
    shelltest::connect(conn, login.name(), shelltest::TestLogin::password());
    // The operation and the login's role are looked up on the admin connection.
    const int action = number(QStringLiteral("select IdAction from USR_Actions where ObjectName = 'sp_APP_Icons'"));
    const int role = number(QStringLiteral("select IdRole from USR_Roles where RoleName = :r"), {login.role()});
    const QString grant = QStringLiteral("select st_USR_Permissions(:r, :a, 0)");
    // Granting through st_USR_Permissions as this login must throw with the rights message.
    // Reaching the next line counts as a failure.
    try {
        shelltest::sqlValue(conn, grant, {role, action});
        ADD_FAILURE() << "granted";
    } catch (const qv::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Недостаточно прав"))) << e.message().toStdString();
    }
    // Creating an operation through st_USR_Actions is refused for this login too.
    EXPECT_THROW(shelltest::sqlValue(conn, QStringLiteral("select st_USR_Actions(null, 'x', 'admwin_x', 'x', 0)")),
                 qv::Exception);
    // The refused call left no permission for the role.
    EXPECT_EQ(number(QStringLiteral("select count(*) from USR_Permissions where IdRole = :r"), {role}), 0);
    // After login.grant for st_USR_Permissions, the same call on the same connection succeeds and
    // writes exactly one row.
    login.grant(QStringLiteral("st_USR_Permissions"));
    shelltest::sqlValue(conn, grant, {role, action});
    EXPECT_EQ(number(QStringLiteral("select count(*) from USR_Permissions where IdRole = :r and IdAction = :a"),
                     {role, action}),
              1);
}

// ---- configuration

TEST_F(AdminWindows, NewConfigurationRowsGetTheirDefaultsAndEveryWriteRunsThroughItsProcedure)
{
    auto form = open<TfmCfg>();
    // All five queries are open as soon as the window is made.
    for (TQELADOQuery *q : {form->Comp, form->Params, form->Sites, form->SiteComp, form->ParamValues})
        EXPECT_TRUE(q->active()) << q->objectName().toStdString();

    // A new component starts active and not a service, and the service flag is not left null.
    form->Comp->append();
    EXPECT_TRUE(form->Comp->fieldByName(u"IsActive")->asBoolean());
    EXPECT_FALSE(form->Comp->fieldByName(u"IsService")->isNull() || form->Comp->fieldByName(u"IsService")->asBoolean());
    form->Comp->fieldByName(u"ComponentName")->setValue(QStringLiteral("Компонент окна"));
    form->Comp->fieldByName(u"ComponentAlias")->setValue(QStringLiteral("AdmWinComp"));
    form->Comp->post();
    // The id is filled by the post and is the parent of the rows below.
    const int comp = form->Comp->fieldByName(u"IdComponent")->asInteger();
    ASSERT_GT(comp, 0);

    form->Params->append();
    // A new parameter takes IdComponent from the current component row.
    EXPECT_EQ(form->Params->fieldByName(u"IdComponent")->asInteger(), comp);
    form->Params->fieldByName(u"ParamName")->setValue(QStringLiteral("AdmWinParam"));
    form->Params->fieldByName(u"DefaultValue")->setValue(QStringLiteral("по умолчанию"));
    form->Params->post();
    const int param = form->Params->fieldByName(u"IdParameter")->asInteger();
    ASSERT_GT(param, 0);
    // The parameters offered for values know the new one at once.
    EXPECT_TRUE(LocateFieldValue(form->lkParams, QStringLiteral("IdParameter"), param));

    form->Sites->append();
    // A new site starts active, and its subscriber flag is false rather than null.
    EXPECT_TRUE(form->Sites->fieldByName(u"IsActive")->asBoolean());
    EXPECT_FALSE(form->Sites->fieldByName(u"IsSubscriber")->isNull() ||
                 form->Sites->fieldByName(u"IsSubscriber")->asBoolean());
    form->Sites->fieldByName(u"SiteAlias")->setValue(QStringLiteral("admwin-site"));
    form->Sites->post();
    const int site = form->Sites->fieldByName(u"IdSite")->asInteger();
    ASSERT_GT(site, 0);

    form->SiteComp->append();
    // A new site component takes IdSite from the current site, and its component is set by hand.
    EXPECT_EQ(form->SiteComp->fieldByName(u"IdSite")->asInteger(), site);
    form->SiteComp->fieldByName(u"IdComponent")->setValue(comp);
    form->SiteComp->fieldByName(u"SiteCompName")->setValue(QStringLiteral("Компонент комплекса"));
    form->SiteComp->post();
    const int siteComp = form->SiteComp->fieldByName(u"IdSiteComp")->asInteger();
    ASSERT_GT(siteComp, 0);
    // After the post the row carries the component's name, which was never set on it.
    EXPECT_EQ(form->SiteComp->fieldByName(u"ComponentName")->asString(), QStringLiteral("Компонент окна"));

    form->ParamValues->append();
    // A new value takes IdSiteComp from the current site component. After the post it carries the
    // parameter's name.
    EXPECT_EQ(form->ParamValues->fieldByName(u"IdSiteComp")->asInteger(), siteComp);
    form->ParamValues->fieldByName(u"IdParameter")->setValue(param);
    form->ParamValues->fieldByName(u"ParamValue")->setValue(QStringLiteral("значение"));
    form->ParamValues->post();
    const int value = form->ParamValues->fieldByName(u"IdParamValue")->asInteger();
    ASSERT_GT(value, 0);
    EXPECT_EQ(form->ParamValues->fieldByName(u"ParamName")->asString(), QStringLiteral("AdmWinParam"));

    // Updates.
    struct Change {
        TQELADOQuery *query;
        const char *field;
        QVariant value;
        const char *check;
        int id;
    };
    const std::vector<Change> changes{
        {form->Comp, "ApplicationName", QStringLiteral("app.exe"),
         "select ApplicationName from CFG_SystemComponents where IdComponent = :id", comp},
        {form->Params, "DefaultValue", QStringLiteral("иное"), "select DefaultValue from CFG_Parameters where IdParameter = :id",
         param},
        {form->Sites, "SiteDescription", QStringLiteral("Описание"), "select SiteDescription from CFG_Sites where IdSite = :id",
         site},
        {form->SiteComp, "SiteCompName", QStringLiteral("Другое имя"),
         "select SiteCompName from CFG_SiteComponents where IdSiteComp = :id", siteComp},
        {form->ParamValues, "ParamValue", QStringLiteral("новое"),
         "select ParamValue from CFG_ParamValues where IdParamValue = :id", value},
    };
    // Each query is edited, posted and read back on the admin connection. The value read must
    // equal the value set.
    for (const Change &c : changes) {
        SCOPED_TRACE(c.query->objectName().toStdString());
        c.query->edit();
        c.query->fieldByName(QString::fromLatin1(c.field))->setValue(c.value);
        c.query->post();
        EXPECT_EQ(sql(QString::fromUtf8(c.check), {c.id}), c.value);
    }

    // Deletes, details first.
    const std::vector<std::pair<TQELADOQuery *, const char *>> deletes{
        {form->ParamValues, "select count(*) from CFG_ParamValues where IdParamValue = :id"},
        {form->SiteComp, "select count(*) from CFG_SiteComponents where IdSiteComp = :id"},
        {form->Sites, "select count(*) from CFG_Sites where IdSite = :id"},
        {form->Params, "select count(*) from CFG_Parameters where IdParameter = :id"},
        {form->Comp, "select count(*) from CFG_SystemComponents where IdComponent = :id"},
    };
    // Ids in the same order as the delete cases, matched by index.
    const int ids[] = {value, siteComp, site, param, comp};
    for (std::size_t i = 0; i < deletes.size(); ++i) {
        SCOPED_TRACE(deletes[i].first->objectName().toStdString());
        deletes[i].first->deleteRecord();
        EXPECT_EQ(number(QString::fromUtf8(deletes[i].second), {ids[i]}), 0);
    }
    // The deleted parameter is gone from the lookup used for values.
    EXPECT_FALSE(LocateFieldValue(form->lkParams, QStringLiteral("IdParameter"), param));
}

TEST_F(AdminWindows, TheParameterDropDownOfASiteComponentListsOnlyItsComponentsParameters)
{
    // Two components, created through their procedure with a null id.
    const int a = number(QStringLiteral("select IdComponent from st_CFG_SystemComponents(null, 'A окна', null, "
                                        "'AdmWinA', null, false, true, 0)"));
    const int b = number(QStringLiteral("select IdComponent from st_CFG_SystemComponents(null, 'B окна', null, "
                                        "'AdmWinB', null, false, true, 0)"));
    // Parameters a-one and a-two belong to A, and b-one to B.
    for (const auto &[component, name] : {std::pair{a, "a-one"}, std::pair{a, "a-two"}, std::pair{b, "b-one"}})
        sql(QStringLiteral("select st_CFG_Parameters(null, :c, :n, null, 0)"), {component, QString::fromLatin1(name)});
    const int site = number(QStringLiteral("select IdSite from st_CFG_Sites(null, 'admwin-filter', null, true, false, 0)"));
    // The site component is for A, so its value editor should offer only A's parameters.
    const int siteComp = number(QStringLiteral("select IdSiteComp from st_CFG_SiteComponents(null, :s, :c, 'A на комплексе', 0)"),
                                {site, a});
    shelltest::TestLogin login(*admin, QStringLiteral("admcfgdrop"));
    const int user = number(QStringLiteral("select IdUser from USR_Users where UserName = :n"), {login.name()});
    // One value of a-one on that site component, owned by the new login's user, for the user
    // column tested below.
    sql(QStringLiteral("insert into CFG_ParamValues (IdParameter, IdSiteComp, IdUser, ParamValue) "
                       "select IdParameter, :sc, :u, 'v' from CFG_Parameters where ParamName = 'a-one'"),
        {siteComp, user});

    auto form = open<TfmCfg>();
    // Switches to the second page and shows the form before positioning.
    form->PageControl->setCurrentIndex(1);
    form->show();
    ASSERT_TRUE(LocateFieldValue(form->Sites, QStringLiteral("IdSite"), site));
    ASSERT_TRUE(LocateFieldValue(form->SiteComp, QStringLiteral("IdSiteComp"), siteComp));
    // The site component positioned on has exactly the one value inserted above.
    ASSERT_EQ(form->ParamValues->recordCount(), 1);
    auto texts = [](QComboBox *combo) {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    };
    {
        // While this editor exists, the parameter lookup is filtered to the component of the
        // current site component, so only a-one and a-two appear.
        std::unique_ptr<QWidget> editor(form->colParamName->createInplaceEditor(form->ParamValuesGrid));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(texts(combo), (QStringList{QStringLiteral("a-one"), QStringLiteral("a-two")}));
        EXPECT_TRUE(form->lkParams->filtered());
    }
    // The editor gone, every parameter is known again (other rows show their names).
    EXPECT_FALSE(form->lkParams->filtered());
    EXPECT_TRUE(LocateFieldValue(form->lkParams, QStringLiteral("ParamName"), QStringLiteral("b-one")));

    // Del in the user's drop-down clears the user.
    EXPECT_FALSE(form->ParamValues->fieldByName(u"UserName")->asString().isEmpty());
    // The model index of row 0 in the user column, used to load and store the editor's data.
    const int column = form->colUserName->index();
    const QModelIndex cell = form->ParamValuesGrid->nodeOfDisplayRow(0).siblingAtColumn(column);
    std::unique_ptr<QWidget> editor(form->colUserName->createInplaceEditor(form->ParamValuesGrid));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    ASSERT_NE(combo, nullptr);
    // Loading the cell puts the row's current user into the combo as a selected item.
    form->colUserName->setInplaceEditorData(combo, cell);
    EXPECT_GE(combo->currentIndex(), 0);
    // The Delete key is sent straight to the combo, and its result is written back through the
    // column.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(combo, &del);
    form->colUserName->setInplaceModelData(combo, const_cast<QAbstractItemModel *>(cell.model()), cell);
    form->ParamValues->post();
    // After the post, the row's IdUser is null on the admin connection.
    EXPECT_TRUE(sql(QStringLiteral("select IdUser from CFG_ParamValues where IdSiteComp = :sc"), {siteComp}).isNull());

    // The editor is destroyed before the form whose grid it was made for, and the form before its
    // rows are deleted.
    editor.reset();
    form.reset();
    // Only the site and the two components are deleted here.
    sql(QStringLiteral("delete from CFG_Sites where IdSite = :s"), {site});
    sql(QStringLiteral("delete from CFG_SystemComponents where IdComponent in (:a, :b)"), {a, b});
}

TEST_F(AdminWindows, ALoginReadsTheConfigurationThroughViewsAndSeesNoOtherUsersValues)
{
    // Two logins, so one user's value can be checked as hidden from the other.
    shelltest::TestLogin login(*admin, QStringLiteral("admcfg"));
    shelltest::TestLogin someoneElse(*admin, QStringLiteral("admcfg_other"));
    const int comp = number(QStringLiteral("select IdComponent from st_CFG_SystemComponents(null, 'C окна', null, "
                                           "'AdmWinC', null, false, true, 0)"));
    const int param = number(QStringLiteral("select IdParameter from st_CFG_Parameters(null, :c, 'secret', null, 0)"), {comp});
    const int site = number(QStringLiteral("select IdSite from st_CFG_Sites(null, 'admwin-login', null, true, false, 0)"));
    const int siteComp = number(QStringLiteral("select IdSiteComp from st_CFG_SiteComponents(null, :s, :c, 'C', 0)"),
                                {site, comp});
    const int other = number(QStringLiteral("select IdUser from USR_Users where UserName = :n"), {someoneElse.name()});
    ASSERT_GT(other, 0);
    const int own = number(QStringLiteral("select IdUser from USR_Users where UserName = :n"), {login.name()});
    ASSERT_GT(own, 0);
    // Three values for one parameter: no user, the other login's user and this login's own user.
    for (const QVariant &user : {QVariant(), QVariant(other), QVariant(own)})
        sql(QStringLiteral("select st_CFG_ParamValues(null, :p, :sc, :u, 'v', 0)"), {param, siteComp, user});

    qv::data::Connection conn;
    shelltest::connect(conn, login.name(), shelltest::TestLogin::password());
    {
        // A data module on the login's connection, alive while the form is open.
        Tdm loginModule(conn);
        auto form = open<TfmCfg>();
        ASSERT_TRUE(form->Comp->active());
        ASSERT_TRUE(LocateFieldValue(form->Sites, QStringLiteral("IdSite"), site));
        ASSERT_TRUE(LocateFieldValue(form->SiteComp, QStringLiteral("IdSiteComp"), siteComp));
        // The login sees two values, the one without a user and its own. The other user's value is
        // absent.
        EXPECT_EQ(form->ParamValues->recordCount(), 2);
        EXPECT_FALSE(LocateFieldValue(form->ParamValues, QStringLiteral("IdUser"), other));
        // Writing needs the operation.
        form->Sites->edit();
        form->Sites->fieldByName(u"SiteDescription")->setValue(QStringLiteral("нельзя"));
        EXPECT_THROW(form->Sites->post(), qv::Exception);
        form->Sites->cancel();
    }
    // A new module on the admin connection replaces the shared one once the login's module is
    // gone.
    module = std::make_unique<Tdm>(*admin);
    sql(QStringLiteral("delete from CFG_Sites where IdSite = :s"), {site});
    sql(QStringLiteral("delete from CFG_SystemComponents where IdComponent = :c"), {comp});
}

TEST_F(AdminWindows, TheWindowsAreRegisteredUnderTheirDescriptions)
{
    // After registration, each window's class is found by its class name.
    RegisterAdministrationForms();
    for (const char *name : {"TfmEvents", "TfmActions", "TfmCfg"})
        EXPECT_NE(GetFormClass(QString::fromLatin1(name)), nullptr) << name;
    // The event log and the operations window keep their toolbar layouts under different keys, and
    // so do the configuration and operations windows.
    EXPECT_NE(TfmEvents::ToolBarKey(), TfmActions::ToolBarKey());
    EXPECT_NE(TfmCfg::ToolBarKey(), TfmActions::ToolBarKey());
    EXPECT_TRUE(TfmActions::ToolBarKey().endsWith(QStringLiteral("Application\\Layout\\fmActions\\ToolBar")));
}

// The event log keeps its toolbar layout under "…\Application\Metadata\ToolBar" and takes it from
// there at the next opening.
TEST_F(AdminWindows, TheEventLogKeepsItsToolbarLayoutUnderTheMetadataKey)
{
    // The key whose Hidden entry is checked after the window closes.
    const QString key = QStringLiteral("Software\\Quorvane\\2.0\\Application\\Metadata\\ToolBar");
    // The key is deleted first, so nothing stored earlier is read back. The leading backslash is
    // added to the path.
    qv::Registry().deleteKey(u'\\' + key);
    {
        auto log = open<TfmEvents>();
        log->InitFromMenu(0, 0, QStringLiteral("Просмотр событий"), -1, QString());
        log->show();
        // Hides the period button. Closing the window stores the layout read below.
        ToolBarButtons::SetHidden(log->ToolBar, {QStringLiteral("aPeriod")});
        log->close();
    }
    const TRegistryIniFile bar(key);
    EXPECT_EQ(bar.ReadString(QStringLiteral("Buttons"), QStringLiteral("Hidden"), QString()),
              QStringLiteral("aPeriod"));
    {
        auto log = open<TfmEvents>();
        log->InitFromMenu(0, 0, QStringLiteral("Просмотр событий"), -1, QString());
        log->show();
        // Events are processed after showing, before the restored buttons are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(ToolBarButtons::Hidden(log->ToolBar), QStringList{QStringLiteral("aPeriod")});
        // Unhiding before closing returns the stored Hidden entry for the event log to empty.
        ToolBarButtons::SetHidden(log->ToolBar, {});
        log->close();
    }
}

TEST_F(AdminWindows, TheConfigurationKeepsItsPartSizesAndEachWindowItsOwnToolbarLayout)
{
    {
        auto form = open<TfmCfg>();
        form->show();
        // Splitter sizes are set and events processed before the close stores them.
        form->CompSplitter->setSizes({150, 300});
        form->SiteSplitter->setSizes({120, 330});
        form->SiteCompSplitter->setSizes({500, 350});
        QCoreApplication::processEvents();
        QAction *extra = form->ToolBar->addAction(QStringLiteral("Ещё"));
        extra->setObjectName(QStringLiteral("aExtra"));
        // Hides an added button. aCustomize is passed as the third argument.
        ToolBarButtons::SetHidden(form->ToolBar, {QStringLiteral("aExtra")}, form->aCustomize);
        form->close();
    }
    // Part sizes are read from the configuration window's Layout section. -1 marks a missing
    // value.
    const TRegistryIniFile ini(ShellText::RegistryRoot() + QStringLiteral("Application\\Layout\\fmCfg"));
    const int comp = ini.ReadInteger(QStringLiteral("Layout"), QStringLiteral("CompGrid"), -1);
    const int site = ini.ReadInteger(QStringLiteral("Layout"), QStringLiteral("SiteGrid"), -1);
    const int values = ini.ReadInteger(QStringLiteral("Layout"), QStringLiteral("ParamValues"), -1);
    // The checks are lower bounds rather than the exact sizes set.
    EXPECT_GT(comp, 100);
    EXPECT_GT(site, 80);
    EXPECT_GT(values, 150);
    {
        auto form = open<TfmCfg>();
        form->InitFromMenu(0, 0, QStringLiteral("Управление конфигурацией"), -1, QString());
        form->show();
        QCoreApplication::processEvents();
        // Two rounds of events run before the sizes are measured.
        QCoreApplication::processEvents();
        // Each restored size may differ from the stored one by up to 8 pixels.
        EXPECT_NEAR(form->CompGrid->height(), comp, 8);
        EXPECT_NEAR(form->SiteGrid->height(), site, 8);
        EXPECT_NEAR(form->ParamValuesPanel->width(), values, 8);
    }
    // The hidden button of one window's toolbar is hidden in no other window's.
    const TRegistryIniFile cfgBar(TfmCfg::ToolBarKey());
    const TRegistryIniFile actionsBar(TfmActions::ToolBarKey());
    const TRegistryIniFile eventsBar(TfmEvents::ToolBarKey());
    // Reads the Hidden entry from a toolbar key, with an empty string when it is missing.
    auto hidden = [](const TRegistryIniFile &bar) {
        return bar.ReadString(QStringLiteral("Buttons"), QStringLiteral("Hidden"), QString());
    };
    EXPECT_EQ(hidden(cfgBar), QStringLiteral("aExtra"));
    // The button hidden in the configuration window is not hidden in the operations or event
    // windows, whose entries stay empty.
    EXPECT_EQ(hidden(actionsBar), QString());
    EXPECT_EQ(hidden(eventsBar), QString());
}
