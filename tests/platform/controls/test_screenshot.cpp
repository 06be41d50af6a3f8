/*
 * Builds one form from layout text that holds every control class and loads it into a 640×420
 * root. It then checks the result three ways: the page control's docked bounds, the width of a
 * fixed-size wrapping label, and a saved screenshot of the whole form. The class registry must be
 * filled before the text is read. The form must be shown and its events processed before geometry
 * or pixels are taken. The image inside the layout is made at run time and put in place of a
 * placeholder, so the text holds no fixed picture bytes.
 */
#include "controlsfixture.h"

#include "platform/component/formtextreader.h"
#include "platform/controls/label.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/picturedata.h"

#include "qvtest.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

using namespace controls_testing;

namespace {

// A layout with one of every class, as a card would hold them.
QString everyClassLayout()
{
    // Captions are non-Latin, so text outside ASCII goes through both the reader and the painting.
    // lbFar sits at Top 100 inside an 80-high scroll box, below its visible area. tsSecond is
    // empty and not active. %PICTURE% is not usable layout text until the test replaces it.
    return QStringLiteral(R"(object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 640
  Height = 420
  BevelOuter = bvNone
  Color = clBtnFace
  object pTop: TPanel
    Height = 36
    Align = alTop
    BevelInner = bvLowered
    BevelWidth = 2
    Caption = 'Панель с двойной рамкой'
    Font.Height = -13
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 0
  end
  object pLeft: TPanel
    Width = 180
    Align = alLeft
    BorderWidth = 4
    Caption = ''
    TabOrder = 1
    object gbGroup: TGroupBox
      Height = 150
      Align = alTop
      Caption = 'Группа полей'
      TabOrder = 0
      object cbCheck: TCheckBox
        Left = 10
        Top = 24
        Width = 150
        Height = 17
        Caption = 'Флажок включён'
        State = cbChecked
        TabOrder = 0
      end
      object lbWrap: TLabel
        Left = 10
        Top = 48
        Width = 150
        Height = 80
        AutoSize = False
        Caption = 'Длинная надпись, которая переносится по словам на несколько строк'
        WordWrap = True
      end
    end
    object shCircle: TShape
      Left = 10
      Top = 160
      Width = 70
      Height = 70
      Brush.Color = clYellow
      Pen.Color = clNavy
      Pen.Width = 2
      Shape = stCircle
    end
    object shRound: TShape
      Left = 90
      Top = 160
      Width = 70
      Height = 50
      Brush.Style = bsDiagCross
      Brush.Color = clGreen
      Shape = stRoundRect
    end
    object imPicture: TImage
      Left = 10
      Top = 240
      Width = 60
      Height = 40
      Stretch = True
      Picture.Data = %PICTURE%
    end
  end
  object spSplit: TSplitter
    Left = 185
    Width = 5
    Beveled = True
    Color = clGray
    ParentColor = False
  end
  object pcPages: TPageControl
    Left = 200
    Width = 200
    Align = alClient
    ActivePage = tsFirst
    TabOrder = 2
    object tsFirst: TTabSheet
      Caption = 'Первая'
      object bvBox: TBevel
        Left = 8
        Top = 8
        Width = 200
        Height = 60
      end
      object bvLine: TBevel
        Left = 8
        Top = 80
        Width = 200
        Height = 4
        Shape = bsTopLine
      end
      object lbOnPage: TLabel
        Left = 16
        Top = 24
        Caption = 'Надпись в рамке'
        Font.Color = clMaroon
        Font.Height = -15
        Font.Style = [fsItalic, fsUnderline]
        ParentFont = False
      end
      object sbScroll: TScrollBox
        Left = 8
        Top = 96
        Width = 200
        Height = 80
        TabOrder = 0
        object lbFar: TLabel
          Left = 8
          Top = 100
          Caption = 'Далеко внизу'
        end
      end
      object cbBar: TControlBar
        Left = 220
        Top = 8
        Width = 180
        Height = 50
        TabOrder = 1
      end
      object psScroller: TPageScroller
        Left = 220
        Top = 70
        Width = 180
        Height = 40
        Color = clInfoBk
        ParentColor = False
        TabOrder = 2
      end
    end
    object tsSecond: TTabSheet
      Caption = 'Вторая'
    end
  end
  object pBottom: TPanel
    Height = 30
    Align = alBottom
    Alignment = taRightJustify
    BevelOuter = bvLowered
    Caption = 'Нижняя панель справа '
    Color = $00D8E8F0
    TabOrder = 3
  end
end
)");
}

TEST(Screenshot, LayoutWithEveryClass)
{
    registerClasses();
    auto root = makeRoot(640, 420);
    // The picture is 48×32 blue with a white diagonal from (0,0) to (31,31), and the layout
    // stretches it into 60×40.
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(qRgb(40, 120, 200));
    for (int i = 0; i < 32; ++i)
        picture.setPixel(i, i, qRgb(255, 255, 255));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    QString text = everyClassLayout();
    // PictureData::join puts the class name TPNGObject before the PNG bytes, and binaryText's
    // result takes the place of the Picture.Data placeholder.
    text.replace(QStringLiteral("%PICTURE%"),
                 binaryText(qv::PictureData::join(QStringLiteral("TPNGObject"), png)));
    qv::FormTextReader::read(*root, text);
    // Showing the form and processing pending events lets alignment and painting run before
    // anything is measured.
    root->widget()->show();
    QApplication::processEvents();

    auto *pages = qobject_cast<qv::PageControl *>(root->findComponent(QStringLiteral("pcPages")));
    ASSERT_NE(pages, nullptr);
    // pcPages fills what its docked neighbours leave. x = 185 is pLeft's 180 plus spSplit's 5, and
    // y = 36 is just below pTop. The width is 640 − 185 = 455 and the height is 420 − 36 − 30 =
    // 354, ending above pBottom.
    EXPECT_EQ(pages->boundsRect(), QRect(185, 36, 455, 354));
    auto *wrap = qobject_cast<qv::Label *>(root->findComponent(QStringLiteral("lbWrap")));
    ASSERT_NE(wrap, nullptr);
    // AutoSize is False, so word wrapping must keep the stored width of 150.
    EXPECT_EQ(wrap->width(), 150);

    // The screenshot must exist on disk, load as an image and have the root's full 640×420 size.
    const QString path = qvtest::saveScreenshot(root->widget(), QStringLiteral("controls-every-class"));
    EXPECT_TRUE(QFile::exists(path));
    const QImage shot(path);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(640, 420));
}

} // namespace
