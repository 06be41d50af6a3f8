// The cards of page items: the presentation paths and the side panel that inserts them; the writes of the
// container, slot and template cards and of the binding dialog, check-outs, refusals, null versus empty
// presentation, read-only mode, the save question on close and the prepare procedures; screenshots.

#include "metadatatest.h"

#include "metadata/pages/pageitempaths.h"
#include "metadata/pages/tfmcont.h"
#include "metadata/pages/tfmpage.h"
#include "metadata/pages/tfmslot.h"
#include "metadata/trees/tfrmtypestree.h"
#include "metadata/trees/ttypenodeinfo.h"
#include "platform/core/exception.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/codeeditor/languages/tqelxmlsynedit.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"
#include "qvtest.h"
#include "shell/datamodule/tdm.h"

#include <QLabel>

#include <QTabWidget>

using qv::grid::TreeListNode;

namespace {

// Each case pairs a chain of (kind, alias) steps with the path PresentationPath must build from
// it; an empty expected path means the chain yields none.
TEST(PresentationPaths, EveryKindAndQuoting)
{
    struct Case {
        QList<TPathNode> chain;
        QString path;
    };
    const QList<Case> cases = {
        {{{u'C', QStringLiteral("main")}}, QStringLiteral("containers/container[@ContainerAlias='main']")},
        {{{u'P', QStringLiteral("news")}}, QStringLiteral("references/reference[@TemplateAlias='news']/@PageInstanceName")},
        {{{u'S', QStringLiteral("top")}}, QStringLiteral("slots/slot[@SlotAlias='top']")},
        // A base attribute under a group and a type: one step.
        {{{u'G', QStringLiteral("g")}, {u'T', QStringLiteral("t")}, {u'B', QStringLiteral("Name")}},
         QStringLiteral("attributes/attribute[@BaseAttribAlias='Name']")},
        // Reached through a related attribute: its step first (with the blank after "=").
        {{{u'T', QStringLiteral("t")}, {u'D', QStringLiteral("Author")}, {u'T', QStringLiteral("p")}, {u'B', QStringLiteral("Name")}},
         QStringLiteral("attributes/attribute[@DerivedAttribAlias= 'Author']/meta_data_instance/"
                        "attributes/attribute[@BaseAttribAlias='Name']")},
        {{{u'T', QStringLiteral("t")}, {u'D', QStringLiteral("Author")}},
         QStringLiteral("attributes/attribute[@DerivedAttribAlias= 'Author']/meta_data_instance")},
        // No path for groups, types and methods, nor without an alias.
        {{{u'G', QStringLiteral("g")}}, QString()},
        {{{u'T', QStringLiteral("t")}}, QString()},
        {{{u'M', QStringLiteral("m")}}, QString()},
        {{{u'C', QString()}}, QString()},
        // Quotes in aliases.
        {{{u'S', QStringLiteral("it's")}}, QStringLiteral("slots/slot[@SlotAlias=\"it's\"]")},
        {{{u'S', QStringLiteral("say \"hi\"")}}, QStringLiteral("slots/slot[@SlotAlias='say \"hi\"']")},
        {{{u'S', QStringLiteral("a'b\"c")}}, QStringLiteral("slots/slot[@SlotAlias=concat('a', \"'\", 'b\"c')]")},
        {{{u'C', QStringLiteral("'x'")}}, QStringLiteral("containers/container[@ContainerAlias=\"'x'\"]")},
    };
    // Both functions are checked on every case. HasPresentationPath sees only the last step's kind
    // and alias, so it must agree with whether the whole chain gives a path.
    for (const Case &c : cases) {
        EXPECT_EQ(PresentationPath(c.chain), c.path) << c.chain.last().Alias.toStdString();
        EXPECT_EQ(HasPresentationPath(c.chain.last().ItemType, c.chain.last().Alias), !c.path.isEmpty());
    }
    // The quoting alone: an alias made only of an apostrophe goes into double quotes. One holding
    // both quote kinds becomes a concat of pieces, each quoted with the kind it does not contain,
    // e.g. '"' set between two "'" pieces.
    EXPECT_EQ(XPathLiteral(QStringLiteral("'")), QStringLiteral("\"'\""));
    EXPECT_EQ(XPathLiteral(QStringLiteral("'\"'")), QStringLiteral("concat(\"'\", '\"', \"'\")"));
}

// Fixture for the page-item cards: every test starts with one extra container and one slot of its
// own, both named with the run's prefix.
class PageCards : public MetadataTest {
protected:
    void SetUp() override
    {
        MetadataTest::SetUp();
        child = newContainer(QStringLiteral("Дочерний"));
        // The slot comes from its stored procedure with a prefixed name and alias and a
        // presentation of <s/>, and the procedure's result gives the new IdSlot.
        slot = id(QStringLiteral("select IdSlot from sp_PG_Slots(null, 0, :n, null, :a, '<s/>')"),
                  {QStringLiteral("Слот ") + prefix, prefix + QStringLiteral("slot")});
    }
    void TearDown() override
    {
        // All container check-outs are dropped, not only this test's, so a card left open by a
        // failing test leaves no lock for the next one. Slot and template check-outs are cleared
        // by the tests that make them.
        sql(QStringLiteral("delete from APP_CheckOuts where ItemType = 'C'"));
        MetadataTest::TearDown();
    }
    // Returns the new container's id. The name gets a blank and the prefix appended, and the alias
    // is the prefix followed by the name; for example, "Дочерний" gives the alias the side-panel
    // test later expects.
    int newContainer(const QString &name)
    {
        return id(QStringLiteral("select IdContainer from sp_PG_Containers(null, :n, null, :a, null)"),
                  {name + u' ' + prefix, prefix + name});
    }
    int checkOuts(int dbid)
    {
        return sql(QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'C' and DBID = :id"), {dbid}).toInt();
    }
    // Opens a container card. For a saved item (Id > 0) the data module is first asked whether the
    // item is locked, and a locked item gets read-only mode before SetItemId; OpenData then loads
    // the card's data sets for the item.
    std::unique_ptr<TfmCont> openCard(int Id)
    {
        auto card = std::make_unique<TfmCont>();
        if (Id > 0 && dm->IsPageItemLocked(Id, u'C', true))
            card->SetReadOnlyMode();
        card->SetItemId(Id);
        card->OpenData();
        return card;
    }
    int child = 0;
    int slot = 0;
};

TEST_F(PageCards, NewContainerIsCheckedOutOnceSavedAndWritesItsDetails)
{
    // Id 0 is a new container, so the card starts in view state with code 0.
    auto card = openCard(0);
    EXPECT_EQ(card->pState->text(), QStringLiteral("<Просмотр>"));
    EXPECT_EQ(card->pKod->text(), QStringLiteral("Код: 0"));
    // Details are refused before the container exists.
    for (TQELADOQuery *detail : {card->spRelat, card->spSlots}) {
        try {
            detail->insert();
            ADD_FAILURE() << "insert into an unsaved container";
        } catch (const qv::Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Сначала надо заполнить информацию о контейнере"));
        }
    }
    // Editing the main record of a new card switches the label to adding; the post then creates
    // the row.
    card->spPage->edit();
    EXPECT_EQ(card->pState->text(), QStringLiteral("<Добавление>"));
    card->spPage->fieldByName(u"ContainerName")->setValue(QStringLiteral("Новый ") + prefix);
    card->spPage->fieldByName(u"ContainerAlias")->setValue(prefix + QStringLiteral("new"));
    card->spPage->post();
    const int stored = id(QStringLiteral("select IdContainer from PG_Containers where ContainerAlias = :a"), {prefix + QStringLiteral("new")});
    ASSERT_GT(stored, 0);
    // The card takes the key the insert returned and checks the new item out exactly once.
    EXPECT_EQ(card->ItemId, stored);
    EXPECT_EQ(checkOuts(stored), 1);
    EXPECT_EQ(card->pKod->text(), QStringLiteral("Код: %1").arg(stored));

    // An update, and the presentation: an emptied text is null.
    card->edPresentation->SetText(QStringLiteral("<c a=\"1\"/>"));
    // Setting the editor's text alone puts the main record into editing, as the label shows, and
    // the following post writes it.
    EXPECT_EQ(card->pState->text(), QStringLiteral("<Изменение>"));
    card->spPage->post();
    EXPECT_EQ(sql(QStringLiteral("select Presentation from PG_Containers where IdContainer = :id"), {stored}).toString(),
              QStringLiteral("<c a=\"1\"/>"));
    // For a container, an emptied text is stored as null rather than as an empty string; the slot
    // card below behaves otherwise.
    card->edPresentation->SetText(QString());
    card->spPage->post();
    EXPECT_TRUE(sql(QStringLiteral("select Presentation is null from PG_Containers where IdContainer = :id"), {stored}).toBool());

    // Child containers and own slots: a new row gets the container's id; delete removes it.
    struct Detail {
        TQELADOQuery *set;
        const char16_t *field;
        int value;
        QString count;
        const char16_t *name;
    };
    // Each row holds the detail set, its key field, the value written, the count query (with :c
    // the container and :x the value), and the field whose name is looked up.
    const QList<Detail> details = {
        {card->spRelat, u"IdContainerChild", child,
         QStringLiteral("select count(*) from PG_ContainerRelations where IdContainer = :c and IdContainerChild = :x"), u"ContainerName"},
        {card->spSlots, u"IdSlot", slot, QStringLiteral("select count(*) from PG_ContainersSlots where IdContainer = :c and IdSlot = :x"),
         u"SlotName"},
    };
    for (const Detail &d : details) {
        // The insert fills IdContainer from the card's item, so only the other key is set by hand.
        d.set->insert();
        EXPECT_EQ(d.set->fieldByName(u"IdContainer")->asInteger(), stored);
        d.set->fieldByName(d.field)->setValue(d.value);
        d.set->post();
        EXPECT_EQ(sql(d.count, {stored, d.value}).toInt(), 1);
        // After the post, the row holds a non-empty name for the chosen key.
        EXPECT_FALSE(d.set->fieldByName(d.name)->asString().isEmpty()) << "the name is looked up";
        d.set->deleteRecord();
        EXPECT_EQ(sql(d.count, {stored, d.value}).toInt(), 0);
    }

    // Switching items checks the old one in and the new one out; closing checks it in.
    card->SetItemId(child);
    EXPECT_EQ(checkOuts(stored), 0);
    EXPECT_EQ(checkOuts(child), 1);
    card->reject();
    EXPECT_EQ(checkOuts(child), 0);
}

TEST_F(PageCards, ContainerHeldByAnotherLoginIsReadOnly)
{
    // A check-out row under a user name that no connection uses makes the container held by
    // someone else.
    sql(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('C', :id, 'someone_else')"), {child});
    // Asked to unlock: No keeps the lock and the card views the item.
    boxes->answer({mrNo});
    auto card = openCard(child);
    // The card is read-only at every level: the flag, the label, the main set and the editor.
    EXPECT_TRUE(card->ReadOnly);
    EXPECT_EQ(card->pState->text(), QStringLiteral("<Только просмотр>"));
    EXPECT_FALSE(card->spPage->canModify());
    EXPECT_TRUE(card->edPresentation->GetReadOnly());
    // Closing a read-only card leaves the other user's check-out in place.
    card->reject();
    EXPECT_EQ(sql(QStringLiteral("select UserName from APP_CheckOuts where ItemType = 'C' and DBID = :id"), {child}).toString(),
              QStringLiteral("someone_else"));

    // The check-out failing under SetItemId (held meanwhile) turns an editable card read-only.
    auto other = openCard(0);
    // The card is opened as new, and so editable, then pointed at the held container; the failed
    // check-out turns it read-only.
    other->SetItemId(child);
    EXPECT_TRUE(other->ReadOnly);
    EXPECT_EQ(other->pState->text(), QStringLiteral("<Только просмотр>"));
}

TEST_F(PageCards, ClosingWithAPendingValueAsks)
{
    // The card is shown so that edName can take focus and typed text, as it would under a user.
    auto card = openCard(child);
    card->show();
    QStringList asked;
    QList<int> answers = {mrCancel, mrNo};
    // The hook replaces the save question. Answers are taken in order: Cancel for the first close,
    // then No.
    card->AskQuestion = [&](const QString &text) {
        asked << text;
        return answers.takeFirst();
    };
    card->edName->setFocus();
    card->edName->selectAll();
    // Text typed into the name field but not posted is the pending value that makes reject ask.
    card->edName->insert(QStringLiteral("Изменено"));
    // Cancel keeps the window open. The second reject, answered No, closes it without writing, so
    // the stored name is unchanged and the check-out is released.
    card->reject();
    ASSERT_EQ(asked, QStringList{QStringLiteral("Сохранить сделанные изменения?")});
    EXPECT_TRUE(card->isVisible());
    qvtest::saveScreenshot(card.get(), QStringLiteral("pagecards_container"));
    card->reject();
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(sql(QStringLiteral("select ContainerName from PG_Containers where IdContainer = :id"), {child}).toString(),
              QStringLiteral("Дочерний ") + prefix);
    EXPECT_EQ(checkOuts(child), 0);
}

} // namespace

namespace {

TEST_F(PageCards, PreparingMarksThePagesOfTheTemplatesForTheGenerator)
{
    // Template T1 (root R holds the slot through its child), T2 without the slot; one page each, on a site.
    const int rootC = newContainer(QStringLiteral("Корень"));
    // The child container goes under rootC and holds the slot, so template T1 reaches the slot
    // only through that child.
    sql(QStringLiteral("select sp_PG_ContainerRelations(:c, :d, 0)"), {rootC, child});
    sql(QStringLiteral("select sp_PG_ContainersSlots(:c, :s, 0)"), {child, slot});
    // One statement makes both templates; only the container, the name and the alias differ.
    const QString newTemplate = QStringLiteral("select IdTemplate from sp_PG_PagesTemplates(null, :c, :n, null, :a, 'x', 'p/', "
                                               "'f.html', 1, true)");
    const int t1 = id(newTemplate, {rootC, QStringLiteral("Т1 ") + prefix, prefix + QStringLiteral("t1")});
    const int t2 = id(newTemplate, {newContainer(QStringLiteral("Другой")), QStringLiteral("Т2 ") + prefix, prefix + QStringLiteral("t2")});
    const int site = id(QStringLiteral("select IdSite from st_CFG_Sites(null, :a)"), {QStringLiteral("Сайт ") + prefix});
    // Pages start at GeneratorStatus 3 and their site files at FileState 0, so any change below
    // comes from the procedures.
    const QString newPage = QStringLiteral("insert into PG_PageInstances (IdTemplate, URL, GeneratorStatus) values (:t, 'x.html', 3) "
                                           "returning IdPageInstance");
    const int p1 = id(newPage, {t1});
    const int p2 = id(newPage, {t2});
    for (int page : {p1, p2})
        sql(QStringLiteral("insert into PG_SiteFiles (IdPageInstance, IdSite, FileState) values (:p, :s, 0)"), {page, site});
    // Reads a page's status and its site file's state as one "status/state" text, e.g. "3/0" for
    // an untouched page.
    const auto state = [&](int page) {
        return sql(QStringLiteral("select p.GeneratorStatus || '/' || f.FileState from PG_PageInstances p "
                                  "join PG_SiteFiles f using (IdPageInstance) where p.IdPageInstance = :p"),
                   {page})
            .toString();
    };
    // Puts both pages back to status 3; the file states are reset separately below.
    const auto reset = [&] { sql(QStringLiteral("update PG_PageInstances set GeneratorStatus = 3 where IdPageInstance in (:a, :b)"), {p1, p2}); };

    // Preparing template T2 touches only its page: p2 goes from "3/0" to "2/1", while p1 keeps
    // "3/0".
    sql(QStringLiteral("select sp_PG_PagePrepare(:t)"), {t2});
    EXPECT_EQ(state(p1), QStringLiteral("3/0"));
    EXPECT_EQ(state(p2), QStringLiteral("2/1"));
    reset();
    sql(QStringLiteral("update PG_SiteFiles set FileState = 0 where IdSite = :s"), {site});
    // Preparing the slot reaches only p1, because T1's container holds the slot through its child
    // and T2's container does not.
    sql(QStringLiteral("select sp_PG_SlotPrepare(:s)"), {slot});
    EXPECT_EQ(state(p1), QStringLiteral("2/1"));
    EXPECT_EQ(state(p2), QStringLiteral("3/0"));

    // Missing items are refused with the usual text.
    for (const QString &call : {QStringLiteral("select sp_PG_PagePrepare(-5)"), QStringLiteral("select sp_PG_SlotPrepare(-5)")}) {
        try {
            sql(call);
            // Reaching this line means the call with an id that names no row did not raise an
            // error.
            ADD_FAILURE() << call.toStdString();
        } catch (const qv::Exception &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Не найдена запись"))) << e.message().toStdString();
        }
    }
}

} // namespace

namespace {

TEST_F(PageCards, SlotCardWritesKeepsAnEmptyTextAndBindsThroughTheDialog)
{
    auto card = std::make_unique<TfmSlot>();
    // Item 0 opens the card for a new slot, whose binding rows are refused until the slot is
    // saved.
    card->SetItemId(0);
    card->OpenData();
    try {
        card->spRef->insert();
        ADD_FAILURE() << "binding of an unsaved slot";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Сначала надо заполнить информацию о слоте"));
    }
    card->spPage->edit();
    card->spPage->fieldByName(u"SlotName")->setValue(QStringLiteral("Новый слот ") + prefix);
    card->spPage->fieldByName(u"SlotAlias")->setValue(prefix + QStringLiteral("newslot"));
    // The text is set and then emptied before the post, so the emptied value is what gets written.
    card->edPresentation->SetText(QStringLiteral("<s/>"));
    card->edPresentation->SetText(QString());
    card->spPage->post();
    const int stored = id(QStringLiteral("select IdSlot from PG_Slots where SlotAlias = :a"), {prefix + QStringLiteral("newslot")});
    ASSERT_GT(stored, 0);
    EXPECT_EQ(card->ItemId, stored);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'S' and DBID = :id"), {stored}).toInt(), 1);
    // A slot keeps an emptied presentation as an empty text.
    EXPECT_EQ(sql(QStringLiteral("select coalesce(Presentation, 'NULL') from PG_Slots where IdSlot = :id"), {stored}).toString(), QString());

    // The containers holding the slot.
    card->spSlots->insert();
    // The new holding row takes the slot's id from the card, so only the container is set by hand.
    EXPECT_EQ(card->spSlots->fieldByName(u"IdSlot")->asInteger(), stored);
    card->spSlots->fieldByName(u"IdContainer")->setValue(child);
    card->spSlots->post();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PG_ContainersSlots where IdContainer = :c and IdSlot = :s"), {child, stored}).toInt(), 1);

    // Two templates: T1 holds slot A and B (in that name order), T2 holds slot C.
    const auto holder = [&](const QString &name, QList<int> slotIds) {
        // holder makes a container that holds the given slots, builds a template on it, and
        // returns the template id.
        const int c = newContainer(name);
        for (int s : slotIds)
            sql(QStringLiteral("select sp_PG_ContainersSlots(:c, :s, 0)"), {c, s});
        return id(QStringLiteral("select IdTemplate from sp_PG_PagesTemplates(null, :c, :n, null, :a, 'x', 'p/', 'f.html', 1, true)"),
                  {c, name + u' ' + prefix, prefix + name});
    };
    // Makes a slot with an empty presentation and a prefixed name and alias, and returns its id.
    const auto newSlot = [&](const QString &name) {
        return id(QStringLiteral("select IdSlot from sp_PG_Slots(null, 0, :n, null, :a, '')"), {name + u' ' + prefix, prefix + name});
    };
    const int a = newSlot(QStringLiteral("A")), b = newSlot(QStringLiteral("B")), c = newSlot(QStringLiteral("C"));
    const int t1 = holder(QStringLiteral("T1"), {a, b});
    const int t2 = holder(QStringLiteral("T2"), {c});
    int dialogs = 0;
    // Stands in for running the dialog. It drives the open binding dialog directly through the
    // card's spRef fields and TemplateChanged, takes a screenshot, and accepts.
    card->ExecDialog = [&](QDialog &dialog) {
        ++dialogs;
        auto &ref = static_cast<TfmPGRef &>(dialog);
        card->spRef->fieldByName(u"IdTemplateDST")->setValue(t1);
        // Choosing T1 sets the target slot to that template's first slot by name, which is A.
        ref.TemplateChanged();
        EXPECT_EQ(card->spRef->fieldByName(u"IdSlotDST")->asInteger(), a);
        card->spRef->fieldByName(u"IdSlotDST")->setValue(b);
        // A second TemplateChanged with T1 still chosen keeps B, because B belongs to T1.
        ref.TemplateChanged();
        EXPECT_EQ(card->spRef->fieldByName(u"IdSlotDST")->asInteger(), b) << "a slot of the template stays";
        card->spRef->fieldByName(u"IdTemplateDST")->setValue(t2);
        ref.TemplateChanged();
        EXPECT_EQ(card->spRef->fieldByName(u"IdSlotDST")->asInteger(), c) << "reset to the new template's first slot";
        qvtest::saveScreenshot(&dialog, QStringLiteral("pagecards_binding"));
        // OK is clicked and Accepted is returned, so EditBinding goes on and posts the row.
        ref.btnOK->click();
        return int(QDialog::Accepted);
    };
    // true asks for a new binding row. The row written holds the slot, T2 and C, and the template
    // name is then looked up into the set.
    card->EditBinding(true);
    EXPECT_EQ(dialogs, 1);
    const QString bound = QStringLiteral("select count(*) from PG_RefTemplates where IdSlot = :s and IdTemplateDST = :t and IdSlotDST = :d");
    EXPECT_EQ(sql(bound, {stored, t2, c}).toInt(), 1);
    EXPECT_EQ(card->spRef->fieldByName(u"TemplateName")->asString(), QStringLiteral("T2 ") + prefix);

    // A cancelled dialog leaves no edit behind.
    card->ExecDialog = [&](QDialog &) {
        ++dialogs;
        // The stub changes the target slot and then rejects. The set must be back in Browse, and
        // the single stored row must be unchanged.
        card->spRef->fieldByName(u"IdSlotDST")->setValue(c);
        return int(QDialog::Rejected);
    };
    card->EditBinding(true);
    EXPECT_EQ(card->spRef->state(), qv::data::DataSetState::Browse);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PG_RefTemplates where IdSlot = :s"), {stored}).toInt(), 1);
    card->spRef->deleteRecord();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PG_RefTemplates where IdSlot = :s"), {stored}).toInt(), 0);

    // Read-only: no dialog.
    card->SetReadOnlyMode();
    card->EditBinding(true);
    // The count stays at 2 because the read-only card never called ExecDialog.
    EXPECT_EQ(dialogs, 2);
    card->reject();
    // The slot card's check-out is cleared here, since TearDown clears only containers.
    sql(QStringLiteral("delete from APP_CheckOuts where ItemType = 'S'"));
}

TEST_F(PageCards, TemplateCardWritesItsDetailsPreparesAndAsksOnClose)
{
    auto card = std::make_unique<TfmPage>();
    card->SetItemId(0);
    card->OpenData();
    for (TQELADOQuery *detail : {card->spMethods, card->spSites}) {
        try {
            detail->insert();
            ADD_FAILURE() << "detail of an unsaved template";
        } catch (const qv::Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Сначала надо заполнить информацию о странице"));
        }
    }
    // The chooser stub returns the fixture's child container for kind C and 0 otherwise.
    // ChooseContainer writes that container into the new template, which is checked after the
    // post.
    card->ChooseItem = [&](QChar kind, int) { return kind == u'C' ? child : 0; };
    card->ChooseContainer();
    const QList<std::pair<const char16_t *, QVariant>> values = {
        {u"TemplateName", QStringLiteral("Шаблон ") + prefix}, {u"TemplateAlias", prefix + QStringLiteral("tpl")},
        {u"FilePrefix", QStringLiteral("news/")},          {u"FileName", QStringLiteral("index.html")},
        {u"Priority", 3},                                  {u"Enabled", true}};
    // The fields are set in table order directly on the main set; the post saves the template and
    // checks it out.
    for (const auto &[field, value] : values)
        card->spPage->fieldByName(field)->setValue(value);
    card->spPage->post();
    const int stored = id(QStringLiteral("select IdTemplate from PG_PagesTemplates where TemplateAlias = :a"), {prefix + QStringLiteral("tpl")});
    ASSERT_GT(stored, 0);
    EXPECT_EQ(card->ItemId, stored);
    EXPECT_EQ(id(QStringLiteral("select IdContainer from PG_PagesTemplates where IdTemplate = :t"), {stored}), child);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'P' and DBID = :id"), {stored}).toInt(), 1);

    // A parameter method through its chooser, then deleted.
    card->ChooseMethodId = [&] { return methodA; };
    card->spMethods->insert();
    // ChooseIntoDetail fills IdBaseMethod of the inserted row from the callback, which ignores its
    // argument and returns the stubbed method; spMethod is passed along as well.
    card->ChooseIntoDetail(card->spMethods, QStringLiteral("IdBaseMethod"), card->spMethod, [&](int) { return card->ChooseMethodId(); });
    card->spMethods->post();
    // After the post, the method's name is looked up from the chosen id.
    EXPECT_EQ(card->spMethods->fieldByName(u"BaseMethodName")->asString(), QStringLiteral("Все"));
    const QString params = QStringLiteral("select count(*) from PG_PageTemplateParams where IdTemplate = :t and IdBaseMethod = :m");
    EXPECT_EQ(sql(params, {stored, methodA}).toInt(), 1);
    card->spMethods->deleteRecord();
    EXPECT_EQ(sql(params, {stored, methodA}).toInt(), 0);

    // A site is added and deleted; editing its row is refused without a word.
    const int site = id(QStringLiteral("select IdSite from st_CFG_Sites(null, :a)"), {QStringLiteral("Сайт ") + prefix});
    // The site is made active and a subscriber, and Sites is closed and reopened so that the card
    // reads it again after the update.
    sql(QStringLiteral("update CFG_Sites set IsActive = true, IsSubscriber = true where IdSite = :s"), {site});
    card->Sites->close();
    card->Sites->open();
    card->spSites->insert();
    card->spSites->fieldByName(u"IdSite")->setValue(site);
    card->spSites->post();
    const QString published = QStringLiteral("select count(*) from CFG_PublisherPages where IdTemplate = :t and IdSite = :s");
    EXPECT_EQ(sql(published, {stored, site}).toInt(), 1);
    // Editing a site row throws SilentAbort, a refusal with no message; the row can still be
    // deleted.
    EXPECT_THROW(card->spSites->edit(), qv::data::SilentAbort);
    card->spSites->deleteRecord();
    EXPECT_EQ(sql(published, {stored, site}).toInt(), 0);

    // "Подготовка" through the card's own call.
    const int page = id(QStringLiteral("insert into PG_PageInstances (IdTemplate, URL, GeneratorStatus) values (:t, 'x.html', 3) "
                                       "returning IdPageInstance"),
                        {stored});
    // The page made just above starts at status 3, and the card's Prepare moves it to 2, as
    // sp_PG_PagePrepare did in the previous test.
    card->Prepare();
    EXPECT_EQ(id(QStringLiteral("select GeneratorStatus from PG_PageInstances where IdPageInstance = :p"), {page}), 2);

    // A value typed and closed at once brings the question.
    card->show();
    QStringList asked;
    // Answers No, so reject closes the card without writing the typed name and releases the
    // template's check-out.
    card->AskQuestion = [&](const QString &text) {
        asked << text;
        return int(mrNo);
    };
    card->edName->setFocus();
    card->edName->selectAll();
    card->edName->insert(QStringLiteral("Другое"));
    qvtest::saveScreenshot(card.get(), QStringLiteral("pagecards_template"));
    card->reject();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Сохранить сделанные изменения?")});
    EXPECT_EQ(sql(QStringLiteral("select TemplateName from PG_PagesTemplates where IdTemplate = :t"), {stored}).toString(),
              QStringLiteral("Шаблон ") + prefix);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'P' and DBID = :id"), {stored}).toInt(), 0);
}

} // namespace

namespace {

TEST_F(PageCards, TheSidePanelInsertsAliasesAndPaths)
{
    // The container card is given a real size, shown and laid out before the first screenshot.
    auto card = openCard(child);
    card->resize(1000, 600);
    card->show();
    QCoreApplication::processEvents();
    qvtest::saveScreenshot(card.get(), QStringLiteral("pagecards_container_general"));
    // Tab 1 holds the side panel, which stays hidden until aShowTree is triggered.
    card->PageControl->setCurrentIndex(1);
    EXPECT_FALSE(card->TreePages->isVisible());
    card->aShowTree->trigger();
    ASSERT_TRUE(card->TreePages->isVisible());
    // Any message box raised while opening the panel counts as a failure, and its text is
    // reported.
    for (const shelltest::ShownBox &box : boxes->boxes)
        ADD_FAILURE() << box.text.toStdString();
    ASSERT_GT(card->TypesTree->count(), 0);
    EXPECT_GT(card->TreePages->width(), 100) << "the panel shows";
    // The base-type tree: group, type and method give no path; an attribute under its type does.
    TreeListNode *typeNode = open(*card->TypesTree, {{u'G', group}, {u'T', typeA}});
    // Each node is opened from the group down, so the type's attributes and methods are loaded
    // before they are looked up.
    TreeListNode *attrNode = open(*card->TypesTree, {{u'G', group}, {u'T', typeA}, {u'B', attrA}});
    TreeListNode *methodNode = open(*card->TypesTree, {{u'G', group}, {u'T', typeA}, {u'M', methodA}});
    ASSERT_TRUE(typeNode && attrNode && methodNode);
    // The fixture's int member child hides the base helper of the same name, so the helper is
    // named in full here.
    for (TreeListNode *n : {MetadataTest::child(*card->TypesTree, nullptr, u'G', group), typeNode, methodNode}) {
        card->TypesTree->setFocusedTreeNode(n);
        card->UpdateTreeActions();
        EXPECT_FALSE(card->aTakePath->isEnabled()) << card->TypesTree->GetNodeInfo(n)->ItemAlias.toStdString();
    }
    // Taking the attribute's path into the emptied editor must produce text that holds the
    // attribute's alias.
    card->TypesTree->setFocusedTreeNode(attrNode);
    card->edPresentation->SetText(QString());
    card->aTakePath->trigger();
    EXPECT_FALSE(card->edPresentation->GetText().isEmpty());
    EXPECT_TRUE(card->edPresentation->GetText().contains(card->TypesTree->GetNodeInfo(attrNode)->ItemAlias))
        << card->edPresentation->GetText().toStdString();
    // The alias of a container in the page-item tree, and its path.
    card->TreePages->setCurrentIndex(1);
    // Panel tab 1 is the page-item tree, where the container node is found by its id.
    TreeListNode *node = open(*card->PagesTree, {{u'C', child}});
    ASSERT_TRUE(node);
    card->PagesTree->setFocusedTreeNode(node);
    card->edPresentation->SetText(QString());
    // aTakeAlias inserts the bare alias, the prefix followed by "Дочерний"; aTakePath then gives
    // that container's path with the alias in apostrophes.
    card->aTakeAlias->trigger();
    EXPECT_EQ(card->edPresentation->GetText(), prefix + QStringLiteral("Дочерний"));
    card->edPresentation->SetText(QString());
    card->aTakePath->trigger();
    EXPECT_EQ(card->edPresentation->GetText(), QStringLiteral("containers/container[@ContainerAlias='%1Дочерний']").arg(prefix));
    qvtest::saveScreenshot(card.get(), QStringLiteral("pagecards_container_panel"));
    // The save question is answered No, so closing writes nothing.
    card->AskQuestion = [](const QString &) { return int(mrNo); };
    card->reject();
}

} // namespace

namespace {

// Every write statement of the three cards and of the binding dialog, as one table: a new main record
// returns its key, main records are updated, detail rows are added (action 0), changed (1) and deleted (2).
TEST_F(PageCards, WriteStatementsOfEveryCardAndTheBindingDialog)
{
    // other is the second container, used as a child container and as a holder of the slot in the
    // rows below.
    const int other = newContainer(QStringLiteral("Второй"));
    const int slotA = id(QStringLiteral("select IdSlot from sp_PG_Slots(null, 0, :n, null, :a, '')"),
                         {QStringLiteral("СА ") + prefix, prefix + QStringLiteral("sa")});
    const int slotB = id(QStringLiteral("select IdSlot from sp_PG_Slots(null, 0, :n, null, :a, '')"),
                         {QStringLiteral("СБ ") + prefix, prefix + QStringLiteral("sb")});
    // holder holds both slots, so the template built on it offers slotA and slotB as binding
    // targets.
    const int holder = newContainer(QStringLiteral("Держатель"));
    for (int s : {slotA, slotB})
        sql(QStringLiteral("select sp_PG_ContainersSlots(:c, :s, 0)"), {holder, s});
    const int tpl = id(QStringLiteral("select IdTemplate from sp_PG_PagesTemplates(null, :c, :n, null, :a, 'x', 'p/', 'f.html', 1, true)"),
                       {holder, QStringLiteral("Цель ") + prefix, prefix + QStringLiteral("target")});
    const int site = id(QStringLiteral("select IdSite from st_CFG_Sites(null, :a)"), {QStringLiteral("Сайт ") + prefix});
    // As in the template test, the site is made active and a subscriber before it is written into
    // spSites.
    sql(QStringLiteral("update CFG_Sites set IsActive = true, IsSubscriber = true where IdSite = :s"), {site});

    using Values = QList<std::pair<QString, QVariant>>;
    struct Write {
        const char *what;
        QChar card;           // C, S or P
        int item;             // the item whose card is opened; 0 for a new one
        const char *dataSet;  // object name of the data set written
        QString keyField;     // a key the insert returns (main records and bindings)
        Values insert;
        Values update; // empty: the rows are only added and deleted
        bool deletes;
        QString checkField; // its value is :v of the count below, the card's item :i
        QString rows;
    };
    const QString container =
        QStringLiteral("select count(*) from PG_Containers where IdContainer = :i and ContainerName = :v");
    const QString slotRow = QStringLiteral("select count(*) from PG_Slots where IdSlot = :i and SlotName = :v");
    const QString templateRow =
        QStringLiteral("select count(*) from PG_PagesTemplates where IdTemplate = :i and TemplateName = :v");
    // Main records carry a key field and an update and are never deleted. Detail rows are only
    // added and deleted, and the binding goes through all three steps.
    const QList<Write> writes = {
        {"container",
         u'C',
         0,
         "spPage",
         QStringLiteral("IdContainer"),
         {{QStringLiteral("ContainerName"), QStringLiteral("Запись ") + prefix},
          {QStringLiteral("ContainerAlias"), prefix + QStringLiteral("w")}},
         {{QStringLiteral("ContainerName"), QStringLiteral("Правка ") + prefix}},
         false,
         QStringLiteral("ContainerName"),
         container},
        {"child container",
         u'C',
         child,
         "spRelat",
         QString(),
         {{QStringLiteral("IdContainerChild"), other}},
         {},
         true,
         QStringLiteral("IdContainerChild"),
         QStringLiteral("select count(*) from PG_ContainerRelations where IdContainer = :i and IdContainerChild = :v")},
        {"own slot",
         u'C',
         child,
         "spSlots",
         QString(),
         {{QStringLiteral("IdSlot"), slotA}},
         {},
         true,
         QStringLiteral("IdSlot"),
         QStringLiteral("select count(*) from PG_ContainersSlots where IdContainer = :i and IdSlot = :v")},
        {"slot",
         u'S',
         0,
         "spPage",
         QStringLiteral("IdSlot"),
         {{QStringLiteral("SlotName"), QStringLiteral("Запись ") + prefix},
          {QStringLiteral("SlotAlias"), prefix + QStringLiteral("ws")}},
         {{QStringLiteral("SlotName"), QStringLiteral("Правка ") + prefix}},
         false,
         QStringLiteral("SlotName"),
         slotRow},
        {"holding container",
         u'S',
         slot,
         "spSlots",
         QString(),
         {{QStringLiteral("IdContainer"), other}},
         {},
         true,
         QStringLiteral("IdContainer"),
         QStringLiteral("select count(*) from PG_ContainersSlots where IdSlot = :i and IdContainer = :v")},
        {"binding",
         u'S',
         slot,
         "spRef",
         QStringLiteral("IdRefTemplate"),
         {{QStringLiteral("IdTemplateDST"), tpl}, {QStringLiteral("IdSlotDST"), slotA}},
         {{QStringLiteral("IdSlotDST"), slotB}},
         true,
         QStringLiteral("IdSlotDST"),
         QStringLiteral(
             "select count(*) from PG_RefTemplates where IdSlot = :i and IdSlotDST = :v and IdTemplateDST = %1")
             .arg(tpl)},
        {"template",
         u'P',
         0,
         "spPage",
         QStringLiteral("IdTemplate"),
         {{QStringLiteral("IdContainer"), child},
          {QStringLiteral("TemplateName"), QStringLiteral("Запись ") + prefix},
          {QStringLiteral("TemplateAlias"), prefix + QStringLiteral("wt")},
          {QStringLiteral("FilePrefix"), QStringLiteral("w/")},
          {QStringLiteral("FileName"), QStringLiteral("w.html")},
          {QStringLiteral("Priority"), 2},
          {QStringLiteral("Enabled"), true}},
         {{QStringLiteral("TemplateName"), QStringLiteral("Правка ") + prefix}},
         false,
         QStringLiteral("TemplateName"),
         templateRow},
        {"parameter method",
         u'P',
         tpl,
         "spMethods",
         QString(),
         {{QStringLiteral("IdBaseMethod"), methodA}},
         {},
         true,
         QStringLiteral("IdBaseMethod"),
         QStringLiteral("select count(*) from PG_PageTemplateParams where IdTemplate = :i and IdBaseMethod = :v")},
        {"publishing site",
         u'P',
         tpl,
         "spSites",
         QString(),
         {{QStringLiteral("IdSite"), site}},
         {},
         true,
         QStringLiteral("IdSite"),
         QStringLiteral("select count(*) from CFG_PublisherPages where IdTemplate = :i and IdSite = :v")},
    };

    for (const Write &w : writes) {
        SCOPED_TRACE(w.what);
        // Each row gets a fresh card of its kind, held through the common TfmPageItemCard base.
        std::unique_ptr<TfmPageItemCard> card;
        if (w.card == u'C')
            card = std::make_unique<TfmCont>();
        else if (w.card == u'S')
            card = std::make_unique<TfmSlot>();
        else
            card = std::make_unique<TfmPage>();
        card->SetItemId(w.item);
        card->OpenData();
        // The data set is found by object name, so the name in the table must match the card's
        // child object.
        auto *set = card->findChild<TQELADOQuery *>(QString::fromLatin1(w.dataSet));
        ASSERT_TRUE(set);
        // Sets each listed field in list order on the row's data set.
        const auto assign = [&](const Values &values) {
            for (const auto &[field, value] : values)
                set->fieldByName(field)->setValue(value);
        };
        // The binding is written through its dialog, as the user writes it.
        const auto write = [&](const Values &values, bool newRow) {
            // Only the slot card's spRef is written through EditBinding with a stub dialog; every
            // other set is written directly.
            if (auto *slotCard = dynamic_cast<TfmSlot *>(card.get()); slotCard && set == slotCard->spRef) {
                slotCard->ExecDialog = [&](QDialog &dialog) {
                    auto &ref = static_cast<TfmPGRef &>(dialog);
                    // The dialog's lookups put the row into editing as the user picks a value.
                    if (set->state() == qv::data::DataSetState::Browse)
                        set->edit();
                    // Only the first value is assigned at first. When it is the target template,
                    // TemplateChanged resets the target slot to that template's first slot, so all
                    // values are assigned again afterwards; with {tpl, slotA}, the second pass
                    // puts slotA back.
                    assign(values.mid(0, 1));
                    if (values.first().first == QStringLiteral("IdTemplateDST"))
                        ref.TemplateChanged();
                    assign(values);
                    ref.btnOK->click();
                    return int(QDialog::Accepted);
                };
                // newRow tells EditBinding whether to add a binding or to change the current one.
                slotCard->EditBinding(newRow);
                return;
            }
            // A new card's main record is edited, as in the tests above, while detail rows are
            // inserted.
            if (newRow)
                set == card->spPage ? set->edit() : set->insert();
            else
                set->edit();
            assign(values);
            set->post();
        };
        // Runs the row's count query with the card's current item as the first parameter and the
        // checked value as the second.
        const auto rows = [&](const QVariant &value) { return sql(w.rows, {card->ItemId, value}).toInt(); };

        try {
            write(w.insert, true);
            // Read after the first write: a new card now holds the item its insert made, while an
            // existing card keeps its item.
            const int item = card->ItemId;
            ASSERT_GT(item, 0);
            if (!w.keyField.isEmpty()) {
                // For main records and bindings, the key field must hold the key the insert
                // returned.
                EXPECT_GT(set->fieldByName(w.keyField)->asInteger(), 0) << "the insert returns the key";
            }
            if (set == card->spPage) {
                EXPECT_EQ(set->fieldByName(w.keyField)->asInteger(), item) << "the card holds the new item";
            } else {
                EXPECT_EQ(item, w.item);
            }
            // The checked value is read back from the set, so it is what was stored, such as the
            // id a detail row's key holds.
            QVariant value = set->fieldByName(w.checkField)->value();
            EXPECT_EQ(rows(value), 1) << "inserted";
            if (!w.update.isEmpty()) {
                // An update must replace the value: the count for the old value drops to 0 and the
                // count for the new one is 1.
                write(w.update, false);
                EXPECT_EQ(rows(value), 0) << "the old value is gone";
                value = set->fieldByName(w.checkField)->value();
                EXPECT_EQ(rows(value), 1) << "updated";
            }
            if (w.deletes) {
                set->deleteRecord();
                EXPECT_EQ(rows(value), 0) << "deleted";
            }
        } catch (const qv::Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        // Any save question on close is answered No, so reject never waits for a user.
        card->AskQuestion = [](const QString &) { return int(mrNo); };
        card->reject();
    }
    // Slot and template check-outs left by the cards are cleared here, while container check-outs
    // are cleared in TearDown.
    sql(QStringLiteral("delete from APP_CheckOuts where ItemType in ('S', 'P')"));
}

} // namespace
