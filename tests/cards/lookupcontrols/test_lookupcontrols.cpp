// The lookup grid (rows of a query handed over by the hosting code, filtered by the instance id), the
// lookup combo (a list data set handed over likewise) and the remote data control (a query result kept
// as a persisted rowset), against the program's own copy of the reference database.

#include "cards/framework/cardslibrary.h"
#include "cards/framework/ecarderror.h"
#include "cards/related/tzrlookupcombo.h"
#include "cards/related/tzrlookupgrid.h"
#include "cards/related/tzrmemgrid.h"
#include "cards/extra/tzrremotedatacontrol.h"
#include "cards/related/zrlookupctrl.h"
#include "cards/extra/zrremote.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/tabsheet.h"
#include "platform/controls/registercontrols.h"
#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/memorytable.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/data/xmlrowset/xmlrowset.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/editors/tdxinplaceqellookupedit.h"
#include "qel_common/editors/tqelbuttonedit.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/xmldata/tfmxmldata.h"

#include "qvtest.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture: registers the control classes and the cards library, builds a 640 by 420 root panel,
// routes every message box into boxes answered with answer, and opens a connection to the test
// database.
class LookupControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::registerControlClasses();
        RegisterCardsLibrary();
        root = std::make_unique<qv::Panel>();
        root->setBounds(0, 0, 640, 420);
        // The handler records each box text and returns the current answer. The handler it
        // replaces is kept and restored in TearDown.
        previousBoxes = SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            boxes << text;
            return answer;
        });
        connection.setConnectionString(qvtest::database().connectionString());
        connection.open();
    }
    void TearDown() override
    {
        // The previous box handler is restored before the root goes, so controls freed with the
        // root no longer reach this fixture's handler.
        SetMessageBoxHandler(previousBoxes);
        root.reset();
    }

    // Creates a control with the root both as its component owner and as its parent control, so it
    // shows when the root widget is shown.
    template <typename T>
    T *create()
    {
        T *control = TZRComponent::Create<T>(root.get());
        control->setParentControl(root.get());
        return control;
    }

    std::unique_ptr<qv::Panel> root;
    qv::data::Connection connection;
    QStringList boxes;
    // Defaults to mrYes; a test sets mrNo to refuse the next question.
    int answer = mrYes;
    MessageBoxHandler previousBoxes;
};

// Rows of two owners; the owner's id is the master field. The parameters: the master itself, the master
// with "_LINK", one the host answers and one it leaves unassigned (its value set beforehand stays).
const char *const LookupGridSql =
    "select r.idrow, r.idowner, r.name, r.rec_state, cast(:answered as text) as answered "
    "from (values (1, 5, 'первая', 0), (2, 5, 'вторая', 0), (3, 6, 'чужая', 0)) r(idrow, idowner, name, rec_state) "
    "where r.idowner = cast(:idowner_LINK as int) and cast(:idowner as int) > 0 and cast(:kept as int) = 7";

// The query names idowner as its master field and idrow as its key. kept is set to 7 in advance,
// and the SQL only returns rows while kept is 7, so a grid that overwrote kept would load nothing.
std::unique_ptr<TQELADOQuery> lookupGridQuery(qv::data::Connection &connection)
{
    auto query = std::make_unique<TQELADOQuery>();
    query->setConnection(&connection);
    query->setSqlText(QString::fromUtf8(LookupGridSql));
    query->setMasterFields(QStringLiteral("idowner"));
    query->setKeyField(QStringLiteral("idrow"));
    query->parameters().paramByName(u"kept")->setValue(7);
    return query;
}

} // namespace

// The grid starts on a hidden tab sheet: setting the instance fills the parameters and the filter,
// but the rows only load once the sheet is shown.
TEST_F(LookupControls, LookupGridFillsParametersFiltersAndLoadsWhenShowing)
{
    RegisterLookupControls();
    // The grid sits on the second tab sheet while the first shows.
    auto *pages = new qv::PageControl(root.get());
    pages->setParentControl(root.get());
    pages->setBounds(0, 0, 640, 420);
    auto *first = new qv::TabSheet(root.get());
    first->setPageControl(pages);
    auto *second = new qv::TabSheet(root.get());
    second->setPageControl(pages);
    pages->setActivePage(first);
    TZRLookupGrid *grid = create<TZRLookupGrid>();
    // The grid sits on the second sheet while the first is active, so it is hidden.
    grid->setParentControl(second);
    grid->setBounds(0, 0, 620, 300);
    root->widget()->show();
    auto query = lookupGridQuery(connection);
    QStringList asked;
    // Only "answered" gets a value. "kept" is asked too but left unassigned, so its preset 7 must
    // survive.
    grid->OnGetParamValue = [&asked](TZRCustomControl *, const QString &name, QVariant &value) {
        asked << name;
        if (name == QStringLiteral("answered"))
            value = QStringLiteral("ответ");
    };

    // Without a data set nothing loads.
    grid->SetIdInstance(5);
    // Without a DataSet, SetIdInstance loads nothing and the frame's memory table stays inactive.
    EXPECT_TRUE(grid->IsNull());
    EXPECT_FALSE(grid->Frame()->Data->active());

    grid->DataSet = query.get();
    // Hidden: the parameters and the filter are set, the rows wait.
    grid->SetIdInstance(5);
    // The host is asked only for answered and kept. idowner and idowner_LINK are not asked: the
    // grid fills both from the instance id because idowner is the master field.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("answered"), QStringLiteral("kept")}));
    EXPECT_EQ(query->parameters().paramByName(u"idowner")->value().toInt(), 5);
    EXPECT_EQ(query->parameters().paramByName(u"idowner_LINK")->value().toInt(), 5);
    EXPECT_EQ(query->parameters().paramByName(u"kept")->value().toInt(), 7) << "an unassigned answer leaves the value";
    EXPECT_EQ(query->parameters().paramByName(u"answered")->value().toString(), QStringLiteral("ответ"));
    // The filter is built from the master field and the id: idowner 5 gives "idowner = 5", and the
    // query is set filtered.
    EXPECT_EQ(grid->FilterText(), QStringLiteral("idowner = 5"));
    EXPECT_EQ(query->filter(), QStringLiteral("idowner = 5"));
    EXPECT_TRUE(query->filtered());
    EXPECT_TRUE(grid->LoadPending());
    EXPECT_TRUE(grid->IsNull());

    // Shown: the rows come.
    pages->setActivePage(second);
    // Showing the second sheet runs the pending load once events are processed.
    QApplication::processEvents();
    EXPECT_FALSE(grid->LoadPending());
    qv::data::MemoryTable *data = grid->Frame()->Data;
    ASSERT_TRUE(data->active());
    // Owner 5 has rows 1 and 2; row 3 belongs to owner 6.
    ASSERT_EQ(data->recordCount(), 2);
    // The rows are copied into the frame's memory table, and the query itself is closed.
    EXPECT_FALSE(query->active()) << "the query is closed after loading";
    EXPECT_EQ(data->fieldByName(u"answered")->asString(), QStringLiteral("ответ"));
    // A fresh load does not count as a change.
    EXPECT_FALSE(grid->GetModified());
    // Loaded rows are marked -1.
    for (data->first(); !data->eof(); data->next())
        EXPECT_EQ(data->fieldByName(u"rec_state")->asInteger(), -1);

    // Another instance while showing loads at once.
    grid->SetIdInstance(6);
    // While shown, a new id loads at once, without waiting for events: owner 6 has only "чужая".
    EXPECT_EQ(data->recordCount(), 1);
    EXPECT_EQ(data->fieldByName(u"name")->asString(), QStringLiteral("чужая"));
    qvtest::saveScreenshot(root->widget(), QStringLiteral("lookupgrid-hidden-then-shown"));
}

// The rec_state column tracks each row: -1 for a loaded row, 1 for an edited loaded row, 2 for an
// inserted row. Deleted loaded rows add their keys to DeletedKeys.
TEST_F(LookupControls, LookupGridMarksRowsAndCollectsDeletedKeysOfLoadedRowsOnly)
{
    RegisterLookupControls();
    TZRLookupGrid *grid = create<TZRLookupGrid>();
    grid->setBounds(0, 0, 620, 300);
    auto query = lookupGridQuery(connection);
    grid->OnGetParamValue = [](TZRCustomControl *, const QString &, QVariant &) {};
    grid->DataSet = query.get();
    // The root is shown before SetIdInstance, so the rows load at once.
    root->widget()->show();
    grid->SetIdInstance(5);
    TZRMemGrid *frame = grid->Frame();
    qv::data::MemoryTable *data = frame->Data;
    ASSERT_EQ(data->recordCount(), 2);
    // The grid's key field comes from the query's key field, idrow.
    EXPECT_EQ(frame->Grid->keyField(), QStringLiteral("idrow"));
    int changes = 0;
    grid->OnChanged = [&changes](TZRBaseControl *) { ++changes; };

    // An edited loaded row becomes 1.
    data->first();
    data->edit();
    data->fieldByName(u"name")->setValue(QStringLiteral("правка"));
    data->post();
    // Editing a loaded row moves it from -1 to 1, marks the grid modified and fires OnChanged.
    EXPECT_EQ(data->fieldByName(u"rec_state")->asInteger(), 1);
    EXPECT_TRUE(grid->GetModified());
    EXPECT_GT(changes, 0);

    // An inserted row becomes 2, and stays 2 when edited.
    data->append();
    data->fieldByName(u"idrow")->setValue(10);
    data->post();
    // An appended row is marked 2, and a later edit keeps it 2 instead of turning it into 1.
    EXPECT_EQ(data->fieldByName(u"rec_state")->asInteger(), 2);
    data->edit();
    data->fieldByName(u"name")->setValue(QStringLiteral("новая"));
    data->post();
    EXPECT_EQ(data->fieldByName(u"rec_state")->asInteger(), 2);

    // Deleting the inserted row adds nothing; deleting loaded rows adds their keys.
    answer = mrNo;
    // The current row is still the appended one. mrNo refuses the "Удалить запись?" question, so
    // all 3 rows stay.
    frame->DeleteRecord();
    EXPECT_EQ(boxes.value(0), QStringLiteral("Удалить запись?"));
    EXPECT_EQ(data->recordCount(), 3) << "No keeps the row";
    answer = mrYes;
    frame->DeleteRecord();
    // With mrYes the inserted row goes, but it adds no key, since it never came from the query.
    EXPECT_TRUE(frame->DeletedKeys.isEmpty());
    data->first();
    // After moving to the first row twice, the two loaded rows are deleted; their idrow values 1
    // and 2 are collected as strings.
    frame->DeleteRecord();
    data->first();
    frame->DeleteRecord();
    EXPECT_EQ(frame->DeletedKeys, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // With every row gone the grid counts as null.
    EXPECT_TRUE(grid->IsNull());

    // A new load starts a new list.
    grid->SetIdInstance(5);
    // Reloading clears the deleted keys and the modified flag.
    EXPECT_TRUE(frame->DeletedKeys.isEmpty());
    EXPECT_FALSE(grid->GetModified());

    // Read-only: by the card or by DisableControl.
    grid->SetReadOnly(true);
    // Read-only makes the memory table read-only, turns off grid editing and disables the delete
    // action.
    EXPECT_TRUE(data->readOnly());
    EXPECT_FALSE(frame->Grid->testOption(qv::grid::TreeListOption::Editing));
    EXPECT_FALSE(frame->aDel->isEnabled());
    grid->SetReadOnly(false);
    EXPECT_FALSE(data->readOnly());
    // DisableControl forces read-only, and a later SetReadOnly(false) from the card does not lift
    // it.
    grid->SetDisableControl(true);
    EXPECT_TRUE(grid->GetReadOnly());
    grid->SetReadOnly(false);
    EXPECT_TRUE(grid->GetReadOnly()) << "DisableControl wins over the card";
}

TEST_F(LookupControls, LookupGridToolbarAndRecordView)
{
    RegisterLookupControls();
    TZRLookupGrid *grid = create<TZRLookupGrid>();
    grid->setBounds(0, 0, 620, 300);
    TZRMemGrid *frame = grid->Frame();
    // The frame has exactly 15 actions, in the order of the captions below; indexes 1, 12 and 13
    // are the add, search and card actions checked further down.
    ASSERT_EQ(frame->Actions.size(), 15);
    const char *captions[] = {"Сохранить как...", "Добавить запись", "Удалить запись", "Сохранить изменения",
                              "Отменить изменения", "Режим фильтра", "Режим поиска", "Строка для новой записи",
                              "Подобрать ширину", "Подбирать высоту строк", "Панель группировки", "Итоги...",
                              "Поиск...", "Карточка", "Настроить вид списка..."};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(frame->Actions[i]->text(), QString::fromUtf8(captions[i])) << i;
    EXPECT_EQ(frame->aDel->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Adding a record is on F6, search on Ctrl+F, and deleting on Ctrl+Delete.
    EXPECT_EQ(frame->Actions[1]->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(frame->Actions[12]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(grid->FullScreenButton()->toolTip(), QStringLiteral("На весь экран"));
    // No caption label exists before SetCaption; the caption is then read back through GetCaption.
    EXPECT_EQ(grid->CaptionLabel(), nullptr);
    grid->SetCaption(QStringLiteral("Строки"));
    EXPECT_EQ(grid->GetCaption(), QStringLiteral("Строки"));
    // The base type id names the grid "Grid_42", and the grid's layout key ends with that name.
    grid->SetIdBaseType(42);
    EXPECT_EQ(frame->Grid->objectName(), QStringLiteral("Grid_42"));
    EXPECT_TRUE(frame->LayoutKey().endsWith(QStringLiteral("\\Grid_42")));

    root->widget()->show();
    // An empty button set hides all 15 actions, but the full-screen button stays visible.
    grid->SetToolbarButtons({});
    QApplication::processEvents();
    for (QAction *a : frame->Actions)
        EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
    EXPECT_TRUE(grid->FullScreenButton()->isVisible());
    // gbCard and gbExport show only the card action (index 13) and the save-as action (index 0).
    grid->SetToolbarButtons(TZRLookupGrid::gbCard | TZRLookupGrid::gbExport);
    EXPECT_TRUE(frame->Actions[0]->isVisible());
    EXPECT_TRUE(frame->Actions[13]->isVisible());
    EXPECT_FALSE(frame->Actions[1]->isVisible());
    grid->SetToolbarVisible(false);
    EXPECT_FALSE(grid->ToolbarVisible());

    // The record view goes to OnOpenLinkedInstance with the key; ECardError only cancels it.
    auto query = lookupGridQuery(connection);
    grid->OnGetParamValue = [](TZRCustomControl *, const QString &, QVariant &) {};
    grid->DataSet = query.get();
    grid->SetIdInstance(5);
    // The last row is idrow 2, the key that RecordView passes on.
    frame->Data->last();
    int opened = 0;
    grid->OnOpenLinkedInstance = [&opened](TZRDerivedControl *, int &id, QString &name) {
        opened = id;
        EXPECT_TRUE(name.isEmpty());
    };
    bool done = false;
    // RecordView hands the current key to OnOpenLinkedInstance with an empty name, and sets done.
    grid->RecordView(done);
    EXPECT_TRUE(done);
    EXPECT_EQ(opened, 2);
    // An ECardError from the handler is swallowed and leaves done false.
    grid->OnOpenLinkedInstance = [](TZRDerivedControl *, int &, QString &) { throw ECardError(QStringLiteral("нет")); };
    done = false;
    EXPECT_NO_THROW(grid->RecordView(done));
    EXPECT_FALSE(done);
    // Any other exception passes out of RecordView.
    grid->OnOpenLinkedInstance = [](TZRDerivedControl *, int &, QString &) {
        throw qv::data::DataError(QStringLiteral("другая"));
    };
    EXPECT_THROW(grid->RecordView(done), qv::data::DataError);
}

TEST_F(LookupControls, LookupCombo)
{
    RegisterLookupControls();
    TZRLookupCombo *combo = create<TZRLookupCombo>();
    combo->setBounds(0, 0, 300, 24);
    // Without a list data set the list is empty and names are empty.
    EXPECT_EQ(combo->LookupEdit()->lookup()->count(), 0);
    // With no list data set, a value is still held (count 1), but it has no name.
    combo->AddValue(3, QString());
    EXPECT_EQ(combo->GetCount(), 1);
    EXPECT_EQ(combo->DerivedName(0), QString());

    qv::data::Query list;
    list.setConnection(&connection);
    list.setSqlText(QStringLiteral("select * from (values (1, 'Один'), (2, 'Два')) v(id, name) order by id"));
    list.open();
    // Key and list fields are set on the lookup, and the list is rebuilt from the data set: two
    // entries.
    combo->LookupEdit()->lookup()->setKeyField(QStringLiteral("id"));
    combo->LookupEdit()->lookup()->setListField(QStringLiteral("name"));
    combo->ListSource()->setDataSet(&list);
    combo->LookupEdit()->lookup()->rebuildList();
    EXPECT_EQ(combo->LookupEdit()->lookup()->count(), 2);

    // The combo holds one value at a time: after adding 2, index 0 holds it and 1 is not found.
    combo->AddValue(2, QString());
    EXPECT_EQ(combo->DerivedValue(0), 2);
    EXPECT_EQ(combo->IndexOfValue(2), 0);
    EXPECT_EQ(combo->IndexOfValue(1), -1);
    EXPECT_EQ(combo->DerivedName(0), QStringLiteral("Два"));
    // Key 7 is not in the list, so its name is empty.
    combo->AddValue(7, QString());
    EXPECT_EQ(combo->DerivedName(0), QString()) << "an unknown key has no name";
    // Adding 0 clears the combo: it is null, has count 0, and DerivedValue(0) gives 0.
    combo->AddValue(0, QString());
    EXPECT_TRUE(combo->IsNull());
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_EQ(combo->DerivedValue(0), 0);

    // Delete clears unless required.
    root->widget()->show();
    // Sends a Delete key press straight to the lookup editor, the way a user would press it there.
    auto pressDelete = [combo] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(combo->LookupEdit()->lookup(), &press);
    };
    combo->AddValue(1, QString());
    // A required combo ignores Delete and stays unmodified.
    combo->SetRequired(true);
    pressDelete();
    EXPECT_EQ(combo->DerivedValue(0), 1) << "a required combo is not cleared";
    EXPECT_FALSE(combo->GetModified());
    combo->SetRequired(false);
    pressDelete();
    EXPECT_TRUE(combo->IsNull());
    EXPECT_TRUE(combo->GetModified());

    // The button hands the value to the selection and takes its answer.
    combo->SetModified(false);
    combo->AddValue(1, QString());
    QStringList given;
    // The selection handler gets the current value as a one-item list with multiple set, and
    // answers in "key=name" form; "2=Два" makes the value 2.
    combo->OnSelectInstances = [&given](TZRDerivedControl *, QStringList &items, bool multiple) {
        EXPECT_TRUE(multiple);
        given = items;
        items = {QStringLiteral("2=Два")};
    };
    combo->ButtonClick();
    EXPECT_EQ(given.size(), 1);
    EXPECT_EQ(combo->DerivedValue(0), 2);
    EXPECT_TRUE(combo->GetModified());
    // An empty answer from the selection clears the combo.
    combo->OnSelectInstances = [](TZRDerivedControl *, QStringList &items, bool) { items.clear(); };
    combo->ButtonClick();
    EXPECT_TRUE(combo->IsNull());

    // Read-only hides the button.
    combo->SetReadOnly(true);
    // Read-only hides the second button of the lookup edit.
    EXPECT_TRUE(combo->GetReadOnly());
    EXPECT_FALSE(combo->LookupEdit()->secondButton()->isVisible());
}

namespace {

// One row holds Cyrillic text and a date, the other a null date, so both the encoding and the null
// handling show up in the stored rowset.
const char *const RemoteSql = "select id, name, born from (values (1, 'Рубрика «Ёлка»', date '1850-03-01'), "
                              "(2, 'Second', null)) v(id, name, born) order by id";

} // namespace

TEST_F(LookupControls, RemoteDataLoadsARowsetThroughItsOwnConnection)
{
    RegisterRemoteDataControl();
    // Runs once storing decoded text and once in Unicode mode, where the value holds the UTF-8
    // bytes one per character.
    for (const bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "Unicode" : "decoded");
        boxes.clear();
        // A new control for each pass, deleted at the end of the pass.
        TZRRemoteDataControl *remote = create<TZRRemoteDataControl>();
        remote->SetCaption(QStringLiteral("Снимок"));
        remote->SetConnectionString(qvtest::database().connectionString());
        remote->SetSQL({QString::fromUtf8(RemoteSql)});
        remote->SetUnicode(unicode);
        // An empty control shows "(Нет)" and hides buttons 0 and 1.
        EXPECT_EQ(remote->Edit()->text(), QStringLiteral("(Нет)"));
        EXPECT_FALSE(remote->Edit()->isButtonVisible(0));
        EXPECT_FALSE(remote->Edit()->isButtonVisible(1));

        // Loading into an empty control asks nothing.
        remote->ButtonClick(TZRRemoteDataControl::rbLoad);
        EXPECT_TRUE(boxes.isEmpty());
        ASSERT_FALSE(remote->IsNull());
        EXPECT_TRUE(remote->GetModified());
        EXPECT_EQ(remote->Edit()->text(), QStringLiteral("(Снимок)"));
        EXPECT_TRUE(remote->Edit()->isButtonVisible(0));
        EXPECT_TRUE(remote->Edit()->isButtonVisible(1));
        const QString value = remote->GetValue().toString();
        // Decoded: the Cyrillic text is readable; Unicode: the UTF-8 bytes, one character each.
        EXPECT_EQ(value.contains(QStringLiteral("Рубрика «Ёлка»")), !unicode);
        // In Unicode mode each character stands for one byte, so converting back with toCp1251
        // gives the raw bytes; decoded text is stored as UTF-8. Either way ValueBytes must equal
        // them.
        const QByteArray bytes = unicode ? qv::toCp1251(value) : value.toUtf8();
        EXPECT_EQ(remote->ValueBytes(), bytes);
        // The bytes parse as a rowset with the three columns, the date typed as Date, and the
        // second row's date null.
        auto rows = qv::data::ReadXmlRowset(bytes);
        ASSERT_EQ(rows->columnCount(), 3);
        EXPECT_EQ(rows->column(0).name, QStringLiteral("id"));
        EXPECT_EQ(rows->column(2).type, qv::data::FieldType::Date);
        ASSERT_EQ(rows->size(), 2u);
        EXPECT_EQ(rows->value(0, 1).toString(), QStringLiteral("Рубрика «Ёлка»"));
        EXPECT_EQ(rows->value(0, 2).toDate(), QDate(1850, 3, 1));
        EXPECT_TRUE(rows->isNull(1, 2));

        // Over a value the question comes first; No keeps the value.
        answer = mrNo;
        // The SQL is changed so that a reload would replace the value. answer is mrNo, so the
        // question comes first and the value stays.
        remote->SetSQL({QStringLiteral("select 1 as other")});
        remote->ButtonClick(TZRRemoteDataControl::rbLoad);
        EXPECT_EQ(boxes.value(0), QStringLiteral("Вы действительно хотите обновить данные? Текущее значение будет потеряно."));
        EXPECT_EQ(remote->GetValue().toString(), value);
        // Clear asks too.
        remote->ButtonClick(TZRRemoteDataControl::rbClear);
        EXPECT_EQ(boxes.value(1), QStringLiteral("Вы действительно хотите очистить данные?"));
        EXPECT_FALSE(remote->IsNull());
        answer = mrYes;
        // With mrYes the clear goes through and the edit shows "(Нет)" again.
        remote->ButtonClick(TZRRemoteDataControl::rbClear);
        EXPECT_TRUE(remote->IsNull());
        EXPECT_EQ(remote->Edit()->text(), QStringLiteral("(Нет)"));
        delete remote;
    }
}

TEST_F(LookupControls, RemoteDataParametersFailuresAndReadOnly)
{
    RegisterRemoteDataControl();
    TZRRemoteDataControl *remote = create<TZRRemoteDataControl>();
    remote->SetCaption(QStringLiteral("Снимок"));
    remote->SetConnectionString(qvtest::database().connectionString());
    // The :n parameter makes a load open a parameter dialog first.
    remote->SetSQL({QStringLiteral("select cast(:n as int) as n")});
    // SetValue stores the value without marking the control modified.
    remote->SetValue(QStringLiteral("<xml/>"));
    EXPECT_FALSE(remote->GetModified());

    // A cancelled parameter dialog leaves the value.
    qvtest::whenModalShown([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    // The rejected parameter dialog ends the load with neither the value nor the modified flag
    // changed.
    remote->ButtonClick(TZRRemoteDataControl::rbLoad);
    EXPECT_EQ(remote->GetValue().toString(), QStringLiteral("<xml/>"));
    EXPECT_FALSE(remote->GetModified());

    // A refused login: the error goes to the caller without the password, and the value stays.
    const QString secret = QStringLiteral("Секрет-пароль-123");
    // A plain query without parameters, so the failure comes from logging in, not from a dialog.
    remote->SetSQL({QStringLiteral("select 1 as n")});
    remote->SetConnectionString(qvtest::database().connectionString() + QStringLiteral(";Password=") + secret);
    try {
        remote->ButtonClick(TZRRemoteDataControl::rbLoad);
        ADD_FAILURE() << "a wrong password loads nothing";
    } catch (const qv::Exception &e) {
        // The thrown message must not carry the password from the connection string.
        EXPECT_FALSE(e.message().contains(secret)) << e.message().toStdString();
    }
    EXPECT_EQ(remote->GetValue().toString(), QStringLiteral("<xml/>"));
    // A provider the system does not have.
    remote->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"));
    try {
        remote->ButtonClick(TZRRemoteDataControl::rbLoad);
        ADD_FAILURE() << "no such provider";
    } catch (const qv::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("недоступен в этой системе"))) << e.message().toStdString();
    }
    EXPECT_EQ(remote->GetValue().toString(), QStringLiteral("<xml/>"));
    // Clicked on its button "Загрузить...", a failed load shows the plain error box and goes no further.
    remote->Edit()->window()->show();
    // The window must be exposed before the simulated click can reach the button.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(remote->Edit()->window()));
    boxes.clear();
    try {
        // A click on the real button must not let the exception escape. The failure is shown as a
        // message box instead.
        QTest::mouseClick(remote->Edit()->button(TZRRemoteDataControl::rbLoad), Qt::LeftButton);
    } catch (const qv::Exception &e) {
        ADD_FAILURE() << "the failure left the click: " << e.message().toStdString();
    }
    // The question over the value, answered Yes, then the error.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes.last().contains(QStringLiteral("недоступен в этой системе"))) << boxes.last().toStdString();
    EXPECT_EQ(remote->GetValue().toString(), QStringLiteral("<xml/>"));

    // Read-only: the view button shows, no button acts.
    remote->SetReadOnly(true);
    // Read-only keeps only the view button visible.
    EXPECT_TRUE(remote->Edit()->isButtonVisible(0));
    EXPECT_FALSE(remote->Edit()->isButtonVisible(1));
    EXPECT_FALSE(remote->Edit()->isButtonVisible(2));
    boxes.clear();
    // Read-only also stops ButtonClick: none of the three buttons asks anything or changes the
    // value.
    remote->ButtonClick(TZRRemoteDataControl::rbClear);
    remote->ButtonClick(TZRRemoteDataControl::rbLoad);
    remote->ButtonClick(TZRRemoteDataControl::rbView);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(remote->GetValue().toString(), QStringLiteral("<xml/>"));
}

TEST_F(LookupControls, RemoteDataShowsItsRowsetAsATableInTheViewer)
{
    RegisterRemoteDataControl();
    for (const bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "Unicode" : "decoded");
        // Loads the rowset in each mode, then opens the viewer and checks that both modes show the
        // same table.
        TZRRemoteDataControl *remote = create<TZRRemoteDataControl>();
        remote->SetCaption(QStringLiteral("Снимок"));
        remote->SetConnectionString(qvtest::database().connectionString());
        remote->SetSQL({QString::fromUtf8(RemoteSql)});
        remote->SetUnicode(unicode);
        remote->ButtonClick(TZRRemoteDataControl::rbLoad);
        ASSERT_FALSE(remote->IsNull());
        const QString before = remote->GetValue().toString();
        int columns = 0, rows = 0;
        QString first;
        qvtest::whenModalShown([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfmXMLData *>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Снимок"));
            // Switches to the data tab and processes events before the rows and fields are
            // counted.
            dialog->PageControl->setCurrentWidget(dialog->tsData);
            QApplication::processEvents();
            columns = dialog->spData->fields().size();
            rows = dialog->spData->recordCount();
            dialog->spData->first();
            first = dialog->spData->fieldByName(u"name")->asString();
            if (unicode)
                qvtest::saveScreenshot(dialog, QStringLiteral("remotedata-viewer-data"));
            // Accepting without editing must leave the stored value as it was before the viewer
            // opened.
            dialog->accept();
        });
        remote->ButtonClick(TZRRemoteDataControl::rbView);
        EXPECT_EQ(columns, 3);
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(first, QStringLiteral("Рубрика «Ёлка»"));
        // Deleted here so the next pass starts from a fresh control.
        EXPECT_EQ(remote->GetValue().toString(), before) << "OK without an edit keeps the value";
        delete remote;
    }
}

TEST_F(LookupControls, MemGridStartsARowOnEnteringAnEmptyTableAndDropsItUntouched)
{
    qv::data::MemoryTable source;
    // flag and stamp are required, id is not. This decides which fields get defaults when a new
    // row starts.
    for (const auto &[name, type] : {std::pair{"id", qv::data::FieldType::Integer}, std::pair{"flag", qv::data::FieldType::Boolean},
                                     std::pair{"stamp", qv::data::FieldType::DateTime}}) {
        qv::data::MemoryFieldDef def;
        def.Name = QString::fromLatin1(name);
        def.Type = type;
        source.AddField(def)->setRequired(type != qv::data::FieldType::Integer);
    }
    source.open();
    TZRMemGrid frame;
    // LoadFrom copies the source's fields, so the frame's table and grid each have 3 of them.
    frame.LoadFrom(source);
    qv::data::MemoryTable *data = frame.Data;
    ASSERT_TRUE(data->active());
    EXPECT_EQ(data->fields().size(), 3);
    EXPECT_EQ(frame.Grid->columnCount(), 3);
    // An empty table has nothing to delete, so the delete action is disabled.
    EXPECT_FALSE(frame.aDel->isEnabled()) << "nothing to delete";

    // Allows one second of slack before now for the default stamp.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // Entering an empty grid starts an insert. The required flag defaults to false and the
    // required stamp to the current time, while the optional id stays null.
    frame.GridEnter();
    ASSERT_EQ(data->state(), qv::data::DataSetState::Insert);
    EXPECT_TRUE(frame.Inserting);
    EXPECT_EQ(data->fieldByName(u"flag")->value(), QVariant(false));
    EXPECT_GE(data->fieldByName(u"stamp")->asDateTime(), before);
    EXPECT_TRUE(data->fieldByName(u"id")->isNull()) << "only required fields get defaults";
    // Leaving with the new row untouched cancels it: the table goes back to browse with 0 rows and
    // is not modified.
    frame.GridExit();
    EXPECT_EQ(data->state(), qv::data::DataSetState::Browse);
    EXPECT_EQ(data->recordCount(), 0) << "an untouched new row is dropped";
    EXPECT_FALSE(frame.Modified);

    // A typed row is kept when the grid is left.
    frame.GridEnter();
    // Typing an id makes the row count as touched, so leaving the grid posts it, marks the frame
    // modified and enables delete.
    data->fieldByName(u"id")->setValue(4);
    frame.GridExit();
    EXPECT_EQ(data->recordCount(), 1);
    EXPECT_TRUE(frame.Modified);
    EXPECT_TRUE(frame.aDel->isEnabled());
}
