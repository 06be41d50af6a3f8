// The moderation frame base with a frame of two levels (categories and sections), against the tests'
// forum server on 127.0.0.1.

#include "cards/framework/controlclassrows.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "cards/moderation/tfrmzrxmlbasetree.h"
#include "cards/moderation/tzrxmlrpccontrol.h"
#include "cards/scripting/zrscriptimports.h"
#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/gridlevels.h"
#include "platform/pascalscript/scriptclass.h"
#include "platform/pascalscript/scripthost.h"
#include "platform/registry/registry.h"
#include "qel_common/ui/messageboxes.h"

#include "forumserverfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Test frame of two levels, categories as master and sections as detail, each held in a
// TArrayDataSet with cached updates; levels and pages are added before Init is called.
class TestForumFrame : public TfrmZRXMLBaseTree {
public:
    TArrayDataSet Categories;
    TArrayDataSet Sections;

    explicit TestForumFrame(QWidget *parent = nullptr) : TfrmZRXMLBaseTree(parent)
    {
        // Tags 0 and 1 give each data set its level index; only sections carry the category key
        // field.
        setupList(Categories, QStringLiteral("Categories"), 0, false);
        setupList(Sections, QStringLiteral("Sections"), 1, true);
        // Categories are added first, so level 0 is the master of level 1, as the grid test
        // expects with master(1) == 0.
        AddLevel(&Categories);
        AddLevel(&Sections);
        // One page per level in the same order, each with an edTitle line edit that a new record
        // focuses.
        for (const QString &caption : {QStringLiteral("Категории"), QStringLiteral("Разделы")}) {
            auto *page = new QWidget;
            auto *label = new QLabel(QStringLiteral("Заголовок"), page);
            label->move(8, 12);
            auto *title = new QLineEdit(page);
            title->setObjectName(QStringLiteral("edTitle"));
            title->setGeometry(100, 8, 300, 24);
            // Pages already holds one tab while the second is built, so only the sections page
            // gets a memo, at y 40 and 48 high; the panel height check later depends on it.
            if (Pages->count() == 1) {
                auto *text = new QPlainTextEdit(page);
                text->setGeometry(100, 40, 300, 48);
            }
            Pages->addTab(page, caption);
        }
        // Init runs last, after both levels and both pages exist.
        Init();
    }
    int GetDataSetCount() const override { return 2; }
    // Indexes outside 0..1 give nullptr.
    TArrayDataSet *GetDataSet(int index) const override
    {
        return const_cast<TArrayDataSet *>(index == 0 ? &Categories : index == 1 ? &Sections : nullptr);
    }
    // After the base load, an empty key with value 0 loads all categories; sections are loaded per
    // category key through LoadRows.
    void LoadTopLevel() override
    {
        TfrmZRXMLBaseTree::LoadTopLevel();
        LoadRows(&Categories, QString(), 0);
    }
    int refreshes = 0;

private:
    // Cached updates keep edits local until ApplyAll or ApplyUpdates; OnGetArray supplies an empty
    // row set.
    static void setupList(TArrayDataSet &ds, const QString &name, int tag, bool withCategory)
    {
        ds.setObjectName(name);
        ds.setProperty("Tag", tag);
        ds.setArrayTypeName(QStringLiteral("ArrayOfVarinatArray"));
        ds.setCachedUpdates(true);
        new qv::data::Field(&ds, QStringLiteral("id"), qv::data::FieldType::Integer);
        new qv::data::Field(&ds, QStringLiteral("title"), qv::data::FieldType::String, 200);
        if (withCategory)
            new qv::data::Field(&ds, QStringLiteral("category"), qv::data::FieldType::Integer);
        ds.OnGetArray = [](TArrayDataSet *) { return std::make_shared<TVariantRows>(); };
    }
};

// Card control that builds TestForumFrame as its frame; Forum() casts Frame() back to reach the
// data sets and the timer.
class TTestForumControl : public TZRXMLRPCControl {
    Q_OBJECT
public:
    using TZRXMLRPCControl::TZRXMLRPCControl;
    TControlClass GetControlClass() const override { return &ControlClassOf<TestForumFrame>; }
    TestForumFrame *Forum() const { return static_cast<TestForumFrame *>(Frame()); }
};

} // namespace

TEST(TfrmZRXMLBaseTree, NewCategoryAndSectionSentMasterFirst)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    TestForumFrame frame;
    // Url must be set before Refresh, which loads the categories through listCategories.
    frame.Url = server.url();
    int changes = 0;
    frame.OnChange = [&] { ++changes; };
    frame.Refresh();
    EXPECT_TRUE(frame.Loaded);
    EXPECT_EQ(frame.Categories.recordCount(), 0);

    frame.Categories.append();
    frame.Categories.fieldByName(u"title")->setValue(QStringLiteral("Новая"));
    frame.Categories.post();
    // New rows take descending negative ids from one counter shared by both levels: the category
    // gets -1, the next section -2.
    EXPECT_EQ(frame.Categories.fieldByName(u"id")->value().toInt(), -1);
    frame.Sections.append();
    EXPECT_EQ(frame.Sections.fieldByName(u"id")->value().toInt(), -2);
    // A new section takes the focused category's temporary id as its key.
    EXPECT_EQ(frame.Sections.fieldByName(u"category")->value().toInt(), -1);
    frame.Sections.fieldByName(u"title")->setValue(QStringLiteral("Раздел"));
    frame.Sections.post();
    // An inserted row deleted before saving sends nothing.
    frame.Sections.append();
    frame.Sections.post();
    frame.Sections.deleteRecord();
    EXPECT_TRUE(frame.HasPendingChanges());
    EXPECT_GT(changes, 0);

    // ApplyAll sends the master insert first and sends the section with the category's real id in
    // place of -1; the counter goes back to 0.
    frame.ApplyAll();
    EXPECT_FALSE(frame.HasPendingChanges());
    EXPECT_EQ(frame.NextNewId, 0);
    // Exactly one addSection: the deleted insert sent nothing.
    EXPECT_EQ(server.methods(), (QStringList{QStringLiteral("listCategories"), QStringLiteral("addCategory"),
                                             QStringLiteral("addSection")}));
    const int categoryId = frame.Categories.fieldByName(u"id")->value().toInt();
    EXPECT_GT(categoryId, 0);
    EXPECT_TRUE(server.body(QStringLiteral("addSection"))
                    .contains(QStringLiteral("<name>category</name><value><int>%1</int>").arg(categoryId)));
}

TEST(TfrmZRXMLBaseTree, LoadFaultShownAndTimerRules)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    QStringList shown;
    // Message boxes are captured instead of shown; the previous handler is restored at the end.
    const MessageBoxHandler previous = SetMessageBoxHandler([&](MessageBoxKind, const QString &text, const QString &) {
        shown << text;
        return 0;
    });
    TestForumFrame frame;
    frame.Url = server.url();
    {
        // test.setFault makes the server answer listCategories with fault code 5 and that string.
        qv::XmlRpcCall c;
        c.url = server.url();
        c.methodName = QStringLiteral("test.setFault");
        c.params = {qv::XmlRpcValue::fromString(QStringLiteral("listCategories")), qv::XmlRpcValue::fromInt(5),
                    qv::XmlRpcValue::fromString(QStringLiteral("Нет доступа"))};
        c.Execute();
    }
    frame.Refresh();
    ASSERT_EQ(shown.size(), 1);
    // The message joins a fixed prefix, a bare \r, then the code and the string separated by \r\n.
    EXPECT_EQ(shown[0], QStringLiteral("При загрузке данных возникли ошибки:\rfaultCode = 5\r\nfaultString = Нет доступа"));
    // BusyCount returns to 0 even after a failed load.
    EXPECT_EQ(frame.BusyCount, 0);

    // Interval 0: no timer.
    frame.SetRefreshInterval(0);
    EXPECT_FALSE(frame.Timer1->isActive());
    // The interval is in seconds: 3 becomes a 3000 ms timer, as checked further down.
    frame.SetRefreshInterval(3);
    EXPECT_TRUE(frame.Timer1->isActive());
    EXPECT_EQ(frame.RefreshInterval(), 3);

    // The timer's tick with pending changes or while busy does not reload.
    const int before = server.methods().size();
    // An appended row is a pending change, so the tick must not reload.
    frame.Categories.append();
    frame.Categories.post();
    QMetaObject::invokeMethod(frame.Timer1, "timeout", Qt::DirectConnection);
    EXPECT_EQ(server.methods().size(), before);
    frame.Categories.deleteRecord();
    // ApplyUpdates on the data set itself clears the appended-and-deleted row with no request
    // counted here.
    frame.Categories.ApplyUpdates();
    ASSERT_FALSE(frame.HasPendingChanges());
    // Being busy alone also blocks the reload.
    frame.BusyCount = 1;
    QMetaObject::invokeMethod(frame.Timer1, "timeout", Qt::DirectConnection);
    EXPECT_EQ(server.methods().size(), before);
    frame.BusyCount = 0;
    // Idle and without changes, a tick sends one listCategories.
    QMetaObject::invokeMethod(frame.Timer1, "timeout", Qt::DirectConnection);
    EXPECT_EQ(server.methods().size(), before + 1);
    EXPECT_TRUE(frame.Timer1->isActive());

    // A timed refresh that fails (an answer that is no XML-RPC) leaves the timer running for the next.
    {
        // test.rawNext makes the next listCategories answer with text that is not XML-RPC.
        qv::XmlRpcCall c;
        c.url = server.url();
        c.methodName = QStringLiteral("test.rawNext");
        c.params = {qv::XmlRpcValue::fromString(QStringLiteral("listCategories")),
                    qv::XmlRpcValue::fromString(QStringLiteral("no answer"))};
        c.Execute();
    }
    // The failure leaves the tick as qv::Exception, yet BusyCount is back to 0 and the timer keeps
    // its 3000 ms interval.
    EXPECT_THROW(QMetaObject::invokeMethod(frame.Timer1, "timeout", Qt::DirectConnection), qv::Exception);
    EXPECT_EQ(frame.BusyCount, 0);
    EXPECT_TRUE(frame.Timer1->isActive());
    EXPECT_EQ(frame.Timer1->interval(), 3000);
    QMetaObject::invokeMethod(frame.Timer1, "timeout", Qt::DirectConnection);
    // Counting from before: +1 from the good tick, +2 from the failed one, +3 from this one.
    EXPECT_EQ(server.methods().size(), before + 3);
    EXPECT_TRUE(frame.Timer1->isActive());
    SetMessageBoxHandler(previous);
}

TEST(TfrmZRXMLBaseTree, SaveFaultShownAndNotRetried)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    QStringList shown;
    const MessageBoxHandler previous = SetMessageBoxHandler([&](MessageBoxKind, const QString &text, const QString &) {
        shown << text;
        return 0;
    });
    TestForumFrame frame;
    frame.Url = server.url();
    frame.Refresh();
    qv::XmlRpcCall c;
    c.url = server.url();
    c.methodName = QStringLiteral("test.setFault");
    // addCategory will now be answered with fault code 8.
    c.params = {qv::XmlRpcValue::fromString(QStringLiteral("addCategory")), qv::XmlRpcValue::fromInt(8),
                qv::XmlRpcValue::fromString(QStringLiteral("Имя занято"))};
    c.Execute();
    frame.Categories.append();
    frame.Categories.fieldByName(u"title")->setValue(QStringLiteral("Дубль"));
    frame.Categories.post();
    // The fault is shown once and the insert is not retried: nothing stays pending, yet the row
    // keeps id -1 and its title.
    frame.ApplyAll();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("При сохранении данных возникли ошибки:\rfaultCode = 8\r\nfaultString = Имя занято"));
    // The record keeps its local values and no longer counts as pending.
    EXPECT_FALSE(frame.HasPendingChanges());
    EXPECT_EQ(frame.Categories.fieldByName(u"id")->value().toInt(), -1);
    EXPECT_EQ(frame.Categories.fieldByName(u"title")->value().toString(), QStringLiteral("Дубль"));
    EXPECT_EQ(frame.BusyCount, 0);
    SetMessageBoxHandler(previous);
}

TEST(TfrmZRXMLBaseTree, LevelsPagesAndEditActions)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    // Each seed row gives id, title, key field name and key value; categories have no key.
    server.seed(QStringLiteral("categories"), {{1, QStringLiteral("Общие"), {}, 0}, {2, QStringLiteral("Техника"), {}, 0}});
    server.seed(QStringLiteral("sections"), {{11, QStringLiteral("Новости"), QStringLiteral("category"), 1},
                                             {12, QStringLiteral("Флуд"), QStringLiteral("category"), 1},
                                             {21, QStringLiteral("Железо"), QStringLiteral("category"), 2}});
    TestForumFrame frame;
    frame.resize(640, 480);
    frame.Url = server.url();
    frame.Refresh();
    // LoadRows appends the sections of one category key; keys already loaded are remembered, so
    // the third call makes no request.
    frame.LoadRows(&frame.Sections, QStringLiteral("category"), 1);
    frame.LoadRows(&frame.Sections, QStringLiteral("category"), 2);
    // A section key already loaded is not asked again.
    frame.LoadRows(&frame.Sections, QStringLiteral("category"), 2);
    EXPECT_EQ(server.methods().count(QStringLiteral("listSections")), 2);
    ASSERT_EQ(frame.Grid->levelCount(), 2);
    EXPECT_EQ(frame.Grid->master(1), 0);
    // Both loads together hold 3 sections, all in one data set.
    EXPECT_EQ(frame.Sections.recordCount(), 3);

    // The detail view shows the sections of the focused category only.
    frame.Categories.locate(QStringLiteral("id"), 1);
    EXPECT_EQ(frame.Grid->view(1)->recordCount(), 2);
    int moves = 0;
    // Counts only master moves at level 0; one locate gives one signal.
    QObject::connect(frame.Grid, &qv::grid::GridLevels::masterRecordChanged, [&](int level) { moves += level == 0; });
    frame.Categories.locate(QStringLiteral("id"), 2);
    EXPECT_EQ(frame.Grid->view(1)->recordCount(), 1);
    EXPECT_EQ(moves, 1);
    // The card view text lists the fields of the filtered records only.
    frame.Grid->setCardView(1, true);
    EXPECT_TRUE(frame.Grid->cardView(1));
    EXPECT_TRUE(frame.Grid->cardText(1).contains(QStringLiteral("title: Железо")));
    EXPECT_FALSE(frame.Grid->cardText(1).contains(QStringLiteral("Новости")));
    frame.Grid->setCardView(1, false);

    // The focused view chooses the page; an index outside the pages leaves none active.
    EXPECT_EQ(frame.ActivePageIndex(), 0);
    EXPECT_EQ(frame.FocusedDataSet(), &frame.Categories);
    // Focusing level 1 switches the page to 1 and FocusedDataSet to sections.
    frame.Grid->setFocusedLevel(1);
    EXPECT_EQ(frame.ActivePageIndex(), 1);
    EXPECT_EQ(frame.Pages->currentIndex(), 1);
    EXPECT_EQ(frame.FocusedDataSet(), &frame.Sections);
    // Index 7 lies outside the two pages: no page is active and the page control is hidden.
    frame.SetActivePage(7);
    EXPECT_EQ(frame.ActivePageIndex(), -1);
    EXPECT_TRUE(frame.Pages->isHidden());
    frame.SetActivePage(1);

    // Save and cancel act on the focused view's data set while it is edited.
    EXPECT_FALSE(frame.aPost->isEnabled());
    frame.Sections.edit();
    frame.Sections.fieldByName(u"title")->setValue(QStringLiteral("Видеокарты"));
    EXPECT_TRUE(frame.aPost->isEnabled());
    EXPECT_TRUE(frame.aCancel->isEnabled());
    // Post returns to Browse, but with cached updates the change stays pending.
    frame.aPost->trigger();
    EXPECT_EQ(frame.Sections.state(), qv::data::DataSetState::Browse);
    EXPECT_FALSE(frame.aPost->isEnabled());
    EXPECT_TRUE(frame.HasPendingChanges());
    frame.Sections.edit();
    frame.Sections.fieldByName(u"title")->setValue(QStringLiteral("Мусор"));
    // Cancel restores the last posted value.
    frame.aCancel->trigger();
    EXPECT_EQ(frame.Sections.fieldByName(u"title")->value().toString(), QStringLiteral("Видеокарты"));

    // The edit panel fits the page's lowest control (memos two lines high), growing only.
    frame.SetActivePage(1);
    // With a line height of 24, the memo starting at y 40 counts as two lines, plus 10, so the
    // panel is at least 40 + 48 + 10 = 98.
    const int line = QLineEdit().sizeHint().height();
    EXPECT_GE(frame.Panel1->minimumHeight(), 40 + 2 * line + 10);
    // Once shown and laid out, the actual panel height must not fall below its minimum.
    frame.show();
    QApplication::processEvents();
    EXPECT_GE(frame.Panel1->height(), frame.Panel1->minimumHeight());

    // A new record puts the focus on the page's first control.
    frame.SetActivePage(0);
    // The window is activated so that QApplication::focusWidget follows the focus changes below.
    frame.activateWindow();
    frame.Grid->view(0)->setFocus();
    // Appending moves the focus from the grid to the page's edTitle.
    frame.Categories.append();
    EXPECT_EQ(QApplication::focusWidget(), frame.Pages->widget(0)->findChild<QLineEdit *>(QStringLiteral("edTitle")));
    frame.Categories.cancel();

    // A screenshot is saved only when QV_SCREENSHOTS names a folder, which is created if missing.
    const QString folder = qEnvironmentVariable("QV_SCREENSHOTS");
    if (!folder.isEmpty()) {
        frame.Categories.locate(QStringLiteral("id"), 1);
        QDir().mkpath(folder);
        frame.grab().save(folder + QStringLiteral("/xmlrpc_frame.png"));
    }
}

TEST(TfrmZRXMLBaseTree, TimerDuringASlowSaveLeavesTheDataSetsOpen)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    TestForumFrame frame;
    frame.Url = server.url();
    frame.Refresh();
    frame.Categories.append();
    frame.Categories.fieldByName(u"title")->setValue(QStringLiteral("Медленная"));
    frame.Categories.post();
    // The server holds its addCategory answer for 0.6 s.
    server.call(QStringLiteral("test.delayNext"), {qv::XmlRpcValue::fromString(QStringLiteral("addCategory")),
                                                   qv::XmlRpcValue::fromDouble(0.6)});
    // The blocking wait lets timers run: the refresh tick comes while addCategory is under way.
    int busyAtTick = -1;
    // Fires at 150 ms, inside the 0.6 s wait, because the blocking call keeps timer events
    // running.
    QTimer::singleShot(150, &frame, [&] {
        busyAtTick = frame.BusyCount;
        QMetaObject::invokeMethod(frame.Timer1, "timeout", Qt::DirectConnection);
    });
    frame.ApplyAll();
    // BusyCount above 0 at the tick makes it skip: no listCategories follows addCategory, and the
    // data set stays open with its one row and a real id.
    EXPECT_GT(busyAtTick, 0);
    EXPECT_EQ(server.methods(), (QStringList{QStringLiteral("listCategories"), QStringLiteral("addCategory")}));
    EXPECT_EQ(frame.Categories.recordCount(), 1);
    EXPECT_GT(frame.Categories.fieldByName(u"id")->value().toInt(), 0);
}

namespace {

// Registers the standard control classes and the test control by its meta-object, so
// FormTextReader can create TTestForumControl from its class name.
class XmlRpcControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::registerControlClasses();
        zrobj::RegisterClassOnly(TTestForumControl::staticMetaObject, zrobj::CardFactory<TTestForumControl>());
    }
};

} // namespace

TEST_F(XmlRpcControl, SettingsInTheLayoutAndTheCardsCalls)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    server.seed(QStringLiteral("categories"), {{1, QStringLiteral("Общие"), {}, 0}});
    qv::Panel root;
    root.setName(QStringLiteral("pRoot"));
    root.setBounds(0, 0, 640, 480);
    // zrPlain keeps all defaults; its block in the written text must omit every default-valued
    // setting.
    auto *plain = TZRComponent::Create<TTestForumControl>(&root);
    plain->setName(QStringLiteral("zrPlain"));
    auto *control = TZRComponent::Create<TTestForumControl>(&root);
    control->setName(QStringLiteral("zrForum"));
    // Settings set on the control reach its frame: Url and the refresh interval are read back from
    // Forum().
    control->SetUrl(server.url());
    control->SetBasicAuthentication(true);
    control->SetUserName(QStringLiteral("moder"));
    control->SetPassword(QStringLiteral("s3cret"));
    control->SetRefreshAfterSave(true);
    control->SetRefreshInterval(7);
    EXPECT_EQ(control->Forum()->Url, server.url());
    EXPECT_EQ(control->Forum()->RefreshInterval(), 7);

    const QString text = qv::FormTextWriter::write(root);
    // The forum block runs from its object line to the end; the plain block is cut between the two
    // object lines, so zrPlain must be written first, as it was created.
    const QString forumBlock = text.mid(text.indexOf(QLatin1String("object zrForum")));
    for (const QString &expected :
         {QStringLiteral("url = '%1'").arg(server.url()), QStringLiteral("BasicAuthentication = True"),
          QStringLiteral("UserName = 'moder'"), QStringLiteral("Password = 's3cret'"),
          QStringLiteral("RefreshAfterSave = True"), QStringLiteral("RefreshInterval = 7")})
        EXPECT_TRUE(forumBlock.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    const QString plainBlock = text.mid(text.indexOf(QLatin1String("object zrPlain")), text.indexOf(QLatin1String("object zrForum")) - text.indexOf(QLatin1String("object zrPlain")));
    for (const char *absent : {"BasicAuthentication", "RefreshAfterSave", "RefreshInterval", "AttribAlias"})
        EXPECT_FALSE(plainBlock.contains(QLatin1String(absent))) << absent << "\n" << text.toStdString();

    qv::Panel copy;
    qv::FormTextReader::read(copy, text);
    // Reading the text and writing it again must give the identical text.
    EXPECT_EQ(qv::FormTextWriter::write(copy), text);
    auto *read = qobject_cast<TTestForumControl *>(copy.findComponent(QStringLiteral("zrForum")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Forum()->Url, server.url());
    EXPECT_TRUE(read->Forum()->BasicAuthentication);
    EXPECT_EQ(read->Forum()->UserName, QStringLiteral("moder"));
    EXPECT_EQ(read->Forum()->Password, QStringLiteral("s3cret"));
    EXPECT_TRUE(read->RefreshAfterSave());
    // The interval 7 read from the text starts the frame's timer.
    EXPECT_TRUE(read->Forum()->Timer1->isActive());

    // An empty url loads nothing and says so.
    {
        QStringList shown;
        const MessageBoxHandler previous =
            SetMessageBoxHandler([&](MessageBoxKind, const QString &text, const QString &) {
                shown << text;
                return 0;
            });
        // With no url, UpdateFinished shows one load error and still marks the frame Loaded,
        // without any request.
        plain->UpdateFinished();
        SetMessageBoxHandler(previous);
        EXPECT_EQ(shown, QStringList{QStringLiteral("При загрузке данных возникли ошибки:\rНе задан адрес сервера: "
                                                    "укажите свойство url компонента или настройку ForumHost.")});
    }
    EXPECT_TRUE(plain->Forum()->Loaded);
    EXPECT_TRUE(server.methods().isEmpty());

    // The card's calls: loading when the card has loaded, sending after it saved, reloading on request.
    control->SetBasicAuthentication(false);
    control->SetRefreshInterval(0);
    int changes = 0;
    control->OnChanged = [&](TZRBaseControl *) { ++changes; };
    // UpdateFinished loads the top level once; a freshly loaded control is not modified.
    control->UpdateFinished();
    EXPECT_EQ(server.methods(), QStringList{QStringLiteral("listCategories")});
    EXPECT_EQ(control->Forum()->Categories.recordCount(), 1);
    EXPECT_FALSE(control->GetModified());
    EXPECT_EQ(control->FocusedDataSet(), &control->Forum()->Categories);
    control->Forum()->Categories.edit();
    control->Forum()->Categories.fieldByName(u"title")->setValue(QStringLiteral("Разное"));
    // A changed value of a record in edit is a change already; its post is one more.
    EXPECT_TRUE(control->GetModified());
    EXPECT_EQ(changes, 1);
    control->Forum()->Categories.post();
    EXPECT_TRUE(control->GetModified());
    EXPECT_EQ(changes, 2);
    // AfterSave sends updateCategory and, with RefreshAfterSave on, reloads the categories;
    // modified is cleared.
    control->AfterSave();
    EXPECT_FALSE(control->GetModified());
    EXPECT_EQ(server.methods(), (QStringList{QStringLiteral("listCategories"), QStringLiteral("updateCategory"),
                                             QStringLiteral("listCategories")}));

    // Read-only reaches both data sets.
    control->SetReadOnly(true);
    EXPECT_TRUE(control->GetReadOnly());
    EXPECT_TRUE(control->Forum()->Categories.readOnly());
    EXPECT_TRUE(control->Forum()->Sections.readOnly());

    // Scripts read the focused view's data set.
    qv::ps::ScriptHost host;
    // Standard and data classes are imported before the control adds its own class.
    TZRScriptImports::ImportStandardClasses(host, nullptr);
    TZRScriptImports::ImportDataClasses(host);
    control->ImportCompileTimeClass(host);
    const qv::ps::ScriptClass *cls = host.findClass(QStringLiteral("TTestForumControl"));
    ASSERT_NE(cls, nullptr);
    // Script property names are upper case; FOCUSEDDATASET is read-only and follows the grid's
    // focused level.
    const qv::ps::ScriptClass::Property *focused = cls->findProperty(QStringLiteral("FOCUSEDDATASET"));
    ASSERT_NE(focused, nullptr);
    EXPECT_FALSE(focused->writable);
    EXPECT_EQ(focused->get(static_cast<QObject *>(control)).value<QObject *>(), &control->Forum()->Categories);
    control->Forum()->Grid->setFocusedLevel(1);
    EXPECT_EQ(focused->get(static_cast<QObject *>(control)).value<QObject *>(), &control->Forum()->Sections);
}

// A component whose layout names no url asks the forum server of the setting ForumHost.
TEST_F(XmlRpcControl, WithoutAUrlInTheLayoutTheForumHostSettingGivesTheAddress)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    server.seed(QStringLiteral("categories"), {{1, QStringLiteral("Общие"), {}, 0}});
    const QString key = QStringLiteral("\\Software\\Quorvane\\2.0\\Application");
    {
        // ForumHost holds host and port only; the url built from it must equal the server's full
        // url.
        qv::Registry registry;
        ASSERT_TRUE(registry.openKey(key, true));
        registry.writeString(QStringLiteral("ForumHost"), QStringLiteral("127.0.0.1:%1").arg(server.server.port));
    }
    qv::Panel copy;
    qv::FormTextReader::read(copy, QStringLiteral("object pRoot: TPanel\n"
                                                  "  Width = 640\n"
                                                  "  Height = 480\n"
                                                  "  object zrForum: TTestForumControl\n"
                                                  "    Width = 480\n"
                                                  "    Height = 360\n"
                                                  "  end\n"
                                                  "end\n"));
    {
        // The setting is removed right after the layout is read, so the address must already be
        // resolved by then, not at load time.
        qv::Registry registry;
        ASSERT_TRUE(registry.openKey(key, false));
        registry.deleteValue(QStringLiteral("ForumHost"));
    }
    auto *read = qobject_cast<TTestForumControl *>(copy.findComponent(QStringLiteral("zrForum")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Url(), server.url());
    EXPECT_EQ(read->Forum()->Url, server.url());
    // Loading then asks the resolved server once.
    read->UpdateFinished();
    EXPECT_EQ(server.methods(), QStringList{QStringLiteral("listCategories")});
    EXPECT_EQ(read->Forum()->Categories.recordCount(), 1);
}

#include "test_tfrmzrxmlbasetree.moc"
