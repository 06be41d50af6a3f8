// The main window after a login to the demo information space: its menu, toolbar and status bar, with a
// screenshot of the window and its open menu. The demo menu names window classes that later parts of
// the program bring; here four of them are registered with stand-in windows, the others stay disabled.

#include "platform/data/connection/connection.h"
#include "platform/registry/registry.h"
#include "qel_common/connect/connectionconfigs.h"
#include "qel_common/connect/tconnectconfiglist.h"
#include "qel_common/connect/tfmsqllogin.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/main/formregistry.h"
#include "shell/main/shelltexts.h"
#include "shell/main/tdatabasemenu.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tfmmdiowner.h"
#include "shell/main/tmainform.h"
#include "shell/main/tmenubutton.h"

#include "demologin.h"
#include "qvtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window standing in for a class that a later part of the program brings.
class TfmStandIn : public TfmMDIOwner {
public:
    explicit TfmStandIn(const QString &what)
    {
        setObjectName(QStringLiteral("fmStandIn"));
        auto *layout = new QVBoxLayout(ClientArea);
        auto *label = new QLabel(what, ClientArea);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
};

void registerStandIns()
{
    const struct {
        const char *name;
        const char *description;
    } classes[] = {{"TfmMetaData", "Список экземпляров"},
                   {"TfmSchedule", "Календарь"},
                   {"TfmRepset", "Настройка отчетов"},
                   {"TfmBrowser", "Интернет навигатор"}};
    for (const auto &c : classes) {
        const QString description = QString::fromUtf8(c.description);
        const QString name = QString::fromLatin1(c.name);
        RegisterForm(TFormClass{name,
                                [description, name] {
                                    return new TfmStandIn(
                                        QStringLiteral("%1 (%2): окно-заместитель теста оболочки").arg(description, name));
                                }},
                     description);
    }
}

} // namespace

TEST(DemoScreen, TheMainWindowAfterLoginWithTheDemoContent)
{
    registerStandIns();
    SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
        ADD_FAILURE() << text.toStdString();
        return int(mrYes);
    });
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1280, 800);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());

    QStringList top;
    for (QAction *a : form.menuBar()->actions())
        top << a->text();
    EXPECT_EQ(top, (QStringList{"&Подключение", "Информационное пространство", "Администрирование", "Отчёты",
                                "Справка", "&Окно", "Локальные настройки", "&?"}));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quorvane — демонстрационное пространство"));
    // The auto-start entry "Статьи" is open.
    ASSERT_EQ(form.MdiArea->subWindowList().size(), 1);
    EXPECT_EQ(form.MdiArea->subWindowList().first()->windowTitle(), QStringLiteral("Статьи"));
    EXPECT_TRUE(form.bData->isVisibleTo(&form));

    QCoreApplication::processEvents();
    // The window with the menu "Информационное пространство" dropped down.
    QAction *space = form.menuBar()->actions().at(1);
    QMenu *menu = space->menu();
    ASSERT_NE(menu, nullptr);
    const QRect item = form.menuBar()->actionGeometry(space);
    const QPoint at = form.menuBar()->mapTo(&form, item.bottomLeft());
    menu->popup(form.mapToGlobal(at));
    QCoreApplication::processEvents();
    menu->setActiveAction(menu->actions().value(1));
    QCoreApplication::processEvents();
    QPixmap picture = form.grab();
    {
        QPainter p(&picture);
        p.drawPixmap(at, menu->grab());
    }
    menu->hide();
    QLabel shot;
    shot.setPixmap(picture);
    shot.resize(picture.size());
    const QString path = qvtest::saveScreenshot(&shot, QStringLiteral("shell_main_window_demo"));
    EXPECT_TRUE(QFile::exists(path));

    // The administration menu with its submenu "Метаданные": the windows of classes that no part of the
    // program registered yet are shown like the others (a click on one does nothing).
    QAction *admin = form.menuBar()->actions().at(2);
    QMenu *adminMenu = admin->menu();
    ASSERT_NE(adminMenu, nullptr);
    const QPoint adminAt = form.menuBar()->mapTo(&form, form.menuBar()->actionGeometry(admin).bottomLeft());
    adminMenu->popup(form.mapToGlobal(adminAt));
    QCoreApplication::processEvents();
    QAction *metadata = adminMenu->actions().value(0);
    ASSERT_NE(metadata->menu(), nullptr);
    EXPECT_EQ(metadata->text(), QStringLiteral("Метаданные"));
    for (QAction *a : adminMenu->actions()) {
        if (a->menu() == nullptr) {
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        }
    }
    adminMenu->setActiveAction(metadata);
    QMenu *sub = metadata->menu();
    const QPoint subAt = adminAt + adminMenu->actionGeometry(metadata).topRight() + QPoint(-2, 0);
    sub->popup(form.mapToGlobal(subAt));
    QCoreApplication::processEvents();
    QPixmap adminPicture = form.grab();
    {
        QPainter p(&adminPicture);
        p.drawPixmap(adminAt, adminMenu->grab());
        p.drawPixmap(subAt, sub->grab());
    }
    sub->hide();
    adminMenu->hide();
    shot.setPixmap(adminPicture);
    qvtest::saveScreenshot(&shot, QStringLiteral("shell_main_window_demo_admin"));
    SetMessageBoxHandler({});
}
