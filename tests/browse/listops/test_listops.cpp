// The row operations of the instance lists (state changes and deletes with their questions, status
// actions, the status column, hints), the versions, related-objects and page-preview dialogs and the
// state list, against the program's database through the data module and the registered instance
// controller. Questions are answered by the test.

#include "pellion2test.h"

#include "browse/browselibrary.h"
#include "browse/tfmdepends.h"
#include "browse/tfmpreview.h"
#include "browse/tfmstatelist.h"
#include "browse/tfmversion.h"
#include "browse/tinstancelistops.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/editors/tqeldbcombosource.h"
#include "qel_common/ui/yestoallbox.h"
#include "qvtest.h"
#include "shell/ui/builtinimages.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"
#include "qstringprint.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gmock/gmock.h>

#include <memory>

#include <malloc.h>

namespace {

} // namespace

class ListOps : public PellionTest {
protected:
    void SetUp() override
    {
        PellionTest::SetUp();
        data = std::make_unique<Tdm>(m_admin);
        installAnswers();
    }
    void TearDown() override
    {
        SetChoiceHandler(previousChoice);
        stateList.reset();
        data.reset();
        PellionTest::TearDown();
    }

    void installAnswers()
    {
        SetMessageBoxHandler([this](MessageBoxKind kind, const QString &text, const QString &) {
            boxes.push_back({kind, text, QString()});
            if (kind != MessageBoxKind::YesNo)
                return 0;
            return answers.isEmpty() ? mrNo : answers.takeFirst();
        });
        previousChoice = SetChoiceHandler([this](const QString &text, const QString &, TChoiceButtons buttons) {
            boxes.push_back({MessageBoxKind::YesNoCancel, text, QString()});
            choiceButtons.append(buttons);
            return answers.isEmpty() ? mrNo : answers.takeFirst();
        });
    }

    QStringList questions() const
    {
        QStringList texts;
        for (const RecordedBox &b : boxes)
            if (b.kind == MessageBoxKind::YesNo || b.kind == MessageBoxKind::YesNoCancel)
                texts << b.text;
        return texts;
    }

    int statusOf(int id) { return sql("select GeneratorStatus from MD_Instances where IdInstance = :i", {id}).toInt(); }
    bool exists(int id) { return sql("select count(*) from MD_Instances where IdInstance = :i", {id}).toInt() == 1; }
    void setStatus(int id, int status)
    {
        sql("update MD_Instances set GeneratorStatus = :s where IdInstance = :i", {status, id});
    }

    // The state list showing status; its grid fully expanded.
    TfmStateList &openStateList(int status)
    {
        stateList = std::make_unique<TfmStateList>();
        stateList->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(stateList->State->locate(QStringLiteral("InstanceStatus"), status));
        stateList->cbStateCloseUp();
        stateList->dxDBGrid1->fullExpand();
        return *stateList;
    }

    // The grid node of an instance row; invalid when the grid does not show it.
    static QModelIndex nodeOf(qv::grid::DBGrid *grid, int id)
    {
        for (QModelIndex n = grid->topNode(0); n.isValid(); n = grid->nextNode(n)) {
            const int row = grid->displayRowOf(n);
            if (row >= 0 && grid->dataSet()->withDisplayRow(row, [&] {
                    return grid->dataSet()->fieldByName(u"IdInstance")->value().toInt();
                }) == id)
                return n;
        }
        return {};
    }

    // Focuses the first id and selects every id in the grid.
    static void select(qv::grid::DBGrid *grid, const QList<int> &ids)
    {
        grid->view()->clearSelection();
        ASSERT_TRUE(nodeOf(grid, ids.first()).isValid());
        grid->setFocusedNode(nodeOf(grid, ids.first()));
        grid->view()->clearSelection();
        for (int id : ids) {
            const QModelIndex n = nodeOf(grid, id);
            ASSERT_TRUE(n.isValid()) << id;
            grid->view()->selectionModel()->select(n, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    std::unique_ptr<Tdm> data;
    std::unique_ptr<TfmStateList> stateList;
    QList<int> answers;
    QList<TChoiceButtons> choiceButtons;
    ChoiceHandler previousChoice;
};

// ---- state changes and deletes

struct StateChangeCase {
    const char *name;
    int rows;             // articles selected (all in status 1)
    QList<int> answers;   // to the questions, in order
    int questions;        // questions asked
    int changed;          // articles moved to status 3
    bool severalButtons;  // the question offers "Нет для всех" and "Да для всех"
};

TEST_F(ListOps, StateChangeAsksPerRowAndFollowsTheAnswers)
{
    const StateChangeCase cases[] = {
        {"one row, yes", 1, {mrYes}, 1, 1, false},
        {"one row, no", 1, {mrNo}, 1, 0, false},
        {"several, yes to all", 3, {mrYesToAll}, 1, 3, true},
        {"several, no to all", 3, {mrNoToAll}, 1, 0, true},
        {"several, no then yes", 3, {mrNo, mrYes, mrYes}, 3, 2, true},
    };
    for (const StateChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> ids;
        for (int i = 0; i < c.rows; ++i)
            ids << newArticle(QStringLiteral("Смена %1 %2").arg(QString::fromLatin1(c.name)).arg(i));
        TfmStateList &form = openStateList(1);
        select(form.dxDBGrid1, ids);
        boxes.clear();
        choiceButtons.clear();
        answers = c.answers;
        EXPECT_EQ(form.Ops->ChangeSelectedState(3, QStringLiteral("Готов к публикации")), c.changed);
        EXPECT_EQ(questions().size(), c.questions);
        if (!questions().isEmpty()) {
            EXPECT_EQ(questions().first(), QStringLiteral("Изменить состояние объекта \"Смена %1 0\" на \"Готов к публикации\"?")
                                               .arg(QString::fromLatin1(c.name)));
        }
        if (c.severalButtons) {
            EXPECT_EQ(choiceButtons.value(0), cbYes | cbNo | cbNoToAll | cbYesToAll);
        } else {
            EXPECT_TRUE(choiceButtons.isEmpty());
        }
        int moved = 0;
        for (int id : ids)
            moved += statusOf(id) == 3 ? 1 : 0;
        EXPECT_EQ(moved, c.changed);
        // The rows that left the status are gone from the list after the refresh.
        for (int id : ids)
            EXPECT_EQ(nodeOf(form.dxDBGrid1, id).isValid(), statusOf(id) == 1) << id;
        EXPECT_EQ(form.UpdateLevel, 0);
        // The selection is cleared: only the focused row stays marked.
        EXPECT_LE(form.dxDBGrid1->view()->selectionModel()->selectedRows().size(), 1);
    }
}

TEST_F(ListOps, StateChangeSkipsRowsOfAnotherStatusAndRowsOpenHere)
{
    const int a = newArticle(QStringLiteral("Первый"));
    const int b = newArticle(QStringLiteral("Уже готов"));
    const int c = newArticle(QStringLiteral("Открыт здесь"));
    const int d = newArticle(QStringLiteral("Последний"));
    // The list windows show one status, but the frame's lists mix them: the depends window shows both.
    sql("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) "
        "select IdDerivedAttrib, :i, :a from MD_DerivedAttribs where DerivedAttribAlias = :d",
        {a, author1, dAuthors});
    for (int id : {b, c, d})
        sql("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) "
            "select IdDerivedAttrib, :i, :a from MD_DerivedAttribs where DerivedAttribAlias = :d",
            {id, author1, dAuthors});
    setStatus(b, 3);
    data->OpenInstances << QString::number(c);
    TfmDepends form;
    ASSERT_TRUE(form.Prepare(author1, QStringLiteral("Иванова")));
    select(form.dxDBGrid1, {a, b, c, d});
    answers = {mrYesToAll};
    EXPECT_EQ(form.Ops->ChangeSelectedState(0, QStringLiteral("Опубликован")), 2);
    EXPECT_EQ(questions().size(), 1);
    EXPECT_EQ(statusOf(a), 0);
    EXPECT_EQ(statusOf(b), 3);
    EXPECT_EQ(statusOf(c), 1);
    EXPECT_EQ(statusOf(d), 0);
}

TEST_F(ListOps, WithoutAGridTheCurrentRowOfTheQueryIsTheSelection)
{
    const int a = newArticle(QStringLiteral("Без сетки, первый"));
    const int b = newArticle(QStringLiteral("Без сетки, текущий"));
    TfmStateList &form = openStateList(1);
    // Another window's operations over the same query, shown otherwise than in a grid.
    QWidget owner;
    TInstanceListOps ops(&owner);
    ops.AskBeforeStateChange = false;
    ops.ActiveQuery = [&form] { return form.spRight; };
    ASSERT_TRUE(form.spRight->locate(QStringLiteral("IdInstance"), b));
    EXPECT_EQ(ops.CurrentRow().Id, b);
    EXPECT_TRUE(ops.CanDelete());
    EXPECT_EQ(ops.ChangeSelectedState(3, QStringLiteral("Готов к публикации")), 1);
    EXPECT_EQ(statusOf(b), 3);
    EXPECT_EQ(statusOf(a), 1);
    // An empty query selects nothing.
    ops.ActiveQuery = [] { return static_cast<TQELADOQuery *>(nullptr); };
    EXPECT_EQ(ops.CurrentRow().Id, 0);
    EXPECT_FALSE(ops.CanDelete());
    EXPECT_EQ(ops.ChangeSelectedState(3, QStringLiteral("Готов к публикации")), 0);
}

TEST_F(ListOps, AStateChangeErrorCarriesTheServersMessageAndYesGoesOn)
{
    qv::data::Connection editor;
    makeLogin(QStringLiteral("nopublish"), {}, {articleType, authorType}, editor);
    const int a = newArticle(QStringLiteral("Без права 1"));
    const int b = newArticle(QStringLiteral("Без права 2"));
    data.reset();
    data = std::make_unique<Tdm>(editor);
    struct Case {
        int answer;
        int errors;
    };
    for (const Case c : {Case{mrYes, 2}, Case{mrNo, 1}}) {
        SCOPED_TRACE(c.answer);
        TfmStateList &form = openStateList(1);
        select(form.dxDBGrid1, {a, b});
        boxes.clear();
        answers = {mrYesToAll, c.answer, c.answer};
        EXPECT_EQ(form.Ops->ChangeSelectedState(3, QStringLiteral("Готов к публикации")), 0);
        const QStringList asked = questions();
        ASSERT_EQ(asked.size(), 1 + c.errors);
        EXPECT_TRUE(asked.at(1).contains(QStringLiteral("Ошибка при изменении состояния объекта \"Без права 1\" [%1]:\r\n").arg(a))) << asked.at(1).toStdString();
        EXPECT_TRUE(asked.at(1).contains(QStringLiteral("публиковать экземпляры и менять их состояние"))) << asked.at(1).toStdString();
        EXPECT_TRUE(asked.at(1).contains(QStringLiteral("\r\nПродолжить изменение состояния остальных объектов?"))) << asked.at(1).toStdString();
        EXPECT_EQ(statusOf(a), 1);
        stateList.reset();
    }
    stateList.reset();
    data.reset();
}

TEST_F(ListOps, DeleteGoesThroughTheInstanceControllerAndSkipsRowsOpenHere)
{
    struct Case {
        const char *name;
        int rows;
        QList<int> answers;
        int deleted;
    };
    const Case cases[] = {
        {"one, yes", 1, {mrYes}, 1},
        {"one, no", 1, {mrNo}, 0},
        {"several, yes to all", 2, {mrYesToAll}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> ids;
        for (int i = 0; i < c.rows; ++i)
            ids << newArticle(QStringLiteral("Удаление %1").arg(i));
        TfmStateList &form = openStateList(1);
        select(form.dxDBGrid1, ids);
        boxes.clear();
        answers = c.answers;
        EXPECT_EQ(form.Ops->DeleteSelectedInstances(), c.deleted);
        EXPECT_EQ(questions().first(), QStringLiteral("Удалить объект \"Удаление 0\"?"));
        int gone = 0;
        for (int id : ids)
            gone += exists(id) ? 0 : 1;
        EXPECT_EQ(gone, c.deleted);
    }
    const int open = newArticle(QStringLiteral("Открыт"));
    data->OpenInstances << QString::number(open);
    TfmStateList &form = openStateList(1);
    select(form.dxDBGrid1, {open});
    boxes.clear();
    answers = {mrYes};
    EXPECT_EQ(form.Ops->DeleteSelectedInstances(), 0);
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_TRUE(exists(open));
}

// ---- status actions and the status column

TEST_F(ListOps, StatusActionsFollowTheAllowedTransitionsOfTheCurrentRow)
{
    const int a = newArticle(QStringLiteral("Новая"));
    TfmStateList &form = openStateList(1);
    select(form.dxDBGrid1, {a});
    ASSERT_EQ(form.Ops->StatusActions.size(), 5);
    struct Expect {
        int status;
        bool enabled;
        bool checked;
        QString shortcut;
    };
    // Seeded transitions from 1 (Новый): to 0 and 3. Statuses 0, 3, 4 are on the bar: Ctrl+1..3.
    const Expect expected[] = {{0, true, false, QStringLiteral("Ctrl+1")},
                               {1, false, true, QString()},
                               {2, false, false, QString()},
                               {3, true, false, QStringLiteral("Ctrl+2")},
                               {4, false, false, QStringLiteral("Ctrl+3")}};
    form.UpdateActions();
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.status);
        QAction *action = form.Ops->StatusActions.at(e.status);
        EXPECT_EQ(action->data().toInt(), e.status);
        EXPECT_EQ(action->isEnabled(), e.enabled);
        EXPECT_EQ(action->isChecked(), e.checked);
        EXPECT_EQ(action->shortcut().toString(), e.shortcut);
        EXPECT_EQ(form.ToolBar->actions().contains(action), !e.shortcut.isEmpty());
    }
}

TEST_F(ListOps, TheStatusColumnShowsTheLaterOfTwoStatusesOnOnePicture)
{
    const int icon = sql("insert into APP_Icons (IconValue) values (null) returning IdIcon").toInt();
    sql("update APP_InstanceStatus set IdIcon = :i where InstanceStatus in (3, 4)", {icon});
    sql("update APP_InstanceStatus set IdIcon = null where InstanceStatus not in (3, 4)");
    IconIndexMap().clear();
    AddIconMapEntry(icon, 7);
    TfmStateList &form = openStateList(1);
    qv::grid::GridColumn *column = form.StatusColumn;
    ASSERT_GT(column->imageValues().size(), 7);
    EXPECT_EQ(column->imageValues().at(7).toInt(), 4);
    EXPECT_EQ(column->imageDescriptions().at(7), QStringLiteral("Снят с публикации"));
    EXPECT_EQ(column->imageIndexOf(4), 7);
    int filled = 0;
    for (const QVariant &v : column->imageValues())
        filled += v.isNull() ? 0 : 1;
    EXPECT_EQ(filled, 1);
    IconIndexMap().clear();
}

// ---- hints

TEST_F(ListOps, HintsShowCutTextsWithLineBreaksAndTheStatusName)
{
    const int a = newArticle(QStringLiteral("Очень длинное название статьи - с подзаголовком"));
    const int b = newArticle(QStringLiteral("Кратко"));
    TfmStateList &form = openStateList(1);
    form.resize(900, 500);
    qv::grid::DBGrid *grid = form.dxDBGrid1;
    qv::grid::GridColumn *name = grid->columnByFieldName(QStringLiteral("InstanceName"));
    name->setWidth(120);
    EXPECT_EQ(TInstanceListOps::CellHint(grid, nodeOf(grid, a), name),
              QStringLiteral("Очень длинное название статьи\nс подзаголовком"));
    EXPECT_EQ(TInstanceListOps::CellHint(grid, nodeOf(grid, b), name), QString());
    EXPECT_EQ(TInstanceListOps::CellHint(grid, nodeOf(grid, b), form.StatusColumn), QStringLiteral("Новый"));
    const QFontMetrics metrics(grid->font());
    EXPECT_FALSE(TInstanceListOps::IsCellTextCut(QStringLiteral("ab   "), metrics, metrics.horizontalAdvance(QStringLiteral("abw"))));
    EXPECT_TRUE(TInstanceListOps::IsCellTextCut(QStringLiteral("abc"), metrics, metrics.horizontalAdvance(QStringLiteral("abw"))));
}

TEST_F(ListOps, CtrlASelectsEveryRow)
{
    newArticle(QStringLiteral("Один"));
    newArticle(QStringLiteral("Два"));
    TfmStateList &form = openStateList(1);
    QTest::keyClick(form.dxDBGrid1->view(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form.dxDBGrid1->view()->selectionModel()->selectedRows().size() >= 2, true);
}

TEST_F(ListOps, UnlockAndOpenActOnTheCurrentRowUnlessItIsOpenHere)
{
    const int a = newArticle(QStringLiteral("Заблокирована"));
    sql("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('I', :i, 'someone_else')", {a});
    TfmStateList &form = openStateList(1);
    select(form.dxDBGrid1, {a});
    form.UpdateActions();
    EXPECT_TRUE(form.Actions.aUnlock->isEnabled());
    answers = {mrYes};
    form.Actions.aUnlock->trigger();
    EXPECT_EQ(questions().last(), QStringLiteral("Вы действительно хотите снять блокировку с объекта \"Заблокирована\"?"));
    EXPECT_EQ(sql("select count(*) from APP_CheckOuts where ItemType = 'I' and DBID = :i", {a}).toInt(), 0);

    QList<QList<int>> cards;
    auto previous = NeighbourServices().ShowInstanceCardModal;
    NeighbourServices().ShowInstanceCardModal = [&cards](int id, int type, const QList<TDefaultValue *> *presets, bool viewOnly) {
        cards << QList<int>{id, type, presets ? 1 : 0, viewOnly ? 1 : 0};
        return id;
    };
    select(form.dxDBGrid1, {a});
    form.UpdateActions();
    EXPECT_TRUE(form.Actions.aProp->isEnabled());
    form.Actions.aProp->trigger();
    EXPECT_EQ(cards, (QList<QList<int>>{{a, articleType, 0, 0}}));
    // A row open in this client is neither opened, unlocked nor offered for it.
    data->OpenInstances << QString::number(a);
    form.UpdateActions();
    EXPECT_FALSE(form.Actions.aProp->isEnabled());
    EXPECT_FALSE(form.Actions.aVers->isEnabled());
    form.Ops->OpenCurrentInstance();
    EXPECT_EQ(cards.size(), 1);
    NeighbourServices().ShowInstanceCardModal = previous;
}

// ---- versions

TEST_F(ListOps, VersionsRollbackSetCurrentAndPurge)
{
    const int a = newArticle(QStringLiteral("С версиями"));
    sql("select qv_instance_new_version(:i)", {a});
    sql("select qv_instance_new_version(:i)", {a});
    auto rows = [this, a] {
        return sql("select string_agg(VersionNumber || ':' || IsCurrent, ',' order by VersionNumber) "
                   "from vw_APP_InstanceVersionHistory where IdInstance = :i",
                   {a})
            .toString();
    };
    ASSERT_EQ(rows(), QStringLiteral("1:0,2:0,3:1"));
    TfmVersion form(a);
    form.Version->open();
    ASSERT_EQ(form.Version->recordCount(), 3);
    ASSERT_TRUE(form.Version->locate(QStringLiteral("VersionNumber"), 2));
    answers = {mrYes};
    form.aCurrentExecute();
    EXPECT_EQ(questions().last(), QStringLiteral("Вы действительно хотите сделать версию \"2\" текущей?"));
    EXPECT_EQ(rows(), QStringLiteral("1:0,2:1,3:0"));
    EXPECT_EQ(form.Version->fieldByName(u"IsCurrent")->value().toString(), QStringLiteral("1"));

    ASSERT_TRUE(form.Version->locate(QStringLiteral("VersionNumber"), 1));
    answers = {mrNo};
    form.aRollbackExecute();
    EXPECT_EQ(rows(), QStringLiteral("1:0,2:1,3:0"));
    answers = {mrYes};
    form.aRollbackExecute();
    EXPECT_EQ(questions().last(),
              QStringLiteral("Вы действительно хотите отменить изменения объекта и сделать текущей версию \"1\"?"));
    EXPECT_EQ(rows(), QStringLiteral("1:1"));
    EXPECT_EQ(form.Version->recordCount(), 1);

    sql("select qv_instance_new_version(:i)", {a});
    sql("select qv_instance_new_version(:i)", {a});
    form.show();
    RefreshQuery(form.Version, false);
    answers = {mrYes};
    form.aPurgeExecute();
    EXPECT_EQ(rows(), QStringLiteral("3:1"));
    EXPECT_FALSE(form.isVisible());
}

// ---- related objects

TEST_F(ListOps, RelatedObjectsShowOnlyTheGridsThatHaveRows)
{
    const int article = newArticle(QStringLiteral("Статья со ссылками"));
    sql("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) "
        "select IdDerivedAttrib, :i, :a from MD_DerivedAttribs where DerivedAttribAlias = :d",
        {article, author1, dAuthors});
    // A link from the author back to the article gives the author both kinds of related objects.
    const QString back = authorAlias + QStringLiteral(".Favourite");
    sql("insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, DerivedAttribName, "
        "DerivedAttribAlias, Ordinal) values (:t, :d, 1, 'Любимая', :a, 1)",
        {authorType, articleType, back});
    const int other = newArticle(QStringLiteral("Любимая статья"));
    sql("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) "
        "select IdDerivedAttrib, :i, :a from MD_DerivedAttribs where DerivedAttribAlias = :d",
        {author1, other, back});

    struct Case {
        const char *name;
        int id;
        bool upper;
        bool lower;
    };
    const Case cases[] = {
        {"dependencies only", article, false, true},
        {"both", author1, true, true},
        {"dependents only", other, true, false},
    };
    // author2 has none of either: the information box, through the service.
    {
        boxes.clear();
        NeighbourServices().ShowInstanceDepends = nullptr;
        RegisterBrowseLibrary();
        ShowInstanceDepends(author2, QStringLiteral("Петров"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front().kind, MessageBoxKind::Information);
        EXPECT_EQ(boxes.front().text, QStringLiteral("Для выбранного объекта нет связанных объектов"));
    }
    for (const Case &c : cases) {
        if (!c.upper && !c.lower)
            continue;
        SCOPED_TRACE(c.name);
        TfmDepends form;
        form.resize(760, 520);
        ASSERT_TRUE(form.Prepare(c.id, QStringLiteral("Имя")));
        form.show();
        EXPECT_EQ(form.Panel1->isVisible(), c.upper);
        EXPECT_EQ(form.Panel3->isVisible(), c.lower);
        EXPECT_EQ(form.Splitter1->handle(1)->isVisible(), c.upper && c.lower);
        if (c.upper) {
            EXPECT_EQ(form.Panel2->text(), QStringLiteral("Объекты, зависящие от: Имя - %1").arg(c.id));
            EXPECT_EQ(form.spRight->recordCount(), 1);
        }
        if (c.lower) {
            EXPECT_EQ(form.Panel4->text(), QStringLiteral("Объекты, от которых зависит: Имя - %1").arg(c.id));
            EXPECT_EQ(form.spDep->recordCount(), 1);
        }
        if (c.upper && c.lower) {
            form.dxDBGrid1->fullExpand();
            qvtest::saveScreenshot(&form, QStringLiteral("fmDepends"));
        }
        form.close();
    }
}

// The related-objects dialog closed before the window system had made it active (a busy machine): the
// activation arrives for the hidden dialog and gives the focus to its grid, so the dialog is destroyed with
// the focus inside. The grid hands the focus back while the dialog's actions are already gone; the
// dialog must no longer react to that focus change.
TEST_F(ListOps, RelatedObjectsDialogDestroyedWithTheFocusInItsGrid)
{
    const int article = newArticle(QStringLiteral("Статья с фокусом"));
    sql("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) "
        "select IdDerivedAttrib, :i, :a from MD_DerivedAttribs where DerivedAttribAlias = :d",
        {article, author1, dAuthors});
    // Freed memory is overwritten at once, so that a use after free fails here every time.
    mallopt(M_PERTURB, 0xA5);
    auto form = std::make_unique<TfmDepends>();
    ASSERT_TRUE(form->Prepare(author1, QStringLiteral("Имя")));
    qv::grid::DBGrid *grid = form->dxDBGrid1->isVisible() ? form->dxDBGrid1 : form->dxDBGrid2;
    form->show();
    form->hide();
    QApplication::setActiveWindow(form.get());
    grid->view()->setFocus();
    ASSERT_TRUE(grid->isAncestorOf(QApplication::focusWidget()));
    QPointer<QAction> action = form->Actions.aProp;
    int changesAfterTheActionsWent = 0;
    QObject watcher;
    QObject::connect(qApp, &QApplication::focusChanged, &watcher, [&] {
        if (action.isNull())
            ++changesAfterTheActionsWent;
    });
    form.reset();
    mallopt(M_PERTURB, 0);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(changesAfterTheActionsWent, 1) << "the focus left the grid only as the dialog went";
}

TEST_F(ListOps, TheDependencyIdsAreWholeNumbersOnly)
{
    const int article = newArticle(QStringLiteral("Статья"));
    sql("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) "
        "select IdDerivedAttrib, :i, :a from MD_DerivedAttribs where DerivedAttribAlias = :d",
        {article, author1, dAuthors});
    TfmDepends form;
    QString ids;
    form.ReadDependencyIds(form.spDepend, author1, 1, ids);
    EXPECT_EQ(ids, QString::number(article) + QStringLiteral(", "));
    ids.clear();
    form.ReadDependencyIds(form.spDepend, article, 0, ids);
    EXPECT_EQ(ids, QString::number(author1) + QStringLiteral(", "));
}

// ---- page preview

TEST_F(ListOps, PreviewOpensOnlyHttpAddresses)
{
    const int a = newArticle(QStringLiteral("Опубликованная"));
    QList<QUrl> opened;
    auto previous = TfmPreview::OpenUrl;
    TfmPreview::OpenUrl = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    struct Case {
        QString url;
        bool opens;
        bool warns;
    };
    const Case cases[] = {
        {QStringLiteral("http://demo.example/articles/1.html"), true, false},
        {QStringLiteral("  https://demo.example/a b.html  "), true, false},
        {QStringLiteral("file:///etc/passwd"), false, true},
        {QStringLiteral("/var/www/index.html"), false, true},
        {QStringLiteral("javascript:alert(1)"), false, true},
        {QStringLiteral("   "), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        sql("delete from PG_PageInstances where IdInstance = :i", {a});
        sql("insert into PG_PageInstances (IdInstance, Type, URL) values (:i, 1, :u)", {a, c.url});
        opened.clear();
        boxes.clear();
        TfmPreview form;
        form.spPreview->parameters().paramByName(u"@IdInstance")->setValue(a);
        form.spPreview->open();
        ASSERT_EQ(form.spPreview->recordCount(), 1);
        EXPECT_TRUE(form.iPreview->isEnabled());
        form.iPreview->trigger();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(opened.first().toString(QUrl::FullyEncoded), QUrl(c.url.trimmed()).toString(QUrl::FullyEncoded));
        }
        EXPECT_EQ(boxes.size(), c.warns ? 1u : 0u);
        if (c.opens && c.url.startsWith(u'h')) {
            form.resize(580, 406);
            form.show();
            qvtest::saveScreenshot(&form, QStringLiteral("fmPreview"));
        }
    }
    TfmPreview::OpenUrl = previous;
}

// ---- the state list

TEST_F(ListOps, StateListDoesNotRequeryTheSameStatusAndDescribesTheCurrentRow)
{
    const int a = newArticle(QStringLiteral("Статья в списке"));
    sql("update MD_Instances set Created = '2026-03-05 14:07', LastModified = '2026-11-20 09:30' where IdInstance = :i", {a});
    TfmStateList &form = openStateList(1);
    int statements = 0;
    m_admin.OnWillExecute = [&statements](qv::data::Connection *, qv::data::Connection::ExecuteInfo &) { ++statements; };
    form.cbStateCloseUp();
    EXPECT_EQ(statements, 0);
    ASSERT_TRUE(form.spRight->locate(QStringLiteral("IdInstance"), a));
    form.spRightAfterScroll();
    EXPECT_EQ(form.iType->text(), QStringLiteral("Тип: Статья"));
    EXPECT_EQ(form.iVersion->text(), QStringLiteral("Версия: 1"));
    EXPECT_EQ(form.iStatus->text(), QStringLiteral("Состояние: Новый"));
    EXPECT_EQ(form.iCreated->text(), QStringLiteral("Создан: 05 мар. 2026 14:07"));
    EXPECT_EQ(form.iModified->text(), QStringLiteral("Изменен: 20 ноя. 2026 09:30"));
    EXPECT_TRUE(form.iCount->text().startsWith(QStringLiteral("Объектов: ")));
    EXPECT_FALSE(form.iType->isHidden());
    m_admin.OnWillExecute = nullptr;

    // A status without instances: the count is 0 and the details are hidden.
    sql("update MD_Instances set GeneratorStatus = 1 where GeneratorStatus = 4");
    ASSERT_TRUE(form.State->locate(QStringLiteral("InstanceStatus"), 4));
    form.cbStateCloseUp();
    EXPECT_EQ(form.iCount->text(), QStringLiteral("Объектов: 0"));
    EXPECT_TRUE(form.iType->isHidden());
    EXPECT_TRUE(form.iCreated->isHidden());
}

TEST_F(ListOps, TheHooksOpenTheDialogs)
{
    NeighbourServices().ShowInstanceVersions = nullptr;
    NeighbourServices().ShowInstanceDepends = nullptr;
    NeighbourServices().ShowInstancePreview = nullptr;
    RegisterBrowseLibrary();
    EXPECT_TRUE(NeighbourServices().ShowInstanceVersions);
    EXPECT_TRUE(NeighbourServices().ShowInstanceDepends);
    EXPECT_TRUE(NeighbourServices().ShowInstancePreview);
    const int a = newArticle(QStringLiteral("Через службу"));
    sql("insert into PG_PageInstances (IdInstance, Type, URL) values (:i, 1, 'http://demo.example/x.html')", {a});
    QStringList seen;
    auto closeModal = [&seen] {
        qvtest::whenModalShown([&seen](QWidget *w) {
            seen << w->objectName() + u'|' + w->windowTitle();
            if (w->objectName() == QLatin1String("fmVersion") || w->objectName() == QLatin1String("fmPreview")) {
                w->resize(560, 340);
                qvtest::saveScreenshot(w, w->objectName());
            }
            w->close();
        });
    };
    closeModal();
    ShowInstanceVersions(a);
    closeModal();
    ShowInstancePreview(a);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("fmVersion|Версии объекта \"Через службу\""),
                                 QStringLiteral("fmPreview|Просмотр объекта")}));
}

TEST_F(ListOps, StateListGroupsByTypeAndDrawsStatusAndTypePictures)
{
    // Icons of the statuses and of the article type, mapped onto built-in pictures.
    QList<int> icons;
    for (int i = 0; i < 3; ++i)
        icons << sql("insert into APP_Icons (IconValue) values (null) returning IdIcon").toInt();
    IconIndexMap().clear();
    AddIconMapEntry(icons[0], BuiltInImage::VerifiedList);
    AddIconMapEntry(icons[1], BuiltInImage::ChangeState);
    AddIconMapEntry(icons[2], BuiltInImage::BaseType);
    sql("update APP_InstanceStatus set IdIcon = :i where InstanceStatus = 0", {icons[0]});
    sql("update APP_InstanceStatus set IdIcon = :i where InstanceStatus = 1", {icons[1]});
    sql("insert into APP_BaseTypeView (IdBaseType, IdIconClosed, IdIconOpened) values (:t, :i, :i) "
        "on conflict (IdBaseType) do update set IdIconClosed = excluded.IdIconClosed",
        {articleType, icons[2]});
    int last = 0;
    for (int i = 0; i < 4; ++i)
        last = newArticle(QStringLiteral("Статья для снимка %1 - раздел новостей").arg(i));
    TfmStateList &form = openStateList(1);
    form.resize(900, 480);
    form.show();
    qv::grid::DBGrid *grid = form.dxDBGrid1;
    grid->fullExpand();
    ASSERT_EQ(grid->groupedColumns().size(), 1);
    EXPECT_EQ(grid->nodeKind(grid->topNode(0)), qv::grid::NodeKind::Group);
    const QModelIndex node = nodeOf(grid, last);
    ASSERT_TRUE(node.isValid());
    EXPECT_EQ(form.Ops->NameCellImage(grid, node), int(BuiltInImage::BaseType));
    EXPECT_EQ(form.StatusColumn->imageIndexOf(1), int(BuiltInImage::ChangeState));
    EXPECT_EQ(form.StatusColumn->imageDescriptionOf(1), QStringLiteral("Новый"));
    data->OpenInstances << QString::number(last);
    EXPECT_EQ(form.Ops->NameCellImage(grid, node), int(BuiltInImage::OpenInThisClient));
    data->OpenInstances.clear();
    grid->setFocusedNode(node);
    form.spRightAfterScroll();
    EXPECT_EQ(form.iTypeImage->property("qvImageIndex").toInt(), int(BuiltInImage::BaseType));
    grid->trackHotCell(grid->view()->visualRect(grid->cell(node, grid->columnByFieldName(QStringLiteral("InstanceName")))).center());
    qvtest::saveScreenshot(&form, QStringLiteral("fmStateList"));
    IconIndexMap().clear();
}
