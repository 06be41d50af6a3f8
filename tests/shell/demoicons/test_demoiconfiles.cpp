// Files from outside in the demo's "Управление иконками", reached as the user reaches them: the "..."
// button of an icon's picture cell, its "Загрузить..." (the file named in the open dialog) and "Добавить
// стандартные" with the folder tab "Каталог" of the picker "Выбор иконки". A folder chosen there and the
// picker cancelled or confirmed leaves the program running and its memory sound; a link to /dev/zero, a
// FIFO, a file that is no picture and a picture too large to decode are refused with a message that names
// the file (the icon stays as it was) or, in a folder, left out, and none of them is opened in a way that
// blocks.

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/picturecolumn.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/admin/tfmiconload.h"
#include "shell/admin/tfmiconset.h"
#include "shell/main/tmainform.h"

#include "boxanswers.h"
#include "demologin.h"
#include "demomainwindow.h"
#include "gridcell.h"
#include "hostilefiles.h"
#include "qstringprint.h"
#include "qvtest.h"
#include "watchdog.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class DemoIconFiles : public qvtest::DemoMainWindowTest {
protected:
    DemoIconFiles() : DemoMainWindowTest(QSize(1100, 700)) {}
    void SetUp() override
    {
        RegisterIconLibrary();
        DemoMainWindowTest::SetUp();
    }

    static void settle(int rounds = 5)
    {
        for (int i = 0; i < rounds; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
    }
    // A click where a user clicks: on the window that holds the widget.
    static void click(QWidget *widget, QPoint at = QPoint(-1, -1))
    {
        if (at == QPoint(-1, -1))
            at = widget->rect().center();
        QWidget *window = widget->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, at));
    }

    // The library from "Администрирование", shown, on the category "Объекты".
    TfmIconSet *openLibrary()
    {
        auto *library = qobject_cast<TfmIconSet *>(
            OpenFromDemoMenu(*form, QStringLiteral("Управление иконками"), TfmIconSet::staticMetaObject));
        if (library == nullptr)
            return nullptr;
        library->showMaximized();
        settle();
        EXPECT_EQ(library->spGroups->fieldByName(u"GroupName")->asString(), QStringLiteral("Объекты"));
        return library;
    }
    QByteArray storedIcon(int id)
    {
        return DemoValue(*form->MainConn, QStringLiteral("select IconValue from vw_APP_Icons where IdIcon = :i"), {id})
            .toByteArray();
    }
    int iconCount() { return DemoValue(*form->MainConn, QStringLiteral("select count(*) from vw_APP_Icons")).toInt(); }

    // The "..." button of the picture cell of the icon in the row (display order), its cell made current and
    // its editor opened with Return.
    static QToolButton *pictureButton(TfmIconSet *library, int row)
    {
        qvtest::enterGridCell(library->Grid, row, QStringLiteral("IconValue"));
        settle();
        return library->Grid->view()->findChild<QToolButton *>(QStringLiteral("PictureButton"));
    }
    // The button clicked and the entry of the menu it opens clicked; what the entry runs has run when this
    // returns. The menu must outlive its own click: a menu freed while it still handles the click goes on
    // writing into freed memory (the heap is damaged and the program ends later, somewhere else).
    struct MenuChoice {
        bool chosen = false;
        bool clicking = false;
        bool freedInItsClick = false;
    };
    // With menuStaysActive the menu still counts as the active window when the entry's command runs, as
    // it does on a busy machine, where the platform's news that the closed menu lost the activation comes
    // after the command.
    static MenuChoice chooseFromMenu(QToolButton *button, const QString &entry, bool menuStaysActive = false)
    {
        const auto state = std::make_shared<MenuChoice>();
        auto *poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [state, poll, entry, menuStaysActive] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (menu == nullptr || !menu->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            QObject::connect(menu, &QObject::destroyed, [state] {
                if (state->clicking)
                    state->freedInItsClick = true;
            });
            for (QAction *a : menu->actions())
                if (a->text() == entry) {
                    state->chosen = true;
                    state->clicking = true;
                    // Sent to the menu itself, so that "clicking" ends when the menu's own handling does.
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    state->clicking = false;
                    if (menuStaysActive)
                        QApplication::setActiveWindow(menu);
                    return;
                }
            menu->close();
        });
        poll->start();
        click(button);
        settle(20);
        return *state;
    }

    // The picker's "Каталог" tab clicked, then the folder in its tree; waits until the folder's pictures
    // are listed (at least `expected` of them) or the folder has been read.
    static void chooseFolder(TfmIconLoad *picker, const QString &folder, int expected)
    {
        click(picker->TabControl, picker->TabControl->tabRect(TfmIconLoad::tabFolder).center());
        settle();
        // The model reads the folders above it in the background and sorts them as they come: the rows
        // move (and the index with them) until they are read.
        QTreeView *tree = picker->ShellTree;
        QModelIndex index;
        for (int i = 0; i < 200; ++i) {
            index = picker->ShellModel->index(folder);
            ASSERT_TRUE(index.isValid());
            tree->scrollTo(index);
            settle(2);
            index = picker->ShellModel->index(folder);
            const QRect place = tree->visualRect(index);
            if (place.isValid() && tree->viewport()->rect().contains(place.center()) &&
                tree->indexAt(place.center()) == index)
                break;
        }
        click(tree->viewport(), tree->visualRect(index).center());
        // Read once the choice has stayed a little; an empty folder shows nothing to wait for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return picker->ListView->count() >= expected; }, qvtest::HangLimitMs));
        QTest::qWait(500);
        settle();
        EXPECT_EQ(picker->Folder(), folder);
    }

    // The modal window as the picker; any other window is a failure and is closed (nullptr).
    static TfmIconLoad *pickerOf(QWidget *modal)
    {
        auto *picker = qobject_cast<TfmIconLoad *>(modal);
        if (picker == nullptr) {
            ADD_FAILURE() << "not the picker: " << modal->metaObject()->className();
            modal->close();
        }
        return picker;
    }
    // The picker left with "OK", the first picture it lists clicked before, or with "Отмена".
    static void leavePicker(TfmIconLoad *picker, bool confirm)
    {
        if (confirm && picker->ListView->count() > 0) {
            QListWidgetItem *item = picker->ListView->item(0);
            click(picker->ListView->viewport(), picker->ListView->visualItemRect(item).center());
            settle();
        }
        click(confirm ? picker->btnOK : picker->btnCancel);
    }

    // Two rounds on the picture button of the library's first icon, its cell's editor opened: round leaves
    // the picker with "Отмена", then with "OK" (confirm). A fatal failure ends the rounds.
    static void cancelThenOk(TfmIconSet *library, const std::function<void(QToolButton *button, bool confirm)> &round)
    {
        for (const bool confirm : {false, true}) {
            SCOPED_TRACE(confirm ? "OK" : "Отмена");
            QToolButton *button = pictureButton(library, 1);
            ASSERT_NE(button, nullptr);
            round(button, confirm);
            if (HasFatalFailure())
                return;
        }
    }
};

QByteArray iconFilesPng(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void iconFilesWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// A folder chosen in "Каталог" (one ordinary 40 x 30 PNG in it) and the picker closed with "Отмена" adds
// nothing and the program goes on (under AddressSanitizer without a report); the same folder chosen again
// with its picture selected and "OK" adds the picture as a new icon of the category.
TEST_F(DemoIconFiles, AFolderChosenInThePickerThenCancelOrOkLeavesTheProgramSound)
{
    qvtest::Watchdog watchdog(120);
    QTemporaryDir folder;
    iconFilesWrite(folder.filePath(QStringLiteral("a.png")), iconFilesPng(40, 30, qRgb(0, 120, 255)));
    TfmIconSet *library = openLibrary();
    ASSERT_NE(library, nullptr);
    const int before = iconCount();

    ASSERT_NO_FATAL_FAILURE(cancelThenOk(library, [&](QToolButton *button, bool confirm) {
        bool shown = false;
        QStringList listed;
        qvtest::whenModalShown([&](QWidget *modal) {
            auto *picker = pickerOf(modal);
            if (picker == nullptr)
                return;
            shown = true;
            chooseFolder(picker, folder.path(), 1);
            listed = picker->Captions();
            leavePicker(picker, confirm);
        });
        const MenuChoice choice = chooseFromMenu(button, QStringLiteral("Добавить стандартные"));
        ASSERT_TRUE(choice.chosen);
        EXPECT_FALSE(choice.freedInItsClick) << "the menu was freed while it handled its click";
        EXPECT_TRUE(shown);
        EXPECT_EQ(listed, QStringList{QStringLiteral("a.png")});
        EXPECT_EQ(library->spIcons->state(), qv::data::DataSetState::Browse);
        EXPECT_EQ(iconCount(), before + (confirm ? 1 : 0));
        // The program goes on working with the library after the picker has gone.
        library->aRefresh->trigger();
        settle(20);
    }));
    const QImage added = QImage::fromData(
        DemoValue(*form->MainConn,
                  QStringLiteral("select IconValue from vw_APP_Icons order by IdIcon desc offset 0 rows "
                                 "fetch next 1 rows only"))
            .toByteArray());
    ASSERT_FALSE(added.isNull());
    EXPECT_EQ(added.size(), QSize(16, 16));
    EXPECT_EQ(added.pixel(8, 8) | 0xFF000000u, qRgb(0, 120, 255));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
}

// "Загрузить..." of an icon's picture cell with a file that is no picture: a link to /dev/zero, a FIFO, a
// text file and a PNG too large to decode are each refused with one message that names the file and the
// reason, without blocking and without reading the device; the icon stays as it was and its row is not
// put into edit. A picture file is taken.
TEST_F(DemoIconFiles, ALoadedFileThatIsNoPictureIsNamedAndTheIconStaysAsItWas)
{
    qvtest::Watchdog watchdog(120);
    QTemporaryDir dir;
    const QString zero = dir.filePath(QStringLiteral("zero.bmp"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    qvtest::WatchedFifo fifo(dir.filePath(QStringLiteral("fifo.bmp")));
    ASSERT_TRUE(fifo.made());
    const QString text = dir.filePath(QStringLiteral("text.bmp"));
    iconFilesWrite(text, "not a picture at all");
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    iconFilesWrite(huge, qvtest::hugePng());
    const QString good = dir.filePath(QStringLiteral("good.png"));
    iconFilesWrite(good, iconFilesPng(24, 24, qRgb(200, 10, 10)));

    TfmIconSet *library = openLibrary();
    ASSERT_NE(library, nullptr);
    QString chosen;
    library->GridIconValue->OnAskOpenFile = [&chosen](const QString &, const QString &) { return chosen; };
    const struct {
        const char *name;
        QString path;
        QString reason;
    } cases[] = {
        {"a link to /dev/zero", zero, QStringLiteral("это не обычный файл")},
        {"a FIFO", dir.filePath(QStringLiteral("fifo.bmp")), QStringLiteral("это не обычный файл")},
        {"a text file", text, QStringLiteral("файл не содержит изображения известного формата")},
        {"a PNG of 30000 x 30000 points", huge, QStringLiteral("изображение 30000 × 30000 точек слишком велико")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        QToolButton *button = pictureButton(library, 1);
        ASSERT_NE(button, nullptr);
        const int id = library->spIcons->fieldByName(u"IdIcon")->asInteger();
        const QByteArray before = library->spIcons->fieldByName(u"IconValue")->value().toByteArray();
        ASSERT_FALSE(before.isEmpty());
        chosen = c.path;
        {
            // A read of /dev/zero ends in an allocation failure instead of taking the machine's memory.
            qvtest::MemoryCap cap;
            ASSERT_TRUE(chooseFromMenu(button, QStringLiteral("Загрузить...")).chosen);
        }
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.texts.first().contains(c.path)) << boxes.texts.first().toStdString();
        EXPECT_TRUE(boxes.texts.first().contains(c.reason)) << boxes.texts.first().toStdString();
        EXPECT_EQ(library->spIcons->state(), qv::data::DataSetState::Browse);
        EXPECT_EQ(library->spIcons->fieldByName(u"IdIcon")->asInteger(), id);
        EXPECT_EQ(library->spIcons->fieldByName(u"IconValue")->value().toByteArray(), before);
        EXPECT_EQ(storedIcon(id), before);
    }
    EXPECT_EQ(fifo.opened(), 0) << "the FIFO was opened for reading";

    // A picture file is taken as it is, the row left in edit for "Сохранить".
    boxes.texts.clear();
    QToolButton *button = pictureButton(library, 1);
    ASSERT_NE(button, nullptr);
    chosen = good;
    ASSERT_TRUE(chooseFromMenu(button, QStringLiteral("Загрузить...")).chosen);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(library->spIcons->state(), qv::data::DataSetState::Edit);
    EXPECT_EQ(library->spIcons->fieldByName(u"IconValue")->value().toByteArray(),
              iconFilesPng(24, 24, qRgb(200, 10, 10)));
    library->spIcons->cancel();
}

// The picker's "Каталог" reads only the regular files of a folder: of a picture, a FIFO, a link to
// /dev/zero, a text file and a PNG too large to decode only the picture is listed, quickly and without
// opening the FIFO. Moving through the folder tree with the keys reads only the folder the user stays on,
// not a folder passed on the way (here one holding a FIFO).
TEST_F(DemoIconFiles, ThePickersFolderTabReadsOnlyRegularFilesOfTheFolderTheUserStaysOn)
{
    qvtest::Watchdog watchdog(120);
    QTemporaryDir dir;
    const QString hostile = dir.filePath(QStringLiteral("hostile"));
    ASSERT_TRUE(QDir().mkpath(hostile));
    iconFilesWrite(hostile + QStringLiteral("/a_good.png"), iconFilesPng(40, 30, qRgb(0, 200, 0)));
    qvtest::WatchedFifo fifo(hostile + QStringLiteral("/b_fifo.png"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), hostile + QStringLiteral("/c_zero.png")));
    iconFilesWrite(hostile + QStringLiteral("/d_text.png"), "not a picture at all");
    iconFilesWrite(hostile + QStringLiteral("/e_huge.png"), qvtest::hugePng());
    // Folders passed with the keys: "1_passed" holds a FIFO, "2_stayed" a picture.
    const QString tree = dir.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/1_passed")));
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/2_stayed")));
    qvtest::WatchedFifo passed(tree + QStringLiteral("/1_passed/x.png"));
    ASSERT_TRUE(passed.made());
    iconFilesWrite(tree + QStringLiteral("/2_stayed/y.png"), iconFilesPng(16, 16, qRgb(1, 2, 3)));

    TfmIconSet *library = openLibrary();
    ASSERT_NE(library, nullptr);
    QToolButton *button = pictureButton(library, 1);
    ASSERT_NE(button, nullptr);
    QStringList listed;
    QStringList afterKeys;
    qint64 readIn = -1;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *picker = pickerOf(modal);
        if (picker == nullptr)
            return;
        QElapsedTimer took;
        took.start();
        qvtest::MemoryCap cap;
        chooseFolder(picker, hostile, 1);
        readIn = took.elapsed();
        listed = picker->Captions();
        qvtest::saveScreenshot(picker, QStringLiteral("demoicons_folder_hostile"));

        chooseFolder(picker, tree, 0);
        QTreeView *view = picker->ShellTree;
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Right); // opens "tree"
        // The model reads the folder's subfolders in the background: the keys go once the view shows both
        // in their order.
        const auto shown = [&] {
            const QModelIndex first = picker->ShellModel->index(tree + QStringLiteral("/1_passed"));
            const QModelIndex second = picker->ShellModel->index(tree + QStringLiteral("/2_stayed"));
            return first.isValid() && second.isValid() && view->indexBelow(view->currentIndex()) == first &&
                   view->indexBelow(first) == second;
        };
        EXPECT_TRUE(QTest::qWaitFor(shown, qvtest::HangLimitMs)) << "the folder's subfolders are not shown";
        QTest::keyClick(view, Qt::Key_Down); // "1_passed"
        QTest::keyClick(view, Qt::Key_Down); // "2_stayed"
        EXPECT_TRUE(QTest::qWaitFor([&] { return picker->ListView->count() >= 1; }, qvtest::HangLimitMs));
        settle();
        EXPECT_EQ(picker->Folder(), tree + QStringLiteral("/2_stayed"));
        afterKeys = picker->Captions();
        click(picker->btnCancel);
    });
    ASSERT_TRUE(chooseFromMenu(button, QStringLiteral("Добавить стандартные")).chosen);
    EXPECT_EQ(listed, QStringList{QStringLiteral("a_good.png")});
    EXPECT_LT(readIn, 20000) << "the folder took " << readIn << " ms";
    EXPECT_EQ(fifo.opened(), 0) << "the folder's FIFO was opened for reading";
    EXPECT_EQ(afterKeys, QStringList{QStringLiteral("y.png")});
    EXPECT_EQ(passed.opened(), 0) << "the folder passed with the keys was read";
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
}

// The picker of the picture cell's "Добавить стандартные" outlives the cell's editor, also when the editor's
// menu still counts as the active window as the picker opens (a busy machine). The cell's edit ends while
// the picker is open (as when the picker takes the focus from the cell; here it ends every time): the view
// frees the editor, with its button and menu, by a deferred delete that the picker's loop runs. The picker
// stays open, "Отмена" adds nothing, and a picture chosen with "OK" is added as a new icon.
TEST_F(DemoIconFiles, TheCellEditorFreedWhileThePickerIsOpenLeavesThePickerWorking)
{
    qvtest::Watchdog watchdog(180);
    TfmIconSet *library = openLibrary();
    ASSERT_NE(library, nullptr);
    const int before = iconCount();

    ASSERT_NO_FATAL_FAILURE(cancelThenOk(library, [&](QToolButton *button, bool confirm) {
        const QPointer<QWidget> editor = button->parentWidget();
        ASSERT_FALSE(editor.isNull());
        bool editorFreed = false;
        bool pickerLived = false;
        qvtest::whenModalShown([&](QWidget *modal) {
            const QPointer<TfmIconLoad> picker = pickerOf(modal);
            if (picker.isNull())
                return;
            QAbstractItemView *view = library->Grid->view();
            emit view->itemDelegate()->closeEditor(editor.data(), QAbstractItemDelegate::NoHint);
            // The rest runs from the picker's loop, once the deferred delete has run there.
            auto *poll = new QTimer(qApp);
            poll->setInterval(10);
            auto waited = std::make_shared<QElapsedTimer>();
            waited->start();
            QObject::connect(poll, &QTimer::timeout, [&, picker, poll, waited] {
                if (!editor.isNull() && waited->elapsed() < 60000)
                    return;
                poll->stop();
                poll->deleteLater();
                editorFreed = editor.isNull();
                pickerLived = !picker.isNull();
                if (picker.isNull())
                    return;
                leavePicker(picker, confirm);
            });
            poll->start();
        }, 60000);
        ASSERT_TRUE(chooseFromMenu(button, QStringLiteral("Добавить стандартные"), true).chosen);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 60000));
        EXPECT_TRUE(editorFreed) << "the cell's editor was not freed while the picker was open";
        EXPECT_TRUE(pickerLived) << "the picker was freed with the cell's editor";
        EXPECT_EQ(library->spIcons->state(), qv::data::DataSetState::Browse);
        EXPECT_EQ(iconCount(), before + (confirm ? 1 : 0));
    }));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
}
