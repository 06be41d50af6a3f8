// The demo's "Управление иконками": after a login to the demo information space the entry of the
// "Администрирование" menu opens the icon library with the demo's categories, their icons and the
// previews of the current icon; a screenshot of the main window with it.

#include "platform/data/connection.h"
#include "platform/grid/dbgrid.h"
#include "platform/grid/dbtreelist.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/tdm.h"
#include "shell/tfmiconset.h"
#include "shell/tmainform.h"

#include "demologin.h"
#include "qvtest.h"

#include <QCoreApplication>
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

} // namespace

TEST(DemoIcons, TheAdministrationMenuOpensTheLibrary)
{
    RegisterIconLibrary();
    SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
        ADD_FAILURE() << text.toStdString();
        return int(mrYes);
    });
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1100, 700);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());

    QAction *entry = demoIconsEntry(form.menuBar()->actions(), QStringLiteral("Управление иконками"),
                                    QStringLiteral("Администрирование"), false);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    QCoreApplication::processEvents();
    TfmIconSet *library = nullptr;
    for (QMdiSubWindow *w : form.MdiArea->subWindowList()) {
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
    EXPECT_FALSE(qvtest::saveScreenshot(&form, QStringLiteral("demo_iconset")).isEmpty());
    SetMessageBoxHandler(nullptr);
}
