// The data module against the test database: its shared data sets, settings, menu parameters, icons,
// syntax tags, save listeners, base-type groups, schedules, the debug switch and log, and its caches.

#include "shellfixture.h"

#include "platform/com/comruntime.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/storedproc.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/codeeditor/languages/tqelxmlsynedit.h"
#include "qel_common/data/tqeladoquery.h"
#include "shell/datamodule/iinstancesavelistener.h"
#include "shell/datamodule/tdebuglog.h"

#include "qvtest.h"

#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// The data module on a connection of its own to the test database.
class DmTest : public ::testing::Test {
protected:
    // Each test starts from the registered test forms and the stored test menu. The data module is
    // built last, after the connection is open, so every data set it owns is bound to that open
    // connection.
    void SetUp() override
    {
        RegisterTestForms();
        StoreTestMenu();
        connection.setConnectionString(qvtest::database().connectionString());
        connection.open();
        data = std::make_unique<Tdm>(connection);
    }

    // The fixture owns the connection, not the data module, so a test can close it, reopen it, or
    // reopen it as another login and then see how the data module reacts.
    qv::data::Connection connection;
    std::unique_ptr<Tdm> data;
};

// Logs each notification as mark * 1000 + instance id. For example, listener 2 told about instance
// 5 appends 2005, so one flat list shows both who was told and in what order.
struct Recorder : IInstanceSaveListener {
    QList<int> *log;
    int mark;
    Tdm *dm = nullptr;
    // When set, the listener unregisters itself from inside its own notification, which needs dm
    // to point at the data module; recorders without it leave dm null.
    bool removeSelf = false;
    Recorder(QList<int> *l, int m) : log(l), mark(m) {}
    void InstanceSaved(int IdInstance) override
    {
        log->append(mark * 1000 + IdInstance);
        if (removeSelf)
            dm->RemoveSaveListener(this);
    }
};

} // namespace

TEST_F(DmTest, TheSharedDataSetsOpenOnTheReferenceDatabase)
{
    // One row per shared data set: the parameter to fill before opening, or null when the data set
    // opens without one.
    struct Case {
        qv::data::DataSet *dataSet;
        const char *parameter;
        QVariant value;
    };
    const Case cases[] = {
        {data->stat, nullptr, {}},
        {data->spStatusCor, nullptr, {}},
        {data->spLinks, "IdBaseType", 903},
        {data->spQueue, nullptr, {}},
        {data->InstInSched, "IdInstance", 1},
        {data->spRVFBase, "IdBaseType", 903},
        {data->spRVFDer, "IdBaseType", 903},
        {data->spRVFDisplay, "IdType", 903},
        {data->spSetting, "ParamName", QStringLiteral("Application_Title")},
        {data->spConverter, nullptr, {}},
        {data->spMenuParam, "IdMenuParam", 1},
        {data->spTag, "ClassName", QStringLiteral("TQELSQLSynEdit")},
        {data->spIcons, nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dataSet->objectName().toStdString());
        // Only rows that name a parameter take the static cast to SqlDataSet, so the parameterless
        // rows never depend on the data set's actual type.
        if (c.parameter != nullptr)
            static_cast<qv::data::SqlDataSet *>(c.dataSet)
                ->parameters()
                .paramByName(QString::fromLatin1(c.parameter))
                ->setValue(c.value);
        // Each data set is closed right after its check, so the field checks below and later tests
        // start from inactive data sets.
        EXPECT_NO_THROW(c.dataSet->open());
        c.dataSet->close();
    }
    // Reopened after the loop to check how the module set up its fields: a Russian display label
    // on StatusName and a hidden InstanceStatus.
    data->stat->open();
    EXPECT_EQ(data->stat->fieldByName(u"StatusName")->displayLabel(), QStringLiteral("Статус"));
    EXPECT_FALSE(data->stat->fieldByName(u"InstanceStatus")->visible());
    EXPECT_GT(data->stat->recordCount(), 0);
    // The display list starts with the instance name.
    data->spRVFDisplay->parameters().paramByName(u"IdType")->setValue(903);
    data->spRVFDisplay->open();
    EXPECT_EQ(data->spRVFDisplay->fieldByName(u"Alias")->asString(), QStringLiteral("InstanceName"));
    EXPECT_EQ(data->spRVFDisplay->fieldByName(u"IdAttrib")->asInteger(), -1);
}

TEST_F(DmTest, ServicesAndSchedulesAreWrittenThroughTheirProcedures)
{
    data->spQueue->open();
    data->spSched->open();
    data->spQueue->insert();
    data->spQueue->fieldByName(u"QueueName")->setValue(QStringLiteral("Тестовая служба"));
    // Adding a schedule to a service being inserted saves the service first; the schedule gets its id.
    data->spSched->insert();
    // Inserting the schedule posted the pending service as a side effect. The service is back in
    // browse state and its IdQueue is already assigned when the schedule row starts.
    EXPECT_EQ(data->spQueue->state(), qv::data::DataSetState::Browse);
    const int idQueue = data->spQueue->fieldByName(u"IdQueue")->asInteger();
    EXPECT_GT(idQueue, 0);
    EXPECT_EQ(data->spSched->fieldByName(u"IdQueue")->asInteger(), idQueue);
    EXPECT_EQ(data->spSched->fieldByName(u"Enabled")->asInteger(), 1);
    // A new schedule starts enabled and timed about a day ahead: 86400 seconds, with 60 seconds of
    // slack for the time the test itself takes.
    const qint64 ahead = QDateTime::currentDateTime().secsTo(data->spSched->fieldByName(u"Schedule")->asDateTime());
    EXPECT_NEAR(double(ahead), 86400.0, 60.0);
    data->spSched->fieldByName(u"ScheduleName")->setValue(QStringLiteral("Ночной запуск"));
    data->spSched->post();
    // Posting gives the schedule its own id, and the count through the admin view confirms that
    // exactly one schedule row was stored for the new service.
    EXPECT_GT(data->spSched->fieldByName(u"IdSchedule")->asInteger(), 0);
    EXPECT_EQ(AdminScalar(QStringLiteral("select count(*) from vw_CFG_QueueSchedules where IdQueue = %1").arg(idQueue))
                  .toInt(),
              1);
    data->spSched->close();
    data->spQueue->close();
}

TEST_F(DmTest, SettingsAndMenuParameters)
{
    // A setting name that does not exist yields an empty string rather than an error.
    EXPECT_EQ(data->GetPublisherSetting(QStringLiteral("Application_Title")), QStringLiteral("Тестовое пространство"));
    EXPECT_EQ(data->GetPublisherSetting(QStringLiteral("NoSuchSetting")), QString());
    // The menu parameter is inserted through the admin connection and its generated id is read
    // back, so the lookup below goes by a real id.
    const int id = AdminScalar(QStringLiteral("insert into APP_MenuParams (ParamName, ParamValue) "
                                              "values ('Адрес', 'http://example.org/') returning IdMenuParam"))
                       .toInt();
    EXPECT_EQ(data->GetMenuParamValue(id), QStringLiteral("http://example.org/"));
    // An id 1000 past the new one is expected to be absent and yields an empty string; the lookup
    // data set is left closed afterwards.
    EXPECT_EQ(data->GetMenuParamValue(id + 1000), QString());
    EXPECT_FALSE(data->spMenuParam->active());
    // 0 never reaches the database: it answers even without a connection.
    connection.close();
    EXPECT_EQ(data->GetMenuParamValue(0), QString());
}

TEST_F(DmTest, ConverterSettingsAreReadOnceAsSections)
{
    // Replaces every parameter of the converter component with the given rows. Each row is the SQL
    // text of a name and a default value, so an empty list simply clears the component's
    // parameters.
    auto store = [](const QStringList &rows) {
        AdminExec(QStringLiteral("delete from CFG_Parameters where IdComponent = "
                                 "(select IdComponent from CFG_SystemComponents where ComponentAlias = 'RVFConverter')"));
        for (const QString &row : rows)
            AdminExec(QStringLiteral("insert into CFG_Parameters (IdComponent, ParamName, DefaultValue) select "
                                     "IdComponent, %1 from CFG_SystemComponents where ComponentAlias = 'RVFConverter'")
                          .arg(row));
    };
    // With the switch written as 'Yes' no sections come back at all, while the lower-case 'yes'
    // further down does produce them.
    store({"'rvf2htmlconvert', 'Yes'", "'A', '1'"});
    EXPECT_TRUE(data->GetConverterSettings().isEmpty());

    store({"'rvf2htmlconvert', 'yes'", "'A', '1'", "'A', '2'", "'B', '3'"});
    // The rows changed in the database, but the result read before is kept until DropCaches runs.
    EXPECT_TRUE(data->GetConverterSettings().isEmpty()) << "read once, until the caches go";
    data->DropCaches();
    // Sections come out in name order, not insert order. The two values of the repeated name A sit
    // under one header: A with 1 and 2, then B, then the switch itself.
    EXPECT_EQ(data->GetConverterSettings(),
              (QStringList{"[A]", "1", "2", "[B]", "3", "[rvf2htmlconvert]", "yes"}));
    // Clears the component's parameters again so later tests see none.
    store({});
}

TEST_F(DmTest, IconImagesLeaveOutPicturesThatCannotBeRead)
{
    // Only the readable pictures become images. IconIds maps each kept image's list index to its
    // icon id as index=id, and the data set is closed again after loading.
    data->LoadIconImages();
    EXPECT_EQ(data->LImages.Count(), 2);
    EXPECT_EQ(data->LImages.Size(), QSize(32, 32));
    EXPECT_EQ(data->IconIds, (QStringList{"0=101", "1=102"}));
    EXPECT_FALSE(data->spIcons->active());
}

TEST_F(DmTest, SyntaxTagsReachEveryCodeEditorButThoseInsideEditors)
{
    // One tag for each editor class, so each editor can be checked for receiving only its own
    // class's tags.
    AdminExec(QStringLiteral("insert into APP_SyntaxTags (ClassName, TagName, TagText, TagHint) values "
                             "('TQELXMLSynEdit', 'xmltag', '<x/>', 'Тег'), ('TQELSQLSynEdit', 'sqltag', 'select', 'Запрос')"));
    // The XML editor sits in a frame on a tab page, the SQL editor sits directly under the root,
    // and a second XML editor sits inside the SQL editor. LoadSyntaxTags is handed only the root
    // widget.
    QWidget root;
    auto *tabs = new QTabWidget(&root);
    auto *page = new QWidget;
    tabs->addTab(page, QStringLiteral("Страница"));
    auto *panel = new QFrame(page);
    auto *xml = new TQELXMLSynEdit(panel);
    auto *sql = new TQELSQLSynEdit(&root);
    auto *inner = new TQELXMLSynEdit(sql);
    data->LoadSyntaxTags(&root);
    // Tags go by editor class: the XML editor gets only the XML tag, and the editor nested inside
    // another editor gets none.
    EXPECT_GE(xml->Templates().IndexOf(QStringLiteral("xmltag")), 0);
    EXPECT_LT(xml->Templates().IndexOf(QStringLiteral("sqltag")), 0);
    EXPECT_GE(sql->Templates().IndexOf(QStringLiteral("sqltag")), 0);
    EXPECT_LT(inner->Templates().IndexOf(QStringLiteral("xmltag")), 0);
    EXPECT_FALSE(data->spTag->active());
}

TEST_F(DmTest, SaveListenersAreToldInRegistrationOrder)
{
    QList<int> log;
    Recorder a(&log, 1), b(&log, 2), c(&log, 3);
    b.dm = data.get();
    b.removeSelf = true;
    // Registered in the order a, b, c; b removes itself during the first round.
    data->AddSaveListener(&a);
    data->AddSaveListener(&b);
    data->AddSaveListener(&c);
    data->NotifyInstanceSaved(5);
    data->NotifyInstanceSaved(6);
    // In the first round c is still told about instance 5 after b removed itself, and for instance
    // 6 only a and c remain.
    EXPECT_EQ(log, (QList<int>{1005, 2005, 3005, 1006, 3006}));
    data->RemoveSaveListener(&a);
    data->RemoveSaveListener(&c);
    // The list is empty after removing only a and c, which shows that b's removal from inside its
    // own callback took effect.
    EXPECT_TRUE(data->SaveListeners.isEmpty());
}

TEST_F(DmTest, BaseTypeGroupsAreInsertedRenamedAndDeleted)
{
    // The third argument selects the action: 0 inserts and returns the new id, 1 renames the given
    // group and returns its id, and 2 deletes it.
    const int id = data->ModifyBaseTypeGroup(0, QStringLiteral("Группа"), 0);
    EXPECT_GT(id, 0);
    EXPECT_EQ(data->ModifyBaseTypeGroup(id, QStringLiteral("Новое имя"), 1), id);
    EXPECT_EQ(AdminScalar(QStringLiteral("select BaseTypeGroupName from MD_BaseTypeGroups where IdBaseTypeGroup = %1")
                              .arg(id))
                  .toString(),
              QStringLiteral("Новое имя"));
    data->ModifyBaseTypeGroup(id, QStringLiteral("Новое имя"), 2);
    EXPECT_EQ(AdminScalar(QStringLiteral("select count(*) from MD_BaseTypeGroups where IdBaseTypeGroup = %1").arg(id))
                  .toInt(),
              0);
}

TEST_F(DmTest, TheDebugSwitchIsTheFirstArgumentInAnyCase)
{
    struct Case {
        QStringList arguments;
        bool debug;
    };
    // The switch counts only as the first argument after the program name, matched as a whole word
    // in any case. A later DEBUG or the longer word debugger does not count.
    const Case cases[] = {
        {{"qvclient", "debug"}, true},  {{"qvclient", "Debug"}, true}, {{"qvclient", "DEBUG"}, true},
        {{"qvclient", "x", "DEBUG"}, false}, {{"qvclient"}, false},     {{"qvclient", "debugger"}, false},
    };
    for (const Case &c : cases) {
        // The lambda captures the loop's case by reference; it is replaced below before the module
        // is asked again, once that case is gone.
        data->CommandLine = [&] { return c.arguments; };
        EXPECT_EQ(data->IsDebugMode(), c.debug) << c.arguments.join(u' ').toStdString();
    }
    // Outside debug mode nothing is logged.
    data->CommandLine = [] { return QStringList{QStringLiteral("qvclient")}; };
    data->WriteDebugLog(QStringLiteral("a"), QStringLiteral("b"));
    // Outside debug mode the log object is never created.
    EXPECT_EQ(data->DebugLog, nullptr);
}

TEST(DebugLog, KeepsTheNewestThousandLinesFirst)
{
    QTemporaryDir dir;
    TDebugLog log(dir.filePath(QStringLiteral("qvclient.log")));
    // 1001 entries are written, one over the limit, so the oldest entry must be dropped.
    for (int i = 1; i <= 1001; ++i)
        log.Write(QStringLiteral("N"), QString::number(i));
    QFile file(log.FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each line holds tab-separated fields: the name, the time, then the text.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1000);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("N\t")));
    // Newest first: the first line is entry 1001 and the last is entry 2, so entry 1 is the one
    // that was dropped.
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("\t1001")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("\t2")));
    EXPECT_EQ(lines.first().split(u'\t').at(1).size(), 12);  // hh:nn:ss.zzz
}

TEST(DebugLog, TheDebugFolderIsOneThatCanBeWritten)
{
    // DebugFolder is static and must name an existing folder that the process can write to.
    const QFileInfo folder(Tdm::DebugFolder());
    EXPECT_TRUE(folder.isDir());
    EXPECT_TRUE(folder.isWritable());
}

TEST_F(DmTest, CachesGoWhenTheConnectionLeadsToAnotherUser)
{
    // The login carries the process id, so concurrent test runs each create their own user.
    const QString login = QStringLiteral("qvshell_%1").arg(QCoreApplication::applicationPid());
    // The role is created only when it is missing, so repeated runs do not fail on a duplicate.
    AdminExec(QStringLiteral("insert into USR_Roles (RoleName) select 'Оболочка' "
                             "where not exists (select 1 from USR_Roles where RoleName = 'Оболочка')"));
    AdminExec(QStringLiteral("select qv_create_user('%1', 'Secret-1', array['Оболочка'])").arg(login));
    // The user is dropped in a destructor, so the drop runs even when an ASSERT below leaves the
    // test early.
    struct DropUser {
        QString login;
        ~DropUser() { AdminExec(QStringLiteral("select qv_drop_user('%1')").arg(login)); }
    } drop{login};

    // The first call is made on the fixture's own login. The icons and the open stat data set are
    // what a later drop must clear.
    data->ConnectionOpened();
    data->LoadIconImages();
    data->stat->open();
    ASSERT_EQ(data->LImages.Count(), 2);
    // The same database and user again: the caches stay.
    connection.close();
    connection.open();
    data->ConnectionOpened();
    EXPECT_EQ(data->LImages.Count(), 2);

    bool dropped = false;
    // A cache registered through AddCache is dropped by calling the given function; the flag shows
    // whether it ran.
    data->AddCache([&] { dropped = true; });
    data->stat->open();
    connection.close();
    // Reopened as the new login, so the connection now leads to another user.
    connection.open(login, QStringLiteral("Secret-1"));
    // stat is opened on the new connection before ConnectionOpened, so the drop also has to close
    // a data set that is active at that moment.
    data->stat->open();
    data->ConnectionOpened();
    EXPECT_TRUE(dropped);
    // After the drop the images, the icon ids, the stat data set and the converter settings are
    // all gone.
    EXPECT_EQ(data->LImages.Count(), 0);
    EXPECT_TRUE(data->IconIds.isEmpty());
    EXPECT_FALSE(data->stat->active());
    EXPECT_EQ(data->ConverterSettings, nullptr);
}

TEST_F(DmTest, TheBaseTypeExchangeGoesThroughTheDataModule)
{
    QTemporaryDir dir;
    // The class registry file is redirected into the temporary folder through this variable, and
    // the variable is removed at the end of the test.
    qputenv("QV_CLASS_REGISTRY_FILE", dir.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
    ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), qv::com::S_OK);
    QString xml;
    // The data module returns the exchange XML through the output argument, and the test type's
    // name must appear in it.
    data->GetBaseTypeXML(903, xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("ShellTestType"))) << xml.toStdString();
    qunsetenv("QV_CLASS_REGISTRY_FILE");
}
