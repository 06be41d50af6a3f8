// Files named on the demo's cards, as the user names them: the picture card's "Загрузить изображение"
// (the first button of its picture) with files that are no picture, and the author card's "Открыть" of a
// binary value whose stored name is too long for a file name.

#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/extra/tzrblobcontrol.h"
#include "cards/extra/zrextctrls.h"
#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/zrdesktop.h"
#include "cards/pictures/imagecontrols.h"
#include "cards/pictures/tqelsimpleimage.h"
#include "cards/pictures/tzrsimplegraphiccontrol.h"
#include "cards/related/zrdrctrl.h"
#include "qel_common/editors/tqelbuttonedit.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "democards.h"
#include "demologin.h"
#include "hostilefiles.h"
#include "qstringprint.h"
#include "qvtest.h"
#include "watchdog.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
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

// "Загрузить изображение" on the picture card "Ёлка (GIF)" with a FIFO, a link to /dev/zero, a text file
// and a PNG too large to decode: each is refused with one message naming the file, without blocking and
// without reading the device; the card's picture stays as loaded and unmodified. A picture file is taken.
TEST(CardDemo, APictureFileThatIsNoPictureIsRefusedOnThePictureCard)
{
    qvtest::Watchdog watchdog(120);
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(PrepareDemoCards(dir));
    RegisterImageControls();
    RegisterDerivedLinkControls();
    QStringList boxes;
    AnswerMessageBoxesYes(boxes);
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1280, 800);
    form.show();
    LogInToDemo(form);
    qv::data::Connection &db = *form.MainConn;
    const int type = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardPicture'").toInt();
    const int id = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Ёлка (GIF)'").toInt();
    ASSERT_GT(id, 0);
    TfrmInstanceCard *card = nullptr;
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

// "Открыть" of the author's photo when its file name (taken from "ФИО", as a layout that names the name's
// control has it) is longer than a file name may be: the working copy gets a shortened name with the
// same extension and is opened; the user is not told that a file does not exist.
TEST(CardDemo, OpenWithAStoredNameTooLongForAFileNameOpensAShortenedCopy)
{
    qvtest::Watchdog watchdog(120);
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(PrepareDemoCards(dir));
    RegisterExternalControls();
    QStringList boxes;
    AnswerMessageBoxesYes(boxes);
    QList<QUrl> opened;
    const TDesktopOpener previous = SetDesktopOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1280, 800);
    form.show();
    LogInToDemo(form);
    qv::data::Connection &db = *form.MainConn;
    const int author =
        DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Иванова Мария Петровна'").toInt();
    const int type = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Author'").toInt();
    TfrmInstanceCard *card = nullptr;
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
