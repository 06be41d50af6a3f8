// The demo's "Состояния объектов": after a login to the demo information space the entry of the
// "Администрирование" menu opens the state list with the demo's states and their pictures; the versions
// and the related objects of a listed instance open from it; the grids' context menus of the list and of
// the related objects.

#include "browse/browselibrary.h"
#include "browse/tfmdepends.h"
#include "browse/tfmstatelist.h"
#include "browse/tinstancelistops.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/gridactions/output/tdxcontrolprint.h"
#include "qel_common/gridactions/output/tdxcontrolpreview.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/gridactions/search/tdxdbgridsearchdlg.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "qvtest.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

TEST(DemoStateList, TheMenuEntryOpensTheListAndItsDialogs)
{
    RegisterBrowseLibrary();
    QStringList infos;
    SetMessageBoxHandler([&](MessageBoxKind kind, const QString &text, const QString &) {
        if (kind == MessageBoxKind::Information)
            infos << text;
        else
            ADD_FAILURE() << text.toStdString();
        return int(mrNo);
    });
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1280, 800);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());

    auto *window = qobject_cast<TfmStateList *>(
        OpenFromDemoMenu(form, QStringLiteral("Состояния объектов"), TfmStateList::staticMetaObject));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Состояния объектов"));
    // Every demo state has a picture: the status actions and the status column show them.
    ASSERT_EQ(window->Ops->StatusActions.size(), 5);
    for (QAction *a : window->Ops->StatusActions)
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    EXPECT_GE(window->StatusColumn->imageIndexOf(0), 0);

    // The published articles, grouped by type; the current one opens its versions and related objects.
    ASSERT_TRUE(window->State->locate(QStringLiteral("InstanceStatus"), 0));
    window->cbStateCloseUp();
    ASSERT_GT(window->spRight->recordCount(), 0);
    EXPECT_EQ(window->iCount->text(), QStringLiteral("Объектов: %1").arg(window->spRight->recordCount()));
    ASSERT_TRUE(window->spRight->locate(QStringLiteral("IdInstance"), 7));
    window->UpdateActions();
    window->resize(1180, 520);
    EXPECT_EQ(window->iStatus->text(), QStringLiteral("Состояние: Опубликован"));
    qvtest::saveScreenshot(&form, QStringLiteral("browse_statelist_demo"));

    QStringList dialogs;
    auto closeNextModal = [&dialogs] {
        qvtest::whenModalShown([&dialogs](QWidget *w) {
            dialogs << w->windowTitle();
            w->close();
        });
    };
    ASSERT_TRUE(window->Actions.aVers->isEnabled());
    closeNextModal();
    window->Actions.aVers->trigger();
    closeNextModal();
    window->Actions.aDepend->trigger();
    EXPECT_EQ(dialogs.value(0), QStringLiteral("Версии объекта \"Запуск нового спутника связи\""));
    EXPECT_EQ(dialogs.value(1), QStringLiteral("Связанные объекты"));
    EXPECT_TRUE(infos.isEmpty()) << infos.join(u'\n').toStdString();
    window->close();
}

namespace {

// The entries of the menu that a right click on the grid's rows pops up (separators left out).
QStringList gridPopup(qv::grid::DBGrid *grid)
{
    QStringList entries;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shown = true;
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->isVisible())
                    entries << a->text();
            menu->close();
        }
    });
    QWidget *viewport = grid->view()->viewport();
    const QPoint at(40, 8);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    EXPECT_TRUE(shown) << "no menu popped up";
    return entries;
}

// Refresh, save grid, delete, search, print preview, print and open, as the main window names them.
QStringList expectedPopup(const InstanceListGrid::TRowActions &actions)
{
    const TMainActions *main = MainForm->Actions;
    return {main->RefreshDataSet1->text(), main->dxDBGridSave1->text(),   actions.aDelete->text(),
            main->dxDBGridSearchDlg1->text(), main->dxDBGridPreview1->text(), main->dxDBGridPrint1->text(),
            actions.aProp->text()};
}

} // namespace

TEST(DemoStateList, TheGridsOfTheListAndOfTheRelatedObjectsHaveTheirFullPopups)
{
    RegisterBrowseLibrary();
    SetMessageBoxHandler([&](MessageBoxKind, const QString &text, const QString &) {
        ADD_FAILURE() << text.toStdString();
        return int(mrNo);
    });
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1280, 800);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());
    auto *window = qobject_cast<TfmStateList *>(
        OpenFromDemoMenu(form, QStringLiteral("Состояния объектов"), TfmStateList::staticMetaObject));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->State->locate(QStringLiteral("InstanceStatus"), 0));
    window->cbStateCloseUp();
    ASSERT_TRUE(window->spRight->locate(QStringLiteral("IdInstance"), 7));
    QApplication::processEvents();
    const QStringList expected = expectedPopup(window->Actions);
    ASSERT_EQ(expected.size(), 7);
    EXPECT_EQ(gridPopup(window->dxDBGrid1), expected);

    // The related objects of the article: each of the window's grids has the same menu.
    QStringList upper, lower;
    bool opened = false;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *depends = qobject_cast<TfmDepends *>(modal);
        if (depends) {
            opened = true;
            if (depends->dxDBGrid1->isVisible())
                upper = gridPopup(depends->dxDBGrid1);
            if (depends->dxDBGrid2->isVisible())
                lower = gridPopup(depends->dxDBGrid2);
            qvtest::saveScreenshot(depends, QStringLiteral("browse_statelist_depends"));
        }
        modal->close();
    });
    ASSERT_TRUE(window->Actions.aDepend->isEnabled());
    window->Actions.aDepend->trigger();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(!upper.isEmpty() || !lower.isEmpty());
    if (!upper.isEmpty()) {
        EXPECT_EQ(upper, expected);
    }
    if (!lower.isEmpty()) {
        EXPECT_EQ(lower, expected);
    }
    SetMessageBoxHandler({});
    window->close();
}
