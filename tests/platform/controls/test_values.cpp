/*
 * Checks the conversions between colour, cursor and character-set values and their text, and the
 * font's stored height against its point size. It also checks how a child's font and colour follow
 * its parent, and the picture-data format that puts a class name before the image bytes. Only the
 * parent-following test builds controls from layout text; the others call the conversion functions
 * directly.
 */
#include "controlsfixture.h"

#include "platform/component/formtextreader.h"
#include "platform/controls/colors.h"
#include "platform/controls/font.h"
#include "platform/controls/label.h"
#include "platform/controls/picturedata.h"
#include "platform/core/exception.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

using namespace controls_testing;
using qv::ControlTypes;

namespace {

TEST(Colors, IdentifiersAndNumbersBothWays)
{
    struct Case {
        int color;
        const char *text;
    };
    // Each pair is checked both ways: the number writes as the text, and the text reads back as
    // the number. A number with no identifier is written as $ followed by eight hex digits.
    const Case cases[] = {
        {ControlTypes::clBlack, "clBlack"},           {ControlTypes::clRed, "clRed"},
        {ControlTypes::clLime, "clLime"},             {ControlTypes::clSilver, "clSilver"},
        {ControlTypes::clMoneyGreen, "clMoneyGreen"}, {ControlTypes::clBtnFace, "clBtnFace"},
        {ControlTypes::clWindow, "clWindow"},         {ControlTypes::clWindowText, "clWindowText"},
        {ControlTypes::clInfoBk, "clInfoBk"},         {ControlTypes::clNone, "clNone"},
        {ControlTypes::clDefault, "clDefault"},       {0x00123456, "$00123456"},
        {0x00ABCDEF, "$00ABCDEF"},                    {0x02000010, "$02000010"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(qv::ColorToString(c.color), QLatin1StringView(c.text)) << c.text;
        EXPECT_EQ(qv::StringToColor(QLatin1StringView(c.text)), c.color) << c.text;
    }
    // Second names, any case, decimal and 0x numbers are read; the first name is written.
    EXPECT_EQ(qv::StringToColor(QStringLiteral("clLtGray")), int(ControlTypes::clSilver));
    EXPECT_EQ(qv::ColorToString(ControlTypes::clLtGray), QStringLiteral("clSilver"));
    EXPECT_EQ(qv::StringToColor(QStringLiteral("CLRED")), int(ControlTypes::clRed));
    // Plain decimal text is read as the number itself, so 255 matches clRed and the negative
    // decimal matches clBtnFace.
    EXPECT_EQ(qv::StringToColor(QStringLiteral("255")), int(ControlTypes::clRed));
    EXPECT_EQ(qv::StringToColor(QStringLiteral("-2147483633")), int(ControlTypes::clBtnFace));
    // Each of these texts is refused. StringToColor throws qv::Exception, while IdentToColor
    // returns false; the last text has nine hex digits.
    for (const char *bad : {"", "clUltraViolet", "$", "$1G", "12x", "$1FFFFFFFF"}) {
        EXPECT_THROW(qv::StringToColor(QLatin1StringView(bad)), qv::Exception) << bad;
        int ignored = 0;
        EXPECT_FALSE(qv::IdentToColor(QLatin1StringView(bad), &ignored)) << bad;
    }
}

TEST(Colors, SystemColoursComeFromThePalette)
{
    const QPalette palette = QApplication::palette();
    const QColor face = palette.color(QPalette::Button);
    // A system colour is taken from the application palette. ColorToRGB packs the button colour
    // with red in the low byte, green in the next and blue in the third.
    const int rgb = qv::ColorToRGB(ControlTypes::clBtnFace);
    EXPECT_EQ(rgb, face.red() | (face.green() << 8) | (face.blue() << 16));
    EXPECT_EQ(qv::toQColor(ControlTypes::clWindow), palette.color(QPalette::Base));
    EXPECT_EQ(qv::ColorToRGB(0x00123456), 0x00123456);
    // $00BBGGRR: red is the low byte.
    EXPECT_EQ(qv::toQColor(0x00123456), QColor(0x56, 0x34, 0x12));
    // clNone becomes a fully transparent QColor.
    EXPECT_EQ(qv::toQColor(ControlTypes::clNone).alpha(), 0);
}

TEST(Colors, CursorAndCharsetIdentifiers)
{
    EXPECT_EQ(qv::CursorToString(ControlTypes::crHandPoint), QStringLiteral("crHandPoint"));
    EXPECT_EQ(qv::StringToCursor(QStringLiteral("crHSplit")), -14);
    EXPECT_EQ(qv::StringToCursor(QStringLiteral("-21")), int(ControlTypes::crHandPoint));
    // A cursor value with no identifier is written as its number.
    EXPECT_EQ(qv::CursorToString(-99), QStringLiteral("-99"));
    EXPECT_THROW(qv::StringToCursor(QStringLiteral("crRocket")), qv::Exception);
    EXPECT_EQ(qv::CharsetToString(204), QStringLiteral("RUSSIAN_CHARSET"));
    EXPECT_EQ(qv::StringToCharset(QStringLiteral("DEFAULT_CHARSET")), 1);
    EXPECT_THROW(qv::StringToCharset(QStringLiteral("KOI8_CHARSET")), qv::Exception);
}

TEST(Font, HeightIsStoredAndSizeFollowsAt96PixelsPerInch)
{
    struct Case {
        int height;
        int size;
    };
    // At 96 pixels per inch, size = −height × 72 / 96, rounded. So −11 gives 8.25 → 8, −13 gives
    // 9.75 → 10, and −27 gives 20.25 → 20. Setting the size directly must read back the same size.
    for (const Case c : {Case{-11, 8}, Case{-13, 10}, Case{-16, 12}, Case{-19, 14}, Case{-27, 20}}) {
        qv::Font font;
        font.setHeight(c.height);
        EXPECT_EQ(font.size(), c.size) << c.height;
        qv::Font bySize;
        bySize.setSize(c.size);
        EXPECT_EQ(bySize.size(), c.size) << c.height;
    }
    qv::Font font;
    // Going the other way, 8 × 96 / 72 = 10.67 is stored as height −11, and the Qt font gets pixel
    // size 11.
    font.setSize(8);
    EXPECT_EQ(font.height(), -11);
    EXPECT_EQ(font.toQFont().pixelSize(), 11);
}

TEST(Font, MissingFamilyIsSubstituted)
{
    qv::Font font;
    font.setName(QStringLiteral("MS Sans Serif"));
    const QFontInfo info(font.toQFont());
    // The requested family need not exist on the system; the test checks only that some non-empty
    // family is chosen.
    EXPECT_FALSE(info.family().isEmpty());
}

TEST(Font, ParentFontAndColorFollowTheParentUntilSet)
{
    auto root = makeRoot();
    qv::FormTextReader::read(*root, QStringLiteral(R"(object pRoot: TPanel
  Color = clTeal
  Font.Height = -16
  Font.Name = 'Arial'
  object lbFollows: TLabel
  end
  object lbOwn: TLabel
    Color = clRed
    Font.Height = -20
    ParentColor = False
  end
end
)"));
    auto *follows = qobject_cast<qv::Label *>(root->findComponent(QStringLiteral("lbFollows")));
    auto *own = qobject_cast<qv::Label *>(root->findComponent(QStringLiteral("lbOwn")));
    ASSERT_TRUE(follows && own);
    // lbFollows sets nothing, so it reports the parent's height and colour and keeps ParentFont
    // true. Setting its own height turned ParentFont off for lbOwn.
    EXPECT_EQ(follows->font()->height(), -16);
    EXPECT_EQ(follows->color(), ControlTypes::clTeal);
    EXPECT_TRUE(follows->parentFont());
    EXPECT_FALSE(own->parentFont());
    EXPECT_EQ(own->font()->height(), -20);
    EXPECT_EQ(own->font()->name(), QStringLiteral("Arial")); // taken before its own height was set

    // Changes made to the parent after loading reach only the child that is still following it.
    root->font()->setStyle(ControlTypes::fsBold);
    root->setColor(ControlTypes::clNavy);
    EXPECT_EQ(follows->font()->style(), ControlTypes::TFontStyles(ControlTypes::fsBold));
    EXPECT_EQ(follows->color(), ControlTypes::clNavy);
    EXPECT_EQ(own->font()->style(), ControlTypes::TFontStyles());
    EXPECT_EQ(own->color(), ControlTypes::clRed);
    // The Qt widget's font is updated too, not only the font object.
    EXPECT_TRUE(follows->widget()->font().bold());

    // Setting a value of the font ends the following; ParentFont takes the parent's again.
    follows->font()->setHeight(-9);
    EXPECT_FALSE(follows->parentFont());
    // Turning ParentFont back on copies the parent's height of −16 over the −9 just set.
    follows->setParentFont(true);
    EXPECT_EQ(follows->font()->height(), -16);
}

TEST(PictureData, SplitsAndJoinsClassNameAndBytes)
{
    const QByteArray data = qv::PictureData::join(QStringLiteral("TBitmap"), QByteArray("\x01\x02", 2));
    // The stored form is one length byte, then the name, then the bytes: 1 + 7 + 2 = 10.
    EXPECT_EQ(data, QByteArray("\x07TBitmap\x01\x02", 10));
    QString name;
    QByteArray bytes;
    ASSERT_TRUE(qv::PictureData::split(data, &name, &bytes));
    EXPECT_EQ(name, QStringLiteral("TBitmap"));
    EXPECT_EQ(bytes, QByteArray("\x01\x02", 2));
    // Empty data, a zero-length name, and a length longer than the bytes that follow are all
    // refused.
    for (const QByteArray &bad : {QByteArray(), QByteArray("\x00", 1), QByteArray("\x09TBit", 5)})
        EXPECT_FALSE(qv::PictureData::split(bad, &name, &bytes));
    EXPECT_TRUE(qv::PictureData::image(pngPictureData()).size() == QSize(6, 4));
}

TEST(PictureData, GlyphLowerLeftColourIsTransparent)
{
    QImage glyph(4, 3, QImage::Format_RGB32);
    // Every pixel except (1,1) has the lower-left colour, so all of them read back transparent.
    // Pixel (1,1) keeps its colour and stays opaque.
    glyph.fill(qRgb(255, 0, 255));
    glyph.setPixel(1, 1, qRgb(10, 20, 30));
    const QByteArray data = qv::PictureData::glyphData(glyph);
    ASSERT_GT(data.size(), 4);
    EXPECT_EQ(quint8(data.at(4)), quint8('B'));
    const QImage back = qv::PictureData::glyphImage(data);
    ASSERT_EQ(back.size(), QSize(4, 3));
    EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
    EXPECT_EQ(back.pixel(1, 1), qRgb(10, 20, 30));
    // Each of these malformed inputs yields a null image.
    for (const QByteArray &bad : {QByteArray(), QByteArray("\x10\x00\x00\x00xx", 6), QByteArray(8, '\0')})
        EXPECT_TRUE(qv::PictureData::glyphImage(bad).isNull());
}

} // namespace
