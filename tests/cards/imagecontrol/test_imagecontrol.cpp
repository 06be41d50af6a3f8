// The image attribute control: the binary value protocol (announced size, OnLoadData, bytes as text),
// loading that is no change, the script members, and the real card saving and reading back pictures.

#include "instancecardtest.h"
#include "qvtest.h"

#include "cards/framework/tzrcontrolclasses.h"
#include "cards/pictures/torimage.h"
#include "cards/pictures/tqelsimpleimage.h"
#include "cards/pictures/tzrsimplegraphiccontrol.h"
#include "cards/scripting/zrscript.h"
#include "platform/controls/panel.h"
#include "platform/core/variant.h"
#include "platform/graphics/tbitmap.h"
#include "platform/graphics/tgifimage.h"
#include "platform/graphics/tjpegimage.h"
#include "platform/graphics/tpnggraphic.h"
#include "qel_common/graphics/graphicutils.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The pixel at (x, y) gets red (x*9)%256, green (y*4)%256 and blue 128. For example, (30, 70)
// gives (14, 24, 128), so every encoder gets varied content.
QImage imageControlPattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 9) % 256, (y * 4) % 256, 128));
    return image;
}

// Builds an empty graphic of the requested class, converts the pattern bitmap into it, and returns
// the bytes in that class's own file format.
QByteArray imageControlBytes(int width, int height, TGraphicClass cls)
{
    std::unique_ptr<TGraphic> graphic = cls->create();
    ConvertGraphic(TBitmap(imageControlPattern(width, height)), *graphic);
    return graphic->saveToData();
}

// Creates a standalone image control named zrImg on a panel, outside any card, so the scripts can
// reach it by name. DataType is set by hand to blob.
class ImageControl : public InstanceCardTest {
protected:
    void SetUp() override
    {
        InstanceCardTest::SetUp();
        zrobj::RegisterAttributeControl(TZRSimpleGraphicControl::staticMetaObject,
                                        zrobj::CardFactory<TZRSimpleGraphicControl>(), {btBlob}, 1);
        zrobj::RegisterScriptClass(TZRPascalScript::staticMetaObject, zrobj::CardFactory<TZRPascalScript>(), 4);
        SetGlobalBuffer(QString());
        control = TZRComponent::Create<TZRSimpleGraphicControl>(&root);
        control->setName(QStringLiteral("zrImg"));
        control->DataType = btBlob;
    }
    void TearDown() override
    {
        SetGlobalBuffer(QString());
        InstanceCardTest::TearDown();
    }

    // Creates a new script for each call, aims it at the control, runs it and deletes it. It
    // returns what the script left in the global buffer.
    QString runScript(const QString &text)
    {
        auto *script = TZRComponent::Create<TZRPascalScript>(&root);
        script->SetTargetControl(control);
        script->SetScript({text});
        SetGlobalBuffer(QString());
        script->ExecuteScript(false);
        delete script;
        return GlobalBuffer();
    }

    QString cardLayout() const
    {
        return layoutText(controlBlock(QStringLiteral("zrTitle"), QStringLiteral("TTestTextControl"), aTitle, 8) +
                          controlBlock(QStringLiteral("zrPhoto"), QStringLiteral("TZRSimpleGraphicControl"), aPhoto, 56, 240));
    }

    // Returns null when no control has that alias or when the control is of another class, since
    // qobject_cast yields null then.
    static TZRSimpleGraphicControl *photo(TfrmInstanceCard &card, const QString &alias)
    {
        return qobject_cast<TZRSimpleGraphicControl *>(card.FindAttribControl(alias, false));
    }

    qv::Panel root;
    TZRSimpleGraphicControl *control = nullptr;
    // Holds the files that LOADFROMFILE reads; QTemporaryDir removes them when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

TEST_F(ImageControl, CreatedAs200SquareWithTheFramesDefaultsAndItsHelpLines)
{
    EXPECT_EQ(control->width(), 200);
    EXPECT_EQ(control->height(), 200);
    EXPECT_EQ(control->JpegQuality(), 80);
    EXPECT_EQ(control->StoreFormat(), TQELSimpleImage::isfFileDefault);
    EXPECT_EQ(int(control->ImageOptions()), TQELSimpleImage::AllImageOptions);
    // Setting StoreFormat through the Qt property system must reach the inner image, just as the
    // direct setters for quality and read-only do.
    control->setProperty("StoreFormat", QVariant::fromValue(TQELSimpleImage::isfJpeg));
    EXPECT_EQ(control->Image()->StoreFormat(), TQELSimpleImage::isfJpeg);
    control->SetJpegQuality(55);
    EXPECT_EQ(control->Image()->JpegQuality(), 55);
    control->SetReadOnly(true);
    EXPECT_TRUE(control->Image()->ReadOnly());
    EXPECT_TRUE(control->GetReadOnly());
    control->SetReadOnly(false);

    // The control's own help lines are the last 26 of ChangeProps; any lines before them are not
    // checked.
    const QStringList lines = control->ChangeProps();
    ASSERT_GE(lines.size(), 26);
    const QStringList own = lines.mid(lines.size() - 26);
    EXPECT_EQ(own.at(0), QStringLiteral("свойство FileName: string [r] - название последнего открытого файла."));
    EXPECT_EQ(own.at(3), QStringLiteral("свойство img_height: integer [r] - высота изображения."));
    EXPECT_TRUE(own.at(5).startsWith(QStringLiteral("Метод SetPicSizeEx(AWidth, AHeight: integer; AStretch: boolean; AFilter: integer)")));
    EXPECT_TRUE(own.at(5).endsWith(QStringLiteral("6-Lanczos3, 7-Mitchell")));
    EXPECT_EQ(own.at(13), QStringLiteral("Метод SetPicInvert - инвертировать цвета"));
    EXPECT_EQ(own.at(25), QStringLiteral("Метод LoadFromFile(AFileName: string) - загрузить изображение из файла AFileName"));
}

// The status line of a picture shown smaller than it is, in the card's 200-pixel control: the sizes, the
// zoom and the file size each in a place of their own ("61%" was drawn over "196 x 123 (320 x 200)").
TEST_F(ImageControl, TheStatusLineKeepsItsPartsApart)
{
    TQELSimpleImage *image = control->Image();
    image->LoadFromBytes(imageControlBytes(320, 200, TJPEGImage::staticClass()));
    // The window is shown and events are processed so the status panel is laid out before its
    // geometries are read.
    image->window()->show();
    image->SetZoom(61);
    QApplication::processEvents();
    QLabel *sizes = image->StatusPanel(0);
    QLabel *zoom = image->StatusPanel(1);
    QLabel *file = image->StatusPanel(2);
    ASSERT_TRUE(sizes && zoom && file);
    EXPECT_TRUE(sizes->text().contains(QStringLiteral("(320 x 200)"))) << sizes->text().toStdString();
    EXPECT_EQ(zoom->text(), QStringLiteral("61%"));
    // Each label must be wide enough for its text, and each must end where the next begins, so the
    // three parts never overlap.
    EXPECT_GE(sizes->width(), sizes->fontMetrics().horizontalAdvance(sizes->text())) << "the sizes are cut";
    EXPECT_LE(sizes->geometry().right(), zoom->geometry().left()) << "the zoom is drawn over the sizes";
    EXPECT_LE(zoom->geometry().right(), file->geometry().left()) << "the file size is drawn over the zoom";
    qvtest::saveScreenshot(image, QStringLiteral("imagecontrol-status-line"));
}

// The values a card or a script loads; none of them is a change of the value.
TEST_F(ImageControl, LoadedValuesFollowTheBinaryProtocolAndStayUnmodified)
{
    // Each case gives the value loaded, whether an OnLoadData handler is set, the bytes it serves,
    // and the expected emptiness, data size and box count. "12345" without a handler stays empty
    // but keeps the announced size. Bytes that do not decode show one box and also stay empty.
    const QByteArray jpeg = imageControlBytes(40, 30, TJPEGImage::staticClass());
    const QByteArray gif = imageControlBytes(20, 10, TGIFImage::staticClass());
    int loads = 0;
    QByteArray served;
    const auto handler = [&](TZRBinaryControl *, QIODevice *stream) {
        ++loads;
        stream->write(served);
    };
    const struct {
        const char *what;
        QVariant value;
        bool withHandler;
        QByteArray serve;
        bool empty;
        qint64 dataSize;
        int boxes;
    } cases[] = {
        {"zero", QStringLiteral("0"), true, jpeg, true, 0, 0},
        {"size without handler", QStringLiteral("12345"), false, QByteArray(), true, 12345, 0},
        {"size with handler", QString::number(jpeg.size()), true, jpeg, false, jpeg.size(), 0},
        {"gif bytes as text", TZRSimpleGraphicControl::BytesToText(gif), false, QByteArray(), false, gif.size(), 0},
        {"bytes that do not decode", QStringLiteral("12345"), true, QByteArray("BM garbage, no bitmap"), true, 12345, 1},
        {"null", qv::nullVariant(), true, jpeg, true, 0, 0},
    };
    for (const auto &c : cases) {
        // The size is set to 777 before each case, so a load that failed to set the size would
        // show 777 instead of the expected value.
        control->SetDataSize(777);
        control->OnLoadData = c.withHandler ? std::function<void(TZRBinaryControl *, QIODevice *)>(handler) : nullptr;
        served = c.serve;
        loads = 0;
        // Drains the boxes from earlier cases, so only the boxes of this load are counted.
        takeBoxes();
        control->SetValue(c.value);
        EXPECT_EQ(control->IsNull(), c.empty) << c.what;
        EXPECT_EQ(control->GetDataSize(), c.dataSize) << c.what;
        EXPECT_FALSE(control->GetModified()) << c.what;
        EXPECT_EQ(int(takeBoxes().size()), c.boxes) << c.what;
        EXPECT_EQ(qv::isNull(control->GetValue()), c.empty) << c.what;
        EXPECT_EQ(control->ScriptFileSize(), c.dataSize) << c.what;
    }
    // An announced size with a handler set must call the handler exactly once. The value then
    // holds the served bytes as text, which TextToBytes turns back into the same JPEG.
    control->OnLoadData = handler;
    served = jpeg;
    control->SetValue(QString::number(jpeg.size()));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(TZRSimpleGraphicControl::TextToBytes(control->GetValue().toString()), jpeg);
    // The stream serves the held bytes; the test owns it through unique_ptr and deletes it.
    std::unique_ptr<QIODevice> stream(control->CreateDataStream());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->readAll(), jpeg);

    // Clearing the picture is a change: the size goes to 0.
    control->Image()->Clear();
    EXPECT_TRUE(control->GetModified());
    EXPECT_EQ(control->GetDataSize(), 0);
    EXPECT_EQ(control->CreateDataStream(), nullptr);
    // Loading a value clears the modified state left by Clear; only SetNewValue counts as a
    // change.
    control->SetValue(QStringLiteral("0"));
    EXPECT_FALSE(control->GetModified());
    control->SetNewValue(TZRSimpleGraphicControl::BytesToText(gif));
    EXPECT_TRUE(control->GetModified());
    EXPECT_FALSE(control->IsNull());
}

TEST_F(ImageControl, ScriptMembers)
{
    const QByteArray jpeg = imageControlBytes(40, 30, TJPEGImage::staticClass());
    control->SetValue(TZRSimpleGraphicControl::BytesToText(jpeg));
    // FILESIZE is the JPEG's byte count, IMG_WIDTH and IMG_HEIGHT are 40 and 30, and FILENAME is
    // empty because nothing was loaded from a file.
    EXPECT_EQ(runScript(QStringLiteral("GlobalBuffer := IntToStr(zrImg.FILESIZE) + ' ' + IntToStr(zrImg.IMG_WIDTH) + 'x' + "
                                       "IntToStr(zrImg.IMG_HEIGHT) + ' [' + zrImg.FILENAME + ']'")),
              QStringLiteral("%1 40x30 []").arg(jpeg.size()));
    // A filter outside 0..7 is none.
    EXPECT_EQ(TZRSimpleGraphicControl::ScriptFilter(9), 0);
    EXPECT_EQ(TZRSimpleGraphicControl::ScriptFilter(-1), 0);
    // A filter inside 0..7 passes through unchanged.
    EXPECT_EQ(TZRSimpleGraphicControl::ScriptFilter(6), 6);
    // Filter 9 becomes 0. With stretch True the 40x30 picture becomes exactly 100x100, and the
    // stored bytes stay JPEG but count as modified.
    runScript(QStringLiteral("zrImg.SETPICSIZEEX(100, 100, True, 9)"));
    EXPECT_EQ(control->Image()->IE()->PicFilter(), 0);
    EXPECT_EQ(control->Image()->GetBitmap().size(), QSize(100, 100));
    EXPECT_EQ(GraphicClassFromData(control->Image()->ImageData()), TJPEGImage::staticClass());
    EXPECT_TRUE(control->GetModified()) << "the script changed the stored bytes";
    // Three effects in one script, separated by semicolons; each is recorded on the image's IE
    // object.
    runScript(QStringLiteral("zrImg.SETPICGRAYSCALE; zrImg.SETPICBRIGHTNESS(20); zrImg.SETPICMOSAIC(3)"));
    EXPECT_TRUE(control->Image()->IE()->PicGrayScale());
    EXPECT_EQ(control->Image()->IE()->PicBrightness(), 20);
    EXPECT_EQ(control->Image()->IE()->PicMosaic(), 3);

    // LOADFROMFILE: a picture loads; a file that does not decode shows the error and changes nothing.
    const QString good = dir.filePath(QStringLiteral("p.gif"));
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(imageControlBytes(12, 8, TGIFImage::staticClass()));
    g.close();
    runScript(QStringLiteral("zrImg.LOADFROMFILE('%1')").arg(good));
    EXPECT_EQ(control->Image()->GetBitmap().size(), QSize(12, 8));
    // After a successful load, FILENAME returns the path of that file.
    EXPECT_EQ(runScript(QStringLiteral("GlobalBuffer := zrImg.FILENAME")), good);
    const QByteArray before = control->Image()->ImageData();
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // The file starts with the PNG signature but holds no picture, so decoding fails.
    b.write("\x89PNG\r\n\x1a\n not a picture");
    b.close();
    takeBoxes();
    runScript(QStringLiteral("zrImg.LOADFROMFILE('%1')").arg(bad));
    EXPECT_EQ(takeBoxes().size(), 1);
    EXPECT_EQ(control->Image()->ImageData(), before);

    // FILESIZE neither converts nor asks: the bytes held, else the announced size.
    control->SetStoreFormat(TQELSimpleImage::isfUserPrompt);
    // A user-prompt store format with a pending format would make a conversion ask the user.
    // FILESIZE must leave the format pending and record no choice question.
    control->Image()->SetFormatPending(true);
    EXPECT_EQ(runScript(QStringLiteral("GlobalBuffer := IntToStr(zrImg.FILESIZE)")), QString::number(before.size()));
    EXPECT_TRUE(control->Image()->FormatPending());
    EXPECT_TRUE(choices.isEmpty());
    // With no handler, "4321" is only an announced size, and FILESIZE reports it as it is.
    control->OnLoadData = nullptr;
    control->SetValue(QStringLiteral("4321"));
    EXPECT_EQ(runScript(QStringLiteral("GlobalBuffer := IntToStr(zrImg.FILESIZE)")), QStringLiteral("4321"));
    // Effects refuse a PNG.
    control->SetValue(TZRSimpleGraphicControl::BytesToText(imageControlBytes(10, 10, TPNGGraphic::staticClass())));
    takeBoxes();
    // The effect is refused on a PNG: one box is shown and PicInvert stays off.
    runScript(QStringLiteral("zrImg.SETPICINVERT"));
    EXPECT_EQ(takeBoxes().size(), 1);
    EXPECT_FALSE(control->Image()->IE()->PicInvert());
}

// Through the real card: a stored picture loads unmodified, and a rotated picture is saved and read
// back in its own format.
TEST_F(ImageControl, TheCardSavesAndReadsPicturesInTheirOwnFormat)
{
    storeLayout(articleType, cardLayout());
    const QByteArray jpeg = imageControlBytes(64, 32, TJPEGImage::staticClass());
    int id = 0;
    {
        TfrmInstanceCard card;
        card.OpenInstance(0, articleType, false);
        qobject_cast<TTestTextControl *>(card.FindAttribControl(aTitle, false))->SetNewValue(QStringLiteral("С картинкой"));
        TZRSimpleGraphicControl *picture = photo(card, aPhoto);
        ASSERT_NE(picture, nullptr);
        // The JPEG is given as text on a new card, the same form a stored value arrives in.
        picture->SetNewValue(TZRSimpleGraphicControl::BytesToText(jpeg));
        card.SaveValues();
        id = card.IdInstance;
        ASSERT_GT(id, 0);
        EXPECT_TRUE(card.CanClose());
    }
    {
        TfrmInstanceCard card;
        card.OpenInstance(id, articleType, false);
        TZRSimpleGraphicControl *picture = photo(card, aPhoto);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Image()->ImageData(), jpeg);
        EXPECT_FALSE(picture->GetModified());
        EXPECT_FALSE(card.Modified);
        // Rotating marks the picture modified. The third card reads 32x64 back from a 64x32
        // picture and finds it still JPEG.
        picture->Image()->Rotate(0);
        EXPECT_TRUE(picture->GetModified());
        card.SaveValues();
        EXPECT_TRUE(card.CanClose());
    }
    {
        TfrmInstanceCard card;
        card.OpenInstance(id, articleType, false);
        TZRSimpleGraphicControl *picture = photo(card, aPhoto);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(GraphicClassFromData(picture->Image()->ImageData()), TJPEGImage::staticClass());
        EXPECT_EQ(picture->Image()->GetBitmap().size(), QSize(32, 64));
        // After reading, the data size equals the number of bytes the image holds, not a
        // separately announced figure.
        EXPECT_EQ(picture->GetDataSize(), picture->Image()->ImageData().size());
        EXPECT_FALSE(picture->GetModified());
        card.grab().save(QDir::temp().filePath(QStringLiteral("wt70-shots/imagecard.png")));
        EXPECT_TRUE(card.CanClose());
    }
    // A card whose picture did not change does not upload it again.
    const QVariant before = sql("select b.xmin::text from MD_DStoreBlob b join MD_BaseAttribs a on a.IdBaseAttrib = b.IdBaseAttrib "
                                "where b.IdInstance = :i and a.BaseAttribAlias = :a",
                                {id, aPhoto});
    {
        // Only the title changes here. The blob row's PostgreSQL xmin, read before and after,
        // stays the same, which shows the row was not rewritten.
        TfrmInstanceCard card;
        card.OpenInstance(id, articleType, false);
        qobject_cast<TTestTextControl *>(card.FindAttribControl(aTitle, false))->SetNewValue(QStringLiteral("Другое"));
        card.SaveValues();
        EXPECT_TRUE(card.CanClose());
    }
    EXPECT_EQ(sql("select b.xmin::text from MD_DStoreBlob b join MD_BaseAttribs a on a.IdBaseAttrib = b.IdBaseAttrib "
                  "where b.IdInstance = :i and a.BaseAttribAlias = :a",
                  {id, aPhoto}),
              before);
}

} // namespace
