// The instance-list window's decisions without widgets: the menu filter's split, the picker's rules
// for a row, the collection of "Выбрать" and OK, and SelectOneInstance over SelectInstances.

#include "browse/metadatabrowserlogic.h"

#include <gtest/gtest.h>

TEST(BrowserLogic, TheExtFilterSplitsAtTheFirstBar)
{
    // Each case gives the menu text and the Frame and Tree parts expected from it. Text without a
    // bar goes whole to both parts. With several bars only the first one splits: "a = 1|b = 2|c =
    // 3" gives Frame "a = 1" and Tree "b = 2|c = 3".
    const struct {
        const char *text, *frame, *tree;
    } cases[] = {
        {"", "", ""},
        {"i.IdBaseType = 3", "i.IdBaseType = 3", "i.IdBaseType = 3"},
        {"|IdBaseType = 1", "", "IdBaseType = 1"},
        {"a = 1|b = 2", "a = 1", "b = 2"},
        {"a = 1|b = 2|c = 3", "a = 1", "b = 2|c = 3"},
        {"a = 1|", "a = 1", ""},
    };
    for (const auto &c : cases) {
        const TBrowserExtFilter split = SplitBrowserExtFilter(QString::fromUtf8(c.text));
        EXPECT_EQ(split.Frame, QString::fromUtf8(c.frame)) << c.text;
        EXPECT_EQ(split.Tree, QString::fromUtf8(c.tree)) << c.text;
    }
}

TEST(BrowserLogic, PickerRulesForOneRow)
{
    // The picker lists type 3, and id 10 is chosen already, so rows with id 10 are refused.
    const int listed = 3;
    const TChosenInstances chosen{{QStringLiteral("Первая"), 10}};
    const struct {
        const char *what;
        TPickerRow row;
        // In the cases, {0, 0} stands for the common page, and {1, 3} and {2, 2} for pages of type
        // 3 and type 2.
        TPickerPlace place;
        bool canChoose;   // "Выбрать" enabled on it (the row's type as the frame reports it)
        bool added;       // the rule adds it
        const char *name; // the name it is added with
    } cases[] = {
        {"common page, listed type", {11, 3, QStringLiteral("Вторая"), false}, {0, 0}, true, true, "Вторая"},
        {"common page, another type", {12, 2, QStringLiteral("Автор"), false}, {0, 0}, false, false, ""},
        {"already chosen", {10, 3, QStringLiteral("Первая"), false}, {0, 0}, false, false, ""},
        {"open in this client", {13, 3, QStringLiteral("Открыта"), true}, {0, 0}, false, false, ""},
        {"no id", {0, 3, QString(), false}, {0, 0}, false, false, ""},
        {"page of the listed type", {14, 3, QStringLiteral("Четвёртая"), false}, {1, 3}, true, true, "Код=14"},
        {"page of another type", {15, 3, QStringLiteral("Пятая"), false}, {2, 2}, true, false, ""},
    };
    for (const auto &c : cases) {
        // The row's own type is passed as the frame's reported type. So the last case can be
        // chosen, since its row is of type 3, yet it is not added, because its page is of type 2.
        EXPECT_EQ(PickerCanChoose(c.row, c.row.IdBaseType, listed, chosen), c.canChoose) << c.what;
        // A fresh copy for each case, so that a refused add can be checked as leaving the
        // one-entry list unchanged.
        TChosenInstances list = chosen;
        EXPECT_EQ(PickerAddChosen(list, c.row, c.place, listed), c.added) << c.what;
        if (c.added) {
            ASSERT_EQ(list.size(), 2) << c.what;
            // A row added from a type's own page takes the name "Код=<id>" rather than its row
            // name.
            EXPECT_EQ(list.last(), (TChosenInstance{QString::fromUtf8(c.name), c.row.Id})) << c.what;
        } else {
            EXPECT_EQ(list, chosen) << c.what;
        }
    }
}

TEST(BrowserLogic, SeveralRowsAreAddedOnlyWhereTheRuleAllows)
{
    TChosenInstances chosen{{QStringLiteral("Первая"), 10}};
    const QList<TPickerRow> selected{{10, 3, QStringLiteral("Первая"), false},
                                     {11, 3, QStringLiteral("Вторая"), false},
                                     {12, 2, QStringLiteral("Автор"), false},
                                     {13, 3, QStringLiteral("Открыта"), true},
                                     {14, 3, QStringLiteral("Четвёртая"), false}};
    // With true, rows are appended. Of the five rows, 10 is already chosen, 12 is type 2 and 13 is
    // open in this client, so only 11 and 14 are added and the count is 2.
    EXPECT_EQ(PickerCollect(chosen, selected, {0, 0}, 3, true), 2);
    EXPECT_EQ(chosen, (TChosenInstances{{QStringLiteral("Первая"), 10},
                                        {QStringLiteral("Вторая"), 11},
                                        {QStringLiteral("Четвёртая"), 14}}));
    // A second collection of the same rows adds nothing.
    EXPECT_EQ(PickerCollect(chosen, selected, {0, 0}, 3, true), 0);
    // Duplicates are never appended, so the list keeps its three entries.
    EXPECT_EQ(chosen.size(), 3);
}

TEST(BrowserLogic, OneChoiceIsReplacedByTheFocusedRowButNeverLost)
{
    // With false, a single choice is kept: a choosable focused row replaces the one entry instead
    // of being appended.
    TChosenInstances chosen{{QString(), 10}};
    // OK on another row of the listed type takes that row.
    EXPECT_EQ(PickerCollect(chosen, {{11, 3, QStringLiteral("Вторая"), false}}, {0, 0}, 3, false), 1);
    EXPECT_EQ(chosen, (TChosenInstances{{QStringLiteral("Вторая"), 11}}));
    // OK on the chosen row keeps it.
    EXPECT_EQ(PickerCollect(chosen, {{11, 3, QStringLiteral("Вторая"), false}}, {0, 0}, 3, false), 1);
    EXPECT_EQ(chosen, (TChosenInstances{{QStringLiteral("Вторая"), 11}}));
    // The focus moved onto a row that cannot be chosen: the earlier choice stays.
    const QList<TPickerRow> unchoosable[] = {{{12, 2, QStringLiteral("Автор"), false}},
                                             {{13, 3, QStringLiteral("Открыта"), true}},
                                             {{0, 3, QString(), false}},
                                             {}};
    for (const auto &rows : unchoosable) {
        EXPECT_EQ(PickerCollect(chosen, rows, {0, 0}, 3, false), 0);
        EXPECT_EQ(chosen, (TChosenInstances{{QStringLiteral("Вторая"), 11}}));
    }
}

TEST(BrowserLogic, SelectOneInstanceGoesThroughSelectInstances)
{
    // Records what SelectOneInstanceThrough handed to the select hook on its last call.
    struct Call {
        TChosenInstances listIn;
        int idInstance = 0;
        bool allowCreate = false, multiSelect = true;
    } call;
    // The fake hook's return value: 1 confirms and -1 cancels. The list is overwritten with answer
    // only on 1.
    int result = 1;
    TChosenInstances answer;
    const TSelectInstancesFunction select = [&](int, const QString &, const QString &, TChosenInstances &List, int,
                                                bool AllowCreate, bool MultiSelect, int IdInstance) {
        call = {List, IdInstance, AllowCreate, MultiSelect};
        if (result == 1)
            List = answer;
        return result;
    };

    int id = 7;
    answer = {{QStringLiteral("Вторая"), 11}};
    // Id 7 goes in both as a one-entry list with an empty name and as IdInstance, with creation
    // allowed and single selection. The confirmed entry 11 is then written back to id.
    EXPECT_TRUE(SelectOneInstanceThrough(select, 1, QStringLiteral("Статьи"), QString(), 3, id));
    EXPECT_EQ(id, 11);
    EXPECT_EQ(call.listIn, (TChosenInstances{{QString(), 7}}));
    EXPECT_EQ(call.idInstance, 7);
    EXPECT_TRUE(call.allowCreate);
    EXPECT_FALSE(call.multiSelect);

    // Nothing preselected for an id of 0; cancel and an empty confirmed list leave the id alone.
    id = 0;
    result = -1;
    EXPECT_FALSE(SelectOneInstanceThrough(select, 1, QString(), QString(), 3, id));
    EXPECT_TRUE(call.listIn.isEmpty());
    EXPECT_EQ(id, 0);
    result = 1;
    answer.clear();
    id = 5;
    // A confirmed but empty list returns false, as a cancel does.
    EXPECT_FALSE(SelectOneInstanceThrough(select, 1, QString(), QString(), 3, id));
    EXPECT_EQ(id, 5);
    // Without a hook, the call returns false and id keeps 5.
    EXPECT_FALSE(SelectOneInstanceThrough(nullptr, 1, QString(), QString(), 3, id));
}
