// The presentation-elements browser and chooser: the tree of page items (shape, images, the enabled
// filter, locks), deleting each kind through its procedure, refusals while another login holds an item
// or without the operation, unlocking, copying a template, the chooser, the filter kept in the settings
// and the card openers; screenshots of the browser and of the chooser.

#include "metadatatest.h"

#include "metadata/metadatalibrary.h"
#include "metadata/pages/tfmcopypage.h"
#include "metadata/pages/tfmslots.h"
#include "metadata/trees/tfrmtypestree.h"
#include "metadata/trees/ttypenodeinfo.h"
#include "platform/core/exception.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/parameters.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qvtest.h"
#include "shell/main/formregistry.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/tregistryinifile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

using qv::grid::TreeListNode;

namespace {

// Fixture that builds a small set of page items through the sp_PG_* procedures, writes the stored
// filter and opens a fresh browser for each test; the ids are kept in fields so that tests find
// nodes by kind letter and id.
class Slots : public MetadataTest {
protected:
    void SetUp() override
    {
        // Runs first, because the helpers below use members that only the base fixture supplies,
        // such as prefix, sql and id.
        MetadataTest::SetUp();
        // Template T (enabled) with root R; R holds K (child container) and slot S1; K holds slot S2.
        // Template D (disabled) with its own root DR; container L stands alone.
        root = newContainer(QStringLiteral("Корень"));
        inner = newContainer(QStringLiteral("Вложенный"));
        lone = newContainer(QStringLiteral("Одинокий"));
        disabledRoot = newContainer(QStringLiteral("Корень выключенного"));
        slot1 = newSlot(QStringLiteral("Слот 1"));
        slot2 = newSlot(QStringLiteral("Слот 2"));
        // Links K under R, then each slot under its container; the trailing 0 is the action
        // argument, which differs from the 2 that the delete command and the delete cases further
        // down pass.
        sql(QStringLiteral("select sp_PG_ContainerRelations(:c, :d, 0)"), {root, inner});
        sql(QStringLiteral("select sp_PG_ContainersSlots(:c, :s, 0)"), {root, slot1});
        sql(QStringLiteral("select sp_PG_ContainersSlots(:c, :s, 0)"), {inner, slot2});
        tpl = newTemplate(QStringLiteral("Шаблон"), root, true);
        disabledTpl = newTemplate(QStringLiteral("Выключенный"), disabledRoot, false);
        // Every test starts with all items shown, whatever the one before chose.
        TRegistryIniFile(QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\fmSlots\\Tree"))
            .WriteInteger(QStringLiteral("Params"), QStringLiteral("ShowEnabled"), 0);
        // The form is built only after the setting is written, because the window reads the stored
        // choice at start (see DISABLED_ShowChoiceAtStart).
        form = std::make_unique<TfmSlots>();
        // The unique_ptr owns the window, so Qt must not delete it on close as well.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->resize(460, 560);
    }
    void TearDown() override
    {
        // The window is destroyed before the base teardown. The three card openers are globals
        // that CardsOpenThroughTheOpenersOfThePageItemCards sets to recorders capturing a local
        // list, so they are cleared here before any later test can call them.
        form.reset();
        ShowContainerCard = nullptr;
        ShowPageTemplateCard = nullptr;
        ShowSlotCard = nullptr;
        MetadataTest::TearDown();
    }

    // The name gets prefix appended and the alias gets it prepended. The description is "Описание
    // " plus the bare name, which the first test reads back as "Описание Корень". Returns the
    // IdContainer that the procedure yields.
    int newContainer(const QString &name)
    {
        return id(QStringLiteral("select IdContainer from sp_PG_Containers(null, :n, :d, :a, '<c/>')"),
                  {name + u' ' + prefix, QStringLiteral("Описание ") + name, prefix + name});
    }
    // Same pattern as newContainer: alias is prefix + name, and the id comes from the procedure's
    // IdSlot column.
    int newSlot(const QString &name)
    {
        return id(QStringLiteral("select IdSlot from sp_PG_Slots(null, 0, :n, null, :a, '<s/>')"), {name + u' ' + prefix, prefix + name});
    }
    // The alias is prefix + "Tpl" + name, which is the value the copy dialog is expected to
    // prefill. The last bound value is the enabled flag that the filter test splits on.
    int newTemplate(const QString &name, int container, bool enabled)
    {
        return id(QStringLiteral("select IdTemplate from sp_PG_PagesTemplates(null, :c, :n, null, :a, 'x', 'p/', 'f.html', 1, :e)"),
                  {container, name + u' ' + prefix, prefix + QStringLiteral("Tpl") + name, enabled});
    }

    // Walks path from the top level through open and focuses the node found. UpdateActions runs
    // even when nothing was found, so the enabled state of every action always matches the current
    // focus. Returns null for a path the tree does not have.
    TreeListNode *focus(const QList<QPair<QChar, int>> &path)
    {
        TreeListNode *node = open(*form->Tree, path);
        if (node)
            form->Tree->setFocusedTreeNode(node);
        form->UpdateActions();
        return node;
    }

    // Writes the check-out row directly, bypassing the procedures, so the holding login name need
    // not exist as a database login.
    void lockBy(const QString &login, QChar kind, int dbid)
    {
        sql(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName) values (:k, :id, :login)"), {QString(kind), dbid, login});
    }
    // For count(*) queries: the scalar result of sql is converted to int.
    int count(const QString &text, const QVariantList &values) { return sql(text, values).toInt(); }

    // Every id stays 0 until SetUp assigns it.
    int root = 0, inner = 0, lone = 0, disabledRoot = 0, slot1 = 0, slot2 = 0, tpl = 0, disabledTpl = 0;
    std::unique_ptr<TfmSlots> form;
};

// Expands node (second argument false) and lists its children as kind letter plus id, e.g. "C12".
// A child without node info shows as "?", so the mismatch is visible in the assertion output.
QStringList childrenOf(TfrmTypesTree &tree, TreeListNode *node)
{
    QStringList texts;
    tree.expandNode(node, false);
    for (int i = 0; i < node->count(); ++i) {
        const TTypeNodeInfo *info = tree.GetNodeInfo(node->item(i));
        texts << (info ? QString(info->ItemType) + QString::number(info->DBId) : QStringLiteral("?"));
    }
    return texts;
}

// Same format as childrenOf produces, e.g. key('S', 7) gives "S7", so lists and single nodes
// compare as plain strings.
QString key(QChar kind, int dbid)
{
    return QString(kind) + QString::number(dbid);
}

TEST_F(Slots, TheTreeShowsEveryItemAtTheTopAndBelowItsHolders)
{
    TfrmTypesTree &tree = *form->Tree;
    struct Top {
        QChar kind;
        int id;
        int image;
    };
    // Every kind appears at the top level with its own image index. slot2 is included although it
    // also sits inside a container, so being nested does not hide an item from the top.
    for (const Top &t : {Top{u'P', tpl, 47}, Top{u'C', root, 79}, Top{u'C', lone, 79}, Top{u'S', slot2, 64}}) {
        TreeListNode *node = child(tree, nullptr, t.kind, t.id);
        ASSERT_TRUE(node) << key(t.kind, t.id).toStdString();
        EXPECT_EQ(node->imageIndex(), t.image);
    }
    // A kind letter the browser does not know still gets an image; the test pins it as 37.
    EXPECT_EQ(TfmSlots::ImageOfKind(u'X'), 37);
    // Templates first, then containers, then slots.
    QString kinds;
    // Concatenates the kind letters of the top-level nodes, e.g. "PPCCCSS". The pattern needs at
    // least one of each kind and no kind out of order.
    for (int i = 0; i < tree.count(); ++i)
        kinds += tree.GetNodeInfo(tree.item(i))->ItemType;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^P+C+S+$")).match(kinds).hasMatch()) << kinds.toStdString();

    TreeListNode *t = child(tree, nullptr, u'P', tpl);
    // Template → R → (K, S1) → S2 below K. Inside a container, child containers come before slots.
    EXPECT_EQ(childrenOf(tree, t), QStringList{key(u'C', root)});
    EXPECT_EQ(childrenOf(tree, t->item(0)), (QStringList{key(u'C', inner), key(u'S', slot1)}));
    EXPECT_EQ(childrenOf(tree, t->item(0)->item(0)), QStringList{key(u'S', slot2)});
    EXPECT_EQ(child(tree, nullptr, u'C', lone)->count(), 0) << "an empty container has no expand button";
    // The same container at the top has the same children.
    EXPECT_EQ(childrenOf(tree, child(tree, nullptr, u'C', root)), (QStringList{key(u'C', inner), key(u'S', slot1)}));
    EXPECT_EQ(tree.GetNodeInfo(child(tree, nullptr, u'C', root))->ItemDescript, QStringLiteral("Описание Корень"));
}

// Each combo index is checked against all eight items: index 0 shows everything, 1 shows what the
// enabled template reaches, and 2 shows the rest. The rest includes L, which no template reaches.
TEST_F(Slots, TheFilterShowsItemsThatAnEnabledTemplateReaches)
{
    struct Case {
        int index;
        QList<QPair<QChar, int>> shown;
        QList<QPair<QChar, int>> hidden;
    };
    const QList<QPair<QChar, int>> on = {{u'P', tpl}, {u'C', root}, {u'C', inner}, {u'S', slot1}, {u'S', slot2}};
    const QList<QPair<QChar, int>> off = {{u'P', disabledTpl}, {u'C', disabledRoot}, {u'C', lone}};
    const Case cases[] = {{0, on + off, {}}, {1, on, off}, {2, off, on}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        form->cbShowEnabled->setCurrentIndex(c.index);
        // The tree's filter follows the combo as soon as the index changes, with no separate
        // refresh.
        EXPECT_EQ(form->Tree->ShowEnabled(), c.index);
        for (const auto &[kind, dbid] : c.shown)
            EXPECT_TRUE(child(*form->Tree, nullptr, kind, dbid)) << key(kind, dbid).toStdString();
        for (const auto &[kind, dbid] : c.hidden)
            EXPECT_FALSE(child(*form->Tree, nullptr, kind, dbid)) << key(kind, dbid).toStdString();
    }
}

TEST_F(Slots, DeletingEachKindSendsOnlyTheIdAndTheAction)
{
    struct Case {
        QChar kind;
        int id;
        const char *table;
        const char *key;
    };
    // A slot linked to nothing, so deleting it breaks no relation. The tree is refreshed so that
    // the new slot has a node to focus.
    const int spare = newSlot(QStringLiteral("Лишний"));
    form->Refresh();
    const Case cases[] = {{u'S', spare, "PG_Slots", "IdSlot"},
                          {u'C', lone, "PG_Containers", "IdContainer"},
                          {u'P', disabledTpl, "PG_PagesTemplates", "IdTemplate"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        // Only builds the command for the kind without running it, so its parameters can be
        // inspected before the real delete below.
        const auto command = form->CreateDeleteCommand(c.kind, c.id);
        ASSERT_TRUE(command);
        const qv::data::Parameters &params = command->parameters();
        for (int i = 0; i < params.count(); ++i) {
            const QString name = params.at(i)->name();
            // Position 1 is checked instead of a name, so one loop serves three procedures whose
            // key parameters are named differently. Apart from the id and @Action = 2, every
            // parameter must be null.
            if (i == 1)
                EXPECT_EQ(params.at(i)->value().toInt(), c.id) << name.toStdString();
            else if (name.compare(QStringLiteral("@Action"), Qt::CaseInsensitive) == 0)
                EXPECT_EQ(params.at(i)->value().toInt(), 2);
            else
                EXPECT_TRUE(params.at(i)->value().isNull()) << name.toStdString();
        }

        TreeListNode *node = focus({{c.kind, c.id}});
        ASSERT_TRUE(node);
        const QString text = node->text(0);
        ASSERT_TRUE(form->aDelete->isEnabled());
        // The recorded boxes are cleared and the answer is queued before the trigger, because the
        // question is modal. Exactly one box must appear, and its text quotes the node's caption.
        boxes->boxes.clear();
        boxes->answer({mrYes});
        form->aDelete->trigger();
        ASSERT_EQ(boxes->boxes.size(), 1u);
        EXPECT_EQ(boxes->boxes.front().text, QStringLiteral("Вы действительно хотите удалить объект \"%1\"?").arg(text));
        // The row is gone from its table, and the node is gone from the top of the tree.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2 = :id").arg(QLatin1String(c.table), QLatin1String(c.key)),
                        {c.id}),
                  0);
        EXPECT_FALSE(child(*form->Tree, nullptr, c.kind, c.id));
    }
    // The kind letter X has no procedure, so no command is built.
    EXPECT_FALSE(form->CreateDeleteCommand(u'X', 1)) << "other kinds have no delete";
}

TEST_F(Slots, DeleteIsRefusedWhileASecondConnectionHoldsTheItem)
{
    // The holder login is granted only sp_PG_CheckedOut and checks L out through its own
    // connection; a return value of 0 is expected from that call.
    shelltest::TestLogin holder(*adminConnection, QStringLiteral("holder") + prefix);
    holder.grant(QStringLiteral("sp_PG_CheckedOut"));
    qv::data::Connection second;
    shelltest::connect(second, holder.name(), shelltest::TestLogin::password());
    EXPECT_EQ(shelltest::sqlValue(second, QStringLiteral("select return_value from sp_PG_CheckedOut(:id, 'C', 0)"), {lone}).toInt(), 0);
    // Refresh reloads node info, so IsCheckedOut reflects the lock taken by the other connection.
    form->Refresh();
    TreeListNode *node = focus({{u'C', lone}});
    ASSERT_TRUE(node);
    EXPECT_TRUE(form->Tree->GetNodeInfo(node)->IsCheckedOut);
    // The question is answered Yes, so any refusal comes from the lock and not from the user
    // declining.
    boxes->answer({mrYes});
    try {
        form->DeleteItem();
        FAIL() << "the delete went through";
    } catch (const qv::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Объект заблокирован пользователем ") + holder.name()))
            << e.message().toStdString();
    }
    // The same node pointer is still found at the top, showing the tree was not rebuilt after the
    // refused delete.
    EXPECT_EQ(child(*form->Tree, nullptr, u'C', lone), node) << "the node stays";
    EXPECT_EQ(count(QStringLiteral("select count(*) from PG_Containers where IdContainer = :id"), {lone}), 1);
}

// Each write procedure of the page items refuses a change of an item that another login holds, and a
// login without its operation; once the lock is gone the administrator's call goes through.
TEST_F(Slots, WritesAreRefusedForAHeldItemAndWithoutTheOperation)
{
    // A site exists only to give st_CFG_PublisherPages an id to link tpl to.
    const int site = id(QStringLiteral("insert into CFG_Sites (SiteAlias) values (:n) returning IdSite"), {QStringLiteral("site") + prefix});
    const int method = methodA;
    const int doomed = newSlot(QStringLiteral("Удаляемый"));
    // A reference from slot2 through tpl to slot1. The last two cases use it, one as the held
    // source and one as the held target.
    const int ref = id(QStringLiteral("select IdRefTemplate from sp_PG_RefTemplates(null, :s, :t, :d)"), {slot2, tpl, slot1});
    struct Case {
        const char *name;
        QChar heldKind;
        int heldId;
        QString statement;
    };
    const auto n = [](int v) { return QString::number(v); };
    // Each case pairs a statement with the item whose lock must block it. For example, linking L
    // under R is blocked by a lock on the parent R. The cases run in order on one database, so
    // each accepted call leaves its change behind: doomed is deleted, S2 is unlinked from K, and
    // ref is deleted before a new reference is made.
    const Case cases[] = {
        {"sp_PG_Containers update", u'C', inner,
         "select sp_PG_Containers(" + n(inner) + ", 'Новое', null, '" + prefix + "new', '<c/>', 1)"},
        {"sp_PG_Slots delete", u'S', doomed, "select sp_PG_Slots(" + n(doomed) + ", Action => 2)"},
        {"sp_PG_PagesTemplates update", u'P', disabledTpl,
         "select sp_PG_PagesTemplates(" + n(disabledTpl) + ", " + n(disabledRoot) + ", 'Новый', null, '" + prefix +
             "newtpl', 'x', 'p/', 'f.html', 1, false, 1)"},
        {"sp_PG_ContainerRelations", u'C', root, "select sp_PG_ContainerRelations(" + n(root) + ", " + n(lone) + ", 0)"},
        {"sp_PG_ContainersSlots", u'C', inner, "select sp_PG_ContainersSlots(" + n(inner) + ", " + n(slot2) + ", 2)"},
        {"sp_PG_PageTemplateParams", u'P', tpl, "select sp_PG_PageTemplateParams(" + n(tpl) + ", " + n(method) + ", 0)"},
        {"st_CFG_PublisherPages", u'P', tpl, "select st_CFG_PublisherPages(" + n(site) + ", " + n(tpl) + ", 0)"},
        {"sp_PG_RefTemplates of the held slot", u'S', slot2, "select sp_PG_RefTemplates(" + n(ref) + ", Action => 2)"},
        {"sp_PG_RefTemplates onto the held slot", u'S', slot1,
         "select sp_PG_RefTemplates(null, " + n(slot1) + ", " + n(tpl) + ", " + n(slot2) + ")"},
    };
    shelltest::TestLogin plain(*adminConnection, QStringLiteral("plain") + prefix);
    qv::data::Connection plainConnection;
    shelltest::connect(plainConnection, plain.name(), shelltest::TestLogin::password());
    const QString holder = QStringLiteral("someone") + prefix;
    // For each case: lock, expect the holder's message, expect the plain login to fail, drop the
    // lock, then the administrator's call must succeed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lockBy(holder, c.heldKind, c.heldId);
        try {
            sql(c.statement);
            ADD_FAILURE() << "a held item was changed";
        } catch (const qv::Exception &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Объект заблокирован пользователем ") + holder)) << e.message().toStdString();
        }
        EXPECT_THROW(shelltest::sqlValue(plainConnection, c.statement), qv::Exception) << "a login without the operation";
        sql(QStringLiteral("delete from APP_CheckOuts where UserName = :u"), {holder});
        EXPECT_NO_THROW(sql(c.statement)) << "the free item";
    }
    // The current login's own lock does not stand in its way, and a new item is never held.
    sql(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID) values ('C', :id)"), {lone});
    // The row above leaves UserName unset, yet the update goes through.
    EXPECT_NO_THROW(sql(QStringLiteral("select sp_PG_Containers(:id, 'Свой', null, :a, '<c/>', 1)"), {lone, prefix + QStringLiteral("own")}));
    // A new container has no id yet, so no check-out row can match it.
    EXPECT_GT(newContainer(QStringLiteral("Новый")), 0);
}

TEST_F(Slots, AnotherLoginsLockIsRemovedAfterTheQuestion)
{
    focus({{u'S', slot1}});
    // Before any lock, aUnlock is disabled on S1.
    EXPECT_FALSE(form->aUnlock->isEnabled()) << "a free item cannot be unlocked";
    lockBy(QStringLiteral("someone_else"), u'S', slot1);
    // Refresh is needed so the reloaded node carries the lock that enables aUnlock.
    form->Refresh();
    const QString text = focus({{u'S', slot1}})->text(0);
    ASSERT_TRUE(form->aUnlock->isEnabled());
    // With No the check-out row stays. Boxes are cleared before the second try so that front() is
    // the Yes question.
    boxes->answer({mrNo});
    form->aUnlock->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'S' and DBID = :id"), {slot1}), 1);
    boxes->boxes.clear();
    boxes->answer({mrYes});
    form->aUnlock->trigger();
    ASSERT_FALSE(boxes->boxes.empty());
    EXPECT_EQ(boxes->boxes.front().text,
              QStringLiteral("Вы действительно хотите снять блокировку с объекта \"%1\"?").arg(text));
    EXPECT_EQ(count(QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'S' and DBID = :id"), {slot1}), 0);
    // Focus stays on S1 after the reload, and its node now shows no lock.
    EXPECT_FALSE(form->Tree->GetNodeInfo(form->Tree->focusedTreeNode())->IsCheckedOut) << "the tree was reloaded";
}

TEST_F(Slots, ACopyReloadsAndFocusesTheNewTemplate)
{
    focus({{u'C', root}});
    // On a container the copy action is off; it is enabled once the template is focused.
    EXPECT_FALSE(form->aCopy->isEnabled()) << "only templates are copied";
    TreeListNode *node = focus({{u'P', tpl}});
    ASSERT_TRUE(form->aCopy->isEnabled());
    const QString alias = prefix + QStringLiteral("Copy");
    bool checked = false;
    // Registered before the trigger, because the dialog runs modally and the trigger returns only
    // after it closes. The checked flag proves the callback ran.
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfmCopyPage *>(modal);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Копирование шаблона"));
        EXPECT_EQ(dialog->edName->text(), node->text(0));
        EXPECT_EQ(dialog->edAlias->text(), prefix + QStringLiteral("TplШаблон"));
        QPushButton *ok = dialog->Buttons->button(QDialogButtonBox::Ok);
        // Whitespace "  " counts as a blank name and an empty string as a blank alias. Each
        // disables OK, accept() leaves the dialog open, and the field is restored before the next
        // check.
        for (const auto &[name, value] : {std::pair{dialog->edName, QStringLiteral("  ")}, std::pair{dialog->edAlias, QString()}}) {
            const QString before = name->text();
            name->setText(value);
            EXPECT_FALSE(ok->isEnabled());
            dialog->accept();
            EXPECT_TRUE(dialog->isVisible()) << "a blank field refuses OK";
            name->setText(before);
        }
        EXPECT_TRUE(ok->isEnabled());
        dialog->edName->setText(QStringLiteral("Копия ") + prefix);
        dialog->edAlias->setText(alias);
        checked = true;
        ok->click();
    });
    form->aCopy->trigger();
    EXPECT_TRUE(checked);
    // The copy is found by the alias typed in the dialog. The browser then reloads and focuses the
    // new template.
    const int made = id(QStringLiteral("select IdTemplate from PG_PagesTemplates where TemplateAlias = :a"), {alias});
    ASSERT_GT(made, 0);
    const TTypeNodeInfo *focused = form->Tree->GetNodeInfo(form->Tree->focusedTreeNode());
    ASSERT_TRUE(focused);
    EXPECT_EQ(key(focused->ItemType, focused->DBId), key(u'P', made));

    // Cancelled, nothing is copied.
    const int before = count(QStringLiteral("select count(*) from PG_PagesTemplates"), {});
    // Rejecting the dialog leaves the template count unchanged.
    qvtest::whenModalShown([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    form->aCopy->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from PG_PagesTemplates"), {}), before);
}

// The hook fires when the chooser opens. singleShot(0) runs pick inside the modal loop. A second
// singleShot clicks Cancel if the window is still open, so an ASSERT that leaves pick early cannot
// hang the loop. The hook is cleared afterwards, and the result is returned.
int chooseWith(QChar kind, int start, std::function<void(TfmSlots &)> pick)
{
    OnPresentationChooserShown = [pick](TfmSlots &chooser) {
        QTimer::singleShot(0, &chooser, [&chooser, pick] {
            pick(chooser);
            QTimer::singleShot(0, &chooser, [&chooser] {
                if (chooser.btnCancel->isVisible())
                    chooser.btnCancel->click();
            });
        });
    };
    const int result = ChoosePresentationItem(kind, start);
    OnPresentationChooserShown = nullptr;
    return result;
}

TEST_F(Slots, TheChooserAllowsOKOnlyOnAnItemOfTheAskedKind)
{
    // A slot whose id no container has, so that starting with it focuses nothing of the asked kind.
    int foreign = slot2;
    // New slots are added until one has an id that no container has. Starting the chooser with
    // kind C at that id then focuses no container.
    while (count(QStringLiteral("select count(*) from PG_Containers where IdContainer = :id"), {foreign}) > 0)
        foreign = newSlot(QStringLiteral("Чужой"));
    const int chosen = chooseWith(u'C', foreign, [&](TfmSlots &chooser) {
        EXPECT_TRUE(chooser.IsChooser);
        EXPECT_TRUE(chooser.btnOK->isVisible() && chooser.btnCancel->isVisible());
        EXPECT_EQ(chooser.ClientArea->window()->windowTitle(), QStringLiteral("Выбор контейнера"));
        EXPECT_FALSE(chooser.aOK->isEnabled());
        // Selecting a slot keeps OK disabled, and triggering the disabled action leaves the
        // chooser open.
        chooser.Tree->SelectItem(u'S', foreign);
        chooser.UpdateActions();
        EXPECT_FALSE(chooser.aOK->isEnabled()) << "a slot is no container";
        chooser.aOK->trigger();
        ASSERT_TRUE(chooser.btnCancel->isVisible()) << "OK did not close the chooser";
        // Once a container is focused, OK is enabled and the chooser returns K's id.
        ASSERT_TRUE(chooser.Tree->SelectItem(u'C', inner));
        chooser.UpdateActions();
        EXPECT_TRUE(chooser.aOK->isEnabled());
        chooser.btnOK->click();
    });
    EXPECT_EQ(chosen, inner);

    bool shot = false;
    // Starting with S1 focuses S1, and OK returns it unchanged.
    const int focused = chooseWith(u'S', slot1, [&](TfmSlots &chooser) {
        EXPECT_EQ(chooser.ClientArea->window()->windowTitle(), QStringLiteral("Выбор слота"));
        const TTypeNodeInfo *info = chooser.Tree->GetNodeInfo(chooser.Tree->focusedTreeNode());
        ASSERT_TRUE(info) << "the item given is focused";
        EXPECT_EQ(key(info->ItemType, info->DBId), key(u'S', slot1));
        // The screenshot is taken once, even if the callback were to run again.
        if (!shot) {
            shot = true;
            qvtest::saveScreenshot(chooser.ClientArea->window(), QStringLiteral("slots_chooser"));
        }
        chooser.btnOK->click();
    });
    EXPECT_EQ(focused, slot1);

    // Cancel returns 0 whatever was focused.
    const int cancelled = chooseWith(u'P', tpl, [](TfmSlots &chooser) {
        EXPECT_EQ(chooser.ClientArea->window()->windowTitle(), QStringLiteral("Выбор страницы"));
        chooser.btnCancel->click();
    });
    EXPECT_EQ(cancelled, 0);
}

TEST_F(Slots, CardsOpenThroughTheOpenersOfThePageItemCards)
{
    // With no card openers set, aProp and the three new-item actions are disabled. Opening a card
    // directly shows exactly one message.
    focus({{u'C', root}});
    EXPECT_FALSE(form->aProp->isEnabled()) << "without the cards";
    EXPECT_FALSE(form->aNewTemplate->isEnabled());
    EXPECT_FALSE(form->aNewContainer->isEnabled());
    EXPECT_FALSE(form->aNewSlot->isEnabled());
    boxes->boxes.clear();
    form->OpenItemCard(u'S');
    ASSERT_EQ(boxes->boxes.size(), 1u) << "a clear message instead of a card";

    QStringList asked;
    // For each kind, builds an opener that logs "kind id mode", e.g. "C 12 window", and returns
    // the id it was given.
    auto recorder = [&](QChar kind) {
        return [&asked, kind](int dbid, bool modal) {
            asked << QStringLiteral("%1 %2 %3").arg(kind).arg(dbid).arg(modal ? QStringLiteral("modal") : QStringLiteral("window"));
            return dbid;
        };
    };
    ShowContainerCard = recorder(u'C');
    ShowPageTemplateCard = recorder(u'P');
    ShowSlotCard = recorder(u'S');
    // R is reached under the template, and aProp opens R's card.
    focus({{u'P', tpl}, {u'C', root}});
    ASSERT_TRUE(form->aProp->isEnabled());
    form->aProp->trigger();
    focus({{u'S', slot2}});
    // A double click on S2 opens its card in the same way as aProp.
    emit form->Tree->nodeDoubleClicked(form->Tree->indexOf(form->Tree->focusedTreeNode()));
    // The three new-item actions pass id 0. The browser opens every card as a window, not modally.
    form->aNewTemplate->trigger();
    form->aNewContainer->trigger();
    form->aNewSlot->trigger();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("C %1 window").arg(root), QStringLiteral("S %1 window").arg(slot2),
                                  QStringLiteral("P 0 window"), QStringLiteral("C 0 window"), QStringLiteral("S 0 window")}));

    asked.clear();
    // In the chooser the card opens modally. The id it returns becomes the focus, so OK returns R.
    const int chosen = chooseWith(u'C', root, [&](TfmSlots &chooser) {
        chooser.UpdateActions();
        chooser.aProp->trigger();
        chooser.btnOK->click();
    });
    EXPECT_EQ(asked, QStringList{QStringLiteral("C %1 modal").arg(root)});
    EXPECT_EQ(chosen, root) << "the chooser focuses the item the card returned";
}

// Run by ShowChoiceIsReadBackByANewProcess in a process of its own: the window starts with the stored
// choice of "Показать".
TEST(SlotsSettings, DISABLED_ShowChoiceAtStart)
{
    // qEnvironmentVariableIntValue yields 0 when the variable is unset or not a number, so an
    // expected value of 0 also passes.
    const int expected = qEnvironmentVariableIntValue("QV_SLOTS_EXPECTED_SHOW");
    qv::data::Connection connection;
    shelltest::connect(connection);
    Tdm data(connection);
    TfmSlots form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    // Both the combo and the tree's own filter must start at the stored choice.
    EXPECT_EQ(form.cbShowEnabled->currentIndex(), expected);
    EXPECT_EQ(int(form.Tree->ShowEnabled()), expected);
}

TEST_F(Slots, ShowChoiceIsReadBackByANewProcess)
{
    // The loop checks 2 and then 1, so the child must see each latest choice, not only the first
    // one written.
    form->cbShowEnabled->setCurrentIndex(2);
    for (const int expected : {2, 1}) {
        SCOPED_TRACE(expected);
        form->cbShowEnabled->setCurrentIndex(expected);
        // The window's own layout, written beside the choice, leaves it alone.
        TRegistryIniFile layout(form->GetLayoutKey());
        form->SaveLayout(layout);
        // Starts this same test binary, filtered to the disabled test, with the expected index
        // passed through the environment.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_SLOTS_EXPECTED_SHOW"), QString::number(expected));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=SlotsSettings.DISABLED_ShowChoiceAtStart"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        // The child has 60 seconds to finish.
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The PASSED line is checked as well as the exit code, because a filter matching no test
        // would also exit with 0.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
}

TEST_F(Slots, TheWindowIsRegisteredForTheMenu)
{
    // Registering twice still leaves exactly one menu entry for the window.
    RegisterMetadataLibrary();
    RegisterMetadataLibrary();
    const TFormClass *formClass = GetFormClass(QStringLiteral("TfmSlots"));
    ASSERT_TRUE(formClass);
    EXPECT_EQ(FormRegistry().count(QStringLiteral("TfmSlots=Элементы презентации")), 1);
    // The registered class creates the window, and the unique_ptr takes ownership of it.
    std::unique_ptr<QWidget> window(formClass->Create());
    auto *browser = qobject_cast<TfmSlots *>(window.get());
    ASSERT_TRUE(browser);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_FALSE(browser->IsChooser);
    // As a plain browser, the window's OK/Cancel panel stays hidden.
    EXPECT_FALSE(browser->BottomPanel->isVisibleTo(browser->ClientArea));
    // This is the same key that SetUp writes the filter under.
    EXPECT_EQ(browser->TreeLayoutKey(), QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\fmSlots\\Tree"));
}

TEST_F(Slots, Screenshot)
{
    // S2 is locked so that the screenshot shows a held item.
    lockBy(QStringLiteral("someone_else"), u'S', slot2);
    form->Refresh();
    TreeListNode *k = open(*form->Tree, {{u'P', tpl}, {u'C', root}, {u'C', inner}});
    ASSERT_TRUE(k);
    form->Tree->expandNode(k, false);
    // k->parent() is R, and its item(1) is S1, the slot after K.
    form->Tree->setFocusedTreeNode(k->parent()->item(1));
    form->show();
    form->Tree->view()->scrollTo(form->Tree->indexOf(child(*form->Tree, nullptr, u'P', tpl)), QAbstractItemView::PositionAtTop);
    // Pending paint and scroll events are processed before the grab.
    QCoreApplication::processEvents();
    qvtest::saveScreenshot(form.get(), QStringLiteral("slots_browser"));
}

} // namespace
