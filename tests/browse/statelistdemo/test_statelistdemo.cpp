// The demo's "Состояния объектов": after a login to the demo information space the entry of the
// "Администрирование" menu opens the state list with the demo's states and their pictures; the versions
// and the related objects of a listed instance open from it.

#include "browse/browselibrary.h"
#include "browse/tfmstatelist.h"
#include "browse/tinstancelistops.h"
#include "platform/grid/dbgrid.h"
#include "platform/grid/gridcolumn.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/tdm.h"
#include "shell/tmainform.h"

#include "demologin.h"
#include "qvtest.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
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
        QTimer::singleShot(100, [&dialogs] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                dialogs << w->windowTitle();
                w->close();
            }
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
