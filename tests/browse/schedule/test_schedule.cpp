// The calendar of the demo's articles: opened from its menu entry, the view menu, the selection of an
// event as the list's current row (a state change then acts on that article), an article without a
// publication date, an empty calendar and the menu filter. Screenshots go to the build folder.

#include "browse/browselibrary.h"
#include "browse/tfmschedule.h"
#include "browse/tfrmschedule.h"
#include "browse/tinstancelistops.h"
#include "platform/data/connection/connection.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/scheduler/scheduler.h"
#include "platform/grid/scheduler/schedulerevents.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "qvtest.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

class ScheduleDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterBrowseLibrary();
        form = new TMainForm;
        data = new Tdm(*form->MainConn);
        form->resize(1280, 800);
        form->show();
        LogInToDemo(*form);
    }
    static void TearDownTestSuite()
    {
        delete data;
        delete form;
    }
    void SetUp() override
    {
        ASSERT_TRUE(form->MainConn->connected());
        SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            messages << text;
            return int(mrYes);
        });
    }
    void TearDown() override { SetMessageBoxHandler({}); }

    // The calendar of the articles as the menu opens it, with the menu's filter.
    std::unique_ptr<TfmSchedule> calendar(const QString &filter = QString())
    {
        auto w = std::make_unique<TfmSchedule>();
        w->resize(1200, 640);
        w->InitFromMenu(3, 0, QStringLiteral("Календарь публикаций"), 0, filter);
        return w;
    }
    int statusOf(int id)
    {
        return DemoValue(*form->MainConn, QStringLiteral("SELECT GeneratorStatus FROM MD_Instances WHERE IdInstance = :id"),
                         {id})
            .toInt();
    }
    static QAction *item(TfrmSchedule *f, const char *name) { return f->pmView->findChild<QAction *>(QString::fromLatin1(name)); }

    static inline TMainForm *form = nullptr;
    static inline Tdm *data = nullptr;
    QStringList messages;
};

} // namespace

TEST_F(ScheduleDemo, TheMenuEntryOpensTheCalendarOnTheFirstArticlesMonth)
{
    auto *window = qobject_cast<TfmSchedule *>(
        OpenFromDemoMenu(*form, QStringLiteral("Календарь публикаций"), TfmSchedule::staticMetaObject));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Календарь публикаций"));
    TfrmSchedule *f = window->Data;
    EXPECT_EQ(f->IdBaseType(), 3);
    EXPECT_TRUE(window->GetLayoutKey().endsWith(QStringLiteral("_Cal_3"))) << window->GetLayoutKey().toStdString();
    EXPECT_EQ(f->cxScheduler1->dateNavigator()->rows(), 2);
    // The four articles are rows; the three with a publication date are events.
    EXPECT_EQ(f->spRight->recordCount(), 4);
    EXPECT_EQ(f->cxScheduler1->eventSource()->count(), 3);
    EXPECT_EQ(f->cxScheduler1->activeView(), f->cxScheduler1->monthView());
    EXPECT_EQ(f->cxScheduler1->date(), f->CurrentStartDate());
    EXPECT_EQ(f->CurrentStartDate().year(), 2024);
    // The grid stays hidden; the view button stands first on the bar.
    EXPECT_FALSE(f->dxDBGrid1->isVisible());
    ASSERT_FALSE(f->ToolBar1->actions().isEmpty());
    EXPECT_EQ(f->ToolBar1->widgetForAction(f->ToolBar1->actions().first()), f->btnRefresh);
    EXPECT_EQ(f->btnRefresh->text(), QStringLiteral("Вид"));
    window->close();
}

TEST_F(ScheduleDemo, EachViewItemShowsItsViewAndIsCheckedAfterwards)
{
    auto w = calendar();
    TfrmSchedule *f = w->Data;
    qv::grid::Scheduler *s = f->cxScheduler1;
    ASSERT_TRUE(f->spRight->locate(QStringLiteral("IdInstance"), 8)); // published on 2024-02-06, a Tuesday
    struct Case {
        const char *item;
        qv::grid::SchedulerView *view;
        QDate first; // the first day shown; invalid: not checked
        int days;
    };
    const Case cases[] = {
        {"nDay", s->dayView(), QDate(2024, 2, 6), 1},
        {"nYear", s->yearView(), QDate(2024, 1, 1), 366},
        {"nWorkWeek", s->workWeekView(), QDate(2024, 2, 5), 5},
        {"nMonth", s->monthView(), QDate(2024, 1, 29), 35},
        {"nWeek", s->weekView(), QDate(2024, 2, 5), 7},
        {"nTimeGrid", s->timeGridView(), QDate(2024, 2, 6), 0},
        {"nGantt", s->ganttView(), QDate(2024, 2, 6), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        QAction *a = item(f, c.item);
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_EQ(s->activeView(), c.view);
        EXPECT_EQ(s->firstVisibleDay(), c.first);
        if (c.days > 0) {
            EXPECT_EQ(s->visibleDayCount(), c.days);
        }
        // Whatever was checked before, the menu checks the active view's item when it opens.
        for (QAction *other : f->pmView->actions())
            other->setChecked(false);
        emit f->pmView->aboutToShow();
        for (QAction *other : f->pmView->actions())
            EXPECT_EQ(other->isChecked(), other == a) << other->text().toStdString();
    }
}

TEST_F(ScheduleDemo, SelectingAnEventMakesItsArticleTheCurrentRowForTheOperations)
{
    auto w = calendar();
    TfrmSchedule *f = w->Data;
    qv::grid::Scheduler *s = f->cxScheduler1;
    ASSERT_EQ(statusOf(9), 2);
    int changes = 0;
    f->OnInstanceChange = [&changes](TfrmMetaData *) { ++changes; };
    s->selectEvent(s->eventSource()->indexOfId(QVariant(9)));
    EXPECT_EQ(f->GetCurrentInstanceId(), 9);
    EXPECT_GE(changes, 1);
    EXPECT_EQ(f->CurrentStartDate(), QDate(2024, 2, 8));
    // Clearing the selection leaves the row where it is.
    s->clearEventSelection();
    EXPECT_EQ(f->GetCurrentInstanceId(), 9);

    // The state change acts on the selected article only: "Изменён" to "Готов к публикации" and back.
    s->selectEvent(s->eventSource()->indexOfId(QVariant(9)));
    f->UpdateActions();
    EXPECT_EQ(f->Ops->ChangeSelectedState(3, QStringLiteral("Готов к публикации")), 1);
    EXPECT_EQ(statusOf(9), 3);
    EXPECT_EQ(statusOf(7), 0);
    EXPECT_EQ(statusOf(8), 3);
    // The refreshed list keeps the selected event and its row.
    EXPECT_EQ(s->selectedEventIds(), QVariantList{QVariant(9)});
    ASSERT_TRUE(f->spRight->locate(QStringLiteral("IdInstance"), 9));
    EXPECT_EQ(f->Ops->ChangeSelectedState(2, QStringLiteral("Изменён")), 1);
    EXPECT_EQ(statusOf(9), 2);

    // A double click with a selected event opens it (the card is the shell's, here a recorded call).
    QList<int> opened;
    s->selectEvent(s->eventSource()->indexOfId(QVariant(7)));
    QObject::disconnect(f->aProp, &QAction::triggered, nullptr, nullptr);
    QObject::connect(f->aProp, &QAction::triggered, [&opened, f] { opened << f->GetCurrentInstanceId(); });
    s->OnDblClick(s);
    EXPECT_EQ(opened, QList<int>{7});
    s->clearEventSelection();
    s->OnDblClick(s);
    EXPECT_EQ(opened, QList<int>{7});
}

TEST_F(ScheduleDemo, AnArticleWithoutADateGoesToToday)
{
    auto w = calendar();
    TfrmSchedule *f = w->Data;
    qv::grid::Scheduler *s = f->cxScheduler1;
    ASSERT_TRUE(f->spRight->locate(QStringLiteral("IdInstance"), 10)); // the draft has no publication date
    EXPECT_EQ(s->eventSource()->indexOfId(QVariant(10)), -1);
    EXPECT_EQ(f->CurrentStartDate(), QDate::currentDate());
    for (const char *name : {"nMonth", "nWorkWeek", "nDay"}) {
        SCOPED_TRACE(name);
        item(f, name)->trigger();
        EXPECT_EQ(s->date(), QDate::currentDate());
    }
    // Opening on such a row: the only row of a filter.
    auto only = calendar(QStringLiteral("i.IdInstance = 10"));
    EXPECT_EQ(only->Data->spRight->recordCount(), 1);
    EXPECT_EQ(only->Data->cxScheduler1->activeView(), only->Data->cxScheduler1->monthView());
    EXPECT_EQ(only->Data->cxScheduler1->date(), QDate::currentDate());
}

TEST_F(ScheduleDemo, AnEmptyCalendarStaysInTheYearViewAndTheFolderPartIsCut)
{
    struct Case {
        const char *filter, *used;
    };
    const Case cases[] = {
        {"", ""}, {"i.IdInstance = 7", "i.IdInstance = 7"}, {"i.IdInstance = 7|12", "i.IdInstance = 7"},
        {"|12", ""}, {"a|b|c", "a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TfmSchedule::CalendarFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.used)) << c.filter;

    auto empty = calendar(QStringLiteral("1 = 0|5"));
    EXPECT_EQ(empty->Data->Filter.ExtFilter, QStringLiteral("1 = 0"));
    EXPECT_EQ(empty->Data->CurrentParent().IdInstance, -1);
    EXPECT_TRUE(empty->Data->GetActive());
    EXPECT_EQ(empty->Data->spRight->recordCount(), 0);
    EXPECT_EQ(empty->Data->cxScheduler1->activeView(), empty->Data->cxScheduler1->yearView());
    EXPECT_EQ(empty->Data->cxScheduler1->date(), QDate::currentDate());
}

TEST_F(ScheduleDemo, Screenshots)
{
    auto w = calendar();
    w->show();
    w->resize(1100, 600);
    TfrmSchedule *f = w->Data;
    qv::grid::Scheduler *s = f->cxScheduler1;
    ASSERT_TRUE(f->spRight->locate(QStringLiteral("IdInstance"), 8));
    s->selectEvent(s->eventSource()->indexOfId(QVariant(8)));
    for (const char *name : {"nMonth", "nDay", "nTimeGrid", "nGantt"}) {
        item(f, name)->trigger();
        if (s->activeView() == s->timeGridView() || s->activeView() == s->ganttView())
            s->goToDate(QDate(2024, 2, 1));
        EXPECT_FALSE(qvtest::saveScreenshot(w.get(), QStringLiteral("calendar-%1").arg(QString::fromLatin1(name))).isEmpty());
    }
}

TEST_F(ScheduleDemo, DeleteActsOnTheSelectedEvent)
{
    // The calendars closed before are gone, so the menu entry opens a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    auto *window = qobject_cast<TfmSchedule *>(
        OpenFromDemoMenu(*form, QStringLiteral("Календарь публикаций"), TfmSchedule::staticMetaObject));
    ASSERT_NE(window, nullptr);
    TfrmSchedule *f = window->Data;
    qv::grid::Scheduler *s = f->cxScheduler1;
    // The hidden list grid is no current grid: the selected event is what the list acts on.
    EXPECT_EQ(f->GetCurrentGrid(), nullptr);
    QWidget *button = f->ToolBar1->widgetForAction(f->aDelete);
    ASSERT_NE(button, nullptr);
    s->selectEvent(s->eventSource()->indexOfId(QVariant(8)));
    QApplication::processEvents();
    ASSERT_EQ(f->GetCurrentInstanceId(), 8);
    EXPECT_TRUE(f->aDelete->isEnabled());
    ASSERT_TRUE(button->isEnabled());
    qvtest::saveScreenshot(window, QStringLiteral("calendar-delete"));
    // The question names the selected event's article; No keeps it.
    SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
        messages << text;
        return int(mrNo);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    const QString name =
        DemoValue(*form->MainConn, QStringLiteral("SELECT InstanceName FROM MD_Instances WHERE IdInstance = 8")).toString();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Удалить объект \"%1\"?").arg(name)});
    EXPECT_EQ(DemoValue(*form->MainConn, QStringLiteral("SELECT count(*) FROM MD_Instances WHERE IdInstance = 8")).toInt(), 1);
    window->close();
}
