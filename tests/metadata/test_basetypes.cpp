// The base-type list and chooser: groups made, renamed and deleted; types deleted, moved and unlocked,
// also refused by the database while another login holds the type or for a login without the operation;
// the drop rules; the chooser for a type and for a method; the window registered for the menu;
// screenshots of the list and of the chooser.

#include "metadatatest.h"

#include "metadata/metadatalibrary.h"
#include "metadata/basetypes/tfmbasetypes.h"
#include "metadata/trees/tfrmtypestree.h"
#include "metadata/trees/ttypenodeinfo.h"
#include "platform/core/exception.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qvtest.h"
#include "shell/main/formregistry.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"

#include <QAction>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <unistd.h>

using qv::grid::TreeListNode;

namespace {

// Fixture giving every test a fresh base-type list window over the data MetadataTest prepares; its
// helpers focus nodes, count rows, and stage other logins and their check-outs.
class BaseTypes : public MetadataTest {
protected:
    void SetUp() override
    {
        MetadataTest::SetUp();
        // The unique_ptr owns the form, so Qt's delete-on-close is switched off. Otherwise closing
        // the window would schedule the deletion of an object that TearDown deletes again.
        form = std::make_unique<TfmBaseTypes>();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->resize(420, 560);
    }
    void TearDown() override
    {
        // The form is destroyed before the base teardown runs, so it never outlives what
        // MetadataTest::SetUp made for it.
        form.reset();
        MetadataTest::TearDown();
    }

    // Opens the chain of (kind, id) steps in the list's tree and focuses the last node when the
    // whole chain was found. It refreshes the actions either way and returns null when a step is
    // missing, so callers assert on the result where it matters.
    TreeListNode *focus(const QList<QPair<QChar, int>> &path)
    {
        TreeListNode *node = open(*form->Tree, path);
        if (node)
            form->Tree->setFocusedTreeNode(node);
        form->UpdateActions();
        return node;
    }

    // Takes the single value of the query as an int, so the text must select exactly one scalar
    // such as count(*).
    int count(const QString &text, const QVariantList &values) { return sql(text, values).toInt(); }

    // Another login of the information space in a role of its own that sees this test's types.
    std::unique_ptr<shelltest::TestLogin> otherLogin(const QString &name)
    {
        auto login = std::make_unique<shelltest::TestLogin>(*adminConnection, name + prefix);
        // Pairs the login's role with the rows of the two test types A and B only. This insert
        // into USR_AllowedBaseTypes is the only grant the role gets here.
        sql(QStringLiteral("insert into USR_AllowedBaseTypes (IdRole, IdBaseType) "
                           "select r.IdRole, t.IdBaseType from USR_Roles r, MD_BaseTypes t "
                           "where r.RoleName = :role and t.IdBaseType in (:a, :b)"),
            {login->role(), typeA, typeB});
        return login;
    }

    void lockBy(const QString &login, int type)
    {
        // Writes the check-out row straight into the table, as a login holding the type would,
        // without going through any form; the tree shows it only after a Refresh.
        sql(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('T', :id, :login)"), {type, login});
    }

    std::unique_ptr<TfmBaseTypes> form;
};

// Runs the work with a data module on a connection of the login, the test's own data module restored after.
template <class Work>
void asLogin(const shelltest::TestLogin &login, Work &&work)
{
    // The connection lives for the whole call, so it outlasts the data module built on it in the
    // inner scope.
    qv::data::Connection connection;
    shelltest::connect(connection, login.name(), shelltest::TestLogin::password());
    // The global data module is saved because the work runs while a module on the login's
    // connection exists.
    Tdm *previous = dm;
    {
        Tdm loginModule(connection);
        work();
    }
    // Set back after the login's module has left its scope, so code after asLogin again uses the
    // test's own module.
    dm = previous;
}

TEST_F(BaseTypes, GroupsAreMadeRenamedAndDeleted)
{
    QString typed = QStringLiteral("Новая ") + prefix;
    // Replaces the name prompt. It checks the caption and prompt the form asks with and hands back
    // whatever typed holds at the moment of the call, so one stub serves both the creation and the
    // rename below.
    form->InputQuery = [&](const QString &caption, const QString &prompt, QString &value) {
        EXPECT_EQ(caption, QStringLiteral("Группа базовых типов"));
        EXPECT_EQ(prompt, QStringLiteral("Введите название группы:"));
        value = typed;
        return true;
    };
    form->aNewGroup->trigger();
    // The new group is found by its name in the view; the form's own id is not needed.
    const int made = id(QStringLiteral("select IdBaseTypeGroup from vw_MD_BaseTypeGroups where BaseTypeGroupName = :n"),
                        {typed});
    ASSERT_GT(made, 0);
    ASSERT_TRUE(child(*form->Tree, nullptr, u'G', made)) << "a new group reloads the tree";

    TreeListNode *node = focus({{u'G', made}});
    // Changed before the trigger, so the captured stub now returns the new name for the rename.
    typed = QStringLiteral("Переименованная ") + prefix;
    ASSERT_TRUE(form->aProp->isEnabled()) << "a group's properties rename it";
    form->aProp->trigger();
    EXPECT_EQ(sql(QStringLiteral("select BaseTypeGroupName from vw_MD_BaseTypeGroups where IdBaseTypeGroup = :id"), {made})
                  .toString(),
              typed);
    // The node text is checked as well as the row, which shows the node is renamed in place.
    EXPECT_EQ(node->text(0), typed);

    // The first attempt is answered No: the row must survive, and the question text is checked.
    // The second attempt, answered Yes, removes both the row and the node.
    boxes->answer({mrNo});
    form->aDelete->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from vw_MD_BaseTypeGroups where IdBaseTypeGroup = :id"), {made}), 1);
    ASSERT_FALSE(boxes->boxes.empty());
    EXPECT_EQ(boxes->boxes.back().text, QStringLiteral("Удалить группу базовых типов?"));
    boxes->answer({mrYes});
    form->aDelete->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from vw_MD_BaseTypeGroups where IdBaseTypeGroup = :id"), {made}), 0);
    EXPECT_EQ(child(*form->Tree, nullptr, u'G', made), nullptr);
}

TEST_F(BaseTypes, CancellingTheNameOrKeepingItChangesNothing)
{
    {
        // A prompt returning false is a cancel, so no group row may appear.
        form->InputQuery = [](const QString &, const QString &, QString &) { return false; };
        const int before = count(QStringLiteral("select count(*) from vw_MD_BaseTypeGroups"), {});
        form->aNewGroup->trigger();
        EXPECT_EQ(count(QStringLiteral("select count(*) from vw_MD_BaseTypeGroups"), {}), before);
    }
    focus({{u'G', group}});
    // Returning true without touching the value hands back the current name, so EditGroup has
    // nothing to write. The counter records the statements on the admin connection, and none of
    // them may call the group procedure.
    form->InputQuery = [](const QString &, const QString &, QString &) { return true; };
    shelltest::StatementCounter statements(*adminConnection);
    form->EditGroup(1);
    EXPECT_FALSE(statements.statements.join(u'\n').contains(QStringLiteral("sp_MD_BaseTypeGroups"), Qt::CaseInsensitive));
}

TEST_F(BaseTypes, ATypeIsDeletedAfterTheQuestion)
{
    focus({{u'G', group}, {u'T', typeA}});
    ASSERT_TRUE(form->aDelete->isEnabled());
    boxes->answer({mrYes});
    form->aDelete->trigger();
    ASSERT_FALSE(boxes->boxes.empty());
    EXPECT_EQ(boxes->boxes.front().text, QStringLiteral("Удалить базовый тип?"));
    // On failure the last message box text is printed, since a refusal shows up there.
    EXPECT_EQ(count(QStringLiteral("select count(*) from vw_MD_BaseTypes where IdBaseType = :id"), {typeA}), 0)
        << boxes->boxes.back().text.toStdString();
    EXPECT_EQ(child(*form->Tree, child(*form->Tree, nullptr, u'G', group), u'T', typeA), nullptr);
}

TEST_F(BaseTypes, DeleteAndMoveAreRefusedWhileAnotherLoginHoldsTheType)
{
    auto holder = otherLogin(QStringLiteral("holder"));
    // The other login's check-out of type B is written before Refresh so that the tree reads it.
    lockBy(holder->name(), typeB);
    form->Refresh();
    TreeListNode *b = focus({{u'G', group}, {u'T', typeB}});
    ASSERT_TRUE(b);
    boxes->answer({mrYes});
    // The database refusal must surface as an exception whose message names the holding login.
    try {
        form->DeleteItem();
        FAIL() << "the delete went through";
    } catch (const qv::Exception &e) {
        EXPECT_TRUE(e.message().contains(holder->name())) << e.message().toStdString();
    }
    TreeListNode *other = child(*form->Tree, nullptr, u'G', otherGroup);
    boxes->answer({mrYes});
    // The move is refused the same way, and the table still puts the type in its old group.
    EXPECT_THROW(form->MoveType(b, other), qv::Exception);
    EXPECT_EQ(sql(QStringLiteral("select IdBaseTypeGroup from vw_MD_BaseTypes where IdBaseType = :id"), {typeB}).toInt(),
              group);
}

TEST_F(BaseTypes, DeleteAndMoveAreRefusedForALoginWithoutTheOperation)
{
    // otherLogin only adds USR_AllowedBaseTypes rows, so this login can see type B but has no
    // right to change it.
    auto login = otherLogin(QStringLiteral("noright"));
    asLogin(*login, [&] {
        // Built inside asLogin, so this window reads through the login's data module rather than
        // the test's.
        TfmBaseTypes mine;
        mine.setAttribute(Qt::WA_DeleteOnClose, false);
        TreeListNode *b = open(*mine.Tree, {{u'G', group}, {u'T', typeB}});
        ASSERT_TRUE(b);
        mine.Tree->setFocusedTreeNode(b);
        // Two Yes answers are queued, one for the delete question and one for the move question,
        // so each call reaches the database.
        boxes->answer({mrYes, mrYes});
        EXPECT_THROW(mine.DeleteItem(), qv::Exception);
        EXPECT_THROW(mine.MoveType(b, child(*mine.Tree, nullptr, u'G', otherGroup)), qv::Exception);
    });
    // Checked after the login's module is gone, through the test's own connection.
    EXPECT_EQ(count(QStringLiteral("select count(*) from vw_MD_BaseTypes where IdBaseType = :id and IdBaseTypeGroup = :g"),
                    {typeB, group}),
              1);
}

TEST_F(BaseTypes, ATypeMovesToAnotherGroupAfterTheQuestion)
{
    TreeListNode *b = focus({{u'G', group}, {u'T', typeB}});
    TreeListNode *other = child(*form->Tree, nullptr, u'G', otherGroup);
    boxes->answer({mrYes});
    // The drag payload for node B is made the way the tree makes it and then dropped on the other
    // group; the queued Yes answers the move question.
    std::unique_ptr<QMimeData> data(form->Tree->dragData(b));
    ASSERT_TRUE(form->Tree->dropOn(data.get(), other));
    ASSERT_FALSE(boxes->boxes.empty());
    // The question quotes the type name and the target group name, and both carry the run's
    // prefix.
    EXPECT_EQ(boxes->boxes.front().text, QStringLiteral("Переместить базовый тип \"Тип B %1\" в группу \"Другая %1\"?").arg(prefix));
    EXPECT_EQ(sql(QStringLiteral("select IdBaseTypeGroup from vw_MD_BaseTypes where IdBaseType = :id"), {typeB}).toInt(),
              otherGroup);
    // The moved node is expected under the other group only when that group is expanded; a
    // collapsed group has not loaded its children.
    EXPECT_TRUE(child(*form->Tree, child(*form->Tree, nullptr, u'G', otherGroup), u'T', typeB) ||
                !child(*form->Tree, nullptr, u'G', otherGroup)->expanded());
}

TEST_F(BaseTypes, OnlyATypeDroppedOnAnotherGroupIsAccepted)
{
    TreeListNode *g = child(*form->Tree, nullptr, u'G', group);
    TreeListNode *other = child(*form->Tree, nullptr, u'G', otherGroup);
    TreeListNode *a = open(*form->Tree, {{u'G', group}, {u'T', typeA}});
    TreeListNode *attr = open(*form->Tree, {{u'G', group}, {u'T', typeA}, {u'B', attrA}});
    TreeListNode *self = open(*form->Tree, {{u'G', otherGroup}, {u'T', typeSelf}});
    ASSERT_TRUE(g && other && a && attr && self);
    TfrmTypesTree stranger;
    struct Case {
        const char *name;
        TreeListNode *source;
        TreeListNode *target;
        bool foreign;
        bool accepted;
    };
    // Each row holds a drag source, a drop target, whether the payload comes from another tree,
    // and the expected answer; only the first row is accepted.
    const Case cases[] = {
        {"type onto another group", a, other, false, true},
        {"type onto its own group", a, g, false, false},
        {"group onto a group", g, other, false, false},
        {"attribute onto a group", attr, other, false, false},
        {"type onto a type", a, self, false, false},
        {"type onto nothing", a, nullptr, false, false},
        {"from another tree", a, other, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMimeData> data(form->Tree->dragData(c.source));
        // A payload from another tree's dragData with no node is refused. A hand-made payload in
        // the tree-list format then replaces the real one and must be refused for the row's target
        // too, so the format alone does not get a drop accepted.
        if (c.foreign) {
            std::unique_ptr<QMimeData> strange(stranger.dragData(nullptr));
            EXPECT_FALSE(form->Tree->acceptsDrop(strange.get(), c.target));
            data.reset(new QMimeData);
            data->setData(QStringLiteral("application/x-quorvane-treelist-node"), QByteArrayLiteral("1:0"));
        }
        EXPECT_EQ(form->Tree->acceptsDrop(data.get(), c.target), c.accepted);
    }
}

TEST_F(BaseTypes, AnotherLoginsLockIsRemovedOnlyWithTheRight)
{
    auto holder = otherLogin(QStringLiteral("locker"));
    lockBy(holder->name(), typeB);
    form->Refresh();
    focus({{u'G', group}, {u'T', typeA}});
    // Type A has no check-out row, so unlocking it is off; type B, held by the other login,
    // enables it.
    EXPECT_FALSE(form->aUnlock->isEnabled()) << "a type that is not checked out cannot be unlocked";
    focus({{u'G', group}, {u'T', typeB}});
    ASSERT_TRUE(form->aUnlock->isEnabled());

    auto plain = otherLogin(QStringLiteral("plain"));
    // A login without the unlock right gets an exception from the database, and the check-out row
    // stays.
    asLogin(*plain, [&] {
        TfmBaseTypes mine;
        mine.setAttribute(Qt::WA_DeleteOnClose, false);
        TreeListNode *b = open(*mine.Tree, {{u'G', group}, {u'T', typeB}});
        ASSERT_TRUE(b);
        mine.Tree->setFocusedTreeNode(b);
        boxes->answer({mrYes});
        EXPECT_THROW(mine.UnlockItem(), qv::Exception);
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'T' and DBID = :id"), {typeB}), 1);

    // The answers and the old boxes are reset, so front() below is the unlock question of this
    // trigger.
    boxes->answer({mrYes});
    boxes->boxes.clear();
    form->aUnlock->trigger();
    ASSERT_FALSE(boxes->boxes.empty());
    EXPECT_EQ(boxes->boxes.front().text,
              QStringLiteral("Вы действительно хотите снять блокировку с объекта \"Тип B %1\"?").arg(prefix));
    EXPECT_EQ(count(QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'T' and DBID = :id"), {typeB}), 0);
    // After the reload, the focused node no longer reports a check-out.
    EXPECT_FALSE(form->Tree->GetNodeInfo(form->Tree->focusedTreeNode())->IsCheckedOut) << "the tree was reloaded";
}

TEST_F(BaseTypes, ActionsFollowTheFocusedNode)
{
    // An empty group can be renamed and deleted, while the OK action stays off outside a chooser.
    focus({{u'G', emptyGroup}});
    EXPECT_TRUE(form->aProp->isEnabled());
    EXPECT_TRUE(form->aDelete->isEnabled());
    EXPECT_FALSE(form->aOK->isEnabled()) << "no kind is chosen in the list";
    // With no type-card hook, a focused method offers neither properties nor a new type, and it
    // cannot be deleted.
    form->ShowTypeCard = nullptr;
    focus({{u'G', group}, {u'T', typeA}, {u'M', methodA}});
    EXPECT_FALSE(form->aDelete->isEnabled());
    EXPECT_FALSE(form->aProp->isEnabled()) << "without a type card";
    EXPECT_FALSE(form->aNewType->isEnabled());
    // FindPathId walks up from the focused method: the ids of its type and group are found, and a
    // kind not on the chain gives 0.
    EXPECT_EQ(form->FindPathId(u'T'), typeA);
    EXPECT_EQ(form->FindPathId(u'G'), group);
    EXPECT_EQ(form->FindPathId(u'D'), 0);

    QList<std::tuple<int, int, bool>> opened;
    // The hook records each call. Properties open the focused type with group 0, a new type gets
    // type 0 with the focused group, and neither is read-only.
    form->ShowTypeCard = [&](int type, int grp, bool readOnly) { opened.append({type, grp, readOnly}); };
    form->UpdateActions();
    ASSERT_TRUE(form->aProp->isEnabled());
    ASSERT_TRUE(form->aNewType->isEnabled());
    form->aProp->trigger();
    form->aNewType->trigger();
    EXPECT_EQ(opened, (QList<std::tuple<int, int, bool>>{{typeA, 0, false}, {0, group, false}}));
}

// Shows the chooser of the given kind through SelectBaseTypeItem, lets pick drive it from the
// shown hook, and returns what SelectBaseTypeItem returns, 0 when the chooser is cancelled.
int chooseWith(QChar kind, std::function<void(TfmBaseTypes &)> pick)
{
    OnBaseTypeChooserShown = [pick](TfmBaseTypes &chooser) {
        // The zero timer defers the pick until the chooser's event loop runs, so button clicks
        // close it the way a user's would. With the chooser as context, Qt drops the timer if the
        // window is destroyed first.
        QTimer::singleShot(0, &chooser, [&chooser, pick] {
            pick(chooser);
            // A pick that failed half-way leaves the chooser open: it is cancelled.
            QTimer::singleShot(0, &chooser, [&chooser] {
                if (chooser.btnCancel->isVisible())
                    chooser.btnCancel->click();
            });
        });
    };
    const int result = SelectBaseTypeItem(kind);
    // Cleared so that later choosers in the same process are not driven by this pick.
    OnBaseTypeChooserShown = nullptr;
    return result;
}

TEST_F(BaseTypes, TheChooserReturnsATypeOrAMethod)
{
    bool shot = false;
    // The first chooser is also captured; the flag keeps a repeat run of this pick from saving the
    // screenshot again.
    const int type = chooseWith(u'T', [&](TfmBaseTypes &chooser) {
        EXPECT_TRUE(chooser.IsChooser);
        EXPECT_TRUE(chooser.BottomPanel->isVisible());
        open(*chooser.Tree, {{u'G', group}, {u'T', typeB}});
        ASSERT_TRUE(chooser.Tree->SelectItem(u'T', typeB));
        chooser.UpdateActions();
        if (!shot) {
            shot = true;
            qvtest::saveScreenshot(chooser.ClientArea->window(), QStringLiteral("basetypes_chooser"));
        }
        chooser.btnOK->click();
    });
    EXPECT_EQ(type, typeB);

    const int method = chooseWith(u'M', [&](TfmBaseTypes &chooser) {
        open(*chooser.Tree, {{u'G', group}, {u'T', typeA}, {u'M', methodA}});
        ASSERT_TRUE(chooser.Tree->SelectItem(u'M', methodA));
        chooser.UpdateActions();
        chooser.aOK->trigger();
    });
    EXPECT_EQ(method, methodA);

    // A type chosen in a method chooser leaves OK disabled, so triggering it does nothing. The
    // deferred Cancel then closes the window, and the result is 0.
    const int refused = chooseWith(u'M', [&](TfmBaseTypes &chooser) {
        open(*chooser.Tree, {{u'G', group}, {u'T', typeA}});
        ASSERT_TRUE(chooser.Tree->SelectItem(u'T', typeA));
        chooser.UpdateActions();
        EXPECT_FALSE(chooser.aOK->isEnabled()) << "a base type is no method";
        chooser.aOK->trigger();
    });
    EXPECT_EQ(refused, 0);
}

TEST_F(BaseTypes, TheWindowIsRegisteredAndEveryServiceOfALinkedPartIsFilled)
{
    // Registered twice on purpose: the registry must hold the menu entry once, so a repeated
    // registration adds no duplicate.
    RegisterMetadataLibrary();
    RegisterMetadataLibrary();
    const TFormClass *formClass = GetFormClass(QStringLiteral("TfmBaseTypes"));
    ASSERT_TRUE(formClass);
    EXPECT_EQ(FormRegistry().count(QStringLiteral("TfmBaseTypes=Управление базовыми типами")), 1);
    // The window comes from the registered class, as the menu would make it, and is owned here, so
    // delete-on-close is turned off.
    std::unique_ptr<QWidget> window(formClass->Create());
    EXPECT_TRUE(qobject_cast<TfmBaseTypes *>(window.get()));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(UnfilledNeighbourServices().isEmpty()) << UnfilledNeighbourServices().join(u',').toStdString();
}

TEST_F(BaseTypes, Screenshot)
{
    // A check-out under a user name that no login uses makes type B show as held in the picture.
    lockBy(QStringLiteral("someone_else"), typeB);
    form->Refresh();
    TreeListNode *link = open(*form->Tree, {{u'G', group}, {u'T', typeA}, {u'D', linkAB}});
    ASSERT_TRUE(link);
    form->Tree->expandNode(link, false);
    child(*form->Tree, child(*form->Tree, nullptr, u'G', group), u'T', typeB);
    TreeListNode *b = child(*form->Tree, child(*form->Tree, nullptr, u'G', group), u'T', typeB);
    // The first child of the expanded link is focused, which gives the picture a selected row deep
    // in the tree.
    form->Tree->setFocusedTreeNode(link->item(0));
    form->show();
    // The group is scrolled to the top after show so the shot starts at it; processEvents lets
    // layout and painting finish before the capture.
    form->Tree->view()->scrollTo(form->Tree->indexOf(child(*form->Tree, nullptr, u'G', group)),
                                 QAbstractItemView::PositionAtTop);
    ASSERT_TRUE(b);
    QCoreApplication::processEvents();
    qvtest::saveScreenshot(form.get(), QStringLiteral("basetypes_list"));
}

} // namespace
