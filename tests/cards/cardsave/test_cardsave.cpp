// The instance card keeps what the user does with it: every test opens the card from its list as the
// user does, edits with keys and clicks, saves with the card's own buttons and reads the stored rows back.

#include "cards/framework/tzrattributecontrol.h"
#include "cards/standard/tzrdatecontrol.h"
#include "cards/related/tzrderivedquerycontrol.h"
#include "cards/related/tzrlookupcombo.h"
#include "platform/controls/panel.h"
#include "platform/data/datasets/memorytable.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/editors/tdxinplaceqellookupedit.h"
#include "qel_common/gridframe/tfrmgrid.h"
#include "metadata/designer/tfmdesigner.h"
#include "metadata/basetypes/tfmtypecard.h"
#include "platform/designer/designsurface.h"

#include "boxanswers.h"
#include "cardsavetest.h"
#include "gridcell.h"
#include "qstringprint.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyleOptionTitleBar>
#include <QToolButton>

namespace {

int articleType()
{
    return DemoValue(*CardSave::form->MainConn, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Article'").toInt();
}

QString storedDate(int instance, const QString &alias)
{
    const QVariant v = DemoValue(*CardSave::form->MainConn,
                                 "select to_char(s.AttribValue, 'YYYY-MM-DD') from vw_MD_DStoreDate s "
                                 "join vw_MD_BaseAttribs a on a.IdBaseAttrib = s.IdBaseAttrib "
                                 "where s.IdInstance = :i and a.BaseAttribAlias = :a",
                                 {instance, alias});
    return v.isValid() ? v.toString() : QStringLiteral("<none>");
}

// Types the text into the line edit of the control as a user does: a click into it, everything
// selected, the keys.
void typeInto(QLineEdit *edit, const QString &text)
{
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    TypeText(edit, text);
}

// The ids of the links of an attribute of an instance as stored, in their order.
QList<int> storedLinks(int instance, const QString &alias)
{
    const QString ids = DemoValue(*CardSave::form->MainConn,
                                  "select coalesce(string_agg(v.IdDerivedInstance::text, ',' order by v.IdDerivedInstance), '') "
                                  "from vw_MD_DerivedAttrInstances v join vw_MD_DerivedAttribs d on d.IdDerivedAttrib = v.IdDerivedAttrib "
                                  "where v.IdInstance = :i and d.DerivedAttribAlias = :a",
                                  {instance, alias})
                            .toString();
    QList<int> result;
    for (const QString &id : ids.split(u',', Qt::SkipEmptyParts))
        result << id.toInt();
    return result;
}

int demoInstance(const QString &name)
{
    return DemoValue(*CardSave::form->MainConn, "select IdInstance from MD_Instances where InstanceName = :n", {name}).toInt();
}

// A cell of the query grid edited in the grid's own editor, as the user does.
void editGridCell(TZRDerivedQueryControl *grid, int row, const QString &field, const QString &text)
{
    qvtest::editGridCell(grid->Frame()->Grid, row, field, text);
}

// The card of the issue opened from its row of "Выпуски (таблица запроса)" (the list opened from the menu
// unless given), and the card's query grid of the attribute.
void openIssueGrid(int issue, const QString &alias, TfmMetaData *&list, TfrmInstanceCard *&card,
                   TZRDerivedQueryControl *&grid)
{
    grid = nullptr;
    if (!list)
        list = CardSave::openList(QStringLiteral("Выпуски (таблица запроса)"));
    ASSERT_NE(list, nullptr);
    card = CardSave::openCard(list, issue);
    ASSERT_NE(card, nullptr);
    grid = qobject_cast<TZRDerivedQueryControl *>(card->FindAttribControl(alias, true));
    ASSERT_NE(grid, nullptr) << "no query grid of " << alias.toStdString();
}

} // namespace

// The designer drops a new control where the user clicks, and there the article's text control stands:
// the new control goes inside it. A card of that layout works, saves and closes, and the program lives on.
TEST_F(CardSave, ACardClosesAfterTheDesignerPlacedAControlInsideAnother)
{
    BoxAnswers boxes({}, mrYes);
    const int type = articleType();
    ASSERT_GT(type, 0);
    const QString original = DemoValue(db(), "select CardControls from APP_InstanceCards where IdBaseType = :t", {type}).toString();
    ASSERT_FALSE(original.isEmpty());
    struct Restore {
        int type;
        QString text;
        ~Restore()
        {
            DemoValue(*CardSave::form->MainConn, "update APP_InstanceCards set CardControls = :c where IdBaseType = :t "
                                                 "returning IdBaseType", {text, type});
            dm->DropCardInfo(TIDRec{type, QString()});
        }
    } restore{type, original};

    // "Дизайнер ..." of the base-type card: a text control for "Объём, страниц" placed with a click on the
    // article's text and dragged a little; OK, "Да" to saving, then the base-type card saved.
    {
        auto typeCard = std::make_unique<TfmTypeCard>();
        typeCard->SetIdBaseType(type);
        bool placed = false;
        const TDesignerExecHandler previous = SetDesignerExecHandler([&](TfmDesigner &d) {
            d.setWindowState(Qt::WindowNoState);
            d.resize(1280, 900);
            d.show();
            QTest::qWait(20);
            int row = -1;
            for (int r = 0; r < d.FieldsTable.size(); ++r)
                if (d.FieldsTable.at(r).Item->FieldName.toString() == QStringLiteral("Article.Pages"))
                    row = r;
            EXPECT_GE(row, 0);
            if (row < 0)
                return int(QDialog::Rejected);
            d.SetFieldsRecNo(row);
            d.BuildItemMenu();
            for (QAction *a : d.pmItem->actions())
                if (a->text() == QStringLiteral("Поле ввода (TZRTextControl)"))
                    a->trigger();
            QWidget *overlay = d.Surface->overlay();
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(200, 300));
            QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(210, 310));
            QTest::mouseMove(overlay, QPoint(220, 316));
            QTest::mouseMove(overlay, QPoint(230, 322));
            QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(230, 322));
            placed = d.FieldsTable.at(row).IsPlaces;
            qvtest::saveScreenshot(&d, QStringLiteral("cardsave-designer-placed"));
            d.OkClicked();
            return d.result();
        });
        typeCard->BtnDesign->click();
        SetDesignerExecHandler(previous);
        ASSERT_TRUE(placed);
        typeCard->SaveType();
    }
    const QString stored = DemoValue(db(), "select CardControls from APP_InstanceCards where IdBaseType = :t", {type}).toString();
    ASSERT_TRUE(stored.contains(QStringLiteral("AttribAlias = 'Article.Pages'"))) << stored.toStdString();

    TfmMetaData *list = openList(QStringLiteral("Статьи"));
    ASSERT_NE(list, nullptr);
    TfrmInstanceCard *card = openCard(list, 7);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->DefaultLayout) << boxes.texts.join(u'\n').toStdString();
    auto *pages = qobject_cast<TZRAttributeControl *>(card->FindAttribControl(QStringLiteral("Article.Pages"), false));
    ASSERT_NE(pages, nullptr);
    EXPECT_NE(pages->parentControl(), static_cast<qv::WinControl *>(card->pRoot)) << "the control stands inside another one";
    ASSERT_NO_FATAL_FAILURE(typeInto(qobject_cast<QLineEdit *>(pages->Control()), QStringLiteral("12")));
    qvtest::saveScreenshot(form, QStringLiteral("cardsave-designed-card"));
    closeWithOk(card);

    // Saved, and the card of the same layout opens and closes again (Отмена).
    EXPECT_EQ(DemoValue(db(), "select AttribValue from vw_MD_DStoreInt where IdInstance = 7 and IdBaseAttrib = "
                              "(select IdBaseAttrib from vw_MD_BaseAttribs where BaseAttribAlias = 'Article.Pages')")
                  .toInt(),
              12);
    card = openCard(list, 7);
    ASSERT_NE(card, nullptr);
    pages = qobject_cast<TZRAttributeControl *>(card->FindAttribControl(QStringLiteral("Article.Pages"), false));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetStringValue(), QStringLiteral("12"));
    QPointer<QWidget> window = card->HostWindow();
    clickCardButton(card, QStringLiteral("Отмена"));
    flush();
    EXPECT_TRUE(window.isNull());
}

// "31.02.2024" is no date: leaving the field says so and keeps the focus there, "Применить" and closing
// with "Да" save nothing, the stored date stays. A date that exists is then saved.
TEST_F(CardSave, ADateThatDoesNotExistIsRefusedAndTheStoredDateStays)
{
    BoxAnswers boxes({}, mrYes);
    ASSERT_EQ(storedDate(7, QStringLiteral("Article.PubDate")), QStringLiteral("2024-02-03"));
    TfmMetaData *list = openList(QStringLiteral("Статьи"));
    ASSERT_NE(list, nullptr);
    TfrmInstanceCard *card = openCard(list, 7);
    ASSERT_NE(card, nullptr);
    auto *date = qobject_cast<TZRDateControl *>(card->FindAttribControl(QStringLiteral("Article.PubDate"), false));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->Edit()->text(), QStringLiteral("03.02.2024"));

    ASSERT_NO_FATAL_FAILURE(typeInto(date->Edit(), QStringLiteral("31.02.2024")));
    QTest::keyClick(date->Edit(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("'31.02.2024' - неправильная дата")});
    EXPECT_TRUE(date->Edit()->hasFocus()) << "the focus left the field";
    EXPECT_EQ(date->Edit()->text(), QStringLiteral("31.02.2024"));
    qvtest::saveScreenshot(form, QStringLiteral("cardsave-bad-date"));

    // "Применить" (the button takes the focus from the field first): the message again, the focus back in
    // the field, nothing saved.
    boxes.texts.clear();
    clickCardButton(card, QStringLiteral("Применить"));
    EXPECT_TRUE(boxes.texts.contains(QStringLiteral("'31.02.2024' - неправильная дата"))) << boxes.texts.join(u'\n').toStdString();
    EXPECT_TRUE(date->Edit()->hasFocus());
    EXPECT_TRUE(card->Modified);
    EXPECT_EQ(storedDate(7, QStringLiteral("Article.PubDate")), QStringLiteral("2024-02-03"));

    // Closing with "Да" to saving: refused the same way, the card stays open.
    boxes.texts.clear();
    QPointer<QWidget> window = card->HostWindow();
    window->close();
    flush();
    ASSERT_FALSE(window.isNull()) << "the card closed over a date that is none";
    EXPECT_EQ(boxes.texts, (QStringList{QStringLiteral("Были сделаны изменения. Хотите их сохранить?"),
                                        QStringLiteral("'31.02.2024' - неправильная дата")}));
    EXPECT_EQ(storedDate(7, QStringLiteral("Article.PubDate")), QStringLiteral("2024-02-03"));

    // A real date is taken, completed and saved with OK.
    boxes.texts.clear();
    ASSERT_NO_FATAL_FAILURE(typeInto(date->Edit(), QStringLiteral("4.2.2024")));
    closeWithOk(card);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(storedDate(7, QStringLiteral("Article.PubDate")), QStringLiteral("2024-02-04"));
    card = openCard(list, 7);
    ASSERT_NE(card, nullptr);
    date = qobject_cast<TZRDateControl *>(card->FindAttribControl(QStringLiteral("Article.PubDate"), false));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->Edit()->text(), QStringLiteral("04.02.2024"));
    clickCardButton(card, QStringLiteral("Отмена"));
}

// "31.02.2024" typed as the date of an article, then the card left without saving: with its "Отмена" the
// card closes at once, with its window's close button the question "Были сделаны изменения…" answered
// "Нет" closes it. No date error comes up on the way, nothing is saved and the article is given back.
TEST_F(CardSave, ACardWithADateThatDoesNotExistIsLeftWithoutSaving)
{
    struct Case {
        const char *name;
        bool byCloseButton;
    };
    for (const Case &c : {Case{"Отмена", false}, Case{"the window's close button", true}}) {
        SCOPED_TRACE(c.name);
        TfmMetaData *list = openList(QStringLiteral("Статьи"));
        ASSERT_NE(list, nullptr);
        TfrmInstanceCard *card = openCard(list, 7);
        ASSERT_NE(card, nullptr);
        auto *date = qobject_cast<TZRDateControl *>(card->FindAttribControl(QStringLiteral("Article.PubDate"), false));
        ASSERT_NE(date, nullptr);
        const QString stored = storedDate(7, QStringLiteral("Article.PubDate"));
        ASSERT_NO_FATAL_FAILURE(typeInto(date->Edit(), QStringLiteral("31.02.2024")));
        ASSERT_TRUE(date->Edit()->hasFocus());

        BoxAnswers boxes({mrNo}, mrCancel);
        QPointer<QWidget> window = card->HostWindow();
        if (c.byCloseButton) {
            auto *sub = qobject_cast<QMdiSubWindow *>(window.data());
            ASSERT_NE(sub, nullptr);
            QStyleOptionTitleBar bar;
            bar.initFrom(sub);
            bar.subControls = QStyle::SC_All;
            bar.titleBarFlags = sub->windowFlags();
            bar.titleBarState = sub->windowState();
            bar.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, sub));
            const QRect close =
                sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton, sub);
            ASSERT_TRUE(close.isValid());
            // The window marks the button under the mouse as it moves there; a press then works it.
            QTest::mouseMove(sub, close.center());
            QTest::mouseClick(sub, Qt::LeftButton, {}, close.center());
        } else {
            ASSERT_NO_FATAL_FAILURE(clickCardButton(card, QStringLiteral("Отмена")));
        }
        flush();
        const QStringList expected = c.byCloseButton
                                         ? QStringList{QStringLiteral("Были сделаны изменения. Хотите их сохранить?")}
                                         : QStringList();
        EXPECT_EQ(boxes.texts, expected);
        EXPECT_TRUE(window.isNull()) << "the card stays open";
        EXPECT_EQ(storedDate(7, QStringLiteral("Article.PubDate")), stored);
        EXPECT_EQ(DemoValue(db(), "select count(*) from APP_CheckOuts where ItemType = 'I' and DBID = 7").toInt(), 0);
        if (window)
            card->Modified = false;
        flush();
    }
}

// The issue's query grid is bound to the issue's own attribute "Рукописи": the manuscripts in its rows
// are that attribute's links. A row changed in the grid saves the attribute with the rows' links.
TEST_F(CardSave, AQueryGridOfTheCardsOwnAttributeSavesItsRowsAsTheLinks)
{
    BoxAnswers boxes({}, mrYes);
    const int issue = demoInstance(QStringLiteral("Весенний выпуск"));
    const int satellites = demoInstance(QStringLiteral("Рукопись о спутниках"));
    const int telescopes = demoInstance(QStringLiteral("Рукопись о телескопах"));
    ASSERT_GT(issue, 0);
    ASSERT_GT(satellites, 0);
    ASSERT_GT(telescopes, 0);
    TfmMetaData *list = nullptr;
    TfrmInstanceCard *card = nullptr;
    TZRDerivedQueryControl *grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(openIssueGrid(issue, QStringLiteral("CardQuery.Manuscripts"), list, card, grid));
    ASSERT_EQ(grid->GetCount(), 2);
    ASSERT_EQ(grid->DerivedValue(0), satellites);

    ASSERT_NO_FATAL_FAILURE(editGridCell(grid, 0, QStringLiteral("CardLists.Code"), QStringLiteral("РК-101")));
    EXPECT_TRUE(card->Modified);
    closeWithOk(card);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(storedLinks(issue, QStringLiteral("CardQuery.Manuscripts")), (QList<int>{std::min(satellites, telescopes),
                                                                                        std::max(satellites, telescopes)}));
    // The changed cell is saved into the manuscript of its row.
    EXPECT_EQ(DemoValue(db(), "select s.AttribValue from vw_MD_DStoreString s join vw_MD_BaseAttribs a on a.IdBaseAttrib = "
                              "s.IdBaseAttrib where s.IdInstance = :i and a.BaseAttribAlias = 'CardLists.Code'",
                        {satellites})
                  .toString(),
              QStringLiteral("РК-101"));

    // Reopened: the rows as saved; Отмена.
    ASSERT_NO_FATAL_FAILURE(openIssueGrid(issue, QStringLiteral("CardQuery.Manuscripts"), list, card, grid));
    EXPECT_EQ(grid->GetCount(), 2);
    clickCardButton(card, QStringLiteral("Отмена"));
}

// A lookup holds its one link as its key. The article's rubric shown by one: another rubric chosen with
// the lookup's button in the instance picker, OK, and the article links to that rubric.
TEST_F(CardSave, ALookupSavesTheLinkItsButtonChose)
{
    BoxAnswers boxes({}, mrYes);
    const int type = articleType();
    auto layout = replaceLayout(type, QStringLiteral("object zrRubric: TZRDerivedTextControl"),
                                QStringLiteral("object zrRubric: TZRLookupCombo"));
    const QList<int> before = storedLinks(7, QStringLiteral("Article.Rubric"));
    ASSERT_EQ(before.size(), 1);
    const int other = DemoValue(db(), "select min(IdInstance) from MD_Instances where IdBaseType = "
                                      "(select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Rubric') and IdInstance <> :r",
                                {before.first()})
                          .toInt();
    ASSERT_GT(other, 0);

    TfmMetaData *list = openList(QStringLiteral("Статьи"));
    ASSERT_NE(list, nullptr);
    TfrmInstanceCard *card = openCard(list, 7);
    ASSERT_NE(card, nullptr);
    auto *lookup = qobject_cast<TZRLookupCombo *>(card->FindAttribControl(QStringLiteral("Article.Rubric"), true));
    ASSERT_NE(lookup, nullptr) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(lookup->DerivedValue(0), before.first());

    bool picked = false;
    TfmMetaData::OnPickerShown = [&](TfmMetaData &w, QDialog &) {
        if (w.FolderPanel && qv::grid::IsDockPanelShown(w.FolderPanel))
            w.aFolders->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(w.Data->GetCurrentDataSet()->locate(QStringLiteral("IdInstance"), other));
        picked = true;
        w.BtnOk->click();
    };
    QTest::mouseClick(lookup->LookupEdit()->secondButton(), Qt::LeftButton);
    TfmMetaData::OnPickerShown = {};
    ASSERT_TRUE(picked);
    EXPECT_EQ(lookup->DerivedValue(0), other);
    EXPECT_TRUE(card->Modified);
    closeWithOk(card);
    EXPECT_EQ(storedLinks(7, QStringLiteral("Article.Rubric")), QList<int>{other});

    card = openCard(list, 7);
    ASSERT_NE(card, nullptr);
    lookup = qobject_cast<TZRLookupCombo *>(card->FindAttribControl(QStringLiteral("Article.Rubric"), true));
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->DerivedValue(0), other);
    clickCardButton(card, QStringLiteral("Отмена"));
    flush();
    // The article as it was for the tests after this one.
    DemoValue(db(), "update MD_DerivedAttrInstances set IdDerivedInstance = :r where IdInstance = 7 and IdDerivedAttrib = "
                    "(select IdDerivedAttrib from MD_DerivedAttribs where DerivedAttribAlias = 'Article.Rubric') returning 1",
              {before.first()});
}

// The issue's card with the grid of the manuscripts that link to the issue (a back-link): a changed row is
// saved with its manuscript (which keeps its link to the issue), and the card's save ends as a save does:
// no error box, the card closes.
TEST_F(CardSave, ABackLinkGridWithAChangedRowSavesWithoutAnError)
{
    BoxAnswers boxes({}, mrYes);
    const int type = DemoValue(db(), "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardQuery'").toInt();
    auto layout = replaceLayout(type, QStringLiteral("AttribAlias = 'CardQuery.Manuscripts'"),
                                QStringLiteral("AttribAlias = 'CardLists.CardLists.Issue'"));
    const int issue = DemoValue(db(), "select min(IdInstance) from MD_Instances where IdBaseType = :t", {type}).toInt();
    const int telescopes = demoInstance(QStringLiteral("Рукопись о телескопах"));
    TfmMetaData *list = nullptr;
    TfrmInstanceCard *card = nullptr;
    TZRDerivedQueryControl *grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(openIssueGrid(issue, QStringLiteral("CardLists.CardLists.Issue"), list, card, grid))
        << boxes.texts.join(u'\n').toStdString();
    EXPECT_GT(grid->tag(), 0);
    ASSERT_EQ(grid->GetCount(), 2);
    ASSERT_EQ(grid->DerivedValue(1), telescopes);

    ASSERT_NO_FATAL_FAILURE(editGridCell(grid, 1, QStringLiteral("CardLists.Code"), QStringLiteral("РК-202")));
    closeWithOk(card);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(storedLinks(telescopes, QStringLiteral("CardLists.Issue")), QList<int>{issue});
}

namespace {

// The text of a string attribute of an instance as stored; "<none>" without one.
QString storedString(int instance, const QString &alias)
{
    const QVariant v = DemoValue(*CardSave::form->MainConn,
                                 "select s.AttribValue from vw_MD_DStoreString s join vw_MD_BaseAttribs a on a.IdBaseAttrib = "
                                 "s.IdBaseAttrib where s.IdInstance = :i and a.BaseAttribAlias = :a",
                                 {instance, alias});
    return v.isValid() ? v.toString() : QStringLiteral("<none>");
}

} // namespace

// F5 in the issue's query grid while a changed row is still in edit (the key is the main window's
// "Обновить"): the grid keeps its rows on screen, the change posted among them, and OK saves it into the
// manuscript with the issue's links.
TEST_F(CardSave, F5InTheQueryGridKeepsTheRowsAndTheEditForTheSave)
{
    BoxAnswers boxes({}, mrNo);
    const int issue = demoInstance(QStringLiteral("Весенний выпуск"));
    const int satellites = demoInstance(QStringLiteral("Рукопись о спутниках"));
    const int telescopes = demoInstance(QStringLiteral("Рукопись о телескопах"));
    TfmMetaData *list = nullptr;
    TfrmInstanceCard *card = nullptr;
    TZRDerivedQueryControl *grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(openIssueGrid(issue, QStringLiteral("CardQuery.Manuscripts"), list, card, grid));
    qv::grid::DBGrid *dbGrid = grid->Frame()->Grid;
    QTreeView *view = dbGrid->view();
    ASSERT_EQ(view->model()->rowCount(), 2);
    ASSERT_EQ(grid->DerivedValue(1), telescopes);

    ASSERT_NO_FATAL_FAILURE(editGridCell(grid, 1, QStringLiteral("CardLists.Code"), QStringLiteral("РК-303")));
    ASSERT_EQ(grid->Data()->state(), qv::data::DataSetState::Edit) << "Return leaves the row in edit";
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F5);
    QApplication::processEvents();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(grid->Data()->state(), qv::data::DataSetState::Browse);
    ASSERT_EQ(view->model()->rowCount(), 2) << "the grid lost its rows";
    EXPECT_EQ(qvtest::gridCellText(dbGrid, 0, QStringLiteral("InstanceName")), QStringLiteral("Рукопись о спутниках"));
    EXPECT_EQ(qvtest::gridCellText(dbGrid, 1, QStringLiteral("InstanceName")), QStringLiteral("Рукопись о телескопах"));
    EXPECT_EQ(qvtest::gridCellText(dbGrid, 1, QStringLiteral("CardLists.Code")), QStringLiteral("РК-303"));
    EXPECT_TRUE(card->Modified);
    qvtest::saveScreenshot(form, QStringLiteral("cardsave-querygrid-after-f5"));

    closeWithOk(card);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(storedLinks(issue, QStringLiteral("CardQuery.Manuscripts")),
              (QList<int>{std::min(satellites, telescopes), std::max(satellites, telescopes)}));
    EXPECT_EQ(storedString(telescopes, QStringLiteral("CardLists.Code")), QStringLiteral("РК-303"));
}

// The same F5 with the code still typed in the cell's editor (no Return yet): the text reaches its row, the
// grid keeps it, and OK saves it.
TEST_F(CardSave, F5InTheQueryGridKeepsTheTextStillInTheCellEditor)
{
    BoxAnswers boxes({}, mrNo);
    const int issue = demoInstance(QStringLiteral("Весенний выпуск"));
    const int telescopes = demoInstance(QStringLiteral("Рукопись о телескопах"));
    TfmMetaData *list = nullptr;
    TfrmInstanceCard *card = nullptr;
    TZRDerivedQueryControl *grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(openIssueGrid(issue, QStringLiteral("CardQuery.Manuscripts"), list, card, grid));
    qv::grid::DBGrid *dbGrid = grid->Frame()->Grid;
    QTreeView *view = dbGrid->view();
    ASSERT_EQ(grid->DerivedValue(1), telescopes);

    QLineEdit *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        qvtest::typeInGridCell(dbGrid, 1, QStringLiteral("CardLists.Code"), QStringLiteral("РК-505"), editor));
    QTest::keyClick(editor, Qt::Key_F5);
    QApplication::processEvents();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(grid->Data()->state(), qv::data::DataSetState::Browse);
    ASSERT_EQ(view->model()->rowCount(), 2) << "the grid lost its rows";
    EXPECT_EQ(qvtest::gridCellText(dbGrid, 1, QStringLiteral("CardLists.Code")), QStringLiteral("РК-505"))
        << "the typed text went";
    EXPECT_TRUE(card->Modified);

    closeWithOk(card);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(storedString(telescopes, QStringLiteral("CardLists.Code")), QStringLiteral("РК-505"));
}

// A manuscript added in the grid of the manuscripts that link to the issue (a back-link): F6, its code
// typed, Return, Return (the row posted), OK. The new manuscript is stored and links to the issue.
TEST_F(CardSave, ARowAddedToABackLinkGridIsSavedAsALinkedInstance)
{
    BoxAnswers boxes({}, mrYes);
    const int type = DemoValue(db(), "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardQuery'").toInt();
    auto layout = replaceLayout(type, QStringLiteral("AttribAlias = 'CardQuery.Manuscripts'"),
                                QStringLiteral("AttribAlias = 'CardLists.CardLists.Issue'"));
    const int issue = demoInstance(QStringLiteral("Весенний выпуск"));
    TfmMetaData *list = nullptr;
    TfrmInstanceCard *card = nullptr;
    TZRDerivedQueryControl *grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(openIssueGrid(issue, QStringLiteral("CardLists.CardLists.Issue"), list, card, grid));
    ASSERT_GT(grid->tag(), 0);
    ASSERT_EQ(grid->GetCount(), 2);
    qv::grid::DBGrid *dbGrid = grid->Frame()->Grid;
    QTreeView *view = dbGrid->view();

    view->setFocus();
    QTest::keyClick(view, Qt::Key_F6);
    ASSERT_EQ(grid->Data()->state(), qv::data::DataSetState::Insert);
    const int row = dbGrid->focusedNode().row();
    ASSERT_NO_FATAL_FAILURE(editGridCell(grid, row, QStringLiteral("CardLists.Code"), QStringLiteral("РК-404")));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(grid->Data()->state(), qv::data::DataSetState::Browse) << "Return posts the new row";
    EXPECT_EQ(view->model()->rowCount(), 3);
    EXPECT_TRUE(card->Modified);

    closeWithOk(card);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    const int added = DemoValue(db(), "select s.IdInstance from vw_MD_DStoreString s join vw_MD_BaseAttribs a on "
                                      "a.IdBaseAttrib = s.IdBaseAttrib where a.BaseAttribAlias = 'CardLists.Code' and "
                                      "s.AttribValue = 'РК-404'")
                          .toInt();
    ASSERT_GT(added, 0) << "the new row was not saved";
    EXPECT_EQ(storedLinks(added, QStringLiteral("CardLists.Issue")), QList<int>{issue});
}

// An article's card opened from "Статьи" with an unsaved title, then F5 on the list: the list reads its rows
// again and shows the same article in the card, which keeps the edit marked as unsaved: closing it asks.
TEST_F(CardSave, F5OnTheListKeepsTheOpenCardsUnsavedEdit)
{
    BoxAnswers boxes({}, mrNo);
    TfmMetaData *list = openList(QStringLiteral("Статьи"));
    ASSERT_NE(list, nullptr);
    TfrmInstanceCard *card = openCard(list, 7);
    ASSERT_NE(card, nullptr);
    auto *title = qobject_cast<TZRAttributeControl *>(card->FindAttribControl(QStringLiteral("Article.Title"), false));
    ASSERT_NE(title, nullptr);
    auto *edit = qobject_cast<QLineEdit *>(title->Control());
    ASSERT_NE(edit, nullptr);
    const QString stored = edit->text();
    ASSERT_NO_FATAL_FAILURE(typeInto(edit, stored + QStringLiteral(" 7")));
    ASSERT_TRUE(card->Modified);

    QTreeView *listView = list->Data->GetCurrentGrid()->view();
    listView->setFocus();
    QApplication::processEvents();
    QTest::keyClick(listView, Qt::Key_F5);
    QApplication::processEvents();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    ASSERT_EQ(list->Data->EditCard.data(), card);
    EXPECT_EQ(card->IdInstance, 7);
    EXPECT_EQ(edit->text(), stored + QStringLiteral(" 7"));
    EXPECT_TRUE(card->Modified) << "the card forgot its unsaved edit";

    QPointer<QWidget> window = card->HostWindow();
    window->close();
    flush();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Были сделаны изменения. Хотите их сохранить?")});
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(storedString(7, QStringLiteral("Article.Title")), stored);
}

// A typed cell of kind "float" holding "1,5" or "0.1234567" (more decimals than its editor shows): entering
// it (Return on the cell) and leaving it (a click on the other row) writes nothing, and the card closes
// without a question.
TEST_F(CardSave, EnteringAndLeavingAFloatCellOfTheQueryGridWritesNothing)
{
    BoxAnswers boxes({}, mrNo);
    const int type = DemoValue(db(), "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardQuery'").toInt();
    auto layout = replaceLayout(
        type, QStringLiteral("''datetime'' AS ValueKind, to_char(mi.Created, ''YYYY-MM-DD\"T\"HH24:MI:SS.MS'') AS Received"),
        QStringLiteral("''float'' AS ValueKind, CASE WHEN m.InstanceName = ''Рукопись о спутниках'' THEN ''1,5'' ELSE "
                       "''0.1234567'' END AS Received"));
    const int issue = demoInstance(QStringLiteral("Весенний выпуск"));
    TfmMetaData *list = nullptr;
    TfrmInstanceCard *card = nullptr;
    TZRDerivedQueryControl *grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(openIssueGrid(issue, QStringLiteral("CardQuery.Manuscripts"), list, card, grid));
    qv::grid::DBGrid *dbGrid = grid->Frame()->Grid;
    ASSERT_GE(dbGrid->view()->model()->rowCount(), 2);
    ASSERT_FALSE(card->Modified);

    const struct {
        const char *manuscript;
        const char *stored;
    } cells[] = {{"Рукопись о спутниках", "1,5"}, {"Рукопись о телескопах", "0.1234567"}};
    for (const auto &c : cells) {
        SCOPED_TRACE(c.stored);
        // The row of the manuscript on screen (an earlier test may have added one).
        const int row = qvtest::gridRowOf(dbGrid, QStringLiteral("InstanceName"), QString::fromUtf8(c.manuscript));
        ASSERT_GE(row, 0);
        ASSERT_EQ(qvtest::gridCellText(dbGrid, row, QStringLiteral("Received")), QString::fromUtf8(c.stored));
        ASSERT_NO_FATAL_FAILURE(qvtest::enterGridCell(dbGrid, row, QStringLiteral("Received")));
        ASSERT_NE(grid->TypedEditor(), nullptr) << "no typed editor over the cell";
        EXPECT_TRUE(grid->TypedEditor()->hasFocus());
        ASSERT_NO_FATAL_FAILURE(qvtest::clickGridCell(dbGrid, row == 0 ? 1 : 0, QStringLiteral("InstanceName")));
        EXPECT_EQ(grid->TypedEditor(), nullptr);
        EXPECT_EQ(grid->Data()->state(), qv::data::DataSetState::Browse);
        ASSERT_TRUE(grid->Data()->locate(QStringLiteral("InstanceName"), QString::fromUtf8(c.manuscript)));
        EXPECT_EQ(grid->Data()->fieldByName(u"Received")->asString(), QString::fromUtf8(c.stored));
        EXPECT_FALSE(card->Modified);
    }
    QPointer<QWidget> window = card->HostWindow();
    window->close();
    flush();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
}
