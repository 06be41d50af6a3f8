// The demo's "Просмотр событий", "Управление операциями" and "Управление конфигурацией": after a login to
// the demo information space the entries of the "Администрирование" menu open the three windows with
// the demo's content (the events of today and yesterday, the roles of an operation, the components,
// sites and values); screenshots of each, of both configuration tabs and of the period dialog.

#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/gridframe/tfmdbselect.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/admin/adminforms.h"
#include "shell/datamodule/tdm.h"
#include "shell/admin/tfmactions.h"
#include "shell/admin/tfmcfg.h"
#include "shell/admin/tfmevents.h"
#include "shell/admin/tfminputperiod.h"
#include "shell/main/tmainform.h"

#include "boxanswers.h"
#include "demologin.h"
#include "demomainwindow.h"
#include "qvtest.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

template <typename Form> Form *demoAdminWindow(TMainForm &form)
{
    for (QMdiSubWindow *w : form.MdiArea->subWindowList()) {
        if (auto *found = qobject_cast<Form *>(w))
            return found;
    }
    return nullptr;
}

// Opens the entry of the "Администрирование" menu and returns its window, maximised.
template <typename Form> Form *openDemoAdminEntry(TMainForm &form, const QString &text)
{
    QMenu *menu = nullptr;
    if (QAction *admin = FindMenuEntry(form.menuBar()->actions(), QStringLiteral("Администрирование")))
        menu = admin->menu();
    EXPECT_NE(menu, nullptr);
    if (!menu)
        return nullptr;
    QAction *entry = FindMenuEntry(menu->actions(), text);
    EXPECT_NE(entry, nullptr) << text.toStdString();
    if (!entry)
        return nullptr;
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    QCoreApplication::processEvents();
    Form *window = demoAdminWindow<Form>(form);
    EXPECT_NE(window, nullptr) << text.toStdString();
    if (window) {
        EXPECT_EQ(window->windowTitle(), text);
        window->showMaximized();
        QCoreApplication::processEvents();
    }
    return window;
}

QStringList demoAdminColumn(qv::data::DataSet *ds, const QString &field)
{
    QStringList values;
    const qv::data::Field *f = ds->fieldByName(field);
    for (int row = 0; row < ds->displayRowCount(); ++row)
        values << ds->withDisplayRow(row, [f] { return f->displayText(); });
    return values;
}

// Every test has a main window of its own, logged in to the demo with the administrator's forms known; a
// box that shows fails the test (a question is answered "Да" unless the test says otherwise).
class DemoAdmin : public qvtest::DemoMainWindowTest {
protected:
    DemoAdmin() : DemoMainWindowTest(QSize(1200, 720), mrYes, true) {}
    void SetUp() override
    {
        RegisterAdministrationForms();
        DemoMainWindowTest::SetUp();
    }
};

} // namespace

TEST_F(DemoAdmin, TheAdministrationMenuOpensTheEventLogOperationsAndConfiguration)
{
    // The event log asks for the period first; OK keeps the last ten days.
    bool asked = false;
    qvtest::whenModalShown([&asked](QWidget *modal) {
        auto *dialog = qobject_cast<TfmInputPeriod *>(modal);
        ASSERT_NE(dialog, nullptr);
        asked = true;
        EXPECT_EQ(dialog->dtEnd->date(), QDate::currentDate());
        qvtest::saveScreenshot(dialog, QStringLiteral("demo_period_dialog"));
        qvtest::clickButton(dialog, QStringLiteral("OK"));
    });
    auto *events = openDemoAdminEntry<TfmEvents>(*form, QStringLiteral("Просмотр событий"));
    ASSERT_NE(events, nullptr);
    EXPECT_TRUE(asked);
    const QStringList texts = demoAdminColumn(events->spData, QStringLiteral("EventText"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Вход в систему")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Опубликована статья \"Запуск нового спутника связи\"")));
    EXPECT_EQ(texts.size(), 4);
    EXPECT_TRUE(events->lbPeriod->text().startsWith(QStringLiteral("Период: ")));
    EXPECT_FALSE(qvtest::saveScreenshot(form, QStringLiteral("demo_events")).isEmpty());
    events->close();
    QCoreApplication::processEvents();

    auto *actions = openDemoAdminEntry<TfmActions>(*form, QStringLiteral("Управление операциями"));
    ASSERT_NE(actions, nullptr);
    EXPECT_GT(actions->spActions->recordCount(), 40);
    ASSERT_TRUE(LocateFieldValue(actions->spActions, QStringLiteral("ObjectName"), QStringLiteral("sp_APP_DictSetup")));
    QCoreApplication::processEvents();
    // Only administrators may write the dictionaries' SQL texts that others run.
    EXPECT_EQ(demoAdminColumn(actions->UserGroups, QStringLiteral("RoleName")),
              (QStringList{QStringLiteral("Администраторы")}));
    EXPECT_TRUE(actions->btDelGroup->isEnabled());
    EXPECT_FALSE(qvtest::saveScreenshot(form, QStringLiteral("demo_actions")).isEmpty());
    actions->close();
    QCoreApplication::processEvents();

    auto *cfg = openDemoAdminEntry<TfmCfg>(*form, QStringLiteral("Управление конфигурацией"));
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(cfg->PageControl->tabText(0), QStringLiteral("Компоненты системы"));
    EXPECT_EQ(cfg->PageControl->tabText(1), QStringLiteral("Комплексы системы"));
    ASSERT_TRUE(LocateFieldValue(cfg->Comp, QStringLiteral("ComponentAlias"), QStringLiteral("RVFConverter")));
    QCoreApplication::processEvents();
    EXPECT_GE(cfg->Params->recordCount(), 3);
    EXPECT_FALSE(qvtest::saveScreenshot(form, QStringLiteral("demo_cfg_components")).isEmpty());
    cfg->PageControl->setCurrentIndex(1);
    ASSERT_TRUE(LocateFieldValue(cfg->Sites, QStringLiteral("SiteAlias"), QStringLiteral("main")));
    QCoreApplication::processEvents();
    EXPECT_EQ(demoAdminColumn(cfg->SiteComp, QStringLiteral("ComponentName")), QStringList{QStringLiteral("Публикатор")});
    EXPECT_EQ(demoAdminColumn(cfg->ParamValues, QStringLiteral("ParamName")), QStringList{QStringLiteral("Application_Title")});
    EXPECT_FALSE(qvtest::saveScreenshot(form, QStringLiteral("demo_cfg_sites")).isEmpty());
    cfg->close();
    QCoreApplication::processEvents();
}

// The event log's column headers are words of the user, not the view's field names.
TEST_F(DemoAdmin, TheEventLogsColumnsHaveRussianHeaders)
{
    qvtest::whenModalShown([](QWidget *modal) { qvtest::clickButton(modal, QStringLiteral("OK")); });
    auto *events = openDemoAdminEntry<TfmEvents>(*form, QStringLiteral("Просмотр событий"));
    ASSERT_NE(events, nullptr);
    QTreeView *view = events->Grid->view();
    QStringList headers;
    for (int i = 0; i < view->model()->columnCount(); ++i) {
        if (!view->isColumnHidden(i))
            headers << view->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Код"), QStringLiteral("Дата"), QStringLiteral("Пользователь"),
                                    QStringLiteral("Тип события"), QStringLiteral("Событие"), QStringLiteral("Объект")}));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    EXPECT_FALSE(qvtest::saveScreenshot(form, QStringLiteral("demo_events_headers")).isEmpty());
}

// "Добавить ..." of an operation's roles offers the roles without a right under the words of the user:
// one column "Название группы", the role's number hidden.
TEST_F(DemoAdmin, TheRoleChooserOfAnOperationHasACaptionedColumn)
{
    // Here a question is answered "Нет".
    BoxAnswers chooserBoxes({}, mrNo);
    auto *actions = openDemoAdminEntry<TfmActions>(*form, QStringLiteral("Управление операциями"));
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(LocateFieldValue(actions->spActions, QStringLiteral("ObjectName"), QStringLiteral("sp_APP_DictSetup")));
    QCoreApplication::processEvents();
    QStringList headers;
    bool shown = false;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *chooser = qobject_cast<TfmDBSelect *>(modal);
        ASSERT_NE(chooser, nullptr);
        shown = true;
        QTreeView *view = chooser->DBGrid1->view();
        for (int i = 0; i < view->model()->columnCount(); ++i) {
            if (!view->isColumnHidden(i))
                headers << view->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        }
        qvtest::saveScreenshot(chooser, QStringLiteral("demo_actions_role_chooser"));
        chooser->reject();
    });
    ASSERT_TRUE(actions->btAddGroup->isEnabled());
    actions->btAddGroup->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(headers, QStringList{QStringLiteral("Название группы")});
    // Nothing was added.
    EXPECT_EQ(demoAdminColumn(actions->UserGroups, QStringLiteral("RoleName")),
              (QStringList{QStringLiteral("Администраторы")}));
    EXPECT_TRUE(chooserBoxes.texts.isEmpty()) << chooserBoxes.texts.join(u'\n').toStdString();
}
