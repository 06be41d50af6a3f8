/*
 * Checks where controls read into a root panel end up. The cases cover Align sides, anchors after
 * the parent is resized, DesignSize being written and then used when reading, TabOrder turning
 * into the focus chain of each parent, and a splitter drag limited by MinSize. Each test builds a
 * fresh root with makeRoot and reads form text wrapped by rootWith. It then compares the
 * component's boundsRect with its widget's geometry, or checks the resulting sizes and the tab
 * order.
 */
#include "controlsfixture.h"

#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/splitter.h"
#include "platform/controls/tabsheet.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace controls_testing;

namespace {

// A 400 x 300 root with BorderWidth 4 and no bevels: children share (4, 4, 392, 292).
QString rootWith(const char *children)
{
    // 400 x 300 minus BorderWidth 4 on every side leaves the area (4, 4, 392, 292) that the
    // expected rectangles are measured from. The children text is inserted as given, so it must be
    // indented form text with its own end lines.
    return QStringLiteral("object pRoot: TPanel\n  Left = 0\n  Top = 0\n  Width = 400\n  Height = 300\n"
                          "  BevelOuter = bvNone\n  BorderWidth = 4\n") +
           QString::fromUtf8(children) + QStringLiteral("\nend\n");
}

// One control looked up by name and the rectangle it must occupy, in its parent's coordinates.
struct Expected {
    const char *name;
    QRect bounds;
};

// name also becomes the gtest name of the case, through the generator passed to
// INSTANTIATE_TEST_SUITE_P.
struct AlignCase {
    const char *name;
    const char *children;
    QSize resizeTo; // the root's size afterwards; invalid: as read
    std::vector<Expected> expected;
};

class Alignment : public ::testing::TestWithParam<AlignCase> {};

// Both boundsRect and the widget's geometry are compared, so the layout the component reports and
// the real widget must agree.
TEST_P(Alignment, PlacesChildren)
{
    const AlignCase &c = GetParam();
    auto root = makeRoot();
    qv::FormTextReader::read(*root, rootWith(c.children));
    // Resizing after reading is what moves anchored and aligned children; an invalid QSize() skips
    // the resize and keeps the size as read.
    if (c.resizeTo.isValid())
        root->setBounds(0, 0, c.resizeTo.width(), c.resizeTo.height());
    for (const Expected &e : c.expected) {
        // qobject_cast gives null for a missing name or a component that is not a control, and
        // ASSERT_NE ends the case before that null is used.
        auto *control = qobject_cast<qv::Control *>(root->findComponent(QLatin1StringView(e.name)));
        ASSERT_NE(control, nullptr) << e.name;
        EXPECT_EQ(control->boundsRect(), e.bounds) << e.name;
        EXPECT_EQ(control->widget()->geometry(), e.bounds) << e.name;
    }
}

// Worked numbers: Bottom sits at 4 + 292 - 30 = 266. Right sits at 4 + 392 - 50 = 346. In
// AllFiveInOrder, top takes rows 4 to 34 and bottom starts at 296 - 20 = 276, so the sides are 276
// - 34 = 242 high, right starts at 396 - 60 = 336, and the client width is 336 - 54 = 282.
// Resizing to 500 x 400 moves a right-bottom anchored panel by 100 each way. Stretching adds 100
// to the width. With no horizontal anchor, the panel moves by half of 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, Alignment,
    ::testing::Values(
        AlignCase{"Top", "  object p: TPanel\n    Top = 100\n    Height = 30\n    Align = alTop\n  end", QSize(),
                  {{"p", QRect(4, 4, 392, 30)}}},
        AlignCase{"Bottom", "  object p: TPanel\n    Height = 30\n    Align = alBottom\n  end", QSize(),
                  {{"p", QRect(4, 266, 392, 30)}}},
        AlignCase{"Left", "  object p: TPanel\n    Width = 50\n    Align = alLeft\n  end", QSize(),
                  {{"p", QRect(4, 4, 50, 292)}}},
        AlignCase{"Right", "  object p: TPanel\n    Width = 50\n    Align = alRight\n  end", QSize(),
                  {{"p", QRect(346, 4, 50, 292)}}},
        AlignCase{"Client", "  object p: TPanel\n    Align = alClient\n  end", QSize(), {{"p", QRect(4, 4, 392, 292)}}},
        AlignCase{"AllFiveInOrder",
                  // Listed in the reverse order: the sides are taken top, bottom, left, right, client all the same.
                  "  object c: TPanel\n    Align = alClient\n  end\n"
                  "  object r: TPanel\n    Width = 60\n    Align = alRight\n  end\n"
                  "  object l: TPanel\n    Width = 50\n    Align = alLeft\n  end\n"
                  "  object b: TPanel\n    Height = 20\n    Align = alBottom\n  end\n"
                  "  object t: TPanel\n    Height = 30\n    Align = alTop\n  end",
                  QSize(),
                  {{"t", QRect(4, 4, 392, 30)},
                   {"b", QRect(4, 276, 392, 20)},
                   {"l", QRect(4, 34, 50, 242)},
                   {"r", QRect(336, 34, 60, 242)},
                   {"c", QRect(54, 34, 282, 242)}}},
        AlignCase{"AllFiveAfterResize",
                  "  object t: TPanel\n    Height = 30\n    Align = alTop\n  end\n"
                  "  object b: TPanel\n    Height = 20\n    Align = alBottom\n  end\n"
                  "  object l: TPanel\n    Width = 50\n    Align = alLeft\n  end\n"
                  "  object r: TPanel\n    Width = 60\n    Align = alRight\n  end\n"
                  "  object c: TPanel\n    Align = alClient\n  end",
                  QSize(500, 400),
                  {{"t", QRect(4, 4, 492, 30)},
                   {"b", QRect(4, 376, 492, 20)},
                   {"l", QRect(4, 34, 50, 342)},
                   {"r", QRect(436, 34, 60, 342)},
                   {"c", QRect(54, 34, 382, 342)}}},
        AlignCase{"TopsByPosition",
                  "  object a: TPanel\n    Top = 50\n    Height = 10\n    Align = alTop\n  end\n"
                  "  object b: TPanel\n    Top = 10\n    Height = 20\n    Align = alTop\n  end",
                  QSize(), {{"b", QRect(4, 4, 392, 20)}, {"a", QRect(4, 24, 392, 10)}}},
        AlignCase{"HiddenAlignedChildTakesNoRoom",
                  "  object a: TPanel\n    Height = 10\n    Align = alTop\n    Visible = False\n  end\n"
                  "  object b: TPanel\n    Align = alClient\n  end",
                  QSize(), {{"b", QRect(4, 4, 392, 292)}}},
        AlignCase{"ConstraintsClampAClientChild",
                  "  object p: TPanel\n    Align = alClient\n    Constraints.MaxWidth = 100\n  end", QSize(),
                  {{"p", QRect(4, 4, 100, 292)}}},
        AlignCase{"RightBottomAnchorsAfterResize",
                  "  object p: TPanel\n    Left = 300\n    Top = 200\n    Width = 50\n    Height = 40\n"
                  "    Anchors = [akRight, akBottom]\n  end",
                  QSize(500, 400), {{"p", QRect(400, 300, 50, 40)}}},
        AlignCase{"LeftRightAnchorsStretch",
                  "  object p: TPanel\n    Left = 10\n    Top = 10\n    Width = 100\n    Height = 20\n"
                  "    Anchors = [akLeft, akTop, akRight]\n  end",
                  QSize(500, 250), {{"p", QRect(10, 10, 200, 20)}}},
        AlignCase{"NoHorizontalAnchorKeepsTheCentre",
                  "  object p: TPanel\n    Left = 100\n    Top = 10\n    Width = 100\n    Height = 20\n"
                  "    Anchors = [akTop]\n  end",
                  QSize(500, 300), {{"p", QRect(150, 10, 100, 20)}}},
        AlignCase{"AnchoredInsideAnAlignedPanel",
                  // The inner panel is placed against its parent's size as read, then follows it.
                  "  object host: TPanel\n    Width = 200\n    Height = 100\n    Align = alClient\n"
                  "    BevelOuter = bvNone\n"
                  "    object p: TPanel\n      Left = 150\n      Top = 60\n      Width = 40\n      Height = 30\n"
                  "      Anchors = [akRight, akBottom]\n    end\n  end",
                  QSize(), {{"host", QRect(4, 4, 392, 292)}, {"p", QRect(342, 252, 40, 30)}}}),
    [](const ::testing::TestParamInfo<AlignCase> &info) { return std::string(info.param.name); });

// First, an anchored child makes the root write its size as DesignSize. Then, a sheet's
// DesignSize, not its current width, sets the right-hand distance that an akRight child keeps.
TEST(Anchors, DesignSizeIsWrittenAndMeasuresTheDistancesOnReading)
{
    auto root = makeRoot();
    qv::FormTextReader::read(*root, rootWith("  object p: TPanel\n    Left = 300\n    Top = 200\n    Width = 50\n"
                                             "    Height = 40\n    Anchors = [akRight, akBottom]\n  end"));
    // Line ends are normalised to \n so the multi-line search text matches whichever line break
    // the writer emits.
    const QString written = qv::FormTextWriter::write(*root).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_TRUE(written.contains(QStringLiteral("DesignSize = (\n    400\n    300)"))) << qPrintable(written);

    // A page has no stored size: its children are measured against the size it was designed at.
    auto other = makeRoot();
    qv::FormTextReader::read(*other, rootWith(R"(
  object pc: TPageControl
    Left = 0
    Top = 0
    Width = 300
    Height = 200
    Align = alClient
    TabOrder = 0
    object ts: TTabSheet
      Caption = 'Страница'
      DesignSize = (
        100
        80)
      object p: TPanel
        Left = 50
        Top = 30
        Width = 40
        Height = 20
        Anchors = [akTop, akRight]
        TabOrder = 0
      end
    end
  end)"));
    auto *sheet = qobject_cast<qv::TabSheet *>(other->findComponent(QStringLiteral("ts")));
    auto *p = qobject_cast<qv::Control *>(other->findComponent(QStringLiteral("p")));
    ASSERT_TRUE(sheet && p);
    auto *pages = qobject_cast<qv::Control *>(other->findComponent(QStringLiteral("pc")));
    EXPECT_EQ(pages->boundsRect(), QRect(4, 4, 392, 292));
    EXPECT_GT(sheet->width(), 300); // the page follows its page control, not the size it was designed at
    // QRect::right() is left + width - 1, hence the extra - 1 when measuring the gap to the
    // sheet's edge.
    EXPECT_EQ(sheet->width() - p->boundsRect().right() - 1, 10); // 100 - (50 + 40)
    EXPECT_EQ(p->width(), 40);
}

// TabOrder values, not the order of declaration, decide the focus chain, and moving one control to
// 0 shifts the others along.
TEST(TabOrder, GivesTheFocusChainPerParent)
{
    auto root = makeRoot();
    qv::FormTextReader::read(*root, rootWith(R"(
  object cbA: TCheckBox
    TabOrder = 2
  end
  object cbB: TCheckBox
    TabOrder = 0
  end
  object cbC: TCheckBox
    TabOrder = 1
  end)"));
    auto control = [&](const char *name) {
        return qobject_cast<qv::CheckBox *>(root->findComponent(QLatin1StringView(name)));
    };
    // Starts at the given box's widget and names three widgets along nextInFocusChain, skipping
    // any widget that is not one of the three boxes.
    auto chainFrom = [&](qv::CheckBox *first) {
        QStringList names;
        QWidget *w = first->widget();
        for (int i = 0; i < 3; ++i) {
            for (const char *n : {"cbA", "cbB", "cbC"}) {
                if (control(n)->widget() == w)
                    names << QLatin1StringView(n);
            }
            // The do-while advances at least once, so the walk never stops again on the widget it
            // has just named.
            do {
                w = w->nextInFocusChain();
            } while (w != control("cbA")->widget() && w != control("cbB")->widget() && w != control("cbC")->widget());
        }
        return names.join(u' ');
    };
    EXPECT_EQ(control("cbA")->tabOrder(), 2);
    EXPECT_EQ(control("cbB")->tabOrder(), 0);
    EXPECT_EQ(chainFrom(control("cbB")), QStringLiteral("cbB cbC cbA"));

    // Giving cbA 0 shifts the others: cbB goes from 0 to 1 and cbC from 1 to 2, which is why
    // TabOrder = 2 is still written afterwards.
    control("cbA")->setTabOrder(0);
    EXPECT_EQ(control("cbB")->tabOrder(), 1);
    EXPECT_EQ(chainFrom(control("cbA")), QStringLiteral("cbA cbB cbC"));
    EXPECT_TRUE(qv::FormTextWriter::write(*root).contains(QStringLiteral("TabOrder = 2")));
}

TEST(SplitterDrag, ResizesItsNeighbourWithinMinSize)
{
    auto root = makeRoot();
    qv::FormTextReader::read(*root, rootWith(R"(
  object pLeft: TPanel
    Left = 0
    Width = 100
    Align = alLeft
  end
  object spBar: TSplitter
    Left = 150
    Width = 3
    MinSize = 30
  end
  object pRest: TPanel
    Align = alClient
  end)"));
    auto *left = qobject_cast<qv::Control *>(root->findComponent(QStringLiteral("pLeft")));
    auto *bar = qobject_cast<qv::Splitter *>(root->findComponent(QStringLiteral("spBar")));
    auto *rest = qobject_cast<qv::Control *>(root->findComponent(QStringLiteral("pRest")));
    ASSERT_TRUE(left && bar && rest);
    // The text's Left = 150 does not decide the place: the bar sits right after pLeft, at 4 + 100
    // = 104, and spans the full client height of 292.
    EXPECT_EQ(bar->boundsRect(), QRect(104, 4, 3, 292));
    // The splitter resizes the aligned control just before it, here pLeft.
    EXPECT_EQ(bar->resizedControl(), left);

    // A drag of 20 widens pLeft from 100 to 120, moves the bar to 104 + 20 = 124, and starts pRest
    // after the bar's 3 pixels, at 127.
    bar->moveBy(20);
    EXPECT_EQ(left->width(), 120);
    EXPECT_EQ(bar->left(), 124);
    EXPECT_EQ(rest->left(), 127);

    // A drag far to the left stops where pLeft keeps MinSize 30.
    bar->moveBy(-500);
    EXPECT_EQ(left->width(), 30);
    bar->moveBy(1000); // leaves MinSize for the rest
    EXPECT_EQ(rest->width(), 30);
}

} // namespace
