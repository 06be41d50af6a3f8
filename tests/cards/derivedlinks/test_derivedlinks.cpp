// The text control of a single link and the grid of several links on the instance card: buttons shown,
// choosing, opening and removing a link, adding without duplicates, moves with their button states, the
// Ctrl keys, the caption on a tab sheet and the removal questions.

#include "derivedlinkstest.h"

#include "cards/related/zrremovelinks.h"
#include "platform/controls/panel.h"
#include "platform/controls/tabsheet.h"
#include "platform/core/exception.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/editors/tqelbuttonedit.h"

#include "qvtest.h"

#include <QKeyEvent>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class DerivedText : public DerivedLinks {
protected:
    // Stores a layout holding one TZRDerivedTextControl block for dRubric (top 8, height 40) as
    // the article type's layout, opens a new article (id 0) and returns the control the card found
    // for dRubric; qobject_cast yields null if that control is of another class.
    TZRDerivedTextControl *open(TfrmInstanceCard &card)
    {
        storeLayout(articleType, layoutText(linkBlock(QStringLiteral("zrRubric"), QStringLiteral("TZRDerivedTextControl"),
                                                      dRubric, 8, 40)));
        card.OpenInstance(0, articleType, false);
        return qobject_cast<TZRDerivedTextControl *>(card.FindAttribControl(dRubric, true));
    }
    static QList<bool> shown(TZRDerivedTextControl *t)
    {
        return {t->Edit()->isButtonVisible(0), t->Edit()->isButtonVisible(1), t->Edit()->isButtonVisible(2)};
    }
};

TEST_F(DerivedText, ButtonsFollowTheLinkAndTheReadOnlyState)
{
    TfrmInstanceCard card;
    TZRDerivedTextControl *t = open(card);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Edit()->ButtonHints(), (QStringList{"Открыть", "Удалить", "Выбрать..."}));
    struct Case {
        bool linked;
        bool readOnly;
        QList<bool> buttons; // open, remove, choose
    };
    // The choose button shows only when writable, open only when linked, and remove only when both
    // linked and writable; read-only and unlinked shows none.
    const Case cases[] = {{false, false, {false, false, true}},
                          {true, false, {true, true, true}},
                          {true, true, {true, false, false}},
                          {false, true, {false, false, false}}};
    for (const Case &c : cases) {
        // Clearing first keeps the previous case's link from leaking into this one.
        t->Clear();
        if (c.linked)
            t->AddValue(author1, QStringLiteral("Иванова"));
        t->SetReadOnly(c.readOnly);
        EXPECT_EQ(shown(t), c.buttons) << c.linked << c.readOnly;
        EXPECT_EQ(t->Edit()->text(), c.linked ? QStringLiteral("Иванова") : QString());
        // The edit itself is always read-only, so the link changes only through the buttons,
        // whatever the control's own read-only state.
        EXPECT_TRUE(t->Edit()->isReadOnly()) << "the text is never typed";
    }
    // A second link replaces the first; ids of 0 or less change nothing.
    t->SetReadOnly(false);
    t->AddValue(author2, QStringLiteral("Петров"));
    // An id of 0 is ignored, so the count stays at 1 and the link stays author2.
    t->AddValue(0, QStringLiteral("ноль"));
    EXPECT_EQ(t->GetCount(), 1);
    EXPECT_EQ(t->DerivedValue(0), author2);
    EXPECT_EQ(t->Edit()->text(), QStringLiteral("Петров"));
}

TEST_F(DerivedText, ChooseRemoveAndOpenGoThroughTheCard)
{
    TfrmInstanceCard card;
    TZRDerivedTextControl *t = open(card);
    ASSERT_NE(t, nullptr);
    QList<bool> multipleAsked;
    // Replaces the neighbour selection service with a stub that records the Multiple flag it is
    // asked with and always answers author2 as one chosen instance, returning 1.
    NeighbourServices().SelectInstances = [&](int, const QString &, const QString &, TChosenInstances &List, int,
                                              bool, bool Multiple, int) {
        multipleAsked << Multiple;
        List = {{QStringLiteral("Петров"), author2}};
        return 1;
    };
    t->ChooseLink();
    EXPECT_EQ(multipleAsked, QList<bool>{false}) << "the card gives a single link a single choice";
    EXPECT_EQ(t->DerivedValue(0), author2);
    EXPECT_TRUE(t->GetModified());
    EXPECT_TRUE(card.Modified);
    // The same instance again changes nothing.
    t->SetModified(false);
    t->ChooseLink();
    EXPECT_FALSE(t->GetModified());

    // Open: only the name comes back.
    t->OnOpenLinkedInstance = [&](TZRDerivedControl *, int &Id, QString &Name) {
        EXPECT_EQ(Id, author2);
        Id = author1;
        Name = QStringLiteral("Петров-Водкин");
    };
    t->OpenLink();
    EXPECT_EQ(t->DerivedValue(0), author2);
    EXPECT_EQ(t->Edit()->text(), QStringLiteral("Петров-Водкин"));
    EXPECT_FALSE(t->GetModified());

    t->RemoveLink();
    EXPECT_EQ(t->GetCount(), 0);
    EXPECT_TRUE(t->GetModified());
    // After removal only the choose button is left.
    EXPECT_EQ(shown(t), (QList<bool>{false, false, true}));
    // Read-only: neither choose nor remove acts.
    t->AddValue(author1, QStringLiteral("Иванова"));
    t->SetReadOnly(true);
    t->RemoveLink();
    t->ChooseLink();
    EXPECT_EQ(t->DerivedValue(0), author1);
    // Two recorded selections means the read-only ChooseLink never reached the selection service.
    EXPECT_EQ(multipleAsked.size(), 2);
}

class DerivedGrid : public DerivedLinks {
protected:
    // Same as the text fixture but for dAuthors with a 200-high TZRDerivedGridControl; extra is
    // inserted into the layout block as further property lines.
    TZRDerivedGridControl *open(TfrmInstanceCard &card, const QString &extra = QString())
    {
        storeLayout(articleType, layoutText(linkBlock(QStringLiteral("zrAuthors"), QStringLiteral("TZRDerivedGridControl"),
                                                      dAuthors, 8, 200, extra)));
        card.OpenInstance(0, articleType, false);
        return qobject_cast<TZRDerivedGridControl *>(card.FindAttribControl(dAuthors, true));
    }
    // Three more authors: the grid then holds five links.
    void fill(TZRDerivedGridControl *g)
    {
        g->AddValue(author1, QStringLiteral("Иванова"));
        g->AddValue(author2, QStringLiteral("Петров"));
        for (const char *name : {"Сидоров", "Кузнецова", "Орлов"}) {
            // Each further author is a new MD_Instances row of authorType; its id comes from the
            // insert's returning clause, so the five links are distinct.
            const int id = sql("insert into MD_Instances (IdBaseType, InstanceName) values (:t, :n) returning IdInstance",
                               {authorType, QString::fromUtf8(name)})
                               .toInt();
            g->AddValue(id, QString::fromUtf8(name));
        }
        // Clearing the flag lets each test see only the changes it makes itself.
        g->SetModified(false);
    }
    // Column-0 texts of the tree rows; comparing them with links() checks that the tree and the
    // control's value list stay in step.
    static QStringList rows(TZRDerivedGridControl *g)
    {
        QStringList texts;
        for (int i = 0; i < g->Tree()->count(); ++i)
            texts << g->Tree()->item(i)->text(0);
        return texts;
    }
    static QStringList links(TZRDerivedGridControl *g)
    {
        QStringList names;
        for (int i = 0; i < g->GetCount(); ++i)
            names << g->DerivedName(i);
        return names;
    }
    // Enabled states in the order delete, up, down.
    static QList<bool> states(TZRDerivedGridControl *g)
    {
        return {g->Panel()->btnDelete->isEnabled(), g->Panel()->btnUp->isEnabled(), g->Panel()->btnDown->isEnabled()};
    }
    // The key press is delivered synchronously to the tree's view with Ctrl held, so its effect is
    // visible right after the call.
    static void ctrlKey(TZRDerivedGridControl *g, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        QCoreApplication::sendEvent(g->Tree()->view(), &press);
    }
    // Selects whole rows by index without moving the focus, replacing any earlier selection.
    void select(TZRDerivedGridControl *g, const QList<int> &indexes)
    {
        g->Tree()->view()->clearSelection();
        for (int i : indexes)
            g->Tree()->view()->selectionModel()->select(g->Tree()->indexOf(g->Tree()->item(i)),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(DerivedGrid, TheToolBarHasItsButtonsAndTheCaptionStaysInTheControl)
{
    TfrmInstanceCard card;
    TZRDerivedGridControl *g = open(card);
    ASSERT_NE(g, nullptr);
    struct Button {
        QToolButton *button;
        int left, width;
        const char *hint;
    };
    // Geometries as expected: add spans 4 to 94, delete 100 to 190, and the three square buttons
    // start at 200, 230 and 260, each 25 wide; every button sits at y 1 and is 25 high inside the
    // 26-high toolbar.
    const Button buttons[] = {{g->Panel()->btnAdd, 4, 90, "Добавить экземпляр (Ctrl+Ins)"},
                              {g->Panel()->btnDelete, 100, 90, "Удалить экземпляр (Ctrl+Del)"},
                              {g->Panel()->btnUp, 200, 25, "Переместить выше (Ctrl+Up)"},
                              {g->Panel()->btnDown, 230, 25, "Переместить ниже (Ctrl+Down)"},
                              {g->Panel()->btnFull, 260, 25, "На весь экран"}};
    for (const Button &b : buttons) {
        EXPECT_EQ(b.button->geometry(), QRect(b.left, 1, b.width, 25)) << b.hint;
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
    }
    EXPECT_EQ(g->Panel()->ToolBar->height(), 26);
    EXPECT_FALSE(g->Tree()->showHeader());
    EXPECT_TRUE(g->Multiselect());
    // No caption label is made inside the control; the caption is only kept by it.
    EXPECT_EQ(g->CaptionLabel(), nullptr);
    g->SetCaption(QStringLiteral("Авторы"));
    EXPECT_EQ(g->GetCaption(), QStringLiteral("Авторы"));
    g->SetReadOnly(true);
    EXPECT_TRUE(g->GetReadOnly());
    // Read-only hides the whole toolbar rather than disabling its buttons, and leaving read-only
    // shows it again.
    EXPECT_TRUE(g->Panel()->ToolBar->isHidden());
    g->SetReadOnly(false);
    EXPECT_FALSE(g->Panel()->ToolBar->isHidden());
}

TEST_F(DerivedGrid, TheDefaultCardPutsTheGridOnATabThatShowsItsCaption)
{
    // No stored layout: the card builds its default one, the grid being the first multiple-link control.
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    auto *g = qobject_cast<TZRDerivedGridControl *>(card.FindAttribControl(dAuthors, true));
    ASSERT_NE(g, nullptr);
    auto *sheet = qobject_cast<qv::TabSheet *>(g->parentControl());
    ASSERT_NE(sheet, nullptr);
    // The tab sheet takes the grid's caption when built and follows later SetCaption calls.
    EXPECT_EQ(sheet->caption(), QStringLiteral("Авторы"));
    g->SetCaption(QStringLiteral("Соавторы"));
    EXPECT_EQ(sheet->caption(), QStringLiteral("Соавторы"));
}

TEST_F(DerivedGrid, AddingSkipsLinkedInstances_AndMarksOnlyRealAdditions)
{
    TfrmInstanceCard card;
    TZRDerivedGridControl *g = open(card);
    ASSERT_NE(g, nullptr);
    g->AddValue(author1, QStringLiteral("Иванова"));
    g->SetModified(false);
    QStringList offered;
    // The first answer offers only the instance that is already linked.
    TChosenInstances answer = {{QStringLiteral("Иванова"), author1}};
    NeighbourServices().SelectInstances = [&](int, const QString &, const QString &, TChosenInstances &List, int,
                                              bool, bool Multiple, int) {
        EXPECT_TRUE(Multiple);
        List = answer;
        return 1;
    };
    g->AddLinks();
    EXPECT_EQ(g->GetCount(), 1);
    // The skipped duplicate leaves the control unmodified, so modified marks only real additions.
    EXPECT_FALSE(g->GetModified()) << "an instance already linked adds nothing";
    answer = {{QStringLiteral("Иванова"), author1}, {QStringLiteral("Петров"), author2}};
    // Ctrl+Insert runs the same adding as AddLinks; from the two answered instances only Петров is
    // new.
    ctrlKey(g, Qt::Key_Insert);
    EXPECT_EQ(links(g), (QStringList{"Иванова", "Петров"}));
    EXPECT_EQ(rows(g), links(g));
    EXPECT_TRUE(g->GetModified());
    EXPECT_TRUE(card.Modified);
    // The base refuses a duplicate given directly.
    EXPECT_THROW(g->AddValue(author2, QStringLiteral("x")), qv::Exception);
    EXPECT_EQ(g->Tree()->count(), 2);
}

TEST_F(DerivedGrid, MovesKeepListAndRowsTogether_AndTheButtonsFollowTheFocus)
{
    TfrmInstanceCard card;
    TZRDerivedGridControl *g = open(card);
    ASSERT_NE(g, nullptr);
    fill(g);
    g->SetFocusedIndex(0);
    // With five rows from fill, focus on the first row disables up, on the last disables down, and
    // in between enables both; delete stays enabled.
    EXPECT_EQ(states(g), (QList<bool>{true, false, true}));
    g->SetFocusedIndex(4);
    EXPECT_EQ(states(g), (QList<bool>{true, true, false}));
    g->SetFocusedIndex(2);
    EXPECT_EQ(states(g), (QList<bool>{true, true, true}));
    // Ctrl+Up at index 2 swaps Сидоров with Петров, and the focus follows the moved link to index
    // 1.
    ctrlKey(g, Qt::Key_Up);
    EXPECT_EQ(links(g), (QStringList{"Иванова", "Сидоров", "Петров", "Кузнецова", "Орлов"}));
    EXPECT_EQ(rows(g), links(g));
    EXPECT_EQ(g->FocusedIndex(), 1);
    EXPECT_TRUE(g->GetModified());
    g->MoveFocused(-1);
    EXPECT_EQ(g->FocusedIndex(), 0);
    EXPECT_EQ(states(g), (QList<bool>{true, false, true}));
    // At the top Ctrl+Up does nothing.
    ctrlKey(g, Qt::Key_Up);
    EXPECT_EQ(links(g).first(), QStringLiteral("Сидоров"));
    ctrlKey(g, Qt::Key_Down);
    EXPECT_EQ(links(g), (QStringList{"Иванова", "Сидоров", "Петров", "Кузнецова", "Орлов"}));
    EXPECT_EQ(rows(g), links(g));
    // One row: neither move.
    while (g->GetCount() > 1)
        g->Delete(1);
    g->SetFocusedIndex(0);
    EXPECT_EQ(states(g), (QList<bool>{true, false, false}));
    // Ctrl+A selects every row.
    g->Clear();
    fill(g);
    ctrlKey(g, Qt::Key_A);
    EXPECT_EQ(g->Tree()->selectedNodes().size(), g->GetCount());
}

TEST_F(DerivedGrid, RemovalAsksPerLinkAndStopsAsAnswered)
{
    struct Case {
        const char *name;
        QList<int> selected;
        QList<int> answers;
        QStringList left;
        int questions;
        bool deleteAsked;
    };
    // Each case gives the selected rows, the answers queued for the removal questions, the names
    // left, the count of questions and whether any link reached OnDeleteLinkedInstances. For
    // example, Yes No Yes on rows 0, 2 and 4 (Иванова, Сидоров, Орлов) removes the first and third
    // and keeps Сидоров. No to all is asked second, so Иванова goes and the other two stay without
    // a third question. Yes to all after No keeps Иванова and removes the rest.
    const Case cases[] = {
        {"one row, Yes", {1}, {mrYes}, {"Иванова", "Сидоров", "Кузнецова", "Орлов"}, 1, true},
        {"one row, No", {1}, {mrNo}, {"Иванова", "Петров", "Сидоров", "Кузнецова", "Орлов"}, 1, false},
        {"three rows, Yes No Yes", {0, 2, 4}, {mrYes, mrNo, mrYes}, {"Петров", "Сидоров", "Кузнецова"}, 3, true},
        {"three rows, No to all", {0, 2, 4}, {mrYes, mrNoToAll}, {"Петров", "Сидоров", "Кузнецова", "Орлов"}, 2, false},
        {"three rows, Yes to all", {0, 2, 4}, {mrNo, mrYesToAll}, {"Иванова", "Петров", "Кузнецова"}, 2, true},
    };
    for (const Case &c : cases) {
        TfrmInstanceCard card;
        // The layout turns CanDropInstance on; the cases expect the removed links to be handed to
        // OnDeleteLinkedInstances only when some link was actually removed.
        TZRDerivedGridControl *g = open(card, QStringLiteral("    CanDropInstance = True\n"));
        ASSERT_NE(g, nullptr);
        fill(g);
        QList<TZRDerivedControl::TDerivedValue> handed;
        g->OnDeleteLinkedInstances = [&](TZRDerivedControl *, const QList<TZRDerivedControl::TDerivedValue> &Items) {
            handed = Items;
        };
        select(g, c.selected);
        g->SetFocusedIndex(c.selected.first());
        // The selection is set again after focusing, so the rows removed are exactly this case's
        // rows whatever focusing did to the selection.
        select(g, c.selected);
        choices.clear();
        // Clears the recorded questions and queues this case's answers in order.
        choiceAnswers = c.answers;
        g->RemoveLinks();
        EXPECT_EQ(links(g), c.left) << c.name;
        EXPECT_EQ(rows(g), links(g)) << c.name;
        EXPECT_EQ(choices.size(), c.questions) << c.name;
        // Several selected rows are asked with Yes, No, No to all and Yes to all; a single row
        // only with Yes and No.
        const int buttons = c.selected.size() > 1 ? (cbYes | cbNo | cbNoToAll | cbYesToAll) : (cbYes | cbNo);
        for (const auto &q : std::as_const(choices))
            EXPECT_EQ(q.second, buttons) << c.name;
        EXPECT_TRUE(choices.first().first.startsWith(QStringLiteral("Удалить связь с объектом \""))) << c.name;
        EXPECT_EQ(!handed.isEmpty(), c.deleteAsked) << c.name;
        // The control is modified exactly when at least one of the five links went, and then the
        // card is too.
        EXPECT_EQ(g->GetModified(), g->GetCount() < 5) << c.name;
        if (g->GetCount() < 5) {
            EXPECT_TRUE(card.Modified) << c.name;
        }
    }
}

// A grid whose removal of one id fails.
class TFailingGrid : public TZRDerivedGridControl {
public:
    using TZRDerivedGridControl::TZRDerivedGridControl;
    // Throws before the base removal for FailId, so that link stays in the list and the tree.
    void Delete(int Index) override
    {
        if (DerivedValue(Index) == FailId)
            throw qv::Exception(QStringLiteral("связь занята"));
        TZRDerivedGridControl::Delete(Index);
    }
    // 0 by default, and the tests set it before removing.
    int FailId = 0;
};

TEST_F(DerivedGrid, AFailedRemovalAsksWhetherToGoOn)
{
    struct Case {
        int answer;
        QStringList left;
    };
    const Case cases[] = {{mrYes, {"Петров"}}, {mrNo, {"Петров", "Сидоров"}}};
    for (const Case &c : cases) {
        qv::Panel root;
        // A bare grid in a panel, not on a card, so the removal helper is driven directly with
        // every value as the selection.
        auto *g = TZRComponent::Create<TFailingGrid>(&root);
        g->AddValue(author1, QStringLiteral("Иванова"));
        g->AddValue(author2, QStringLiteral("Петров"));
        // A third id, different from the other two links, so the grid refuses no duplicate.
        g->AddValue(author2 + 100, QStringLiteral("Сидоров"));
        g->FailId = author2;
        bool deleteAsked = false;
        g->SetCanDropInstance(true);
        g->OnDeleteLinkedInstances = [&](TZRDerivedControl *, const QList<TZRDerivedControl::TDerivedValue> &) {
            deleteAsked = true;
        };
        choices.clear();
        // Yes to all answers the first question and removes Иванова; Петров then fails, and the
        // second answer decides whether Сидоров is still removed.
        choiceAnswers = {mrYesToAll, c.answer};
        const QList<TZRDerivedControl::TDerivedValue> removed =
            RemoveSelectedLinks(*g, g->Values(), true, true, g->OnDeleteLinkedInstances);
        QStringList left;
        for (int i = 0; i < g->GetCount(); ++i)
            left << g->DerivedName(i);
        EXPECT_EQ(left, c.left);
        ASSERT_EQ(choices.size(), 2);
        // The error question names the link, its id in brackets and the thrown message, joined
        // with CR LF, and ends by asking whether to go on.
        EXPECT_EQ(choices.at(1).first, QStringLiteral("Ошибка при удалении связи с объектом \"Петров\" [%1]:\r\nсвязь занята\r\n"
                                                      "Продолжить удаление остальных объектов?")
                                           .arg(author2));
        EXPECT_EQ(choices.at(1).second, cbYes | cbNo);
        // Stopping after the failure hands nothing to OnDeleteLinkedInstances, although Иванова
        // was already removed.
        EXPECT_EQ(deleteAsked, c.answer == mrYes);
        EXPECT_TRUE(g->GetModified()) << "the link removed before the failure stays removed";
        // The returned list still starts with the link removed before the failure, in both cases.
        EXPECT_EQ(removed.first().first, QStringLiteral("Иванова"));
    }
}

TEST_F(DerivedGrid, DoubleClickOpensTheRowAndTakesTheReturnedName)
{
    TfrmInstanceCard card;
    TZRDerivedGridControl *g = open(card);
    ASSERT_NE(g, nullptr);
    fill(g);
    // The handler checks that it is given the focused row's id and name, then returns a new name.
    g->OnOpenLinkedInstance = [&](TZRDerivedControl *, int &Id, QString &Name) {
        EXPECT_EQ(Id, author2);
        EXPECT_EQ(Name, QStringLiteral("Петров"));
        Name = QStringLiteral("Петров А.");
    };
    g->SetFocusedIndex(1);
    g->OpenFocused();
    // The returned name replaces both the stored name and the row text, and a renamed link does
    // not mark the control modified.
    EXPECT_EQ(g->DerivedName(1), QStringLiteral("Петров А."));
    EXPECT_EQ(rows(g).at(1), QStringLiteral("Петров А."));
    EXPECT_FALSE(g->GetModified());
}

} // namespace
