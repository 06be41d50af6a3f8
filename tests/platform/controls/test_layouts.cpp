/*
 * Checks that the control classes survive a trip through layout text and that they reject bad
 * layouts. A parameterized round trip wraps each sample block in a root panel. It reads the text
 * into a root from makeRoot, writes it back with FormTextWriter, and compares the parsed,
 * normalized trees. A second check confirms that each sample sets every stored published property
 * of its class. The remaining tests cover caption string forms, numeric enumeration values, widget
 * parenting, opaque picture bytes, rollback on refused input, z-order, design state, and the
 * windowed and container flags of each class.
 */
#include "controlsfixture.h"

#include "platform/component/classregistry.h"
#include "platform/component/ereaderror.h"
#include "platform/component/formtextparser.h"
#include "platform/component/formtextprinter.h"
#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"
#include "platform/component/propertytable.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/picture.h"
#include "platform/controls/registercontrols.h"
#include "platform/controls/tabsheet.h"

#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

using namespace controls_testing;

namespace {

// Properties every control in the samples has away from its default (TControl's own).
const char *const kControlCommon = R"(
      Cursor = crHandPoint
      Hint = 'Подсказка'
      HelpType = htKeyword
      HelpKeyword = 'card.help'
      HelpContext = 17
      Tag = 7)";

// Each fragment starts with a newline, so it can be spliced right after a value such as "Height =
// 100" and begin a line of its own. ParentFont is listed beside the Font entries, and topNames
// cuts every "Font.X" down to "Font".
const char *const kFont = R"(
      Font.Charset = RUSSIAN_CHARSET
      Font.Color = clRed
      Font.Height = -13
      Font.Name = 'Arial'
      Font.Pitch = fpFixed
      Font.Style = [fsBold, fsItalic, fsUnderline, fsStrikeOut]
      ParentFont = False)";

// Drag settings, each away from its default.
const char *const kDrag = R"(
      DragCursor = crNo
      DragKind = dkDock
      DragMode = dmAutomatic)";

// Hint settings; ShowHint is set while ParentShowHint is cleared.
const char *const kHints = R"(
      ParentShowHint = False
      ShowHint = True)";

// Right-to-left reading, with the parent flag cleared.
const char *const kBiDi = R"(
      BiDiMode = bdRightToLeft
      ParentBiDiMode = False)";

// Size limits that are wide enough to keep the sample bounds valid.
const char *const kConstraints = R"(
      Constraints.MaxHeight = 900
      Constraints.MaxWidth = 900
      Constraints.MinHeight = 2
      Constraints.MinWidth = 3)";

// Bevel settings, used only by classes that publish them (TScrollBox and TControlBar).
const char *const kBevels = R"(
      BevelEdges = [beLeft, beBottom]
      BevelInner = bvSpace
      BevelKind = bkSoft
      BevelOuter = bvRaised
      BevelWidth = 2)";

// One parameter of the round-trip suite; name is the class under test and also serves as the gtest
// case name and the registry key.
struct Sample {
    const char *name;
    QString body; // the block of the class under test, and what it needs beside it
};

// Expands the %NAME% placeholders in a sample into the shared fragments above; placeholders that
// are not listed stay in the text unchanged.
QString block(const QString &text)
{
    // The input is const, so the replacements work on a copy.
    QString t = text;
    t.replace(QStringLiteral("%COMMON%"), QString::fromUtf8(kControlCommon));
    t.replace(QStringLiteral("%FONT%"), QString::fromUtf8(kFont));
    t.replace(QStringLiteral("%DRAG%"), QString::fromUtf8(kDrag));
    t.replace(QStringLiteral("%HINTS%"), QString::fromUtf8(kHints));
    t.replace(QStringLiteral("%BIDI%"), QString::fromUtf8(kBiDi));
    t.replace(QStringLiteral("%CONSTRAINTS%"), QString::fromUtf8(kConstraints));
    t.replace(QStringLiteral("%BEVELS%"), QString::fromUtf8(kBevels));
    // %PICTURE% becomes the fixture's PNG bytes in the binary text form that Picture.Data expects.
    t.replace(QStringLiteral("%PICTURE%"), binaryText(pngPictureData()));
    return t;
}

// One sample per control class. Where a property names another component, the sample also declares
// that component: cbPartner for FocusControl, the two tab sheets for ActivePage, and pInner for
// Control. TTabSheet can only live in a page control, so its sample is nested in pcHost.
std::vector<Sample> samples()
{
    // Each raw string opens with a newline, which wrapInRoot relies on to put the block below the
    // root's Height line.
    return {
        {"TPanel", block(QStringLiteral(R"(
    object pPanel: TPanel
      Left = 10
      Top = 20
      Width = 200
      Height = 100%COMMON%
      Align = alCustom
      Alignment = taLeftJustify
      Anchors = [akLeft, akTop, akRight, akBottom]
      AutoSize = True%BIDI%
      Caption = 'Панель ''один'''
      Color = clInfoBk%CONSTRAINTS%%DRAG%
      Enabled = False%FONT%%HINTS%
      Visible = False
      TabOrder = 0
      TabStop = True
      BorderWidth = 3
      BevelInner = bvLowered
      BevelOuter = bvNone
      BevelWidth = 2
      Ctl3D = False
      ParentCtl3D = False
      DockSite = True
      UseDockManager = False
      ParentBackground = False
      BorderStyle = bsSingle
      FullRepaint = False
      Locked = True
    end)"))},
        {"TLabel", block(QStringLiteral(R"(
    object lbCaption: TLabel
      Left = 8
      Top = 6
      Width = 120
      Height = 40%COMMON%
      Align = alCustom
      Alignment = taRightJustify
      Anchors = [akTop, akRight]
      AutoSize = False%BIDI%
      Caption = #1055#1086#1076#1087#1080#1089#1100' '#1076#1083#1080#1085#1085#1072#1103
      Color = $00123456%CONSTRAINTS%%DRAG%
      Enabled = False%FONT%
      ParentColor = False%HINTS%
      Visible = False
      FocusControl = cbPartner
      Layout = tlCenter
      ShowAccelChar = False
      Transparent = True
      WordWrap = True
    end
    object cbPartner: TCheckBox
      Left = 8
      Top = 60
      Width = 97
      Height = 17
      TabOrder = 0
    end)"))},
        {"TGroupBox", block(QStringLiteral(R"(
    object gbGroup: TGroupBox
      Left = 4
      Top = 4
      Width = 185
      Height = 105%COMMON%
      Align = alCustom
      Anchors = [akLeft, akBottom]%BIDI%
      Caption = 'Группа'
      Color = clInfoBk%CONSTRAINTS%%DRAG%
      Enabled = False%FONT%
      ParentColor = False%HINTS%
      Visible = False
      TabOrder = 0
      TabStop = True
      Ctl3D = False
      ParentCtl3D = False
      DockSite = True
      ParentBackground = False
    end)"))},
        {"TSplitter", block(QStringLiteral(R"(
    object spSplit: TSplitter
      Left = 100
      Top = 0
      Width = 5
      Height = 200
      Cursor = crVSplit
      Hint = 'Разделитель'
      HelpType = htKeyword
      HelpKeyword = 'split'
      HelpContext = 3
      Tag = 7
      Align = alCustom
      Color = clGray%CONSTRAINTS%
      ParentColor = False
      Visible = False
      AutoSnap = False
      Beveled = True
      MinSize = 12
      ResizeStyle = rsUpdate
    end)"))},
        {"TBevel", block(QStringLiteral(R"(
    object bvFrame: TBevel
      Left = 3
      Top = 4
      Width = 60
      Height = 70%COMMON%
      Align = alCustom
      Anchors = [akRight, akBottom]%CONSTRAINTS%%HINTS%
      Visible = False
      Shape = bsFrame
      Style = bsRaised
    end)"))},
        {"TShape", block(QStringLiteral(R"(
    object shCircle: TShape
      Left = 3
      Top = 4
      Width = 60
      Height = 70%COMMON%
      Align = alCustom
      Anchors = [akLeft, akRight]%CONSTRAINTS%%DRAG%
      Enabled = False%HINTS%
      Visible = False
      Brush.Color = clYellow
      Brush.Style = bsCross
      Pen.Color = clBlue
      Pen.Mode = pmXor
      Pen.Style = psDash
      Pen.Width = 3
      Shape = stCircle
    end)"))},
        {"TImage", block(QStringLiteral(R"(
    object imPicture: TImage
      Left = 3
      Top = 4
      Width = 6
      Height = 4%COMMON%
      Align = alCustom
      Anchors = [akTop]
      AutoSize = True%CONSTRAINTS%%DRAG%
      Enabled = False%HINTS%
      Visible = False
      Center = True
      IncrementalDisplay = True
      Picture.Data = %PICTURE%
      Proportional = True
      Stretch = True
      Transparent = True
    end)"))},
        {"TCheckBox", block(QStringLiteral(R"(
    object cbFlag: TCheckBox
      Left = 3
      Top = 4
      Width = 160
      Height = 21%COMMON%
      Alignment = taLeftJustify
      Anchors = [akLeft, akTop, akRight]%BIDI%
      Caption = #1060#1083#1072#1078#1086#1082
      Color = clAqua%CONSTRAINTS%%DRAG%
      Enabled = False%FONT%
      ParentColor = False%HINTS%
      Visible = False
      TabOrder = 0
      TabStop = False
      Ctl3D = False
      ParentCtl3D = False
      AllowGrayed = True
      State = cbGrayed
      WordWrap = True
    end)"))},
        {"TPageControl", block(QStringLiteral(R"(
    object pcPages: TPageControl
      Left = 3
      Top = 4
      Width = 300
      Height = 200%COMMON%
      ActivePage = tsSecond
      Align = alCustom
      Anchors = [akLeft, akTop, akBottom]%BIDI%%CONSTRAINTS%%DRAG%
      Enabled = False%FONT%%HINTS%
      Visible = False
      TabOrder = 0
      TabStop = False
      DockSite = True
      HotTrack = True
      MultiLine = True
      OwnerDraw = True
      RaggedRight = True
      ScrollOpposite = True
      Style = tsButtons
      TabHeight = 22
      TabPosition = tpBottom
      TabWidth = 90
      object tsFirst: TTabSheet
        Caption = 'Первая'
      end
      object tsSecond: TTabSheet
        Caption = 'Вторая'
      end
    end)"))},
        {"TTabSheet", block(QStringLiteral(R"(
    object pcHost: TPageControl
      Left = 3
      Top = 4
      Width = 300
      Height = 200
      ActivePage = tsPage
      TabOrder = 0
      object tsPage: TTabSheet%COMMON%
        Caption = 'Страница'%CONSTRAINTS%
        DragMode = dmAutomatic
        Enabled = False%FONT%%HINTS%
        BorderWidth = 4
        Highlighted = True
        ImageIndex = 2
        TabVisible = False
      end
    end)"))},
        {"TScrollBox", block(QStringLiteral(R"(
    object sbScroll: TScrollBox
      Left = 3
      Top = 4
      Width = 200
      Height = 150%COMMON%
      Align = alCustom
      Anchors = [akLeft]
      AutoSize = True%BIDI%
      Color = clCream%CONSTRAINTS%%DRAG%
      Enabled = False%FONT%
      ParentColor = False%HINTS%
      Visible = False
      TabOrder = 0
      TabStop = True%BEVELS%
      Ctl3D = False
      ParentCtl3D = False
      DockSite = True
      ParentBackground = False
      AutoScroll = False
      BorderStyle = bsNone
    end)"))},
        {"TControlBar", block(QStringLiteral(R"(
    object cbBar: TControlBar
      Left = 3
      Top = 4
      Width = 200
      Height = 60%COMMON%
      Align = alCustom
      Anchors = [akLeft, akRight, akBottom]
      AutoSize = True%BIDI%
      Color = clMoneyGreen%CONSTRAINTS%%DRAG%
      Enabled = False%FONT%
      ParentColor = False%HINTS%
      Visible = False
      TabOrder = 0
      TabStop = True
      BorderWidth = 2%BEVELS%
      Ctl3D = False
      ParentCtl3D = False
      DockSite = True
      ParentBackground = False
      AutoDock = False
      AutoDrag = False
      Picture.Data = %PICTURE%
      RowSize = 30
      RowSnap = False
    end)"))},
        {"TPageScroller", block(QStringLiteral(R"(
    object psScroller: TPageScroller
      Left = 3
      Top = 4
      Width = 200
      Height = 60%COMMON%
      Align = alCustom
      Anchors = [akLeft, akTop, akRight, akBottom]
      Color = clSkyBlue%CONSTRAINTS%%DRAG%
      Enabled = False%FONT%
      ParentColor = False%HINTS%
      Visible = False
      TabOrder = 0
      TabStop = True
      BorderWidth = 1
      AutoScroll = True
      ButtonSize = 20
      Control = pInner
      DragScroll = False
      Margin = 3
      Orientation = soVertical
      Position = 5
      object pInner: TPanel
        Left = 0
        Top = 0
        Width = 150
        Height = 40
        TabOrder = 0
      end
    end)"))},
    };
}

// Wraps child blocks in a 400x300 root panel named pRoot. The children text must start with a
// newline, because the header ends on "Height = 300" without one.
QString wrapInRoot(const QString &children)
{
    return QStringLiteral("object pRoot: TPanel\n  Left = 0\n  Top = 0\n  Width = 400\n  Height = 300") + children +
           QStringLiteral("\nend\n");
}

// The names of the properties an object block holds, sub-object paths cut at the first dot.
QSet<QString> topNames(const qv::FormObject &object)
{
    // For example, "Font.Name" and "Font.Style" both give "Font", and "Constraints.MaxHeight"
    // gives "Constraints". A name without a dot is kept whole.
    QSet<QString> names;
    for (const qv::FormProperty &p : object.properties)
        names.insert(p.name.section(u'.', 0, 0));
    return names;
}

// Runs once per Sample from samples().
class LayoutRoundTrip : public ::testing::TestWithParam<Sample> {};

// The expected tree comes from parsing the input text directly. The actual tree comes from reading
// that text into live controls and writing them back. Both are normalized before they are
// compared.
TEST_P(LayoutRoundTrip, ReadWriteReadGivesTheSameLayout)
{
    const Sample &sample = GetParam();
    const QString text = wrapInRoot(sample.body);
    const qv::FormObject expected = normalized(qv::FormTextParser::parse(text));

    auto root = makeRoot();
    qv::FormTextReader::read(*root, text);
    const QString written = qv::FormTextWriter::write(*root);
    const qv::FormObject actual = normalized(qv::FormTextParser::parse(written));
    // Asserting on the count first keeps the loop below from indexing past the end of
    // actual.children.
    ASSERT_EQ(actual.children.size(), expected.children.size()) << qPrintable(written);
    // The children are compared one at a time, so a failure prints just the mismatching block in
    // both forms.
    for (size_t i = 0; i < expected.children.size(); ++i)
        EXPECT_TRUE(actual.children[i] == expected.children[i])
            << "written:\n"
            << qPrintable(qv::FormTextPrinter::print(actual.children[i])) << "expected:\n"
            << qPrintable(qv::FormTextPrinter::print(expected.children[i]));

    // A second read of the written text must write back the identical text, so writing is a fixed
    // point after one trip.
    auto again = makeRoot();
    qv::FormTextReader::read(*again, written);
    EXPECT_EQ(qv::FormTextWriter::write(*again), written);
}

TEST_P(LayoutRoundTrip, SampleHoldsEveryPublishedProperty)
{
    // Each published property that is written at all appears in the sample, away from its default;
    // a ParentX flag may stand in for X and the other way round.
    const Sample &sample = GetParam();
    const qv::FormObject layout = qv::FormTextParser::parse(wrapInRoot(sample.body));
    // wrapInRoot always gives the root at least the sample's first block, so front() has an
    // element.
    const qv::FormObject *object = &layout.children.front();
    // In the TTabSheet sample, the first child is pcHost, and the tab sheet is its first child.
    if (object->className != QLatin1StringView(sample.name))
        object = &object->children.front(); // a tab sheet sits in its page control
    ASSERT_EQ(object->className, QLatin1StringView(sample.name));
    const QSet<QString> names = topNames(*object);
    // The registry must know the class, or the property table below cannot be built.
    const QMetaObject *meta = qv::ClassRegistry::getClass(QLatin1StringView(sample.name));
    ASSERT_NE(meta, nullptr);
    for (const qv::PropertyEntry &entry : qv::PropertyTable::of(*meta).entries()) {
        const QString name = QString::fromLatin1(entry.name());
        // Properties that are never streamed or not stored cannot appear in a sample. DesignSize
        // is skipped as well, even though it appears in no sample.
        if (!entry.isStreamable() || !entry.property().isStored() || name == QLatin1StringView("DesignSize"))
            continue;
        if (names.contains(name))
            continue;
        // 6 is the length of "Parent": "ParentFont".mid(6) is "Font", so a sample that sets Font.*
        // satisfies ParentFont.
        if (name.startsWith(QLatin1StringView("Parent")) && names.contains(name.mid(6)))
            continue;
        // The reverse pairing: a sample that sets ParentColor satisfies Color.
        if (names.contains(QStringLiteral("Parent") + name))
            continue;
        // A page control places its pages: their bounds and visibility are not stored.
        static const QSet<QString> placed{QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                                          QStringLiteral("Height"), QStringLiteral("Visible")};
        if (object->className == QLatin1StringView("TTabSheet") && placed.contains(name))
            continue;
        // ADD_FAILURE does not stop the loop, so one run reports every missing property, not just
        // the first.
        ADD_FAILURE() << sample.name << " sample lacks " << qPrintable(name);
    }
}

// Cases are named by class, giving test names such as
// Classes/LayoutRoundTrip.ReadWriteReadGivesTheSameLayout/TPanel. The class names are plain
// identifiers, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Classes, LayoutRoundTrip, ::testing::ValuesIn(samples()),
                         [](const ::testing::TestParamInfo<Sample> &info) { return std::string(info.param.name); });

// The same caption is given once as a quoted string and once as a run of #-prefixed character
// codes; both forms must read to an equal QString.
TEST(LayoutReading, CyrillicCaptionsInBothStringForms)
{
    auto root = makeRoot();
    qv::FormTextReader::read(*root, wrapInRoot(QStringLiteral(R"(
  object lbQuoted: TLabel
    Caption = 'Фамилия'
  end
  object lbCoded: TLabel
    Caption = #1060#1072#1084#1080#1083#1080#1103
  end)")));
    auto *quoted = qobject_cast<qv::Label *>(root->findComponent(QStringLiteral("lbQuoted")));
    auto *coded = qobject_cast<qv::Label *>(root->findComponent(QStringLiteral("lbCoded")));
    ASSERT_TRUE(quoted && coded);
    EXPECT_EQ(quoted->caption(), QStringLiteral("Фамилия"));
    EXPECT_EQ(coded->caption(), QStringLiteral("Фамилия"));
}

TEST(LayoutReading, ANumberWithoutIdentifierIsKeptAndWrittenBack)
{
    // Enumerations take numbers too (colours need them); one no identifier stands for leaves the control
    // unaligned and is written back as it came.
    auto root = makeRoot();
    // No Align identifier stands for 8. Left, Top and TabOrder around it must still be applied.
    qv::FormTextReader::read(*root, wrapInRoot(QStringLiteral(R"(
  object pOdd: TPanel
    Left = 7
    Top = 9
    Align = 8
    TabOrder = 0
  end)")));
    auto *odd = qobject_cast<qv::Control *>(root->findComponent(QStringLiteral("pOdd")));
    ASSERT_NE(odd, nullptr);
    // The position proves that the rest of the block was read despite the unknown number.
    EXPECT_EQ(odd->boundsRect().topLeft(), QPoint(7, 9));
    // The number itself must come out unchanged in the written text.
    EXPECT_TRUE(qv::FormTextWriter::write(*root).contains(QStringLiteral("Align = 8")));
}

TEST(LayoutReading, ChildrenAreLiveWidgetsInTheirParents)
{
    auto root = makeRoot();
    qv::FormTextReader::read(*root, wrapInRoot(QStringLiteral(R"(
  object pcPages: TPageControl
    Left = 8
    Top = 8
    Width = 300
    Height = 200
    ActivePage = tsTwo
    TabOrder = 0
    object tsOne: TTabSheet
      Caption = 'Один'
      object cbOne: TCheckBox
        Left = 4
        Top = 4
        Width = 97
        Height = 17
        Caption = 'Флажок'
        State = cbChecked
        TabOrder = 0
      end
    end
    object tsTwo: TTabSheet
      Caption = 'Два'
    end
  end)")));
    // findComponent searches by name from the root, so nested components such as cbOne are found
    // as well.
    auto *pages = qobject_cast<qv::PageControl *>(root->findComponent(QStringLiteral("pcPages")));
    auto *one = qobject_cast<qv::TabSheet *>(root->findComponent(QStringLiteral("tsOne")));
    auto *two = qobject_cast<qv::TabSheet *>(root->findComponent(QStringLiteral("tsTwo")));
    auto *check = qobject_cast<qv::CheckBox *>(root->findComponent(QStringLiteral("cbOne")));
    ASSERT_TRUE(pages && one && two && check);
    // The page control's widget hangs directly under the root widget.
    EXPECT_EQ(pages->widget()->parentWidget(), root->widget());
    // The check box is parented to its tab sheet's widget, not to the page control's widget.
    EXPECT_EQ(check->widget()->parentWidget(), one->widget());
    EXPECT_EQ(pages->pageCount(), 2);
    // ActivePage names tsTwo, the second block, so it resolves to that sheet, whose index is 1.
    EXPECT_EQ(pages->activePage(), two);
    EXPECT_EQ(two->pageIndex(), 1);
    // State = cbChecked must reach the live check box.
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(one->pageControl(), pages);
}

TEST(LayoutReading, PictureDataIsKeptByteForByte)
{
    // Bytes Qt cannot show stay as they were and are written back unchanged.
    const QByteArray odd = QByteArray("\x07TFooBar") + QByteArray::fromHex("00010203FEFF");
    auto root = makeRoot();
    qv::FormTextReader::read(*root, wrapInRoot(QStringLiteral("\n  object imOdd: TImage\n    Picture.Data = ") +
                                               binaryText(odd) + QStringLiteral("\n  end\n  object imPng: TImage\n"
                                                                                "    Picture.Data = ") +
                                               binaryText(pngPictureData()) + QStringLiteral("\n  end")));
    auto *oddImage = qobject_cast<qv::Image *>(root->findComponent(QStringLiteral("imOdd")));
    auto *pngImage = qobject_cast<qv::Image *>(root->findComponent(QStringLiteral("imPng")));
    ASSERT_TRUE(oddImage && pngImage);
    EXPECT_EQ(oddImage->picture()->data(), odd);
    EXPECT_EQ(oddImage->picture()->graphicClassName(), QStringLiteral("TFooBar"));
    // Undecodable data leaves the image null, but its bytes are still held.
    EXPECT_TRUE(oddImage->image().isNull());
    // The PNG image beside it does decode, to 6x4 pixels.
    EXPECT_EQ(pngImage->image().size(), QSize(6, 4));
    // A 20-character slice of the encoded odd bytes, starting at position 1, must turn up in the
    // written text.
    EXPECT_TRUE(qv::FormTextWriter::write(*root).contains(binaryText(odd).mid(1, 20)));
}

// One refused layout: a case name and the child blocks to wrap in the root.
struct Refusal {
    const char *name;
    const char *children;
};

class LayoutRefusal : public ::testing::TestWithParam<Refusal> {};

// pKeep is read in first as the existing state. A second read that throws EReadError must then
// leave the component count, the widget tree, the control list and the written text exactly as
// they were.
TEST_P(LayoutRefusal, LeavesTheRootAsItWas)
{
    auto root = makeRoot();
    qv::FormTextReader::read(*root, wrapInRoot(QStringLiteral(R"(
  object pKeep: TPanel
    Left = 1
    Top = 2
    Width = 50
    Height = 20
    Caption = 'Оставить'
    TabOrder = 0
  end)")));
    const QString before = qv::FormTextWriter::write(*root);
    const int components = root->componentCount();
    // Widgets are counted recursively, so a stray widget left anywhere under the root would change
    // the count.
    const int widgets = int(root->widget()->findChildren<QWidget *>().size());

    EXPECT_THROW(qv::FormTextReader::read(*root, wrapInRoot(QString::fromUtf8(GetParam().children))), qv::EReadError);
    EXPECT_EQ(root->componentCount(), components);
    EXPECT_EQ(int(root->widget()->findChildren<QWidget *>().size()), widgets);
    // Only pKeep remains among the root's controls.
    EXPECT_EQ(root->controls().size(), 1);
    // Comparing as std::string lets gtest print both texts when they differ.
    EXPECT_EQ(qv::FormTextWriter::write(*root).toStdString(), before.toStdString());
}

// Each case fails in its last block, so any earlier blocks have already been read and must be
// rolled back.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutRefusal,
    ::testing::Values(
        Refusal{"UnknownPropertyInLastBlock", R"(
  object pNew: TPanel
    Caption = 'Новая'
    object lbNew: TLabel
      Caption = 'Надпись'
    end
  end
  object bvLast: TBevel
    Width = 10
    Colour = clRed
  end)"},
        Refusal{"PropertyTheClassDoesNotPublish", R"(
  object bvNoFont: TBevel
    Font.Name = 'Arial'
  end)"},
        Refusal{"CardBasePropertyOnAPlainBevel", R"(
  object shNoColor: TShape
    Color = clRed
  end)"},
        Refusal{"UnknownColourIdentifier", R"(
  object lbColour: TLabel
    Color = clUltraViolet
    ParentColor = False
  end)"},
        Refusal{"DesignSizeOfWrongLength", R"(
  object pSize: TPanel
    DesignSize = (
      1
      2
      3)
  end)"},
        Refusal{"ChangedRootPropertyThenFailure", R"(
  object lbOk: TLabel
    Caption = 'a'
  end
  object lbBad: TLabel
    WordWrap = 5
  end)"}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

// The panels start in A, B, C order. bringToFront on A gives B, C, A, and sendToBack on C then
// gives C, B, A, which the reread must reproduce.
TEST(LayoutWriting, ZOrderSurvivesSaving)
{
    auto root = makeRoot();
    qv::FormTextReader::read(*root, wrapInRoot(QStringLiteral(R"(
  object pA: TPanel
    TabOrder = 0
  end
  object pB: TPanel
    TabOrder = 1
  end
  object pC: TPanel
    TabOrder = 2
  end)")));
    auto *a = qobject_cast<qv::Control *>(root->findComponent(QStringLiteral("pA")));
    auto *c = qobject_cast<qv::Control *>(root->findComponent(QStringLiteral("pC")));
    a->bringToFront();
    c->sendToBack();
    const QString written = qv::FormTextWriter::write(*root);

    auto again = makeRoot();
    qv::FormTextReader::read(*again, written);
    QStringList order;
    // controls() lists the root's controls back to front, matching the order checked below.
    for (qv::Control *control : again->controls())
        order << control->name();
    EXPECT_EQ(order, (QStringList{QStringLiteral("pC"), QStringLiteral("pB"), QStringLiteral("pA")}));
    // The widgets stack the same way: the last child widget is the frontmost.
    const QList<QWidget *> widgets = again->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(widgets.isEmpty());
    EXPECT_EQ(widgets.last(), qobject_cast<qv::Control *>(again->findComponent(QStringLiteral("pA")))->widget());
}

TEST(DesignState, ReachesComponentsReadIntoADesigningRoot)
{
    auto root = makeRoot();
    // Design mode is set before the read, so components created during the read must pick it up.
    root->setDesigning(true);
    qv::FormTextReader::read(*root, wrapInRoot(QStringLiteral(R"(
  object pHidden: TPanel
    Visible = False
    object lbEmpty: TLabel
    end
  end)")));
    auto *hidden = qobject_cast<qv::Control *>(root->findComponent(QStringLiteral("pHidden")));
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(hidden->isDesigning());
    // The nested label, an empty block, inherits design mode as well.
    EXPECT_TRUE(root->findComponent(QStringLiteral("lbEmpty"))->isDesigning());
    // Invisible controls stay on the design surface.
    EXPECT_FALSE(hidden->widget()->isHidden());
    root->setDesigning(false);
    // Leaving design mode applies Visible = False to the widget.
    EXPECT_TRUE(hidden->widget()->isHidden());
}

TEST(ControlClasses, TellWhetherTheyAreWindowedAndTakeChildren)
{
    // Registers the classes through the fixture before any are created by name.
    registerClasses();
    // Registering the control classes a second time must not throw.
    EXPECT_NO_THROW(qv::registerControlClasses()); // a second start-up registration changes nothing
    struct Case {
        const char *name;
        bool windowed;
        bool container;
    };
    // TCheckBox and TPageControl have windows but take no child controls. The non-windowed classes
    // take none either.
    const Case cases[] = {{"TPanel", true, true},       {"TLabel", false, false},      {"TGroupBox", true, true},
                          {"TSplitter", false, false},  {"TBevel", false, false},      {"TShape", false, false},
                          {"TImage", false, false},     {"TCheckBox", true, false},    {"TPageControl", true, false},
                          {"TTabSheet", true, true},    {"TScrollBox", true, true},    {"TControlBar", true, true},
                          {"TPageScroller", true, true}};
    for (const Case &c : cases) {
        // There is no owner, so unique_ptr is the sole owner and frees each component at the end
        // of its iteration.
        std::unique_ptr<qv::Component> component(qv::ClassRegistry::createComponent(QLatin1StringView(c.name), nullptr));
        auto *control = qobject_cast<qv::Control *>(component.get());
        // ASSERT stops the test here, so the null control is never dereferenced below.
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->isWindowed(), c.windowed) << c.name;
        EXPECT_EQ(control->acceptsControls(), c.container) << c.name;
    }
}

} // namespace
