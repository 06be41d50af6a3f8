// Files named on the demo's cards, as the user names them: the picture card's "Загрузить изображение"
// (the first button of its picture) with files that are no picture, every other command of the cards that
// reads a named file (or a folder) with files that are no regular file or are too large, and the author
// card's "Открыть" of a binary value whose stored name is too long for a file name.

#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/extra/tzrblobcontrol.h"
#include "cards/extra/zrextctrls.h"
#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/zrdesktop.h"
#include "cards/pictures/imagecontrols.h"
#include "cards/pictures/tqelsimpleimage.h"
#include "cards/pictures/tzrsimplegraphiccontrol.h"
#include "cards/related/tzrderivedfilecontrol.h"
#include "cards/related/zrdrctrl.h"
#include "cards/standard/tzrmemocontrol.h"
#include "cards/extra/zrsynctrl.h"
#include "qel_common/codeeditor/tqelsynedit.h"
#include "qel_common/editors/tqelbuttonedit.h"
#include "shell/main/tmainform.h"

#include "cardvariable.h"
#include "democards.h"
#include "filedialog.h"
#include "hostilefiles.h"
#include "qstringprint.h"
#include "qvtest.h"
#include "watchdog.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

void cardFilesFlush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A click where a user clicks: on the window that holds the widget.
void cardFilesClick(QWidget *widget)
{
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
    QCoreApplication::processEvents();
}

void cardFilesWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

using CardDemo = DemoCardsTest;

// "Загрузить изображение" on the picture card "Ёлка (GIF)" with a FIFO, a link to /dev/zero, a text file
// and a PNG too large to decode: each is refused with one message naming the file, without blocking and
// without reading the device; the card's picture stays as loaded and unmodified. A picture file is taken.
TEST_F(CardDemo, APictureFileThatIsNoPictureIsRefusedOnThePictureCard)
{
    qvtest::Watchdog watchdog(120);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RegisterImageControls();
    RegisterDerivedLinkControls();
    QStringList &boxes = this->boxes.texts;
    qv::data::Connection &db = *form->MainConn;
    const int type = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardPicture'").toInt();
    const int id = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Ёлка (GIF)'").toInt();
    ASSERT_GT(id, 0);
    TfrmInstanceCard *card = nullptr;
    const qvtest::CardVariableScope cardScope(card);
    ASSERT_EQ(OpenInstanceCard(
                  id, type, false, [](bool, bool) { return true; }, nullptr, &card),
              id);
    ASSERT_NE(card, nullptr);
    auto *control =
        qobject_cast<TZRSimpleGraphicControl *>(card->FindAttribControl(QStringLiteral("CardPicture.Image"), false));
    ASSERT_NE(control, nullptr);
    TQELSimpleImage *image = control->Image();
    QWidget *load = image->ToolBar()->widgetForAction(image->Action(QStringLiteral("aOpen")));
    ASSERT_NE(load, nullptr);
    const QByteArray loaded = image->ImageData();
    ASSERT_FALSE(loaded.isEmpty());

    const QString fifoPath = dir.filePath(QStringLiteral("b_fifo.png"));
    qvtest::WatchedFifo fifo(fifoPath);
    ASSERT_TRUE(fifo.made());
    const QString zero = dir.filePath(QStringLiteral("c_zero.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString text = dir.filePath(QStringLiteral("d_text.png"));
    cardFilesWrite(text, "not a picture at all");
    const QString huge = dir.filePath(QStringLiteral("e_huge.png"));
    cardFilesWrite(huge, qvtest::hugePng());
    QString chosen;
    image->PromptOpenFile = [&chosen](const QString &, const QString &) { return chosen; };
    const struct {
        const char *name;
        QString path;
        QString reason;
    } cases[] = {
        {"a FIFO", fifoPath, QStringLiteral("это не обычный файл")},
        {"a link to /dev/zero", zero, QStringLiteral("это не обычный файл")},
        {"a text file", text, QStringLiteral("не содержит изображения известного формата")},
        {"a PNG of 30000 x 30000 points", huge, QStringLiteral("не содержит изображения известного формата")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        chosen = c.path;
        {
            qvtest::MemoryCap cap;
            cardFilesClick(load);
        }
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.first().contains(c.path)) << boxes.first().toStdString();
        EXPECT_TRUE(boxes.first().contains(c.reason)) << boxes.first().toStdString();
        EXPECT_EQ(image->ImageData(), loaded);
        EXPECT_FALSE(control->GetModified());
    }
    EXPECT_EQ(fifo.opened(), 0) << "the FIFO was opened for reading";

    // A picture file is taken.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    const QString good = dir.filePath(QStringLiteral("a_good.png"));
    ASSERT_TRUE(picture.save(good, "PNG"));
    boxes.clear();
    chosen = good;
    cardFilesClick(load);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(image->GetBitmap().size(), QSize(30, 20));
    EXPECT_TRUE(control->GetModified());
    image->PromptOpenFile = nullptr;
    card->aCancel->trigger();
    cardFilesFlush();
}

// Every command of the demo's cards that reads a file the user names, given a FIFO, a link to /dev/zero and a
// file one byte past the command's limit, each chosen in the command's own file dialog: the memo's
// "Открыть..." (Ctrl+O) on the author card, and on the card "Отчёт о статьях" the Flash control's "Загрузить"
// and the query editor's "Загрузить..." (Ctrl+O). Each file is refused at once with one message that names it
// and says why, the FIFO is never opened and nothing of the files reaches the card (the Flash control lets its
// movie go and the code editor empties before they read, as they always do). The album's "Открыть..." loads
// a folder holding the same three files and links to a folder beside it and to itself: the FIFO and the
// device are left out, the walk stays in the folder, the large file is refused by name and no photo is made.
TEST_F(CardDemo, EveryCardCommandThatReadsANamedFileRefusesAFifoADeviceAndAFileTooLarge)
{
    qvtest::Watchdog watchdog(240);
    RegisterCodeControls();
    RegisterExternalControls();
    RegisterDerivedLinkControls();
    QStringList &boxes = this->boxes.texts;
    TMainForm &form = *this->form;
    qv::data::Connection &db = *form.MainConn;
    const auto openCard = [&](const char *type, const char *name) {
        const int id = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = :n", {QString::fromUtf8(name)}).toInt();
        const int idType =
            DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = :a", {QString::fromLatin1(type)}).toInt();
        TfrmInstanceCard *card = nullptr;
        const qvtest::CardVariableScope cardScope(card);
        EXPECT_EQ(OpenInstanceCard(
                      id, idType, false, [](bool, bool) { return true; }, nullptr, &card),
                  id);
        cardFilesFlush();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        return card;
    };
    // The file chosen in the file dialog that command opens; the message boxes shown meanwhile.
    const auto chosenIn = [&boxes](const QString &path, const std::function<void()> &command) {
        boxes.clear();
        qvtest::whenModalShown([path](QWidget *modal) { qvtest::chooseFile(modal, path); });
        command();
        cardFilesFlush();
        return boxes.join(u'\n');
    };
    // Ctrl+O in the widget of the main window (a closed dialog leaves no window active offscreen).
    const auto keyIn = [&form](QWidget *widget) {
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_O, Qt::ControlModifier);
    };
    const qint64 megabytes = 1024 * 1024;
    const auto refused = [&](const char *suffix, qint64 limit, const std::function<void()> &command,
                             const std::function<void()> &unchanged) {
        QTemporaryDir files;
        const qvtest::HostileFiles hostile(files.path(), QString::fromLatin1(suffix), limit);
        qvtest::expectEachRefused(
            hostile, [&](const QString &path) { return chosenIn(path, command); }, unchanged);
    };

    {
        SCOPED_TRACE("the memo's Открыть...");
        TfrmInstanceCard *author = openCard("Author", "Иванова Мария Петровна");
        ASSERT_NE(author, nullptr);
        auto *bio = qobject_cast<TZRMemoControl *>(author->FindAttribControl(QStringLiteral("Author.Bio"), false));
        ASSERT_NE(bio, nullptr);
        // The memo's page shown, as a click on its tab shows it.
        for (QWidget *w = bio->Memo(); w != nullptr; w = w->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                tabs->setCurrentWidget(w);
        ASSERT_TRUE(bio->Memo()->isVisible());
        const QString text = bio->Memo()->toPlainText();
        refused(".txt", 16 * megabytes, [&] { keyIn(bio->Memo()); },
                [&] {
                    EXPECT_EQ(bio->Memo()->toPlainText(), text);
                    EXPECT_FALSE(bio->GetModified());
                });
        bio->Memo()->document()->setModified(false);
        author->aCancel->trigger();
        cardFilesFlush();
    }
    {
        TfrmInstanceCard *external = openCard("CardExternal", "Отчёт о статьях");
        ASSERT_NE(external, nullptr);
        auto *movie = qobject_cast<TZRFlashControl *>(external->FindAttribControl(QStringLiteral("CardExternal.Movie"), false));
        auto *query = qobject_cast<TZRSynControl *>(external->FindAttribControl(QStringLiteral("CardExternal.Query"), false));
        ASSERT_NE(movie, nullptr);
        ASSERT_NE(query, nullptr);
        QWidget *loadMovie = movie->Frame()->ToolBar()->widgetForAction(movie->Frame()->Action(QStringLiteral("FileOpen1")));
        ASSERT_NE(loadMovie, nullptr);
        {
            SCOPED_TRACE("the Flash control's Загрузить");
            refused(".swf", 1000 * megabytes, [&] { cardFilesClick(loadMovie); },
                    [&] {
                        EXPECT_EQ(movie->GetDataSize(), 0);
                        EXPECT_TRUE(movie->GetStringValue().isEmpty());
                    });
        }
        {
            SCOPED_TRACE("the query editor's Загрузить...");
            refused(".sql", 64 * megabytes, [&] { keyIn(query->Editor()->Editor); },
                    [&] { EXPECT_TRUE(query->Editor()->Editor->text().isEmpty()); });
        }
        external->aCancel->trigger();
        cardFilesFlush();
    }

    // The album's folder load.
    {
        SCOPED_TRACE("the album's Открыть...");
        TfrmInstanceCard *album = openCard("CardAlbum", "Летний альбом");
        ASSERT_NE(album, nullptr);
        auto *photos = qobject_cast<TZRDerivedFileControl *>(album->FindAttribControl(QStringLiteral("CardAlbum.Photos"), true));
        ASSERT_NE(photos, nullptr);
        const int linked = photos->GetCount();
        const QString countPhotos = QStringLiteral(
            "select count(*) from MD_Instances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType where t.BaseTypeAlias = 'CardPhoto'");
        const int stored = DemoValue(db, countPhotos).toInt();
        QTemporaryDir files;
        const QString folder = files.filePath(QStringLiteral("photos"));
        const QString beside = files.filePath(QStringLiteral("beside"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(beside));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(beside + QStringLiteral("/outside.jpg")));
        // Listed before the files: a link out of the folder and one that goes round.
        ASSERT_TRUE(QFile::link(beside, folder + QStringLiteral("/a_beside")));
        ASSERT_TRUE(QFile::link(folder, folder + QStringLiteral("/a_round")));
        const qvtest::HostileFiles hostile(folder, QStringLiteral(".jpg"), 1000 * megabytes, QStringLiteral("файл больше"),
                                           qvtest::HostileFiles::Together);
        ASSERT_TRUE(hostile.made());
        boxes.clear();
        QElapsedTimer took;
        took.start();
        qvtest::whenModalShown([folder](QWidget *modal) {
            qvtest::chooseFile(modal, folder);
            // The prefix asked next, taken as proposed.
            qvtest::whenModalShown([](QWidget *prefix) {
                QTest::keyClick(prefix->focusWidget() != nullptr ? prefix->focusWidget() : prefix, Qt::Key_Return);
            });
        });
        {
            qvtest::MemoryCap cap;
            cardFilesClick(photos->OpenButton());
            cardFilesFlush();
        }
        EXPECT_LT(took.elapsed(), 10000);
        const QString large = hostile.files()[2].path;
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.first().contains(large)) << boxes.first().toStdString();
        EXPECT_TRUE(boxes.first().contains(QStringLiteral("файл больше"))) << boxes.first().toStdString();
        EXPECT_EQ(hostile.fifoOpened(), 0) << "the FIFO was opened for reading";
        EXPECT_EQ(photos->GetCount(), linked);
        EXPECT_EQ(DemoValue(db, countPhotos).toInt(), stored) << "a photo was made";
        album->aCancel->trigger();
        cardFilesFlush();
    }
}

// "Открыть" of the author's photo when its file name (taken from "ФИО", as a layout that names the name's
// control has it) is longer than a file name may be: the working copy gets a shortened name with the
// same extension and is opened; the user is not told that a file does not exist.
TEST_F(CardDemo, OpenWithAStoredNameTooLongForAFileNameOpensAShortenedCopy)
{
    qvtest::Watchdog watchdog(120);
    RegisterExternalControls();
    QStringList &boxes = this->boxes.texts;
    QList<QUrl> opened;
    const TDesktopOpener previous = SetDesktopOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    qv::data::Connection &db = *form->MainConn;
    const int author =
        DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Иванова Мария Петровна'").toInt();
    const int type = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Author'").toInt();
    TfrmInstanceCard *card = nullptr;
    const qvtest::CardVariableScope cardScope(card);
    ASSERT_EQ(OpenInstanceCard(
                  author, type, false, [](bool, bool) { return true; }, nullptr, &card),
              author);
    ASSERT_NE(card, nullptr);
    auto *photo = qobject_cast<TZRBlobControl *>(card->FindAttribControl(QStringLiteral("Author.Photo"), false));
    auto *name = qobject_cast<TZRAttributeControl *>(card->FindAttribControl(QStringLiteral("Author.FullName"), false));
    ASSERT_NE(photo, nullptr);
    ASSERT_NE(name, nullptr);
    photo->SetFileNameControl(name);
    const QString longName = QString(300, u'L') + QStringLiteral(".txt");
    name->SetNewValue(longName);
    photo->UpdateDisplay();
    QWidget *open = photo->Edit()->button(TZRBlobControl::baOpen);
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isVisible());
    cardFilesClick(open);

    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    ASSERT_EQ(opened.size(), 1);
    const QFileInfo copy(opened.first().toLocalFile());
    EXPECT_TRUE(copy.isFile());
    EXPECT_EQ(copy.suffix(), QStringLiteral("txt"));
    EXPECT_TRUE(copy.fileName().startsWith(QStringLiteral("LLLL")));
    EXPECT_LE(QFile::encodeName(copy.fileName()).size(), 255);
    EXPECT_EQ(
        copy.size(),
        DemoValue(db,
                  "select octet_length(AttribValue) from vw_MD_DStoreBlob where IdInstance = :i and IdBaseAttrib = 5",
                  {author})
            .toLongLong());
    SetDesktopOpener(previous);
    photo->DeleteViewFile();
    card->aCancel->trigger();
    cardFilesFlush();
}
