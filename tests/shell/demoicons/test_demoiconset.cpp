// The demo's "Управление иконками": after a login to the demo information space the entry of the
// "Администрирование" menu opens the icon library with the demo's categories, their icons and the
// previews of the current icon; a screenshot of the main window with it.

#include "platform/data/connection/connection.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/admin/tfmiconset.h"
#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "qel_common/datasetactions/tadodeletedataset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "shell/main/tmainactions.h"
#include "shell/errors/texceptionreport.h"
#include "shell/main/tmainform.h"

#include "boxanswers.h"
#include "demologin.h"
#include "demomainwindow.h"
#include "qvtest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDomDocument>
#include <QLocale>
#include <QMap>
#include <QTest>
#include <QTreeView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

QAction *demoIconsEntry(const QList<QAction *> &actions, const QString &text, const QString &under, bool inside)
{
    for (QAction *a : actions) {
        if (a->text() == text && inside)
            return a;
        if (a->menu()) {
            if (QAction *found = demoIconsEntry(a->menu()->actions(), text, under, inside || a->text() == under))
                return found;
        }
    }
    return nullptr;
}

// Every test has a main window of its own, logged in to the demo with the icon library known; the boxes
// of the whole test (the login's among them) are recorded and a question is answered "Нет".
class DemoIcons : public qvtest::DemoMainWindowTest {
protected:
    DemoIcons() : DemoMainWindowTest(QSize(1100, 700)) {}
    void SetUp() override
    {
        RegisterIconLibrary();
        DemoMainWindowTest::SetUp();
    }
};

} // namespace

TEST_F(DemoIcons, TheAdministrationMenuOpensTheLibrary)
{
    QAction *entry = demoIconsEntry(form->menuBar()->actions(), QStringLiteral("Управление иконками"),
                                    QStringLiteral("Администрирование"), false);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    QCoreApplication::processEvents();
    TfmIconSet *library = nullptr;
    for (QMdiSubWindow *w : form->MdiArea->subWindowList()) {
        if (auto *l = qobject_cast<TfmIconSet *>(w))
            library = l;
    }
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->windowTitle(), QStringLiteral("Управление иконками"));
    EXPECT_EQ(library->spGroups->recordCount(), 3);
    // The first category "Объекты" holds the five pictures of the demo's base types.
    EXPECT_EQ(library->spGroups->fieldByName(u"GroupName")->asString(), QStringLiteral("Объекты"));
    EXPECT_EQ(library->spIcons->recordCount(), 5);
    library->spIcons->setRecNo(3);
    QCoreApplication::processEvents();
    ASSERT_NE(library->PreviewReal->pixmap().isNull(), true);
    EXPECT_EQ(library->PreviewReal->pixmap().size(), QSize(32, 32));
    library->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(qvtest::saveScreenshot(form, QStringLiteral("demo_iconset")).isEmpty());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
}

namespace {

// How often each action ran.
struct DemoIconsRuns {
    QMap<QAction *, int> runs;
    void watch(QAction *action)
    {
        QObject::connect(action, &QAction::triggered, [this, action] { ++runs[action]; });
    }
};

} // namespace

// With the main window around the library: F5 and Ctrl+Del in the icon grid run the library's own
// "Обновить" and "Удалить", not the main window's actions on the same keys (which follow the focused grid).
// F6 in the category tree (the main window's "Добавить запись", the library has no F6 of its own), and
// that entry chosen from the main window, make a sibling of the current category.
TEST_F(DemoIcons, TheLibrarysKeysWorkBesideTheMainWindowsAndNewCategoriesAreSiblings)
{
    auto *library = qobject_cast<TfmIconSet *>(
        OpenFromDemoMenu(*form, QStringLiteral("Управление иконками"), TfmIconSet::staticMetaObject));
    ASSERT_NE(library, nullptr);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form, qvtest::HangLimitMs));
    DemoIconsRuns watched;
    TMainActions *main = form->Actions;
    for (QAction *a : {library->aRefresh, library->aDelete, static_cast<QAction *>(main->RefreshDataSet1),
                       static_cast<QAction *>(main->ADODeleteDataset1), static_cast<QAction *>(main->ADOInsertDataset1),
                       static_cast<QAction *>(main->PostDataSet1)})
        watched.watch(a);

    QTreeView *icons = library->Grid->view();
    icons->setFocus();
    QCoreApplication::processEvents();
    const int iconCount = library->spIcons->recordCount();
    ASSERT_GT(iconCount, 0);
    main->RefreshDataSet1->Update();
    EXPECT_TRUE(main->RefreshDataSet1->isEnabled()) << "the main window's F5 follows the icon grid";
    QTest::keyClick(icons, Qt::Key_F5);
    EXPECT_EQ(watched.runs.value(library->aRefresh), 1);
    EXPECT_EQ(watched.runs.value(main->RefreshDataSet1), 0);
    QTest::keyClick(icons, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(watched.runs.value(library->aDelete), 1);
    EXPECT_EQ(watched.runs.value(main->ADODeleteDataset1), 0);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Удалить запись?")});
    EXPECT_EQ(library->spIcons->recordCount(), iconCount) << "answered \"Нет\"";

    // F6 on "Администрирование" (under "Меню"): the new category goes under "Меню" as well.
    QTreeView *categories = library->Tree->view();
    categories->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(library->spGroups->locate(QStringLiteral("GroupName"), QStringLiteral("Администрирование")));
    const QVariant menu = library->spGroups->fieldByName(u"IdParent")->value();
    ASSERT_EQ(menu.toInt(), 2);
    categories->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(categories, Qt::Key_F6);
    EXPECT_EQ(watched.runs.value(main->ADOInsertDataset1), 1);
    ASSERT_EQ(library->spGroups->state(), qv::data::DataSetState::Insert);
    EXPECT_EQ(library->spGroups->fieldByName(u"IdParent")->value().toInt(), 2);
    library->spGroups->fieldByName(u"GroupName")->setValue(QStringLiteral("Сервис"));
    categories->setFocus();
    QTest::keyClick(categories, Qt::Key_F2);
    EXPECT_EQ(watched.runs.value(main->PostDataSet1), 1);
    EXPECT_EQ(
        DemoValue(*form->MainConn, QStringLiteral("select IdParent from vw_APP_IconGroups where GroupName = 'Сервис'"))
            .toInt(),
        2);

    // "Добавить запись" of the main window on the top category "Объекты": a new top category (not under
    // "Меню", where the previous one went).
    categories->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(library->spGroups->locate(QStringLiteral("GroupName"), QStringLiteral("Объекты")));
    const QVariant top = library->spGroups->fieldByName(u"IdParent")->value();
    main->ADOInsertDataset1->Update();
    ASSERT_TRUE(main->ADOInsertDataset1->isEnabled());
    main->ADOInsertDataset1->trigger();
    ASSERT_EQ(library->spGroups->state(), qv::data::DataSetState::Insert);
    EXPECT_EQ(library->spGroups->fieldByName(u"IdParent")->value().toString(), top.toString());
    EXPECT_NE(library->spGroups->fieldByName(u"IdParent")->value().toString(), QStringLiteral("2"));
    library->spGroups->cancel();
}

// An error report written while the library is open names it among the main window's MDI children by its
// own name, class and caption, and writes its time as one number with the interface's decimal comma.
TEST_F(DemoIcons, AnErrorReportNamesTheOpenLibraryWindow)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto *library = qobject_cast<TfmIconSet *>(
        OpenFromDemoMenu(*form, QStringLiteral("Управление иконками"), TfmIconSet::staticMetaObject));
    ASSERT_NE(library, nullptr);
    form->MdiArea->setActiveSubWindow(library);

    TExceptionReportInput input;
    input.Moment = QDateTime(QDate(2026, 5, 4), QTime(12, 0));
    const QByteArray report = WriteExceptionReport(qv::Exception(QStringLiteral("Сбой")), input);
    QLocale::setDefault(previous);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(qv::fromCp1251(report)));
    const QDomElement mdi = doc.documentElement().firstChildElement(QStringLiteral("application"))
                                .firstChildElement(QStringLiteral("forms"))
                                .firstChildElement(QStringLiteral("mdi"));
    ASSERT_FALSE(mdi.isNull());
    const QDomElement child = mdi.firstChildElement();
    EXPECT_EQ(child.tagName(), QStringLiteral("fmIconSet"));
    EXPECT_EQ(child.attribute(QStringLiteral("class")), QStringLiteral("TfmIconSet"));
    EXPECT_EQ(child.attribute(QStringLiteral("caption")), QStringLiteral("Управление иконками"));
    EXPECT_EQ(child.attribute(QStringLiteral("active")), QStringLiteral("1"));
    const QString datetime =
        doc.documentElement().firstChildElement(QStringLiteral("exception")).firstChildElement(QStringLiteral("datetime")).text();
    EXPECT_EQ(datetime, QStringLiteral("46146,5"));
}

// A category left without a name is refused in the user's words before the server sees it; the new row
// stays for the name, and "Отменить" takes it away, wherever the focus went with the box.
TEST_F(DemoIcons, ANamelessCategoryIsRefusedInTheUsersWords)
{
    auto *library = qobject_cast<TfmIconSet *>(
        OpenFromDemoMenu(*form, QStringLiteral("Управление иконками"), TfmIconSet::staticMetaObject));
    ASSERT_NE(library, nullptr);
    library->showMaximized();
    QTreeView *categories = library->Tree->view();
    categories->setFocus();
    QCoreApplication::processEvents();
    const int before = library->spGroups->recordCount();

    QTest::mouseClick(library->ToolBar->widgetForAction(library->aInsert), Qt::LeftButton);
    ASSERT_EQ(library->spGroups->state(), qv::data::DataSetState::Insert);
    QTest::mouseClick(library->ToolBar->widgetForAction(library->aPost), Qt::LeftButton);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Поле 'Категория' должно иметь значение")});
    EXPECT_EQ(library->spGroups->state(), qv::data::DataSetState::Insert);
    qvtest::saveScreenshot(form, QStringLiteral("demo_iconset_nameless"));

    // The box took the focus with it: "Отменить" still cancels the new category.
    form->MdiArea->setFocus();
    QCoreApplication::processEvents();
    QTest::mouseClick(library->ToolBar->widgetForAction(library->aCancel), Qt::LeftButton);
    EXPECT_EQ(library->spGroups->state(), qv::data::DataSetState::Browse);
    EXPECT_EQ(library->spGroups->recordCount(), before);
    EXPECT_EQ(DemoValue(*form->MainConn, QStringLiteral("select count(*) from vw_APP_IconGroups")).toInt(), before);
}
