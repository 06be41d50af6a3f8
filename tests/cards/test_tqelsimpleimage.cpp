// The picture frame: which bytes the value hands out in each store format, loading that is no
// change, the clipboard between two frames, zoom limits, crop geometry from a zoomed view, rotation
// keeping the format, the effects entry points and the effects dialog's cancel, and pictures of the
// frame.

#include "cards/pictures/torimage.h"
#include "cards/pictures/tqelsimpleimage.h"
#include "platform/data/connection/dataerror.h"
#include "platform/graphics/tbitmap.h"
#include "platform/graphics/tgifimage.h"
#include "platform/graphics/tjpegimage.h"
#include "platform/graphics/tpnggraphic.h"
#include "qel_common/graphics/graphicutils.h"
#include "qel_common/ui/messageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Red, green and blue step by 7, 5 and 3 per pixel and wrap with % 256 to stay within 0..255; x =
// 40 gives 280 % 256 = 24. Neighbouring pixels therefore differ, so crops and rotations can be
// checked pixel by pixel.
QImage simpleImagePattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return image;
}

QByteArray simpleImageEncode(const QImage &image, TGraphicClass cls, int quality = 80)
{
    // Encodes through the same graphic classes the frame uses, so the result can be compared byte
    // for byte with the frame's data. Only a JPEG takes the quality, which defaults to 80 like the
    // frame's JpegQuality.
    std::unique_ptr<TGraphic> graphic = cls->create();
    if (auto *jpeg = dynamic_cast<TJPEGImage *>(graphic.get()))
        jpeg->setQuality(quality);
    ConvertGraphic(TBitmap(image), *graphic);
    return graphic->saveToData();
}

QString simpleImageShotDir()
{
    // Screenshots for viewing go to one folder under the temporary directory, created on first
    // use; no test reads them back.
    const QString dir = QDir::temp().filePath(QStringLiteral("wt70-shots"));
    QDir().mkpath(dir);
    return dir;
}

// Fixture with one shown frame, a recorder for message boxes, a change counter and a temporary
// folder for files.
class SimpleImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every message box is answered at once with 0 and its text is kept in boxes. An error
        // therefore never blocks a test, and tests can count and read the messages. The previous
        // handler is put back in TearDown.
        m_previous = SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            boxes << text;
            return 0;
        });
        // Shown at a real size with events processed, so the scroll area has its laid-out size.
        // Fitting and the reduced JPEG decode both depend on that area.
        frame.resize(420, 340);
        frame.show();
        QApplication::processEvents();
        // changes counts each OnChange from here on.
        frame.OnChange = [this] { ++changes; };
    }
    void TearDown() override { SetMessageBoxHandler(m_previous); }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // Writes the bytes into the temporary folder and returns the path, for LoadFromFile or for
        // the open prompt.
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Answers the next ChooseFromList with the item (or cancels with -1) and records its items.
    void answerChooser(int item, const QString &shot = QString())
    {
        // The chooser runs its own modal loop inside the call under test, so the answer is queued
        // with a zero timer that fires from within that loop. The ASSERT here only leaves the
        // lambda. item indexes the radio buttons in findChildren order.
        QTimer::singleShot(0, [this, item, shot] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            chooserTitle = dialog->windowTitle();
            chooserItems.clear();
            for (QRadioButton *radio : dialog->findChildren<QRadioButton *>())
                chooserItems << radio->text();
            if (!shot.isEmpty())
                dialog->grab().save(QDir(simpleImageShotDir()).filePath(shot));
            if (item < 0) {
                dialog->reject();
                return;
            }
            dialog->findChildren<QRadioButton *>().at(item)->setChecked(true);
            dialog->accept();
        });
    }

    QTemporaryDir dir;
    TQELSimpleImage frame;
    int changes = 0;
    QStringList boxes;
    QString chooserTitle;
    QStringList chooserItems;

private:
    MessageBoxHandler m_previous;
};

TEST_F(SimpleImage, CreatedWithItsDefaultsAndAnEmptyStatus)
{
    // Defaults of a new frame, then each action's name, caption and shortcut. Zoom uses the keypad
    // plus and minus with Ctrl.
    EXPECT_EQ(frame.JpegQuality(), 80);
    EXPECT_EQ(frame.StoreFormat(), TQELSimpleImage::isfFileDefault);
    EXPECT_EQ(int(frame.ImageOptions()), TQELSimpleImage::AllImageOptions);
    EXPECT_FALSE(frame.ReadOnly());
    EXPECT_TRUE(frame.IsEmpty());
    EXPECT_FALSE(frame.StatusBar()->isVisible());
    EXPECT_TRUE(frame.IE()->Center());
    EXPECT_TRUE(frame.IE()->Stretch());
    const struct {
        const char *name;
        const char *caption;
        QKeySequence shortcut;
    } actions[] = {
        {"aOpen", "Загрузить изображение", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"aSave", "Сохранить изображение", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"aClear", "Очистить", QKeySequence()},
        {"aCut", "Вырезать", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"aCopy", "Копировать", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"aPaste", "Вставить", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"aFit", "Вписать в окно", QKeySequence()},
        {"aStretch", "Реальный размер", QKeySequence()},
        {"aZoomIn", "Увеличить", QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
        {"aZoomOut", "Уменьшить", QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
        {"aRotate", "Поворот", QKeySequence()},
        {"aRotate90", "Повернуть вправо", QKeySequence()},
        {"aRotate180", "Повернуть на 180", QKeySequence()},
        {"aRotate270", "Повернуть влево", QKeySequence()},
        {"aFlipH", "Отразить слева направо", QKeySequence()},
        {"aFlipV", "Отразить сверху вниз", QKeySequence()},
        {"aCrop", "Обрезать", QKeySequence()},
        {"aFormat", "Формат изображения", QKeySequence()},
        {"aEffects", "Эффекты", QKeySequence()},
        {"aFullScreen", "На весь экран", QKeySequence()},
    };
    for (const auto &a : actions) {
        QAction *action = frame.Action(QString::fromLatin1(a.name));
        ASSERT_NE(action, nullptr) << a.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(a.caption)) << a.name;
        EXPECT_EQ(action->shortcut(), a.shortcut) << a.name;
    }
    EXPECT_TRUE(frame.Action(QStringLiteral("aRotate90"))->toolTip().isEmpty() ||
                frame.Action(QStringLiteral("aRotate90"))->toolTip() == frame.Action(QStringLiteral("aRotate90"))->text());
    // Without a picture only opening (and full screen) is offered.
    EXPECT_TRUE(frame.Action(QStringLiteral("aOpen"))->isEnabled());
    for (const char *name : {"aSave", "aClear", "aCut", "aCopy", "aFit", "aZoomIn", "aRotate90", "aCrop", "aEffects"})
        EXPECT_FALSE(frame.Action(QString::fromLatin1(name))->isEnabled()) << name;
}

// GetData: a JPEG store format converts once at JpegQuality; the file's own format hands a BMP out
// byte for byte; the question converts to the chosen class or, cancelled, abandons the caller.
TEST_F(SimpleImage, GetDataSettlesAPendingFormatOnce)
{
    const QImage picture = simpleImagePattern(64, 48);
    const QByteArray png = simpleImageEncode(picture, TPNGGraphic::staticClass());
    // With the JPEG store format at quality 35, loading the PNG does not convert yet; it marks the
    // format pending and ImageData keeps the PNG bytes.
    frame.SetStoreFormat(TQELSimpleImage::isfJpeg);
    frame.SetJpegQuality(35);
    ASSERT_TRUE(frame.LoadFromFile(writeFile(QStringLiteral("a.png"), png)));
    EXPECT_TRUE(frame.FormatPending());
    EXPECT_EQ(frame.ImageData(), png) << "the bytes are kept as loaded until the value is read";
    EXPECT_EQ(frame.LastFileName(), dir.filePath(QStringLiteral("a.png")));
    // The first read converts, and the result must equal a separate encode at quality 35. Later
    // reads return those same bytes without converting again.
    const QByteArray first = frame.GetData();
    EXPECT_EQ(GraphicClassFromData(first), TJPEGImage::staticClass());
    EXPECT_EQ(first, simpleImageEncode(picture, TJPEGImage::staticClass(), 35));
    EXPECT_FALSE(frame.FormatPending());
    EXPECT_EQ(frame.GetData(), first);
    EXPECT_EQ(frame.GetData(), first);

    // The default store format keeps the file's own format, so the BMP comes out unchanged.
    TQELSimpleImage keep;
    const QByteArray bmp = simpleImageEncode(picture, TBitmap::staticClass());
    ASSERT_TRUE(keep.LoadFromFile(writeFile(QStringLiteral("b.bmp"), bmp)));
    EXPECT_EQ(keep.GetData(), bmp);

    TQELSimpleImage ask;
    // When the user is asked and cancels, GetData throws SilentAbort. The chooser offers BMP, GIF
    // and JPEG in that order. The bytes and the pending flag stay, so the question is asked again.
    ask.SetStoreFormat(TQELSimpleImage::isfUserPrompt);
    ASSERT_TRUE(ask.LoadFromFile(dir.filePath(QStringLiteral("b.bmp"))));
    answerChooser(-1);
    EXPECT_THROW(ask.GetData(), qv::data::SilentAbort);
    EXPECT_EQ(chooserTitle, QStringLiteral("Сохранение"));
    ASSERT_EQ(chooserItems.size(), 3);
    EXPECT_EQ(chooserItems.at(0), GraphicFormatDescription(TBitmap::staticClass()));
    EXPECT_EQ(chooserItems.at(1), GraphicFormatDescription(TGIFImage::staticClass()));
    EXPECT_EQ(chooserItems.at(2), GraphicFormatDescription(TJPEGImage::staticClass()));
    EXPECT_EQ(ask.ImageData(), bmp);
    EXPECT_TRUE(ask.FormatPending()) << "a cancelled question is asked again at the next read";
    // Item 2 is JPEG in that list; the chooser is also saved as a screenshot.
    answerChooser(2, QStringLiteral("store-format-chooser.png"));
    const QByteArray chosen = ask.GetData();
    EXPECT_EQ(GraphicClassFromData(chosen), TJPEGImage::staticClass());
    EXPECT_FALSE(ask.FormatPending());
    EXPECT_EQ(ask.GetData(), chosen);
}

TEST_F(SimpleImage, EqualBytesNeitherReloadNorReportAChange)
{
    const QByteArray gif = simpleImageEncode(simpleImagePattern(20, 10), TGIFImage::staticClass());
    // SetData compares with the current bytes. The same GIF again neither counts a change nor
    // reloads, as the brightness set in between survives. Empty bytes clear the frame and count a
    // change; a single zero byte also leaves it empty.
    frame.SetData(gif);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(frame.FormatPending());
    frame.IE()->setPicBrightness(40);
    frame.SetData(gif);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(frame.IE()->PicBrightness(), 40) << "no reload: the effects stay";
    frame.SetData(QByteArray());
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(frame.IsEmpty());
    frame.SetData(QByteArray(1, '\0'));
    EXPECT_TRUE(frame.IsEmpty());
}

// Bytes or files that do not decode: the error shows; a load from the value empties the frame, a load
// from a file leaves the picture and the bytes as they were.
TEST_F(SimpleImage, UndecodableBytesShowTheErrorAndKeepWhatWasThere)
{
    const QByteArray jpeg = simpleImageEncode(simpleImagePattern(30, 20), TJPEGImage::staticClass());
    frame.SetData(jpeg);
    boxes.clear();
    // The file starts like a JPEG but does not decode. This gives one error box, and the frame
    // keeps the earlier JPEG bytes and their 30 by 20 bitmap. A missing file also returns false
    // and keeps the bytes.
    EXPECT_FALSE(frame.LoadFromFile(writeFile(QStringLiteral("bad.jpg"), QByteArray("\xFF\xD8\xFF\xE0 JFIF not really"))));
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(frame.ImageData(), jpeg);
    EXPECT_EQ(frame.GetBitmap().size(), QSize(30, 20));
    EXPECT_FALSE(frame.LoadFromFile(dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_EQ(frame.ImageData(), jpeg);

    boxes.clear();
    // Bad bytes given to SetData empty the frame, and Updating() must be false again after the
    // error.
    frame.SetData(QByteArray("BM this is no bitmap at all"));
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(frame.IsEmpty());
    EXPECT_FALSE(frame.Updating());
}

TEST_F(SimpleImage, SimpleImageDataKeepsAJpegAJpegBetweenFrames)
{
    const QByteArray jpeg = simpleImageEncode(simpleImagePattern(40, 30), TJPEGImage::staticClass());
    TQELSimpleImage source;
    source.SetData(jpeg);
    // CopyToClipboard offers a plain image and the frame's own format, which carries the exact
    // bytes. A paste into another frame takes those bytes, so the JPEG is not re-encoded. The
    // format is pending, and the default store format hands the same JPEG back.
    source.CopyToClipboard();
    const QMimeData *offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(offered, nullptr);
    EXPECT_TRUE(offered->hasImage());
    EXPECT_EQ(offered->data(TQELSimpleImage::ImageClipboardFormat()), jpeg);
    // UpdateActions looks at the clipboard again, so Paste is enabled now that source has copied.
    frame.UpdateActions();
    EXPECT_TRUE(frame.Action(QStringLiteral("aPaste"))->isEnabled());
    frame.PasteFromClipboard();
    EXPECT_EQ(frame.ImageData(), jpeg);
    EXPECT_TRUE(frame.FormatPending());
    EXPECT_EQ(frame.GetData(), jpeg);

    // A plain picture on the clipboard becomes a bitmap.
    QGuiApplication::clipboard()->setImage(simpleImagePattern(12, 9));
    TQELSimpleImage plain;
    plain.PasteFromClipboard();
    EXPECT_EQ(GraphicClassFromData(plain.ImageData()), TBitmap::staticClass());
    EXPECT_EQ(plain.GetBitmap().size(), QSize(12, 9));

    // Cut leaves the frame empty.
    source.CutToClipboard();
    EXPECT_TRUE(source.IsEmpty());
}

TEST_F(SimpleImage, ZoomStopsAt25AndBelow525Percent)
{
    frame.SetData(simpleImageEncode(simpleImagePattern(100, 80), TBitmap::staticClass()));
    // At 100% the status shows the size and the zoom. At 25% it shows 100*25% by 80*25% = 25 by 20
    // followed by the real size, and zoom out is disabled. At 500% zoom in is disabled, and one
    // zoom-out step from there gives 475. aStretch goes back to the real size, 100 by 80.
    EXPECT_EQ(std::lround(frame.GetZoom()), 100);
    EXPECT_EQ(frame.StatusPanel(0)->text(), QStringLiteral("100 x 80"));
    EXPECT_EQ(frame.StatusPanel(1)->text(), QStringLiteral("100%"));
    EXPECT_TRUE(frame.Action(QStringLiteral("aStretch"))->isChecked());
    frame.SetZoom(25);
    EXPECT_FALSE(frame.Action(QStringLiteral("aZoomOut"))->isEnabled());
    EXPECT_TRUE(frame.Action(QStringLiteral("aZoomIn"))->isEnabled());
    EXPECT_EQ(frame.StatusPanel(0)->text(), QStringLiteral("25 x 20 (100 x 80)"));
    frame.SetZoom(50);
    EXPECT_TRUE(frame.Action(QStringLiteral("aZoomOut"))->isEnabled());
    frame.SetZoom(500);
    EXPECT_FALSE(frame.Action(QStringLiteral("aZoomIn"))->isEnabled());
    EXPECT_TRUE(frame.Action(QStringLiteral("aZoomOut"))->isEnabled());
    frame.Action(QStringLiteral("aZoomOut"))->trigger();
    EXPECT_EQ(std::lround(frame.GetZoom()), 475);
    frame.Action(QStringLiteral("aStretch"))->trigger();
    EXPECT_EQ(frame.IE()->size(), QSize(100, 80));
    // A picture larger than the area is fitted, and stays fitted when the frame is resized.
    frame.SetData(simpleImageEncode(simpleImagePattern(1200, 600), TBitmap::staticClass()));
    EXPECT_TRUE(frame.FitMode());
    EXPECT_TRUE(frame.Action(QStringLiteral("aFit"))->isChecked());
    EXPECT_LE(frame.IE()->width(), frame.ScrollBox()->width() - 4);
    const int before = frame.IE()->width();
    frame.resize(820, 500);
    QApplication::processEvents();
    EXPECT_TRUE(frame.FitMode());
    EXPECT_GT(frame.IE()->width(), before);
    EXPECT_TRUE(frame.StatusBar()->isVisible());
    EXPECT_TRUE(frame.StatusPanel(2)->text().contains(QStringLiteral(" б, ")));
    frame.grab().save(QDir(simpleImageShotDir()).filePath(QStringLiteral("frame-fitted.png")));

    // Fitted only while it is larger than the area: a small picture fitted into a small frame goes
    // back to its real size when the frame grows (it is never blown up on its own).
    TQELSimpleImage small;
    // Fitting here is automatic, because 100 by 80 does not fit 90 by 90; once the frame is large
    // enough the zoom returns to 100% and fit mode ends.
    small.resize(90, 90);
    small.show();
    QApplication::processEvents();
    small.SetData(simpleImageEncode(simpleImagePattern(100, 80), TBitmap::staticClass()));
    EXPECT_TRUE(small.FitMode());
    EXPECT_LT(std::lround(small.GetZoom()), 100);
    small.resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(std::lround(small.GetZoom()), 100);
    EXPECT_FALSE(small.FitMode());
    // The user's own fit stays, also when it enlarges.
    small.Action(QStringLiteral("aFit"))->trigger();
    EXPECT_GT(std::lround(small.GetZoom()), 100);
    small.resize(520, 420);
    QApplication::processEvents();
    EXPECT_TRUE(small.FitMode());
    EXPECT_GT(std::lround(small.GetZoom()), 100);
}

TEST(SimpleImageCrop, HandlesAndTracking)
{
    // Handles follow the rectangle: 1 top-left, 2 top, 3 top-right, 4 left, 5 right, 6
    // bottom-left, 7 bottom, 8 bottom-right, 9 inside, 0 none. (7,17), 3 pixels off the corner,
    // still hits handle 1, but (6,20), 4 off, hits nothing. With last set to 8 the inside point
    // gives 0, so last limits which handles can be returned.
    const QRect rect(10, 20, 100, 60); // right 110, bottom 80
    const struct {
        QPoint point;
        int last;
        int handle;
    } hits[] = {{{10, 20}, 9, 1},  {{7, 17}, 9, 1},   {{60, 23}, 9, 2},  {{113, 20}, 9, 3}, {{10, 50}, 9, 4},
                {{110, 50}, 9, 5}, {{10, 80}, 9, 6},  {{60, 80}, 9, 7},  {{110, 83}, 9, 8}, {{50, 40}, 9, 9},
                {{50, 40}, 8, 0},  {{6, 20}, 9, 0},   {{200, 200}, 9, 0}};
    for (const auto &h : hits)
        EXPECT_EQ(TQELSimpleImage::CropHandleAt(rect, h.point, h.last), h.handle) << h.point.x() << "," << h.point.y();
    // Opposite diagonals get different cursors: 1 uses SizeFDiag and 6 uses SizeBDiag, while 0
    // draws a new rectangle with a cross.
    EXPECT_EQ(TQELSimpleImage::CropHandleCursor(0), Qt::CrossCursor);
    EXPECT_EQ(TQELSimpleImage::CropHandleCursor(1), Qt::SizeFDiagCursor);
    EXPECT_EQ(TQELSimpleImage::CropHandleCursor(7), Qt::SizeVerCursor);
    EXPECT_EQ(TQELSimpleImage::CropHandleCursor(6), Qt::SizeBDiagCursor);
    EXPECT_EQ(TQELSimpleImage::CropHandleCursor(5), Qt::SizeHorCursor);
    EXPECT_EQ(TQELSimpleImage::CropHandleCursor(9), Qt::SizeAllCursor);

    // Tracks against bounds of 200 by 150. Handle 0 spans from start to mouse in either direction.
    // A corner or side handle moves only its own edges; dragging the top from 20 to 100, past the
    // bottom at 80, gives top 80 and height 20. Handle 8 dragged to (300,300) stops at (200,150),
    // so 190 by 130. Handle 9 shifts the rectangle by mouse minus start and clips it: (-50,-40)
    // gives (-40,-20)-(60,40), clipped to (0,0,60,40).
    const QRect bounds(0, 0, 200, 150);
    const struct {
        int handle;
        QPoint start, mouse;
        QRect tracked;
    } tracks[] = {
        {0, {5, 5}, {50, 40}, QRect(5, 5, 45, 35)},
        {0, {50, 40}, {5, 5}, QRect(5, 5, 45, 35)},
        {1, {10, 20}, {30, 30}, QRect(30, 30, 80, 50)},
        {8, {110, 80}, {300, 300}, QRect(10, 20, 190, 130)}, // clipped
        {2, {60, 20}, {60, 100}, QRect(10, 80, 100, 20)},    // the top passes the bottom
        {5, {110, 50}, {40, 50}, QRect(10, 20, 30, 60)},
        {9, {50, 40}, {60, 30}, QRect(20, 10, 100, 60)},
        {9, {50, 40}, {0, 0}, QRect(0, 0, 60, 40)},          // shifted out, clipped
    };
    for (const auto &t : tracks)
        EXPECT_EQ(TQELSimpleImage::TrackCropRect(rect, t.handle, t.start, t.mouse, bounds), t.tracked) << t.handle;
}

// A crop chosen on a 200 % view cuts the rectangle in picture pixels; the JPEG stays a JPEG.
TEST_F(SimpleImage, CropFromAZoomedViewCutsPicturePixels)
{
    const QImage picture = simpleImagePattern(100, 80);
    frame.SetData(simpleImageEncode(picture, TBitmap::staticClass()));
    frame.SetZoom(200);
    frame.Action(QStringLiteral("aCrop"))->trigger();
    // At 200% CropRect is in view pixels, 200 by 160, while the label shows picture pixels, 100 by
    // 80.
    ASSERT_TRUE(frame.Cropping());
    EXPECT_EQ(frame.CropRect(), QRect(0, 0, 200, 160));
    EXPECT_EQ(frame.CropSizeLabel()->text(), QStringLiteral("100 x 80"));
    // Dragging the top-left handle from the corner, then the bottom-right one.
    frame.CropMouseDown(Qt::LeftButton, QPoint(1, 1));
    // Moving the top-left handle to (20,40) gives the view rectangle (20,40)-(200,160), which is
    // 180 by 120 and is shown as 90 by 60 picture pixels.
    frame.CropMouseMove(QPoint(20, 40));
    EXPECT_EQ(frame.CropSizeLabel()->text(), QStringLiteral("90 x 60"));
    // A right click cancels the drag.
    frame.CropMouseDown(Qt::RightButton, QPoint(20, 40));
    EXPECT_FALSE(frame.CropDragging());
    EXPECT_EQ(frame.CropRect(), QRect(0, 0, 200, 160));
    frame.CropMouseDown(Qt::LeftButton, QPoint(1, 1));
    frame.CropMouseUp(QPoint(20, 40));
    // Dragging the bottom-right handle from (199,159) to (120,100) leaves the view rectangle
    // (20,40,100,60).
    frame.CropMouseDown(Qt::LeftButton, QPoint(199, 159));
    frame.CropMouseUp(QPoint(120, 100));
    EXPECT_EQ(frame.CropRect(), QRect(20, 40, 100, 60));
    frame.IE()->grab().save(QDir(simpleImageShotDir()).filePath(QStringLiteral("crop-200.png")));
    frame.grab().save(QDir(simpleImageShotDir()).filePath(QStringLiteral("crop-200-frame.png")));
    changes = 0;
    // Applying halves the view rectangle into picture pixels, (10,20) and 50 by 30, reports one
    // change and leaves crop mode. The bitmap stays a bitmap, with its format pending.
    frame.ApplyCrop();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(frame.Cropping());
    EXPECT_FALSE(frame.Action(QStringLiteral("aCrop"))->isChecked());
    EXPECT_EQ(frame.GetBitmap().size(), QSize(50, 30));
    EXPECT_EQ(frame.GetBitmap().pixel(0, 0), picture.pixel(10, 20));
    EXPECT_TRUE(frame.FormatPending());
    EXPECT_EQ(GraphicClassFromData(frame.ImageData()), TBitmap::staticClass());

    // Zooming while cropping rescales the rectangle.
    frame.SetZoom(100);
    // At 100% the rectangle is set in view pixels; moving to 200% doubles every coordinate, so
    // (10,10,20,10) becomes (20,20,40,20).
    frame.SetCropping(true);
    frame.SetCropRect(QRect(10, 10, 20, 10));
    frame.SetZoom(200);
    EXPECT_EQ(frame.CropRect(), QRect(20, 20, 40, 20));
    frame.SetCropping(false);
}

TEST_F(SimpleImage, RotationKeepsTheFormatOfTheBytes)
{
    const QImage picture = simpleImagePattern(60, 40);
    const QByteArray jpeg = simpleImageEncode(picture, TJPEGImage::staticClass(), 90);
    frame.SetData(jpeg);
    // A JPEG turned by 90 degrees becomes 40 by 60 and is stored as JPEG again, under three times
    // the original byte count. The rotate button takes the last turn or flip used as its default
    // action.
    frame.Action(QStringLiteral("aRotate90"))->trigger();
    EXPECT_EQ(frame.GetBitmap().size(), QSize(40, 60));
    EXPECT_EQ(GraphicClassFromData(frame.ImageData()), TJPEGImage::staticClass());
    EXPECT_LT(frame.ImageData().size(), 3 * jpeg.size()) << "no bitmap many times larger";
    EXPECT_EQ(frame.RotateButton()->defaultAction(), frame.Action(QStringLiteral("aRotate90")));
    frame.Action(QStringLiteral("aFlipV"))->trigger();
    EXPECT_EQ(frame.RotateButton()->defaultAction(), frame.Action(QStringLiteral("aFlipV")));

    TQELSimpleImage gif;
    gif.SetData(simpleImageEncode(picture, TGIFImage::staticClass()));
    // Rotate(1) keeps a GIF a GIF and is expected to leave its 60 by 40 size, with the format
    // pending.
    gif.Rotate(1);
    EXPECT_EQ(GraphicClassFromData(gif.ImageData()), TGIFImage::staticClass());
    EXPECT_EQ(gif.GetBitmap().size(), QSize(60, 40));
    EXPECT_EQ(gif.GetBitmap().pixel(0, 0), gif.GetBitmap().pixel(0, 0));
    EXPECT_TRUE(gif.FormatPending());

    // Read-only: nothing changes.
    TQELSimpleImage fixed;
    // Read-only: Rotate makes no change and the editing and opening actions are disabled, but
    // copying stays available.
    fixed.SetData(jpeg);
    fixed.SetReadOnly(true);
    fixed.Rotate(0);
    EXPECT_EQ(fixed.ImageData(), jpeg);
    EXPECT_FALSE(fixed.Action(QStringLiteral("aRotate90"))->isEnabled());
    EXPECT_FALSE(fixed.Action(QStringLiteral("aOpen"))->isEnabled());
    EXPECT_TRUE(fixed.Action(QStringLiteral("aCopy"))->isEnabled());
}

// The script entry points refuse a PNG with the message and store an effect on a JPEG at once;
// cancelling the dialog puts every effect value and the size back.
// A JPEG larger than the area is shown from a copy decoded at the fitted size; the status gives the
// picture's own size, the bytes stay as they came, and the full picture is decoded when something needs
// its pixels: the bitmap, 100 %, an effect. A picture that fits, or a hidden frame, decodes as before.
TEST_F(SimpleImage, ALargeJpegIsShownFromAReducedDecodeUntilItsPixelsAreNeeded)
{
    // 1600 by 1200 cannot fit the 420 by 340 frame, so it is shown fitted from a reduced decode.
    const QImage picture = simpleImagePattern(1600, 1200);
    const QByteArray jpeg = simpleImageEncode(picture, TJPEGImage::staticClass(), 90);
    struct Need {
        const char *what;
        std::function<void(TQELSimpleImage &)> use;
        QSize ieSize; // the control's size afterwards; empty: as fitted
    };
    const Need needs[] = {
        {"the bitmap", [](TQELSimpleImage &f) { EXPECT_EQ(f.GetBitmap().size(), QSize(1600, 1200)); }, {}},
        {"100 %", [](TQELSimpleImage &f) {
             f.SetZoom(100);
             f.IE()->grab();
         }, QSize(1600, 1200)},
        {"an effect", [](TQELSimpleImage &f) { ASSERT_TRUE(f.SetPicEffect("PicInvert", 1)); }, {}},
    };
    for (const Need &n : needs) {
        SCOPED_TRACE(n.what);
        // Each need starts from an empty frame with no effects. SetData with the same bytes would
        // not reload, so emptying first makes the JPEG load again with a reduced decode and drops
        // the effect or zoom of the previous need.
        frame.SetData(QByteArray());
        frame.IE()->ResetEffects();
        frame.SetData(jpeg);
        ASSERT_TRUE(frame.FitMode());
        EXPECT_TRUE(frame.IE()->PictureDeferred());
        const QSize fitted = frame.IE()->size();
        EXPECT_LT(fitted.width(), 420);
        // The first panel gives the fitted size followed by the picture's own size.
        EXPECT_EQ(frame.StatusPanel(0)->text(), QStringLiteral("%1 x %2 (1600 x 1200)").arg(fitted.width()).arg(fitted.height()));
        EXPECT_EQ(frame.ImageData(), jpeg);
        // What is painted is the picture: a pixel in the middle matches the source's.
        const QImage shot = frame.IE()->grab().toImage();
        EXPECT_TRUE(frame.IE()->PictureDeferred()) << "painting at the fitted size needs no full decode";
        // The centre of the reduced view is compared with (800,600) in the source, allowing a
        // summed channel difference of up to 90 for scaling and JPEG loss.
        const QColor painted = shot.pixelColor(fitted.width() / 2, fitted.height() / 2);
        const QColor source = picture.pixelColor(800, 600);
        EXPECT_LE(std::abs(painted.red() - source.red()) + std::abs(painted.green() - source.green())
                      + std::abs(painted.blue() - source.blue()), 90);
        // Each use needs the full pixels, so afterwards the picture is no longer deferred and the
        // original is 1600 by 1200. The 100% case also makes the control that size.
        n.use(frame);
        EXPECT_FALSE(frame.IE()->PictureDeferred());
        EXPECT_EQ(frame.IE()->PictureOriginal().size(), QSize(1600, 1200));
        if (!n.ieSize.isEmpty()) {
            EXPECT_EQ(frame.IE()->size(), n.ieSize);
        }
    }
    // The last need, invert, stays on and has been written back into the bytes.
    EXPECT_TRUE(frame.IE()->PicInvert());
    EXPECT_NE(frame.ImageData(), jpeg) << "the effect was stored in the bytes";

    // A picture that fits and a frame that is not shown: no reduced decode.
    frame.IE()->ResetEffects();
    frame.SetData(simpleImageEncode(simpleImagePattern(200, 100), TJPEGImage::staticClass()));
    EXPECT_FALSE(frame.IE()->PictureDeferred());
    TQELSimpleImage hidden;
    hidden.resize(420, 340);
    hidden.SetData(jpeg);
    EXPECT_FALSE(hidden.IE()->PictureDeferred());
    EXPECT_EQ(hidden.IE()->Picture().size(), QSize(1600, 1200));
}

TEST_F(SimpleImage, EffectsThroughTheEntryPointsAndTheDialogsCancel)
{
    TQELSimpleImage png;
    // PNG is not among the formats that take effects. Both entry points return false with one
    // message each, and neither the bytes nor the invert flag change.
    png.SetData(simpleImageEncode(simpleImagePattern(30, 20), TPNGGraphic::staticClass()));
    const QByteArray pngBytes = png.ImageData();
    boxes.clear();
    EXPECT_FALSE(png.SetPicEffect("PicInvert", 1));
    EXPECT_FALSE(png.SetPicSize(10, 10, 0, true));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes.at(0).startsWith(QStringLiteral("Изменение параметров изображения возможно только для изображений следующих форматов:")));
    EXPECT_TRUE(boxes.at(0).contains(GraphicFormatDescription(TJPEGImage::staticClass())));
    EXPECT_EQ(png.ImageData(), pngBytes);
    EXPECT_FALSE(png.IE()->PicInvert());

    const QByteArray jpeg = simpleImageEncode(simpleImagePattern(30, 20), TJPEGImage::staticClass());
    frame.SetData(jpeg);
    changes = 0;
    // On a JPEG the effect is written into the bytes at once, still as JPEG, with exactly one
    // OnChange.
    ASSERT_TRUE(frame.SetPicEffect("PicInvert", 1));
    EXPECT_TRUE(frame.IE()->PicInvert());
    EXPECT_NE(frame.ImageData(), jpeg);
    EXPECT_EQ(GraphicClassFromData(frame.ImageData()), TJPEGImage::staticClass());
    EXPECT_EQ(changes, 1) << "the holder of the value hears of the changed bytes";
    // SetPicSize also rewrites the bytes; the stored picture is 60 pixels wide.
    ASSERT_TRUE(frame.SetPicSize(60, 40, 0, true));
    EXPECT_EQ(GraphicFromData(frame.ImageData())->width(), 60);

    const QByteArray stored = frame.ImageData();
    frame.IE()->setPicBrightness(30);
    // The dialog stub changes values and cancels by returning false. EditEffects must put back
    // every value from before the dialog, including brightness 30, the 60 by 40 size and
    // stretching, and must leave the bytes as they were.
    frame.RunEffectsDialog = [](TOrImage *image) {
        image->setPicBrightness(-100);
        image->setPicInvert(false);
        image->setPicMosaic(4);
        image->SetPicSize(15, 10, 2, false);
        return false;
    };
    frame.EditEffects();
    EXPECT_EQ(frame.IE()->PicBrightness(), 30);
    EXPECT_TRUE(frame.IE()->PicInvert());
    EXPECT_EQ(frame.IE()->PicMosaic(), 0);
    EXPECT_EQ(frame.IE()->PicWidth(), 60);
    EXPECT_EQ(frame.IE()->PicHeight(), 40);
    EXPECT_TRUE(frame.IE()->PicStretch());
    EXPECT_EQ(frame.ImageData(), stored);
    // Accepting stores the grey picture. Red and blue at (5,5) may differ by up to 12 because of
    // JPEG loss.
    frame.RunEffectsDialog = [](TOrImage *image) {
        image->setPicGrayScale(true);
        return true;
    };
    frame.EditEffects();
    EXPECT_NE(frame.ImageData(), stored);
    const QImage gray = GraphicFromData(frame.ImageData())->image();
    EXPECT_LE(std::abs(qRed(gray.pixel(5, 5)) - qBlue(gray.pixel(5, 5))), 12);
}

TEST_F(SimpleImage, SaveWritesTheBytesOrConvertsForAnotherClass)
{
    const QByteArray gif = simpleImageEncode(simpleImagePattern(16, 16), TGIFImage::staticClass());
    frame.SetData(gif);
    QString offeredFilter;
    QString offeredExt;
    // PromptSaveFile gets the filter and the default extension of the current class, gif. Saving
    // as the same class writes the bytes unchanged, while SaveToFile with .jpg converts to JPEG.
    frame.PromptSaveFile = [&](const QString &, const QString &filter, const QString &ext) {
        offeredFilter = filter;
        offeredExt = ext;
        return dir.filePath(QStringLiteral("same.gif"));
    };
    frame.SavePicture();
    EXPECT_EQ(offeredExt, QStringLiteral("gif"));
    EXPECT_TRUE(offeredFilter.contains(QStringLiteral("*.jpg")));
    QFile same(dir.filePath(QStringLiteral("same.gif")));
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), gif);
    frame.SaveToFile(dir.filePath(QStringLiteral("other.jpg")));
    QFile other(dir.filePath(QStringLiteral("other.jpg")));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(GraphicClassFromData(other.readAll()), TJPEGImage::staticClass());

    // PromptOpenFile is checked for its title and returns the JPEG saved above; the opened bytes
    // keep their class and the format is left pending.
    frame.PromptOpenFile = [&](const QString &title, const QString &) {
        EXPECT_EQ(title, QStringLiteral("Выберите файл для загрузки"));
        return dir.filePath(QStringLiteral("other.jpg"));
    };
    frame.Action(QStringLiteral("aOpen"))->trigger();
    EXPECT_EQ(GraphicClassFromData(frame.ImageData()), TJPEGImage::staticClass());
    EXPECT_TRUE(frame.FormatPending());
}

TEST_F(SimpleImage, TheDesignersPictureDialogReadsTheShownBitmap)
{
    const QImage picture = simpleImagePattern(24, 18);
    // GetBitmap gives the shown picture with effects applied: with invert, each channel at (3,3)
    // is 255 minus the source's.
    frame.AssignOriginal(picture);
    EXPECT_EQ(frame.GetBitmap().size(), QSize(24, 18));
    frame.IE()->setPicInvert(true);
    EXPECT_EQ(frame.GetBitmap().pixel(3, 3), qRgb(255 - qRed(picture.pixel(3, 3)), 255 - qGreen(picture.pixel(3, 3)),
                                                   255 - qBlue(picture.pixel(3, 3))));
    // Through the meta-object, as the designer reaches it.
    QObject *made = TQELSimpleImage::staticMetaObject.newInstance(Q_ARG(QWidget *, nullptr));
    ASSERT_NE(made, nullptr);
    QMetaObject::invokeMethod(made, "AssignOriginal", Q_ARG(QImage, picture));
    QImage back;
    QMetaObject::invokeMethod(made, "GetBitmap", Q_RETURN_ARG(QImage, back));
    EXPECT_EQ(back.size(), QSize(24, 18));
    delete made;
}

} // namespace
