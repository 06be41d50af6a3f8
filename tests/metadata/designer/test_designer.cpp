// The card designer offscreen: the parent rows of the field tree, the layout text in and out, placing
// controls once per choice, bound marks and the selection's row, tab pages, the nested frame designer
// and a stored text that cannot be read.

#include "metadata/designer/tfmdesigner.h"

#include "platform/component/classregistry.h"
#include "platform/core/exception.h"
#include "platform/controls/groupbox.h"
#include "platform/controls/label.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/controls/tabsheet.h"
#include "platform/designer/designsurface.h"
#include "platform/designer/propertygrid.h"
#include "platform/designer/propertygridmodel.h"

#include "boxanswers.h"
#include "designertest.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a fields table with one row per name, in the given order, where each row's Level is its
// position counted from 1; for example, {"Author", "Author_lookup_City"} gives levels 1 and 2. The
// other row fields keep their defaults.
TDesignFieldsTable designerRows(const QStringList &names)
{
    TDesignFieldsTable table;
    for (const QString &name : names) {
        TDesignFieldRow row;
        // The size before the append plus one is the row's own position, so levels run 1, 2, 3
        // without gaps.
        row.Level = int(table.size()) + 1;
        row.FieldName = name;
        table.append(row);
    }
    return table;
}

} // namespace

// FindParentLevel cuts the name at its last "_lookup_" and looks the remainder up among the rows'
// FieldName values, returning that row's Level or -1. For example,
// "Author_lookup_City_lookup_Name" leaves "Author_lookup_City", which is row 2.
TEST(CardDesignerParents, FindParentLevelFollowsTheLookupNames)
{
    // The two rows sit at levels 1 and 2, so a parent that is found must come back as 1 or 2.
    const TDesignFieldsTable table = designerRows({QStringLiteral("Author"), QStringLiteral("Author_lookup_City")});
    struct Case {
        const char *name;
        int level;
    } cases[] = {
        {"Author_lookup_Name", 1},              // the parent is listed
        {"Author_lookup_City_lookup_Name", 2},  // only the last separator counts
        {"Rubric_lookup_Name", -1},             // no such parent
        {"Author", -1},                         // no separator: no parent
        {"Author_lookup_Books___[1]_x", 1},     // "___[" goes, "]_" is cut down to the last character
        {"Author_lookup_City]_lookup_Name", 1}, // cut at the first "]_": "Author_lookup_Citye"
    };
    // Each failure prints its case name, so the failing input can be told apart among the six.
    for (const Case &c : cases)
        EXPECT_EQ(FindParentLevel(table, QString::fromUtf8(c.name)), c.level) << c.name;
}

// The order passed to SetFields decides the parent rows. "before" names Author but comes ahead of
// it, so it gets no parent. "after" comes behind Author and hangs under it.
TEST(CardDesignerParents, ALookupItemHangsUnderAnEarlierItemOnly)
{
    // No layout, so the root is set to 480 by 360; design has started and the field list is empty.
    DesignerFixture f;
    TDesignDataItem parent(QStringLiteral("Автор"), QStringLiteral("Author"), true, QStringLiteral("Строка"));
    TDesignDataItem after(QStringLiteral("Город"), QStringLiteral("Author_lookup_City"), false, QString());
    TDesignDataItem before(QStringLiteral("Имя"), QStringLiteral("Author_lookup_Name"), false, QString());
    // The order before, parent, after gives the rows levels 1, 2 and 3.
    f.designer->SetFields({&before, &parent, &after});
    ASSERT_EQ(f.designer->FieldsTable.size(), 3);
    EXPECT_EQ(f.designer->FieldsTable.at(0).Level, 1);
    // Row 1 asks for Author, which is only at level 2, later in the list, so its ParentLevel stays
    // -1.
    EXPECT_EQ(f.designer->FieldsTable.at(0).ParentLevel, -1);
    EXPECT_EQ(f.designer->FieldsTable.at(1).ParentLevel, -1);
    // Row 3 asks for Author, found at level 2 ahead of it, so ParentLevel is 2.
    EXPECT_EQ(f.designer->FieldsTable.at(2).ParentLevel, 2);
    // In the tree the child is under its parent; the tree starts collapsed on the first row.
    EXPECT_EQ(f.designer->tvFields->topLevelItemCount(), 2);
    // Top-level item 1 is the Author row; its first child is the City row, which shows its caption
    // in column 0.
    EXPECT_EQ(f.designer->tvFields->topLevelItem(1)->child(0)->text(0), QStringLiteral("Город"));
    EXPECT_FALSE(f.designer->tvFields->topLevelItem(1)->isExpanded());
    EXPECT_EQ(f.designer->FieldsRecNo, 0);
    // The expand and collapse buttons are checked through the one row that has a child.
    f.designer->btExpand->click();
    EXPECT_TRUE(f.designer->tvFields->topLevelItem(1)->isExpanded());
    f.designer->btCollapse->click();
    EXPECT_FALSE(f.designer->tvFields->topLevelItem(1)->isExpanded());
}

// Deleting every control makes the written text empty, even though the root's width and colour
// changed. The width still comes back through the width argument.
TEST(CardDesignerText, AnEmptiedRootGivesAnEmptyText)
{
    // Size and colour changed, every control deleted: still the standard card.
    QString text = QString::fromUtf8(kDesignerSmallLayout);
    int width = 0, height = 0;
    // BoxAnswers answers the shown message boxes in order and records their texts. Here the one
    // yes answers the save question that OkClicked asks.
    BoxAnswers boxes({mrYes});
    const bool ok = RunDesignCard(text, width, height, {}, [](TfmDesigner &d) {
        // Selecting all and deleting removes Label1 and Panel1, so the root has no components
        // left.
        d.Surface->selectAll();
        d.Surface->deleteSelection();
        d.pRoot->setWidth(777);
        d.pRoot->setColor(qv::ControlTypes::clRed);
        d.OkClicked();
    });
    // The yes to the save question closes the window with a result that makes DesignCard return
    // true.
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, QString());
    // The width set on the root, 777, is reported through the width argument even though the text
    // itself is empty.
    EXPECT_EQ(width, 777);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Сохранить и выйти?")});
}

// A width or height above zero passed in replaces that size of the text, and zero keeps the text's
// own 480 or 360. For example, 640 by 0 gives 640 by 360, and the written text holds "Width =
// 640".
TEST(CardDesignerText, WidthAndHeightAboveZeroReplaceTheTextsSize)
{
    struct Case {
        int width, height, wantWidth, wantHeight;
    } cases[] = {{0, 0, 480, 360}, {640, 0, 640, 360}, {0, 500, 480, 500}, {300, 200, 300, 200}};
    // Each case starts from a fresh text and a fresh BoxAnswers, so one case's answers cannot be
    // used by the next.
    for (const Case &c : cases) {
        QString text = QString::fromUtf8(kDesignerSmallLayout);
        int width = c.width, height = c.height;
        BoxAnswers boxes({mrYes});
        // Only OK is pressed, so the sizes come from the text and the arguments alone.
        ASSERT_TRUE(RunDesignCard(text, width, height, {}, [](TfmDesigner &d) { d.OkClicked(); }));
        EXPECT_EQ(width, c.wantWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.wantHeight) << c.width << "x" << c.height;
        // The returned text is rewritten with the resulting width, not handed back unchanged.
        EXPECT_TRUE(text.contains(QStringLiteral("Width = %1").arg(c.wantWidth))) << text.toStdString();
    }
}

// The cancel path: the first cancel is answered no, so the window stays open with result 0. The
// second is answered yes and closes it. DesignCard then returns false and leaves the text, 10 and
// 20 untouched despite the deletions.
TEST(CardDesignerText, CancelAndTheWindowsCloseLeaveTheTextAlone)
{
    const QString original = QString::fromUtf8(kDesignerSmallLayout);
    QString text = original;
    int width = 10, height = 20;
    // The answers are used in order: no for the first cancel question, yes for the second.
    BoxAnswers boxes({mrNo, mrYes});
    EXPECT_FALSE(RunDesignCard(text, width, height, {}, [](TfmDesigner &d) {
        d.Surface->selectAll();
        d.Surface->deleteSelection();
        d.CancelClicked(); // "no": the designer stays open
        EXPECT_EQ(d.result(), 0);
        d.CancelClicked();
    }));
    EXPECT_EQ(text, original);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 20);
    // value(0) gives an empty string rather than failing if no box was shown, so a missing
    // question shows up as an ordinary mismatch.
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Отменить сделанные изменения?"));
}

// Placing from the item menu: an item with two classes offers two entries. Choosing one makes the
// item pending and releases the pointer button. The first click inserts one control and reports it
// once; after that the pending class and item are cleared and the pointer is pressed again.
TEST(CardDesignerPlacing, EachChoiceInsertsOneControl)
{
    DesignerFixture f;
    TDesignDataItem name(QStringLiteral("Имя"), QStringLiteral("Name"), true, QStringLiteral("Строка"));
    // The order of Classes gives the order of the menu: the panel at 0 and the label at 1.
    name.Classes = {&qv::Panel::staticMetaObject, &qv::Label::staticMetaObject};
    QList<QPair<qv::Component *, TDesignDataItem *>> insertedCalls;
    // The inserted control gets the field name as its hint, and OnIsBound compares the hint with
    // the field name, so the placed panel counts as bound to "Name".
    f.designer->OnInserted = [&](qv::Component *c, TDesignDataItem *i) {
        insertedCalls.append({c, i});
        static_cast<qv::Control *>(c)->setHint(i->FieldName.toString());
    };
    f.designer->OnIsBound = [](qv::Component *c, TDesignDataItem *i) {
        return static_cast<qv::Control *>(c)->hint() == i->FieldName.toString();
    };
    f.designer->SetFields({&name});
    // The menu is built for the current row, which is row 0, the only row.
    f.designer->BuildItemMenu();
    ASSERT_EQ(f.designer->pmItem->actions().size(), 2);
    EXPECT_EQ(f.designer->pmItem->actions().at(1)->text(), QStringLiteral("TLabel"));
    f.designer->pmItem->actions().at(0)->trigger(); // TPanel for the item
    EXPECT_EQ(f.designer->PendingItem, &name);
    EXPECT_FALSE(f.designer->ComponentActions.first()->isChecked());

    // The click point is in root coordinates, so the panel is placed at 40, 40 on the root.
    f.click(QPoint(40, 40));
    f.click(QPoint(200, 200)); // the second click selects, it inserts nothing
    // A count of 1 shows that the second click, at 200, 200, added nothing.
    ASSERT_EQ(f.designer->pRoot->componentCount(), 1);
    ASSERT_EQ(insertedCalls.size(), 1);
    EXPECT_EQ(insertedCalls.first().second, &name);
    EXPECT_EQ(name.Component, f.designer->pRoot->component(0));
    EXPECT_EQ(f.designer->PendingClass, nullptr);
    EXPECT_EQ(f.designer->PendingItem, nullptr);
    EXPECT_TRUE(f.designer->ComponentActions.first()->isChecked()); // the pointer
    // After the insertion, OnIsBound answers yes for the new panel, which marks row 0 as placed.
    EXPECT_TRUE(f.designer->FieldsTable.first().IsPlaces);
    // A bound item offers only the selection of its control.
    f.designer->Surface->clearSelection();
    f.designer->BuildItemMenu();
    ASSERT_EQ(f.designer->pmItem->actions().size(), 1);
    EXPECT_EQ(f.designer->pmItem->actions().first()->text(), QStringLiteral("Выделить компонент"));
    f.designer->pmItem->actions().first()->trigger();
    EXPECT_EQ(f.designer->Surface->firstSelected(), f.designer->pRoot->component(0));

    // A toolbox class: pressed while pending, one label, then the pointer again; no item, no call.
    QAction *label = f.designer->ComponentActions.at(1);
    EXPECT_EQ(label->text(), QStringLiteral("Надпись"));
    label->trigger();
    EXPECT_TRUE(label->isChecked());
    EXPECT_FALSE(f.designer->ComponentActions.first()->isChecked());
    // The click at 300, 40 places a label. The click at 300, 140 only selects, so the count goes
    // from 1 to 2, and OnInserted is not called, because there is no item.
    f.click(QPoint(300, 40));
    f.click(QPoint(300, 140));
    EXPECT_EQ(f.designer->pRoot->componentCount(), 2);
    EXPECT_EQ(insertedCalls.size(), 1);
    EXPECT_TRUE(f.designer->ComponentActions.first()->isChecked());
}

// With only a buttons list, the buttons action shows and the extra action hides. The combo lists
// class names. Choosing a name sets the class to insert, and an unknown name throws qv::Exception.
TEST(CardDesignerPlacing, TheListsAndTheToolboxNameTheirClasses)
{
    DesignerFixture f;
    const TClassList buttons{&qv::Panel::staticMetaObject};
    f.designer->SetClassLists(&buttons, nullptr);
    EXPECT_TRUE(f.designer->aButtons->isVisible());
    EXPECT_FALSE(f.designer->aExtra->isVisible());
    ASSERT_EQ(f.designer->cbButtons->count(), 1);
    EXPECT_EQ(f.designer->cbButtons->itemText(0), QStringLiteral("TPanel"));
    f.designer->ChooseListClass(QStringLiteral("TPanel"));
    EXPECT_EQ(f.designer->InsertClassName(), QStringLiteral("TPanel"));
    EXPECT_THROW(f.designer->ChooseListClass(QStringLiteral("TNoSuchClass")), qv::Exception);

    // The twelve toolbox captions in order, matched by index to the class names below; the
    // pointer's class name is empty.
    const QStringList captions{"Указатель мыши", "Надпись", "Панель", "Группировачная панель", "Картинка", "Рамка",
                               "Фигура", "Разделитель", "Группа элементов", "Панель закладок", "Панель прокрутки",
                               "Панель с прокруткой"};
    const QStringList classes{"", "TLabel", "TPanel", "TGroupBox", "TImage", "TBevel", "TShape", "TSplitter",
                              "TControlBar", "TPageControl", "TPageScroller", "TScrollBox"};
    ASSERT_EQ(f.designer->ComponentActions.size(), 12);
    // Triggering each tool in turn leaves that tool checked and InsertClassName reporting its
    // class.
    for (int i = 0; i < 12; ++i) {
        QAction *action = f.designer->ComponentActions.at(i);
        EXPECT_EQ(action->text(), captions.at(i));
        action->trigger();
        EXPECT_EQ(f.designer->InsertClassName(), classes.at(i)) << i;
        EXPECT_TRUE(action->isChecked()) << i;
    }
    // Without insertion the surface is told no class, and a click inserts nothing.
    f.designer->ComponentActions.at(2)->trigger();
    f.designer->SetAllowDeleteInsert(true, false);
    EXPECT_EQ(f.designer->InsertClassName(), QString());
    // Because insertion is off, the click at 40, 40 leaves the root with zero components.
    f.click(QPoint(40, 40));
    EXPECT_EQ(f.designer->pRoot->componentCount(), 0);
}

// For each item, OnIsBound is asked about every control whose class is exactly one of the item's
// Classes. For a, the three panels are asked and GroupBox1 is skipped; Panel1 and Panel2 both
// answer yes, and Panel2, the later one, is taken. b asks the three panels and Label1, which is 4
// calls.
TEST(CardDesignerBinding, BoundMarksTakeTheLastControlOfAnExactClass)
{
    DesignerFixture f(R"(object pRoot: TPanel
  Width = 400
  Height = 300
  object Panel1: TPanel
    Hint = 'A'
  end
  object Label1: TLabel
    Hint = 'B'
  end
  object GroupBox1: TGroupBox
    Hint = 'A'
  end
  object Panel2: TPanel
    Hint = 'A'
  end
  object Panel3: TPanel
    Hint = 'C'
  end
end
)");
    TDesignDataItem a(QStringLiteral("A"), QStringLiteral("A"), true, QString());
    TDesignDataItem b(QStringLiteral("B"), QStringLiteral("B"), true, QString());
    TDesignDataItem c(QStringLiteral("C"), QStringLiteral("C"), true, QString());
    TDesignDataItem d(QStringLiteral("D"), QStringLiteral("D"), true, QString());
    a.Classes = {&qv::Panel::staticMetaObject};                               // GroupBox1 is no panel
    b.Classes = {&qv::Panel::staticMetaObject, &qv::Label::staticMetaObject}; // Label1
    c.Classes = {&qv::Label::staticMetaObject};                               // Panel3 is of another class
    d.Classes = {&qv::GroupBox::staticMetaObject};                            // nothing says D
    // Counts the questions per item; the counts are cleared after SetFields so that only
    // RecalcFields is measured.
    QHash<TDesignDataItem *, int> calls;
    f.designer->OnIsBound = [&](qv::Component *control, TDesignDataItem *item) {
        ++calls[item];
        return static_cast<qv::Control *>(control)->hint() == item->FieldName.toString();
    };
    f.designer->SetFields({&a, &b, &c, &d});
    calls.clear();
    f.designer->RecalcFields();
    EXPECT_EQ(a.Component, f.designer->pRoot->findComponent(QStringLiteral("Panel2")));
    EXPECT_EQ(b.Component, f.designer->pRoot->findComponent(QStringLiteral("Label1")));
    EXPECT_EQ(c.Component, nullptr);
    EXPECT_EQ(d.Component, nullptr);
    // Asked once per control of a listed class.
    EXPECT_EQ(calls.value(&a), 3);
    // b asks Panel1, Panel2, Panel3 and Label1, which is 4; c asks only Label1 and d only
    // GroupBox1, one each.
    EXPECT_EQ(calls.value(&b), 4);
    EXPECT_EQ(calls.value(&c), 1);
    EXPECT_EQ(calls.value(&d), 1);
    // a and b found a control, so their rows are marked placed and checked in tree column 2; c and
    // d are not.
    const QList<bool> marks{true, true, false, false};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(f.designer->FieldsTable.at(r).IsPlaces, marks.at(r)) << r;
        EXPECT_EQ(f.designer->tvFields->topLevelItem(r)->checkState(2) == Qt::Checked, marks.at(r)) << r;
    }
}

// Selecting a control moves the current row to the first item bound to it. "first" and "second"
// both have field X, which matches Panel1's hint, so the current row becomes row 1 rather than row
// 2.
TEST(CardDesignerBinding, ASelectedControlMovesTheTreeToTheFirstItemThatShowsIt)
{
    DesignerFixture f(R"(object pRoot: TPanel
  Width = 400
  Height = 300
  object Panel1: TPanel
    Hint = 'X'
  end
  object Label1: TLabel
    Hint = 'Y'
  end
end
)");
    TDesignDataItem other(QStringLiteral("Другое"), QStringLiteral("Z"), true, QString());
    TDesignDataItem first(QStringLiteral("Первое"), QStringLiteral("X"), true, QString());
    TDesignDataItem second(QStringLiteral("Второе"), QStringLiteral("X"), true, QString());
    for (TDesignDataItem *item : {&other, &first, &second})
        item->Classes = {&qv::Panel::staticMetaObject};
    f.designer->OnIsBound = [](qv::Component *control, TDesignDataItem *item) {
        return static_cast<qv::Control *>(control)->hint() == item->FieldName.toString();
    };
    f.designer->SetFields({&other, &first, &second});
    f.designer->Surface->select(qobject_cast<qv::Control *>(f.designer->pRoot->findComponent(QStringLiteral("Panel1"))));
    EXPECT_EQ(f.designer->FieldsRecNo, 1);
    EXPECT_EQ(f.designer->tvFields->currentItem()->text(0), QStringLiteral("Первое"));
    // The picker shows the single selected control as "name: class".
    EXPECT_EQ(f.designer->cbComponents->currentText(), QStringLiteral("Panel1: TPanel"));
    // Nothing shows the label: the row stays.
    f.designer->Surface->select(qobject_cast<qv::Control *>(f.designer->pRoot->findComponent(QStringLiteral("Label1"))));
    EXPECT_EQ(f.designer->FieldsRecNo, 1);
    // Two selected: the picker shows the count.
    f.designer->Surface->selectAll();
    EXPECT_EQ(f.designer->cbComponents->currentIndex(), -1);
    EXPECT_EQ(f.designer->cbComponents->placeholderText(), QStringLiteral("Выбрано объектов: 2"));
    // The picker lists the root and its components sorted, and selects what is chosen.
    QStringList entries;
    for (int i = 0; i < f.designer->cbComponents->count(); ++i)
        entries << f.designer->cbComponents->itemText(i);
    // The list holds the two components and the root itself, in sorted text order.
    EXPECT_EQ(entries, (QStringList{"Label1: TLabel", "Panel1: TPanel", "pRoot: TPanel"}));
    // The signal is emitted directly, as if the user had picked entry 0, and only Label1 is
    // selected.
    f.designer->cbComponents->activated(0);
    ASSERT_EQ(f.designer->Surface->selection().size(), 1);
    EXPECT_EQ(f.designer->Surface->firstSelected()->name(), QStringLiteral("Label1"));
}

// With nothing selected, the inspector shows the root's ten properties. Both lists are sorted, so
// the row order does not matter. Selecting Label1 shows Caption and Left but not PopupMenu or
// Action.
TEST(CardDesignerInspector, TheRootShowsTenPropertiesAndNoneShowsActionOrPopupMenu)
{
    DesignerFixture f(kDesignerSmallLayout);
    f.designer->Surface->clearSelection();
    qv::PropertyGridModel *model = f.designer->Inspector->model();
    QStringList shown;
    for (int r = 0; r < model->rowCount(); ++r)
        shown << model->index(r, 0).data().toString();
    shown.sort();
    QStringList want{"Align", "BevelInner", "BevelOuter", "BevelWidth", "BorderStyle", "BorderWidth", "Color", "Font",
                     "Height", "Width"};
    want.sort();
    EXPECT_EQ(shown, want);
    f.designer->Surface->select(qobject_cast<qv::Control *>(f.designer->pRoot->findComponent(QStringLiteral("Label1"))));
    EXPECT_TRUE(model->indexOfPath(QStringLiteral("Caption")).isValid());
    EXPECT_TRUE(model->indexOfPath(QStringLiteral("Left")).isValid());
    EXPECT_FALSE(model->indexOfPath(QStringLiteral("PopupMenu")).isValid());
    EXPECT_FALSE(model->indexOfPath(QStringLiteral("Action")).isValid());
    // A reference lists the root's components of its class, and a name is found among them.
    const QModelIndex focus = model->indexOfPath(QStringLiteral("FocusControl"), 1);
    ASSERT_TRUE(focus.isValid());
    // The FocusControl choices must include Panel1 and exclude Label1. Setting the value by name
    // is then written into the layout as "FocusControl = Panel1".
    const QStringList choices = focus.data(qv::PropertyGridModel::ChoicesRole).toStringList();
    EXPECT_TRUE(choices.contains(QStringLiteral("Panel1")));
    EXPECT_FALSE(choices.contains(QStringLiteral("Label1")));
    EXPECT_TRUE(model->setValueText(focus, QStringLiteral("Panel1")));
    EXPECT_TRUE(f.designer->LayoutText().contains(QStringLiteral("FocusControl = Panel1")));
}

// Page entries in the designer menu: a panel gets none, so aNewPage stays null and the copy action
// comes first. A page control gets four entries, and with one page, next and previous are
// disabled. New, previous and delete pages are checked through the control's active page and the
// component names.
TEST(CardDesignerPages, PageEntriesAddMoveAndDeletePages)
{
    DesignerFixture f(R"(object pRoot: TPanel
  Width = 400
  Height = 300
  object PageControl1: TPageControl
    Left = 8
    Top = 8
    Width = 300
    Height = 200
    ActivePage = TabSheet2
    object TabSheet2: TTabSheet
      Caption = 'Two'
    end
  end
  object Panel1: TPanel
    Left = 320
  end
end
)");
    auto *pages = qobject_cast<qv::PageControl *>(f.designer->pRoot->findComponent(QStringLiteral("PageControl1")));
    ASSERT_NE(pages, nullptr);
    // Gives the texts of the first four menu actions, with " -" added to disabled ones, so that
    // enabled state is compared as text.
    auto entries = [&] {
        QStringList texts;
        for (QAction *action : f.designer->pmDesigner->actions())
            texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" -"));
        return texts.mid(0, 4);
    };
    // A panel gets no page entries.
    f.designer->Surface->select(qobject_cast<qv::Control *>(f.designer->pRoot->findComponent(QStringLiteral("Panel1"))));
    f.designer->PreparePopupMenu();
    EXPECT_EQ(f.designer->aNewPage, nullptr);
    EXPECT_EQ(f.designer->pmDesigner->actions().first(), f.designer->aCopy);

    f.designer->Surface->select(pages);
    f.designer->PreparePopupMenu();
    EXPECT_EQ(entries(), (QStringList{"Новая закладка", "Следующая закладка -", "Предыдущая закладка -", "Удалить закладку"}));
    // TabSheet2 already exists, but TabSheet1 is not in use, so the new page takes the lowest free
    // number.
    f.designer->aNewPage->trigger();
    // TabSheet1 is free, so the new page takes it; it is active and selected.
    auto *sheet1 = qobject_cast<qv::TabSheet *>(f.designer->pRoot->findComponent(QStringLiteral("TabSheet1")));
    ASSERT_NE(sheet1, nullptr);
    EXPECT_EQ(sheet1->owner(), f.designer->pRoot);
    EXPECT_EQ(pages->activePage(), sheet1);
    EXPECT_EQ(f.designer->Surface->firstSelected(), sheet1);
    // From a page its page control is used; the entries are made again, not added twice.
    f.designer->PreparePopupMenu();
    f.designer->aNewPage->trigger();
    EXPECT_NE(f.designer->pRoot->findComponent(QStringLiteral("TabSheet3")), nullptr);
    EXPECT_EQ(pages->pageCount(), 3);
    f.designer->PreparePopupMenu();
    // TabSheet3 was added last and is active, so previous is enabled and next is not.
    EXPECT_EQ(entries(), (QStringList{"Новая закладка", "Следующая закладка -", "Предыдущая закладка", "Удалить закладку"}));
    int pageEntries = 0;
    for (QAction *action : f.designer->pmDesigner->actions())
        pageEntries += action->text() == QStringLiteral("Новая закладка");
    EXPECT_EQ(pageEntries, 1);
    // The pages run TabSheet2, TabSheet1, TabSheet3, so previous from TabSheet3 lands on
    // TabSheet1.
    f.designer->aPrevPage->trigger();
    EXPECT_EQ(pages->activePage(), sheet1);
    f.designer->PreparePopupMenu();
    f.designer->aDeletePage->trigger();
    EXPECT_EQ(f.designer->pRoot->findComponent(QStringLiteral("TabSheet1")), nullptr);
    EXPECT_EQ(pages->pageCount(), 2);
    // The deleted page also leaves the component picker.
    EXPECT_FALSE(f.designer->cbComponents->findText(QStringLiteral("TabSheet1: TTabSheet")) >= 0);
    // Pages written into the text read back.
    EXPECT_TRUE(f.designer->LayoutText().contains(QStringLiteral("object TabSheet3: TTabSheet")));
}

// DesignFrame opens a nested designer on an inline frame, and the handler checks its state while
// it is open. Afterwards the test checks that the outer designer's inspector, active surface, the
// frame's alLeft alignment and its place under the root's container are all back.
TEST(CardDesignerFrames, ANestedDesignerWithoutDeleteAndInsertLocksItsControls)
{
    DesignerFixture f(R"(object pRoot: TPanel
  Width = 400
  Height = 300
  inline Frame1: TPanel
    Left = 16
    Top = 16
    Width = 200
    Height = 150
    Align = alLeft
    object Label5: TLabel
      Left = 4
      Top = 4
      Caption = 'x'
    end
  end
end
)");
    auto *frame = qobject_cast<qv::WinControl *>(f.designer->pRoot->findComponent(QStringLiteral("Frame1")));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->isInline());
    // The outer inspector is kept so that it can be checked as active again after each nested run.
    qv::PropertyGrid *outer = ActiveDesignerInspector;
    ASSERT_EQ(outer, f.designer->Inspector);
    struct Case {
        bool allowDelete, allowInsert;
    } cases[] = {{false, false}, {true, true}, {false, true}};
    for (const Case &c : cases) {
        bool checked = false;
        const TDesignerExecHandler previous = SetDesignerExecHandler([&](TfmDesigner &nested) {
            checked = true;
            EXPECT_EQ(nested.RootComponent, frame);
            EXPECT_EQ(nested.windowTitle(), QStringLiteral("Frame1"));
            EXPECT_EQ(ActiveDesignerInspector, nested.Inspector);
            EXPECT_FALSE(f.designer->Surface->isActive());
            // While nested, the frame's alignment is alNone; it returns to alLeft after the window
            // closes.
            EXPECT_EQ(frame->align(), qv::ControlTypes::alNone);
            nested.UpdateCommands();
            EXPECT_EQ(nested.aDelete->isVisible(), c.allowDelete);
            EXPECT_EQ(nested.aCut->isVisible(), c.allowDelete);
            EXPECT_EQ(nested.aPaste->isVisible(), c.allowInsert);
            EXPECT_EQ(nested.tbComponents->isVisibleTo(&nested), c.allowInsert);
            auto *label = qobject_cast<qv::Control *>(frame->findComponent(QStringLiteral("Label5")));
            EXPECT_EQ(nested.Surface->locks(label).testFlag(qv::DesignSurface::NoDelete), !c.allowDelete);
            nested.Surface->select(label);
            // Even after unlockAll, the delete removes Label5 only in the cases that allow
            // deleting.
            nested.Surface->unlockAll();
            nested.Surface->deleteSelection();
            EXPECT_EQ(frame->findComponent(QStringLiteral("Label5")) == nullptr, c.allowDelete);
            // Moving is kept whichever button closes the window.
            if (label && !c.allowDelete)
                label->setLeft(40);
            // Returning Rejected acts as closing with cancel; the label moved to 40 must still be
            // at 40 afterwards.
            return int(QDialog::Rejected);
        });
        f.designer->Surface->select(frame);
        DesignFrame(frame, frame->name(), c.allowDelete, c.allowInsert);
        SetDesignerExecHandler(previous);
        EXPECT_TRUE(checked);
        EXPECT_EQ(ActiveDesignerInspector, outer);
        EXPECT_TRUE(f.designer->Surface->isActive());
        EXPECT_EQ(frame->align(), qv::ControlTypes::alLeft);
        EXPECT_EQ(frame->widget()->parentWidget(), f.designer->pRoot->containerWidget());
        if (auto *label = qobject_cast<qv::Control *>(frame->findComponent(QStringLiteral("Label5")))) {
            EXPECT_EQ(label->left(), 40);
        }
        // Recreate the label for the next case when it went.
        if (!frame->findComponent(QStringLiteral("Label5"))) {
            auto *label = new qv::Label(frame);
            label->setName(QStringLiteral("Label5"));
            label->setParentControl(frame);
        }
    }
}

TEST(CardDesignerText, AnUnreadableTextIsShownAndReplacedOnlyWhenTheUserSaysSo)
{
    // The text names a class that is not registered, so reading it fails.
    const QString broken = QStringLiteral("object pRoot: TPanel\n  Width = 400\n  object X1: TNoSuchControl\n  end\nend\n");
    {
        // OK: save and exit? yes; replace the stored layout? no: the designer stays open. Then yes, yes.
        QString text = broken;
        int width = 0, height = 0;
        // The answers are for the questions in order: save yes, replace no, then save yes and
        // replace yes.
        BoxAnswers boxes({mrYes, mrNo, mrYes, mrYes});
        ASSERT_TRUE(RunDesignCard(text, width, height, {}, [&](TfmDesigner &d) {
            // After the failed read the root is shown without components, and the window opens
            // anyway.
            EXPECT_TRUE(d.ReadFailed);
            EXPECT_EQ(d.pRoot->componentCount(), 0);
            d.OkClicked();
            // The no to the replace question keeps the window open with result 0.
            EXPECT_EQ(d.result(), 0);
            d.ChooseToolClass(1);
            // A panel inserted directly gives the layout something to write, which is named
            // Panel1.
            d.Surface->insertControl(QStringLiteral("TPanel"), nullptr, QRect(8, 8, 50, 50));
            d.OkClicked();
        }));
        ASSERT_GE(boxes.texts.size(), 3);
        EXPECT_EQ(boxes.kinds.first(), MessageBoxKind::Error);
        EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("TNoSuchControl"))) << boxes.texts.first().toStdString();
        // The error text is checked for the class name and for "3", without fixing where in the
        // message they appear.
        EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("3"))) << boxes.texts.first().toStdString();
        EXPECT_EQ(boxes.texts.at(1), QStringLiteral("Сохранить и выйти?"));
        EXPECT_TRUE(boxes.texts.at(2).contains(QStringLiteral("Заменить"))) << boxes.texts.at(2).toStdString();
        // The second pair of yes answers replaced the stored text with the new layout.
        EXPECT_TRUE(text.contains(QStringLiteral("object Panel1: TPanel")));
    }
    {
        QString text = broken;
        int width = 0, height = 0;
        BoxAnswers boxes({mrYes});
        // A yes to the cancel question closes the window; DesignCard returns false and the broken
        // text is left as it was.
        EXPECT_FALSE(RunDesignCard(text, width, height, {}, [](TfmDesigner &d) { d.CancelClicked(); }));
        EXPECT_EQ(text, broken);
    }
}

// A layout text that fails half way (a class not registered, a value refused, a syntax error) opens on
// what was read before the failure: the root's size and the panel before it, for the user to see and
// mend. The error is shown first; OK still asks before this layout replaces the stored text.
TEST(CardDesignerText, AnUnreadableTextOpensOnWhatWasReadBeforeTheFailure)
{
    // The root is 400 by 300 with Panel1 at 8, 16; each tail breaks the text after this point.
    const QString head = QStringLiteral("object pRoot: TPanel\n  Width = 400\n  Height = 300\n"
                                        "  object Panel1: TPanel\n    Left = 8\n    Top = 16\n  end\n");
    struct Case {
        const char *what;
        QString tail;
        // A piece of text the error message must contain: the class name, the refused property, or
        // "10" for the syntax error.
        QString inError;
    } cases[] = {
        {"a class not registered", QStringLiteral("  object X1: TNoSuchControl\n  end\nend\n"),
         QStringLiteral("TNoSuchControl")},
        {"a value refused", QStringLiteral("  object Panel2: TPanel\n    Left = 'x'\n  end\nend\n"),
         QStringLiteral("Left")},
        {"a syntax error", QStringLiteral("  object Panel2: TPanel\n    Left = \n"), QStringLiteral("10")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString text = head + c.tail;
        int width = 0, height = 0;
        // These values are captured inside the handler, because the window is gone once DesignCard
        // returns.
        int rootWidth = 0, panelLeft = -1, panelTop = -1;
        // The two yes answers are for save and replace; together with the error that makes three
        // boxes.
        BoxAnswers boxes({mrYes, mrYes});
        ASSERT_TRUE(RunDesignCard(text, width, height, {}, [&](TfmDesigner &d) {
            EXPECT_TRUE(d.ReadFailed);
            rootWidth = d.pRoot->width();
            if (auto *panel = qobject_cast<qv::Control *>(d.pRoot->findComponent(QStringLiteral("Panel1")))) {
                panelLeft = panel->left();
                panelTop = panel->top();
            }
            d.OkClicked();
        }));
        EXPECT_EQ(rootWidth, 400);
        EXPECT_EQ(panelLeft, 8);
        EXPECT_EQ(panelTop, 16);
        ASSERT_EQ(boxes.texts.size(), 3) << boxes.texts.join(u'|').toStdString();
        EXPECT_EQ(boxes.kinds.first(), MessageBoxKind::Error);
        EXPECT_TRUE(boxes.texts.first().contains(c.inError)) << boxes.texts.first().toStdString();
        EXPECT_EQ(boxes.texts.at(1), QStringLiteral("Сохранить и выйти?"));
        EXPECT_TRUE(boxes.texts.at(2).contains(QStringLiteral("Заменить"))) << boxes.texts.at(2).toStdString();
        // The written text keeps Panel1 and drops the part that failed.
        EXPECT_TRUE(text.contains(QStringLiteral("object Panel1: TPanel"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("TNoSuchControl")));
    }
}

// A round trip: moving Panel2 by 12, 8 and resizing it by 16, 4, sending it to back and giving it
// tab order 0 are all written out. The lock is not written. Reading the text again and writing it
// gives the same text.
TEST(CardDesignerText, MovesSizesZOrderAndTabOrderStayAndLocksDoNot)
{
    DesignerFixture f(R"(object pRoot: TPanel
  Width = 400
  Height = 300
  object Panel1: TPanel
    Left = 8
    Top = 8
    Width = 100
    Height = 40
    TabOrder = 0
  end
  object Panel2: TPanel
    Left = 8
    Top = 60
    Width = 100
    Height = 40
    TabOrder = 1
  end
end
)");
    auto *panel2 = qobject_cast<qv::Panel *>(f.designer->pRoot->findComponent(QStringLiteral("Panel2")));
    f.designer->Surface->select(panel2);
    f.designer->Surface->moveSelection(12, 8);
    f.designer->Surface->resizeSelection(16, 4);
    f.designer->aSendToBack->trigger();
    panel2->setTabOrder(0);
    f.designer->aLock->trigger();
    // The lock is in force on the surface before the text is written, so its absence after reading
    // means it was not written.
    EXPECT_TRUE(f.designer->Surface->locks(panel2).testFlag(qv::DesignSurface::NoMove));
    const QString text = f.designer->LayoutText();
    // Sending Panel2 to back writes it before Panel1.
    EXPECT_LT(text.indexOf(QStringLiteral("object Panel2")), text.indexOf(QStringLiteral("object Panel1")));
    // A second fixture reads the written text in a fresh designer.
    DesignerFixture g(text.toUtf8().constData());
    auto *read = qobject_cast<qv::Panel *>(g.designer->pRoot->findComponent(QStringLiteral("Panel2")));
    ASSERT_NE(read, nullptr);
    // 8 plus 12 is 20 and 60 plus 8 is 68; 100 plus 16 is 116 and 40 plus 4 is 44.
    EXPECT_EQ(read->boundsRect(), QRect(20, 68, 116, 44));
    EXPECT_EQ(read->tabOrder(), 0);
    EXPECT_EQ(g.designer->pRoot->controls().first(), read);
    EXPECT_FALSE(g.designer->Surface->locks(read).testFlag(qv::DesignSurface::NoMove));
    // Writing the layout that was read gives exactly the same text, so the round trip loses and
    // adds nothing.
    EXPECT_EQ(g.designer->LayoutText(), text);
}
