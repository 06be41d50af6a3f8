// The menu set-up against the reference database, on a branch of entries of its own: new entries at the
// top level and under the focused entry; the order commands enabled by position and swapping Ordinal; drops
// inside the tree and of base types and groups from a base-type tree; the parameter column by window class;
// a form description with an apostrophe; the role panel; the shortcut cell; the write procedures refused
// without their operation; the menu parameters window; shortcut codes both ways.

#include "shelldbtest.h"

#include "platform/core/exception.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/editcolumns.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "shell/ui/builtinimages.h"
#include "shell/main/formregistry.h"
#include "shell/ui/shortcutcodes.h"
#include "shell/datamodule/tdm.h"
#include "shell/admin/tfmmenuparams.h"
#include "shell/admin/tfmmenuset.h"
#include "shell/ui/tregistryinifile.h"
#include "shell/ui/ttoolbarcustomize.h"
#include "shell/datamodule/ttreedragitem.h"
#include "qvtest.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One admin connection and data module serve the whole suite, while each test rebuilds the menu
// branch. Every row the tests create has a name starting with "Меню:", so a single LIKE removes
// them.
class MenuSetup : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The connection is made before the data module, which is built on it, and the menu forms
        // are registered once for all tests.
        admin = std::make_unique<qv::data::Connection>();
        shelltest::connect(*admin);
        module = std::make_unique<Tdm>(*admin);
        RegisterMenuForms();
        // Three base types and a menu parameter of this test.
        for (int i = 0; i < 3; ++i)
            sql(QStringLiteral("insert into MD_BaseTypes (IdBaseType, BaseTypeName, BaseTypeAlias) values (:i, :n, :a) "
                               "on conflict do nothing"),
                {TypeId + i, QStringLiteral("Меню: тип %1").arg(i + 1), QStringLiteral("MenuSetType%1").arg(i + 1)});
        // A null id makes the procedure create the parameter and return its id, which
        // TearDownTestSuite deletes.
        param = id(QStringLiteral("select IdMenuParam from st_APP_MenuParams(null, 'Меню: параметр', 'http://x/', 0)"));
        sql(QStringLiteral("insert into USR_Roles (RoleName) values ('Меню: роль') on conflict do nothing"));
    }
    static void TearDownTestSuite()
    {
        // Menu entries are removed before the parameter and the base types they may refer to. The
        // module is released before the connection it was built on.
        sql(QStringLiteral("delete from APP_MenuEntry where MenuEntryName like 'Меню:%'"));
        sql(QStringLiteral("delete from APP_MenuParams where IdMenuParam = :p"), {param});
        sql(QStringLiteral("delete from USR_Roles where RoleName = 'Меню: роль'"));
        sql(QStringLiteral("delete from MD_BaseTypes where IdBaseType between :a and :b"), {TypeId, TypeId + 2});
        module.reset();
        admin.reset();
    }

    // The branch: root with children A, B, C (in this order); A has the child A1.
    void SetUp() override
    {
        // With no queued answers, every box is answered mrYes.
        boxes = std::make_unique<shelltest::BoxRecorder>(QList<int>{}, mrYes);
        // Old entries are deleted first, so ids and sibling positions start from a known state.
        sql(QStringLiteral("delete from APP_MenuEntry where MenuEntryName like 'Меню:%'"));
        // Parent 0 makes the entry a top-level one. B alone gets the TfmBrowser class, which the
        // parameter column test needs.
        root = entry(0, QStringLiteral("Меню: корень"));
        a = entry(root, QStringLiteral("Меню: A"));
        b = entry(root, QStringLiteral("Меню: B"), QStringLiteral("TfmBrowser"));
        c = entry(root, QStringLiteral("Меню: C"));
        a1 = entry(a, QStringLiteral("Меню: A1"));
    }
    void TearDown() override
    {
        form.reset();
        boxes.reset();
    }

    // An empty form name is sent as NULL, not as an empty string.
    static int entry(int parent, const QString &name, const QString &form = QString())
    {
        return id(QStringLiteral("select IdMenuEntry from sp_APP_MenuEntry(null, :p, :n, :f)"),
                  {parent, name, form.isEmpty() ? QVariant() : QVariant(form)});
    }
    static QVariant sql(const QString &text, const QVariantList &values = {})
    {
        return shelltest::sqlValue(*admin, text, values);
    }
    static int id(const QString &text, const QVariantList &values = {}) { return sql(text, values).toInt(); }
    static int parentOf(int entry)
    {
        // A top-level entry has a NULL parent; coalesce turns it into 0, the same value
        // FocusedEntryId gives for no entry.
        return id(QStringLiteral("select coalesce(IdMenuParent, 0) from APP_MenuEntry where IdMenuEntry = :e"), {entry});
    }
    static int ordinalOf(int entry)
    {
        return id(QStringLiteral("select Ordinal from APP_MenuEntry where IdMenuEntry = :e"), {entry});
    }

    TfmMenuSet &setup()
    {
        form = std::make_unique<TfmMenuSet>();
        // The form is owned by the unique_ptr, so it must not delete itself on close.
        // processEvents lets loading and layout finish before a test reads the form.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->resize(900, 500);
        form->show();
        QCoreApplication::processEvents();
        return *form;
    }
    // Makes the entry current and focuses its node.
    void focus(int entry)
    {
        // The dataset cursor is moved first and the tree focus then follows it; the last check
        // confirms the form sees the same entry.
        ASSERT_TRUE(LocateFieldValue(form->spMenu, QStringLiteral("IdMenuEntry"), entry));
        form->Tree->syncFocusFromDataSet();
        QCoreApplication::processEvents();
        ASSERT_EQ(form->FocusedEntryId(), entry);
    }

    // The base type ids run from 4501 to 4503.
    static constexpr int TypeId = 4501;
    static std::unique_ptr<qv::data::Connection> admin;
    static std::unique_ptr<Tdm> module;
    static int param;
    std::unique_ptr<shelltest::BoxRecorder> boxes;
    std::unique_ptr<TfmMenuSet> form;
    int root = 0, a = 0, b = 0, c = 0, a1 = 0;
};

std::unique_ptr<qv::data::Connection> MenuSetup::admin;
std::unique_ptr<Tdm> MenuSetup::module;
int MenuSetup::param = 0;

TEST_F(MenuSetup, ANewEntryGoesUnderTheFocusedEntryOrToTheTopLevel)
{
    TfmMenuSet &f = setup();
    // The menu dataset refuses generic inserts with SilentAbort; new rows come only through aAdd
    // or AddEntry.
    EXPECT_FALSE(f.spMenu->AllowInsert());
    // Ordinary inserts are refused.
    EXPECT_THROW(f.spMenu->insert(), qv::data::SilentAbort);

    // With C focused, the new entry goes under C and gets the default name "Новый пункт меню".
    focus(c);
    f.aAdd->trigger();
    const int under = f.spMenu->fieldByName(u"IdMenuEntry")->asInteger();
    EXPECT_EQ(f.spMenu->fieldByName(u"MenuEntryName")->asString(), QStringLiteral("Новый пункт меню"));
    EXPECT_EQ(parentOf(under), c);
    EXPECT_FALSE(f.spMenu->AllowInsert());
    // The editor on the current node is closed before the row is renamed in the database.
    f.Tree->view()->closePersistentEditor(f.Tree->view()->currentIndex());
    // The rename gives the row the "Меню:" prefix, so SetUp and TearDownTestSuite remove it.
    sql(QStringLiteral("update APP_MenuEntry set MenuEntryName = 'Меню: новое' where IdMenuEntry = :e"), {under});

    // With no focused node, AddEntry creates a top-level entry, whose parent reads 0.
    f.Tree->setFocusedNode(QModelIndex());
    ASSERT_EQ(f.FocusedEntryId(), 0);
    f.AddEntry();
    const int top = f.spMenu->fieldByName(u"IdMenuEntry")->asInteger();
    EXPECT_NE(top, under);
    EXPECT_EQ(f.spMenu->fieldByName(u"IdMenuParent")->asInteger(), 0);
    EXPECT_EQ(parentOf(top), 0);
    sql(QStringLiteral("update APP_MenuEntry set MenuEntryName = 'Меню: верх' where IdMenuEntry = :e"), {top});
}

TEST_F(MenuSetup, TheOrderCommandsFollowTheSiblingPositionAndSwapOrdinals)
{
    TfmMenuSet &f = setup();
    const struct {
        int *entry;
        bool up, down;
    } cases[] = {{&a, false, true}, {&b, true, true}, {&c, true, false}, {&a1, false, false}};
    for (const auto &t : cases) {
        focus(*t.entry);
        SCOPED_TRACE(*t.entry);
        EXPECT_EQ(f.aUp->isEnabled(), t.up);
        EXPECT_EQ(f.aDown->isEnabled(), t.down);
    }
    const int ordinalA = ordinalOf(a), ordinalB = ordinalOf(b);
    focus(b);
    // Up swaps the Ordinal values of B and A in the database; the form then re-reads, keeps B
    // focused and, with B first, turns Up off.
    f.aUp->trigger();
    EXPECT_EQ(ordinalOf(b), ordinalA);
    EXPECT_EQ(ordinalOf(a), ordinalB);
    // The window read the new order: B is first now and stays focused.
    EXPECT_EQ(f.FocusedEntryId(), b);
    EXPECT_FALSE(f.aUp->isEnabled());
    EXPECT_EQ(f.spMenu->fieldByName(u"Ordinal")->asInteger(), ordinalA);
}

TEST_F(MenuSetup, AnEntryDropsOntoAnotherBranchButNotIntoItsOwnSubtree)
{
    TfmMenuSet &f = setup();
    // An entry cannot be dropped onto itself or onto any entry below it: A1 is A's child and the
    // root's grandchild.
    EXPECT_FALSE(f.DropEntry(a, a));
    EXPECT_FALSE(f.DropEntry(a, a1));
    EXPECT_FALSE(f.DropEntry(root, a1));
    EXPECT_EQ(parentOf(a), root);
    EXPECT_EQ(parentOf(root), 0);

    // A1 onto its parent's sibling C: the last child there.
    const int c1 = entry(c, QStringLiteral("Меню: C1"));
    EXPECT_TRUE(f.DropEntry(a1, c));
    EXPECT_EQ(parentOf(a1), c);
    EXPECT_GT(ordinalOf(a1), ordinalOf(c1));
    // The open dataset already shows A1's new parent without an explicit refresh.
    EXPECT_EQ(f.spMenu->lookup(QStringLiteral("IdMenuEntry"), a1, QStringLiteral("IdMenuParent")).toInt(), c);
}

TEST_F(MenuSetup, AGroupOfBaseTypesGivesAFolderWithOneEntryPerType)
{
    TfmMenuSet &f = setup();
    TTreeDragItem group{u'G', 77, QStringLiteral("Меню: группа"), {}};
    // A group gives one question, then a folder named after the group under the target, then one
    // TfmMetaData entry per known type with the type id as ClassFormParam. The nested group 78 and
    // the unknown type 999999 add nothing, so the folder gets 3 children.
    for (int i = 0; i < 3; ++i)
        group.Children.append({u'T', TypeId + i, QStringLiteral("узел %1").arg(i), {}});
    group.Children.append({u'G', 78, QStringLiteral("Вложенная группа"), {}});
    // A type the base list does not have is passed over.
    group.Children.append({u'T', 999999, QStringLiteral("Нет такого"), {}});
    boxes->answer({mrYes});
    EXPECT_TRUE(f.DropTypesItem(group, c));
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("Создать пункты меню для группы базовых типов \"Меню: группа\"?"));
    const int folder = id(QStringLiteral("select IdMenuEntry from APP_MenuEntry where MenuEntryName = 'Меню: группа'"));
    EXPECT_EQ(parentOf(folder), c);
    EXPECT_EQ(id(QStringLiteral("select count(*) from APP_MenuEntry where IdMenuParent = :f"), {folder}), 3);
    EXPECT_EQ(id(QStringLiteral("select count(*) from APP_MenuEntry where IdMenuParent = :f and ClassFormName = 'TfmMetaData' "
                                "and ClassFormParam between :a and :b and MenuEntryName like 'Меню: тип %'"),
                 {folder, TypeId, TypeId + 2}),
              3);
    // After the drop the dataset refuses generic inserts again.
    EXPECT_FALSE(f.spMenu->AllowInsert());

    // One type: its own entry after the question; No creates nothing.
    const TTreeDragItem type{u'T', TypeId + 1, QStringLiteral("Меню: тип как узел"), {}};
    boxes->answer({mrNo});
    EXPECT_FALSE(f.DropTypesItem(type, a));
    EXPECT_EQ(boxes->boxes.back().text, QStringLiteral("Создать пункт меню для базового типа \"Меню: тип как узел\"?"));
    boxes->answer({mrYes});
    EXPECT_TRUE(f.DropTypesItem(type, a));
    EXPECT_EQ(id(QStringLiteral("select ClassFormParam from APP_MenuEntry where MenuEntryName = 'Меню: тип как узел' "
                                "and IdMenuParent = :a"),
                 {a}),
              TypeId + 1);
    // Other kinds and ids are not taken.
    EXPECT_FALSE(f.DropTypesItem({u'A', 5, QStringLiteral("x"), {}}, a));
    EXPECT_FALSE(f.DropTypesItem({u'T', 0, QStringLiteral("x"), {}}, a));
}

TEST_F(MenuSetup, ABaseTypeDraggedOverTheTreeLandsUnderTheNodeUnderTheCursor)
{
    TfmMenuSet &f = setup();
    f.Tree->fullExpand();
    QCoreApplication::processEvents();
    focus(c);
    // The drop point is the centre of C's row, so the node under the cursor is C.
    const QPoint at = f.Tree->view()->visualRect(f.Tree->view()->currentIndex()).center();
    QWidget *viewport = f.Tree->view()->viewport();
    QMimeData data;
    SetTreeDragItem(data, {u'T', TypeId + 2, QStringLiteral("Меню: перетащенный"), {}});
    // A move reaches the widget that accepted the drag's entry.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    EXPECT_TRUE(move.isAccepted());
    boxes->answer({mrYes});
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(id(QStringLiteral("select IdMenuParent from APP_MenuEntry where MenuEntryName = 'Меню: перетащенный'")), c);

    // An entry dragged over its own sub-entry is refused there.
    focus(a1);
    const QPoint below = f.Tree->view()->visualRect(f.Tree->view()->currentIndex()).center();
    QMimeData own;
    // An entry drag carries the entry id as decimal text under this MIME type. A over its own
    // child A1 must be refused, and the leave event ends the drag.
    own.setData(QStringLiteral("application/x-quorvane-menu-entry"), QByteArray::number(a));
    QDragEnterEvent again(below, Qt::MoveAction, &own, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &again);
    QDragMoveEvent refused(below, Qt::MoveAction, &own, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &refused);
    EXPECT_FALSE(refused.isAccepted());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
}

TEST_F(MenuSetup, TheParameterColumnOffersMenuParametersForTheBrowserAndIsReadOnlyElsewhere)
{
    TfmMenuSet &f = setup();
    focus(a);
    // The parameter cell is editable only for a TfmBrowser entry: read-only on A, editable on B.
    EXPECT_FALSE(f.BaseTypeEditable());
    EXPECT_TRUE(f.colBase->readOnly());
    focus(b);
    EXPECT_TRUE(f.BaseTypeEditable());
    EXPECT_FALSE(f.colBase->readOnly());
    // FilterBaseList(true) narrows the lookup for the current class; the later false call restores
    // the full list. For the browser it offers menu parameters and no base types.
    f.FilterBaseList(true);
    QStringList offered;
    for (const auto &e : f.colBase->lookupEntries())
        offered << e.text;
    f.FilterBaseList(false);
    EXPECT_TRUE(offered.contains(QStringLiteral("Меню: параметр"))) << offered.join(u',').toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("Меню: тип 1")));
    // The browse type offers each base type once and no menu parameter.
    f.FilterBaseList(true, QStringLiteral("TfmMetadata"));
    QStringList browse;
    for (const auto &e : f.colBrowse->lookupEntries())
        browse << e.text;
    f.FilterBaseList(false);
    EXPECT_EQ(browse.count(QStringLiteral("Меню: тип 1")), 1);
    EXPECT_FALSE(browse.contains(QStringLiteral("Меню: параметр")));

    // The entry shows its parameter's name, not the base type's of the same number.
    f.spMenu->edit();
    // A parameter id may equal a base type id, yet the entry shows the parameter's name.
    f.spMenu->fieldByName(u"ClassFormParam")->setValue(param);
    f.spMenu->post();
    EXPECT_EQ(f.spMenu->fieldByName(u"BaseTypeName")->displayText(), QStringLiteral("Меню: параметр"));
    // Changing the window class re-evaluates the rule at once.
    f.spMenu->edit();
    // Setting the class before post already makes the cell read-only; cancel drops the change.
    f.spMenu->fieldByName(u"ClassFormName")->setValue(QStringLiteral("TfmIconSet"));
    EXPECT_TRUE(f.colBase->readOnly());
    f.spMenu->cancel();
}

TEST_F(MenuSetup, AFormDescriptionWithAnApostropheStillOpensTheWindow)
{
    RegisterForm(TFormClass{QStringLiteral("TfmMenuSetQuoted"), [] { return new QWidget; }},
                 QStringLiteral("Окно д'Артаньяна"));
    // FormsSQL writes each description as an SQL literal and doubles the apostrophe, so the
    // registry lines load into spForms and map each class to its description.
    EXPECT_TRUE(TfmMenuSet::FormsSQL({QStringLiteral("TfmA=It's")}).contains(QStringLiteral("'It''s'")));
    TfmMenuSet &f = setup();
    ASSERT_TRUE(f.spForms->active());
    EXPECT_EQ(f.spForms->lookup(QStringLiteral("FormClass"), QStringLiteral("TfmMenuSetQuoted"), QStringLiteral("FormName")),
              QVariant(QStringLiteral("Окно д'Артаньяна")));
    EXPECT_EQ(f.spForms->lookup(QStringLiteral("FormClass"), QStringLiteral("TfmMenuSet"), QStringLiteral("FormName")),
              QVariant(QStringLiteral("Настройка меню")));
    ASSERT_TRUE(f.spMenu->active());
    // The class is set in the database, and the re-read entry shows the quoted description through
    // the lookup.
    sql(QStringLiteral("update APP_MenuEntry set ClassFormName = 'TfmMenuSetQuoted' where IdMenuEntry = :e"), {c});
    RefreshQuery(f.spMenu, false);
    focus(c);
    EXPECT_EQ(f.spMenu->fieldByName(u"FormName")->displayText(), QStringLiteral("Окно д'Артаньяна"));
}

TEST_F(MenuSetup, TheRolePanelGrantsTheChosenRoleAndCancellingChangesNothing)
{
    TfmMenuSet &f = setup();
    focus(c);
    // C's grants are removed first, so the panel starts empty and Delete is off.
    sql(QStringLiteral("delete from USR_AllowedMenuEntries where IdMenuEntry = :e"), {c});
    RefreshQuery(f.UserGroups, false);
    ASSERT_TRUE(f.UserGroups->isEmpty());
    EXPECT_FALSE(f.btnDeleteRole->isEnabled());

    // OnChooseRole replaces the role dialog; it gets an open roles dataset. Returning false adds
    // no row, leaves the panel in Browse and closes AvGroups.
    f.OnChooseRole = [](qv::data::DataSet *roles) {
        EXPECT_TRUE(roles->active());
        EXPECT_GT(roles->recordCount(), 0);
        return false;
    };
    f.btnAddRole->click();
    EXPECT_TRUE(f.UserGroups->isEmpty());
    EXPECT_EQ(f.UserGroups->state(), qv::data::DataSetState::Browse);
    EXPECT_FALSE(f.AvGroups->active());
    EXPECT_EQ(id(QStringLiteral("select count(*) from USR_AllowedMenuEntries where IdMenuEntry = :e"), {c}), 0);

    QString chosen;
    // Returning true grants the role the cursor is on; the panel then shows that one row.
    f.OnChooseRole = [&chosen](qv::data::DataSet *roles) {
        chosen = roles->fieldByName(u"RoleName")->asString();
        return true;
    };
    f.btnAddRole->click();
    EXPECT_EQ(id(QStringLiteral("select count(*) from USR_AllowedMenuEntries where IdMenuEntry = :e"), {c}), 1);
    ASSERT_EQ(f.UserGroups->recordCount(), 1);
    EXPECT_EQ(f.UserGroups->fieldByName(u"RoleName")->asString(), chosen);
    EXPECT_TRUE(f.btnDeleteRole->isEnabled());
    // Role rows are never edited.
    EXPECT_THROW(f.UserGroups->edit(), qv::data::SilentAbort);
    EXPECT_EQ(f.UserGroups->state(), qv::data::DataSetState::Browse);

    f.btnDeleteRole->click();
    EXPECT_EQ(id(QStringLiteral("select count(*) from USR_AllowedMenuEntries where IdMenuEntry = :e"), {c}), 0);
    EXPECT_FALSE(f.btnDeleteRole->isEnabled());
}

TEST_F(MenuSetup, TheShortcutCellTakesAKeyCombinationAndRefusesShiftAlone)
{
    TfmMenuSet &f = setup();
    focus(a);
    // The shortcut column opens no tree editor; the HotKey widget appears over the cell instead.
    f.Tree->setFocusedColumn(f.colShortCut);
    f.Tree->view()->edit(f.Tree->view()->currentIndex());
    EXPECT_FALSE(f.Tree->isEditing());
    ASSERT_TRUE(f.HotKey->isVisible());
    EXPECT_EQ(f.HotKey->geometry(), f.Tree->view()->visualRect(f.Tree->view()->currentIndex()));
    const auto press = [&f](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(f.HotKey, &event);
    };
    // A modifier key alone sets nothing. Ctrl+F5 gives 16500 = 16384 + 116, and Shift with a
    // letter is refused, so the code stays.
    press(Qt::Key_Control, Qt::ControlModifier);
    press(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(f.HotKey->Code(), 16500);
    press(Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(f.HotKey->Code(), 16500);
    // Losing focus hides the widget and leaves the new code in the dataset in Edit state; post
    // writes it.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(f.HotKey, &out);
    EXPECT_FALSE(f.HotKey->isVisible());
    ASSERT_EQ(f.spMenu->state(), qv::data::DataSetState::Edit);
    f.spMenu->post();
    EXPECT_EQ(id(QStringLiteral("select ShortCut from APP_MenuEntry where IdMenuEntry = :e"), {a}), 16500);
    EXPECT_EQ(f.Tree->cellText(f.Tree->focusedNode(), f.colShortCut),
              QKeySequence(Qt::CTRL | Qt::Key_F5).toString(QKeySequence::NativeText));
}

TEST_F(MenuSetup, TheIconAndFilterCellsWriteWhatTheirDialogsReturn)
{
    TfmMenuSet &f = setup();
    focus(a);
    // The icon column knows the data module's icons and the empty pair.
    ASSERT_FALSE(f.colIcon->imageValues().isEmpty());
    // The last image pair is the empty one, with index -1.
    EXPECT_EQ(f.colIcon->imageIndexes().constLast(), -1);
    // The first value is used only if there is more than the empty pair; otherwise 0, and the icon
    // check at the end is skipped.
    const int icon = f.colIcon->imageValues().size() > 1 ? f.colIcon->imageValues().constFirst().toInt() : 0;
    f.OnSelectIcon = [icon](int &id) {
        id = icon;
        return true;
    };
    f.ChooseIcon();
    QString caption;
    // OnEditFilter gets the dialog title and the lines, which are stored joined by CRLF.
    f.OnEditFilter = [&caption](QStringList &lines, const QString &title) {
        caption = title;
        lines = {QStringLiteral("i.IdInstance > 0"), QStringLiteral("AND 1 = 1")};
        return true;
    };
    f.EditExtFilter();
    EXPECT_EQ(caption, QStringLiteral("Доп. фильтр"));
    // The check columns store "1" for on.
    const QModelIndex hide = f.Tree->cell(f.Tree->focusedNode(), f.colHideIcon);
    // A checked check column is stored as "1", which the database reads back as true.
    EXPECT_TRUE(f.Tree->model()->setData(hide, Qt::Checked, Qt::CheckStateRole));
    f.spMenu->post();
    EXPECT_TRUE(sql(QStringLiteral("select hide_icon from APP_MenuEntry where IdMenuEntry = :e"), {a}).toBool());
    EXPECT_EQ(sql(QStringLiteral("select ExtFilter from APP_MenuEntry where IdMenuEntry = :e"), {a}).toString(),
              QStringLiteral("i.IdInstance > 0\r\nAND 1 = 1"));
    if (icon > 0) {
        EXPECT_EQ(id(QStringLiteral("select IconIndex from APP_MenuEntry where IdMenuEntry = :e"), {a}), icon);
    }
}

TEST_F(MenuSetup, HiddenToolbarButtonsStayHiddenAndComeBackWithTheLayout)
{
    TfmMenuSet &f = setup();
    // aCustomize is passed to the call yet does not end up hidden; only aUp does, and it is taken
    // off the toolbar, not merely hidden.
    SetHiddenToolBarItems(f.ToolBar, {QStringLiteral("aUp"), QStringLiteral("aCustomize")}, f.aCustomize);
    // Shrinking and growing the bar must not bring the hidden button back.
    f.resize(400, 300);
    QCoreApplication::processEvents();
    f.resize(1000, 500);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.ToolBar->actions().contains(f.aUp));
    ASSERT_TRUE(f.ToolBar->actions().contains(f.aDown));
    EXPECT_TRUE(f.ToolBar->widgetForAction(f.aDown)->isVisible());
    EXPECT_TRUE(f.ToolBar->widgetForAction(f.aCustomize)->isVisible());
    EXPECT_EQ(HiddenToolBarItems(f.ToolBar), QStringList{QStringLiteral("aUp")});
    TRegistryIniFile ini(f.GetLayoutKey());
    f.SaveLayout(ini);
    form.reset();
    TfmMenuSet &again = setup();
    again.LoadLayout(ini);
    EXPECT_EQ(HiddenToolBarItems(again.ToolBar), QStringList{QStringLiteral("aUp")});
    EXPECT_FALSE(again.ToolBar->actions().contains(again.aUp));
    // Showing everything again puts aUp back in its place before aDown. The final save leaves
    // nothing hidden in the stored layout.
    SetHiddenToolBarItems(again.ToolBar, {}, again.aCustomize);
    // Back in its place, before aDown.
    const QList<QAction *> actions = again.ToolBar->actions();
    EXPECT_EQ(actions.indexOf(again.aUp) + 1, actions.indexOf(again.aDown));
    again.SaveLayout(ini);
}

TEST_F(MenuSetup, NodeImagesFallBackToFolderAndLeafPictures)
{
    // With an empty icon value, the second argument picks a folder picture and the third picks
    // open over closed; otherwise the menu button picture is used, also for an icon value that is
    // not among the images.
    EXPECT_EQ(TfmMenuSet::NodeImageIndex(QVariant(), true, false), BuiltInImage::FolderClosed);
    EXPECT_EQ(TfmMenuSet::NodeImageIndex(QVariant(), true, true), BuiltInImage::FolderOpen);
    EXPECT_EQ(TfmMenuSet::NodeImageIndex(QVariant(), false, true), BuiltInImage::MenuButton);
    EXPECT_EQ(TfmMenuSet::NodeImageIndex(987654, false, false), BuiltInImage::MenuButton);
}

TEST_F(MenuSetup, ALoginWithoutTheOperationIsRefusedByTheMenuProcedures)
{
    // The login has no menu operation, so both procedures throw and the root keeps its three
    // children; after the grant, the insert works.
    shelltest::TestLogin login(*admin, QStringLiteral("menuset_login"));
    qv::data::Connection conn;
    shelltest::connect(conn, login.name(), shelltest::TestLogin::password());
    const QString insert = QStringLiteral("select IdMenuEntry from sp_APP_MenuEntry(null, :p, 'Меню: чужое')");
    EXPECT_THROW(shelltest::sqlValue(conn, insert, {root}), qv::Exception);
    EXPECT_THROW(shelltest::sqlValue(conn, QStringLiteral("select sp_APP_MenuEntryMove(:e, 1)"), {a}), qv::Exception);
    EXPECT_EQ(id(QStringLiteral("select count(*) from APP_MenuEntry where IdMenuParent = :p"), {root}), 3);
    login.grant(QStringLiteral("sp_APP_MenuEntry"));
    EXPECT_GT(shelltest::sqlValue(conn, insert, {root}).toInt(), 0);
}

TEST_F(MenuSetup, TheMenuParametersWindowInsertsAndKeepsItsOwnToolbarKey)
{
    TfmMenuParams params;
    params.setAttribute(Qt::WA_DeleteOnClose, false);
    // The parameter window has its own layout key. An appended and posted row gets an id from the
    // database, and deleteRecord removes it there.
    EXPECT_EQ(params.GetLayoutKey(), QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\fmMenuParams"));
    ASSERT_TRUE(params.spData->active());
    params.spData->append();
    params.spData->fieldByName(u"ParamName")->setValue(QStringLiteral("Меню: второй"));
    params.spData->fieldByName(u"ParamValue")->setValue(QStringLiteral("длинное значение"));
    params.spData->post();
    const int added = params.spData->fieldByName(u"IdMenuParam")->asInteger();
    EXPECT_GT(added, 0);
    EXPECT_EQ(sql(QStringLiteral("select ParamValue from APP_MenuParams where IdMenuParam = :p"), {added}).toString(),
              QStringLiteral("длинное значение"));
    params.spData->deleteRecord();
    EXPECT_EQ(id(QStringLiteral("select count(*) from APP_MenuParams where IdMenuParam = :p"), {added}), 0);
    // Rows grow in height to fit long parameter values.
    EXPECT_TRUE(params.Grid->testOption(qv::grid::TreeListOption::RowAutoHeight));
}

TEST(ShortCutCodes, KeySequencesAndCodesConvertBothWays)
{
    const struct {
        int code;
        QKeyCombination keys;
    } cases[] = {
        {16500, QKeyCombination(Qt::ControlModifier, Qt::Key_F5)},
        {0x2000 | 'A', QKeyCombination(Qt::ShiftModifier, Qt::Key_A)},
        {0x8000 | 0x4000 | 0x2E, QKeyCombination(Qt::AltModifier | Qt::ControlModifier, Qt::Key_Delete)},
        {0x6B, QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus)},
        {0xBB, QKeyCombination(Qt::NoModifier, Qt::Key_Equal)},
        {0x71, QKeyCombination(Qt::NoModifier, Qt::Key_F2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(KeySequenceToShortCut(QKeySequence(c.keys)), c.code);
        EXPECT_EQ(ShortCutToKeySequence(c.code), QKeySequence(c.keys));
    }
    // An empty sequence and a key with no stored code both give 0.
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence()), 0);
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::Key_VolumeUp)), 0);
}

} // namespace
