/*
 * Drives a design surface over a form read from text, checking it through synthetic mouse and key
 * input sent to its overlay widget and through direct calls. makeDesignRoot builds a shown root
 * panel from form text. Before each test the fixture attaches a surface to that root, activates it
 * and makes the root's window active; TearDown detaches it. The helpers turn control names into
 * points in overlay coordinates with overlayRect, so every gesture reaches the overlay rather than
 * the controls beneath it. The tests cover picking, insertion, grid snapping, locks, alignment,
 * z-order, the clipboard, input blocking, scrolling, selection and the surface's signals.
 */
#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/label.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/controls/scrollbox.h"
#include "platform/controls/tabsheet.h"
#include "platform/designer/designsurface.h"
#include "qvtest.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace qv;

namespace {

// Nested panels, a page control with two pages, a scroll box, labels, a check box and a container
// with aligned children (a panel on top, a splitter under it, a panel filling the rest).
const char *const kLayout = R"(object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 480
  Height = 360
  object Panel1: TPanel
    Left = 8
    Top = 8
    Width = 200
    Height = 150
    object Panel2: TPanel
      Left = 20
      Top = 20
      Width = 120
      Height = 80
      object Label3: TLabel
        Left = 8
        Top = 8
        Width = 40
        Height = 16
        AutoSize = False
        Caption = 'L3'
        FocusControl = Panel2
      end
    end
  end
  object PageControl1: TPageControl
    Left = 220
    Top = 8
    Width = 240
    Height = 160
    ActivePage = TabSheet1
    object TabSheet1: TTabSheet
      Caption = 'One'
      object LabelP1: TLabel
        Left = 8
        Top = 8
        Width = 60
        Height = 16
        AutoSize = False
        Caption = 'P1'
      end
    end
    object TabSheet2: TTabSheet
      Caption = 'Two'
      object LabelP2: TLabel
        Left = 16
        Top = 16
        Width = 60
        Height = 16
        AutoSize = False
        Caption = 'P2'
      end
    end
  end
  object ScrollBox1: TScrollBox
    Left = 8
    Top = 170
    Width = 200
    Height = 120
    object LabelS: TLabel
      Left = 8
      Top = 300
      Width = 60
      Height = 16
      AutoSize = False
      Caption = 'S'
    end
  end
  object Label1: TLabel
    Left = 220
    Top = 180
    Width = 40
    Height = 16
    AutoSize = False
    Caption = 'L1'
    FocusControl = CheckBox1
  end
  object Label2: TLabel
    Left = 220
    Top = 210
    Width = 60
    Height = 24
    AutoSize = False
    Caption = 'L2'
  end
  object Label4: TLabel
    Left = 301
    Top = 241
    Width = 20
    Height = 10
    AutoSize = False
    Caption = 'L4'
  end
  object CheckBox1: TCheckBox
    Left = 300
    Top = 180
    Width = 97
    Height = 17
    Caption = 'C'
  end
  object pnlA: TPanel
    Left = 220
    Top = 276
    Width = 250
    Height = 76
    object pTop: TPanel
      Left = 0
      Top = 0
      Width = 250
      Height = 20
      Align = alTop
    end
    object Splitter1: TSplitter
      Left = 0
      Top = 20
      Width = 250
      Height = 4
      Align = alTop
    end
    object pClient: TPanel
      Left = 0
      Top = 24
      Width = 250
      Height = 52
      Align = alClient
    end
  end
end
)";

// Registers the control classes first so the reader can resolve class names such as TPanel and
// TLabel. An empty text yields a bare 480 by 360 root named pRoot, which the paste test uses as a
// second root. The widget is resized as well as given bounds, and it is shown, so that hit tests
// and overlay geometry work with real sizes.
std::unique_ptr<Panel> makeDesignRoot(const QString &text = QString::fromUtf8(kLayout))
{
    registerControlClasses();
    auto root = std::make_unique<Panel>();
    root->setName(QStringLiteral("pRoot"));
    root->setBounds(0, 0, 480, 360);
    root->widget()->resize(480, 360);
    if (!text.isEmpty())
        FormTextReader::read(*root, text);
    root->widget()->show();
    return root;
}

// Lists a container's controls in the order controls() returns them; the z-order test compares
// this list before and after a write and read.
QStringList childNames(const WinControl *parent)
{
    QStringList names;
    for (const Control *c : parent->controls())
        names << c->name();
    return names;
}

// Lists the selected controls in selection order; tests compare it with an exact list wherever
// that order is known.
QStringList selectedNames(const DesignSurface &surface)
{
    QStringList names;
    for (const Control *c : surface.selection())
        names << c->name();
    return names;
}

class DesignSurfaceTest : public ::testing::Test {
protected:
    // The surface gets its root before it is activated, and the root's window is made active
    // before any key input is sent to the overlay. The event pass lets the scroll box size its
    // bars before tests read their range.
    void SetUp() override
    {
        root = makeDesignRoot();
        surface.setRoot(root.get());
        surface.setActive(true);
        QApplication::setActiveWindow(root->widget());
        QApplication::processEvents(); // lays out the scroll box's bars
    }

    // Detaches the surface while the root still exists.
    void TearDown() override { surface.setRoot(nullptr); }

    // Looks a control up by component name through the root; gives null for a name the root does
    // not own or for a component that is not a control.
    Control *ctl(const QString &name) const { return qobject_cast<Control *>(root->findComponent(name)); }
    // Gestures are aimed at the overlay; overlayRect maps each control into overlay coordinates,
    // so points built from it land above that control.
    QWidget *overlay() const { return surface.overlay(); }
    QPoint centerOf(const QString &name) const { return surface.overlayRect(ctl(name)).center(); }
    // A point inside a control, in its own widget's corner coordinates.
    QPoint at(const QString &name, int x, int y) const { return surface.overlayRect(ctl(name)).topLeft() + QPoint(x, y); }

    void click(QPoint pos, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(overlay(), Qt::LeftButton, mods, pos);
    }
    // Moves through the midpoint before reaching the end, so the surface sees motion between press
    // and release; a drag of (5, 3) passes (2, 1) first, by integer division.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(overlay(), Qt::LeftButton, mods, from);
        QTest::mouseMove(overlay(), from + (to - from) / 2);
        QTest::mouseMove(overlay(), to);
        QTest::mouseRelease(overlay(), Qt::LeftButton, mods, to);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(overlay(), k, mods); }

    std::unique_ptr<Panel> root;
    DesignSurface surface;
};

// Attaching marks the root and nested controls as designing and adds an overlay as the root
// widget's last child, covering its whole rect. Deactivating removes the overlay and clears the
// designing state down the tree.
TEST_F(DesignSurfaceTest, AttachSetsDesignStateAndOverlayCoversRoot)
{
    EXPECT_TRUE(root->isDesigning());
    EXPECT_TRUE(ctl(QStringLiteral("Label3"))->isDesigning());
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->geometry(), root->widget()->rect());
    EXPECT_EQ(root->widget()->children().last(), overlay());
    surface.setActive(false);
    EXPECT_EQ(surface.overlay(), nullptr);
    EXPECT_FALSE(root->isDesigning());
    EXPECT_FALSE(ctl(QStringLiteral("Label3"))->isDesigning());
}

// Each case clicks at an offset inside a target and expects that control alone, so the hit test
// must reach the deepest control under the point. For example, (100, 70) in Panel2 lies past
// Label3's box of 8..48 by 8..24, and (190, 140) in Panel1 lies past Panel2 at 20..140 by 20..100.
TEST_F(DesignSurfaceTest, ClickPicksInnermostVisibleControl)
{
    struct Case {
        const char *target;
        int x, y;
        const char *expected;
    } cases[] = {
        {"Label3", 2, 2, "Label3"},
        {"Panel2", 100, 70, "Panel2"},
        {"Panel1", 190, 140, "Panel1"},
        {"LabelP1", 2, 2, "LabelP1"},
        {"Label1", 1, 1, "Label1"},
        {"pClient", 5, 5, "pClient"},
    };
    for (const Case &c : cases) {
        click(at(QString::fromLatin1(c.target), c.x, c.y));
        EXPECT_EQ(selectedNames(surface), QStringList{QString::fromLatin1(c.expected)}) << c.target;
    }
    // A label scrolled out of the visible part of the scroll box is not hit: the box is.
    click(surface.overlayRect(ctl(QStringLiteral("ScrollBox1"))).topLeft() + QPoint(20, 20));
    EXPECT_EQ(selectedNames(surface), QStringList{QStringLiteral("ScrollBox1")});
}

// The class hook is asked once per click or drag: a non-empty class name makes the gesture insert,
// an empty one makes it select. Positions snap to a 4-pixel grid, so a click at 31, 45 in Panel2
// gives 32, 44. The TBevel drag snaps its start from 10, 298 to 12, 300 but keeps the dragged
// extent of 80 by 43 as the size. A click on Label3, which is no container, inserts into its
// parent Panel2. Names count up per class past the ones already present: Label5, Label6, Panel3,
// Panel4.
TEST_F(DesignSurfaceTest, InsertionGoesIntoInnermostContainerWithNameAndSnappedPosition)
{
    QString pending;
    int asked = 0;
    surface.setInsertClassHook([&] {
        ++asked;
        return pending;
    });
    QSignalSpy inserted(&surface, &DesignSurface::inserted);
    struct Case {
        const char *className;
        const char *over; // the control the pointer is over
        int x, y;         // offset inside it, also its client position
        int dragW, dragH; // 0: a click
        const char *parent;
        const char *name;
        QRect bounds; // empty size: the class's own
    } cases[] = {
        {"TLabel", "Panel2", 31, 45, 0, 0, "Panel2", "Label5", QRect(32, 44, 0, 0)},
        {"TLabel", "Label3", 2, 2, 0, 0, "Panel2", "Label6", QRect(12, 12, 0, 0)},
        {"TPanel", "TabSheet1", 70, 30, 0, 0, "TabSheet1", "Panel3", QRect(72, 32, 0, 0)},
        {"TPanel", "pClient", 1, 1, 0, 0, "pClient", "Panel4", QRect(0, 0, 0, 0)},
        {"TBevel", "pRoot", 10, 298, 80, 43, "pRoot", "Bevel1", QRect(12, 300, 80, 43)},
    };
    for (const Case &c : cases) {
        pending = QString::fromLatin1(c.className);
        // Counts are taken before each gesture, so every case checks exactly one hook call and
        // exactly one new component.
        const int before = root->componentCount();
        const int askedBefore = asked;
        const QPoint p = at(QString::fromLatin1(c.over), c.x, c.y);
        if (c.dragW)
            drag(p, p + QPoint(c.dragW, c.dragH));
        else
            click(p);
        EXPECT_EQ(asked - askedBefore, 1) << c.name;
        ASSERT_EQ(root->componentCount(), before + 1) << c.name;
        Control *made = ctl(QString::fromLatin1(c.name));
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_EQ(made->owner(), root.get());
        EXPECT_EQ(made->parentControl()->name(), QString::fromLatin1(c.parent)) << c.name;
        EXPECT_EQ(made->left(), c.bounds.left()) << c.name;
        EXPECT_EQ(made->top(), c.bounds.top()) << c.name;
        if (c.bounds.width() > 0) {
            EXPECT_EQ(made->boundsRect().size(), c.bounds.size()) << c.name;
        }
        EXPECT_TRUE(made->isDesigning());
        // The new control becomes the whole selection and is the argument of the latest inserted
        // signal.
        EXPECT_EQ(surface.selection(), QList<Control *>{made});
        EXPECT_EQ(inserted.last().at(0).value<Control *>(), made);
    }
    // In pointer mode a click selects.
    pending.clear();
    const int before = root->componentCount();
    // With the hook returning an empty class, a click on Label2 adds nothing and only selects it.
    click(centerOf(QStringLiteral("Label2")));
    EXPECT_EQ(root->componentCount(), before);
    EXPECT_EQ(selectedNames(surface), QStringList{QStringLiteral("Label2")});
}

// A receiver of the inserting signal can veto insertion through its bool reference. With the flag
// false, a click at 20, 320 (root area below ScrollBox1, which ends at 290) adds nothing. With it
// true, the naming hook receives the prefix Label, and its result, myLabel, becomes the new
// control's name.
TEST_F(DesignSurfaceTest, InsertionRefusedAndNamedByHook)
{
    surface.setInsertClassHook([] { return QStringLiteral("TLabel"); });
    surface.setNamingHook([](const Component *, const QString &prefix) { return QStringLiteral("my") + prefix; });
    bool allow = false;
    QObject::connect(&surface, &DesignSurface::inserting, &surface, [&](const QString &, WinControl *, bool &ok) { ok = allow; });
    const int before = root->componentCount();
    click(QPoint(20, 320));
    EXPECT_EQ(root->componentCount(), before);
    allow = true;
    click(QPoint(20, 320));
    ASSERT_EQ(root->componentCount(), before + 1);
    EXPECT_NE(root->findComponent(QStringLiteral("myLabel")), nullptr);
}

// Each case selects a control, moves or resizes it by dragging its body, by dragging a handle or
// with an arrow key (Shift to resize), and then checks the whole bounds. Values snap to a 4-pixel
// grid. Label1 at 220, 180 dragged by 5, 3 reaches 225, 183 and lands on 224, 184. An arrow key
// moves Label4 from 301 to the next grid line, 304. Label2's handle drag ends at 287, 239, snaps
// to 288, 240 and gives 68 by 30; Shift+Left then takes the width to 64.
TEST_F(DesignSurfaceTest, MoveAndResizeSnapToGrid)
{
    struct Case {
        const char *name;
        enum { Drag, Handle, Key } how;
        QPoint delta; // mouse offset, or the arrow direction with Shift for resizing
        bool shift;
        QRect expected;
    } cases[] = {
        {"Label1", Case::Drag, QPoint(5, 3), false, QRect(224, 184, 40, 16)},
        {"Label4", Case::Key, QPoint(1, 0), false, QRect(304, 241, 20, 10)},
        {"Label4", Case::Key, QPoint(0, 1), false, QRect(304, 244, 20, 10)},
        {"Label2", Case::Handle, QPoint(7, 5), false, QRect(220, 210, 68, 30)},
        {"Label2", Case::Key, QPoint(-1, 0), true, QRect(220, 210, 64, 30)},
        // Aligned to the top: no moving; only the bottom edge resizes.
        // (pnlA's bevel puts it at 1, 1; the bottom edge lands on the grid of pnlA's coordinates.)
        {"pTop", Case::Drag, QPoint(10, 10), false, QRect(1, 1, 248, 20)},
        {"pTop", Case::Key, QPoint(1, 0), false, QRect(1, 1, 248, 20)},
        {"pTop", Case::Handle, QPoint(0, 9), false, QRect(1, 1, 248, 31)},
        {"pTop", Case::Key, QPoint(0, -1), true, QRect(1, 1, 248, 27)},
        {"pTop", Case::Key, QPoint(1, 0), true, QRect(1, 1, 248, 27)},
    };
    QSignalSpy changed(&surface, &DesignSurface::componentsChanged);
    // pTop's bottom edge sits at 21 in pnlA. The handle drag by 9 reaches 30, snaps to 32 and
    // gives height 31; Shift+Up brings the bottom to 28, height 27. Right arrows, with or without
    // Shift, leave the aligned panel unchanged.
    for (const Case &c : cases) {
        Control *control = ctl(QString::fromLatin1(c.name));
        surface.select(control);
        const QRect r = surface.overlayRect(control);
        switch (c.how) {
        case Case::Drag:
            drag(r.center(), r.center() + c.delta);
            break;
        case Case::Handle:
            // The bottom-right handle, or the bottom one for a control aligned to the top.
            drag(control->align() == ControlTypes::alTop ? QPoint(r.center().x(), r.top() + r.height())
                                                         : r.topLeft() + QPoint(r.width(), r.height()),
                 (control->align() == ControlTypes::alTop ? QPoint(r.center().x(), r.top() + r.height())
                                                          : r.topLeft() + QPoint(r.width(), r.height())) +
                     c.delta);
            break;
        case Case::Key:
            key(c.delta.x() > 0 ? Qt::Key_Right
                    : c.delta.x() < 0 ? Qt::Key_Left
                    : c.delta.y() > 0 ? Qt::Key_Down
                                      : Qt::Key_Up,
                c.shift ? Qt::ShiftModifier : Qt::NoModifier);
            break;
        }
        EXPECT_EQ(control->boundsRect(), c.expected) << c.name << " " << int(c.how);
        // No gesture moves a control into another container.
        EXPECT_EQ(control->parentControl()->name(),
                  QString::fromLatin1(QByteArray(c.name) == "pTop" ? "pnlA" : "pRoot"));
    }
    // Only a lower bound on the signal count is checked, not an exact number.
    EXPECT_GE(changed.count(), 6);
}

// Each lock case runs on a fresh root, so no drag, resize or deletion carries over from the
// previous case. Unlocked, a drag of 8, 8 takes Label2's left from 220 to 228, Shift+Right takes
// its width from 60 to 64, and Delete removes it. Each lock blocks exactly the one action it
// names.
TEST_F(DesignSurfaceTest, LocksStopWhatTheySay)
{
    using L = DesignSurface;
    struct Case {
        DesignSurface::Locks locks;
        bool moves, resizes, deletes;
    } cases[] = {
        {{}, true, true, true},
        {L::NoMove, false, true, true},
        {L::NoResize, true, false, true},
        {L::NoDelete, true, true, false},
        {L::NoMove | L::NoResize | L::NoDelete, false, false, false},
    };
    for (const Case &c : cases) {
        auto fresh = makeDesignRoot();
        // The surface switches to the new root before the assignment below frees the old one, so
        // it never refers to a destroyed root.
        surface.setRoot(fresh.get());
        surface.setActive(true);
        root = std::move(fresh);
        Control *label = ctl(QStringLiteral("Label2"));
        surface.setLocks(label, c.locks);
        surface.select(label);
        const QRect r = surface.overlayRect(label);
        drag(r.center(), r.center() + QPoint(8, 8));
        EXPECT_EQ(label->left() == 228, c.moves) << int(c.locks);
        surface.select(label);
        key(Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(label->width() == 64, c.resizes) << int(c.locks);
        key(Qt::Key_Delete);
        EXPECT_EQ(root->findComponent(QStringLiteral("Label2")) == nullptr, c.deletes) << int(c.locks);
    }
    // A container holding a control locked against deletion stays, and so does the control.
    surface.setLocks(ctl(QStringLiteral("Label3")), L::NoDelete);
    surface.select(ctl(QStringLiteral("Panel1")));
    // Label3 lies in Panel2 inside Panel1, so a lock deep in the tree is enough to block deleting
    // Panel1.
    surface.deleteSelection();
    EXPECT_NE(ctl(QStringLiteral("Panel1")), nullptr);

    // Lock, unlock (keeping the no-delete lock when asked), unlock all.
    surface.setSelection({ctl(QStringLiteral("Label1")), ctl(QStringLiteral("Label4"))});
    // Locking sets all three flags on every selected control.
    surface.lockSelection();
    EXPECT_EQ(surface.locks(ctl(QStringLiteral("Label1"))), L::NoMove | L::NoResize | L::NoDelete);
    // With the keep switch on, unlocking clears the move and resize locks but leaves NoDelete.
    // unlockSelection acts only on the selection, so Label4 keeps its full lock until unlockAll,
    // which also keeps NoDelete on Label4 and Label3.
    surface.setKeepDeleteLock(true);
    surface.select(ctl(QStringLiteral("Label1")));
    surface.unlockSelection();
    EXPECT_EQ(surface.locks(ctl(QStringLiteral("Label1"))), DesignSurface::Locks(L::NoDelete));
    EXPECT_EQ(surface.locks(ctl(QStringLiteral("Label4"))), L::NoMove | L::NoResize | L::NoDelete);
    surface.unlockAll();
    EXPECT_EQ(surface.locks(ctl(QStringLiteral("Label4"))), DesignSurface::Locks(L::NoDelete));
    EXPECT_EQ(surface.locks(ctl(QStringLiteral("Label3"))), DesignSurface::Locks(L::NoDelete));
    // With the switch off, unlockAll clears every flag.
    surface.setKeepDeleteLock(false);
    surface.unlockAll();
    EXPECT_EQ(surface.locks(ctl(QStringLiteral("Label4"))), DesignSurface::Locks());
    // Locks never reach the form text.
    EXPECT_FALSE(FormTextWriter::write(*root).contains(QStringLiteral("Lock")));
}

// Each case resets the three labels, selects them with Label1 first and aligns them; the expected
// numbers line up on Label1 at 100, 100, size 40 by 20. Right puts every right edge on 140, so
// Label2 (width 60) goes to x 80 and Label4 (width 20) to 120. Center uses Label1's centre of 120.
// CenterInParent centres each label in the root's 480 by 360 client rect: Label1 goes to x 220 or
// y 170. Bottom lines up on Label1's bottom, 120.
TEST_F(DesignSurfaceTest, AlignmentOfThreeControls)
{
    using H = DesignSurface::HorzAlign;
    using V = DesignSurface::VertAlign;
    struct Case {
        H h;
        V v;
        QPoint a, b, c; // resulting positions of the three
    } cases[] = {
        {H::Left, V::None, {100, 100}, {100, 140}, {100, 60}},
        {H::Right, V::None, {100, 100}, {80, 140}, {120, 60}},
        {H::Center, V::None, {100, 100}, {90, 140}, {110, 60}},
        {H::CenterInParent, V::None, {220, 100}, {210, 140}, {230, 60}},
        {H::None, V::Top, {100, 100}, {130, 100}, {200, 100}},
        {H::None, V::Bottom, {100, 100}, {130, 90}, {200, 110}},
        {H::None, V::Center, {100, 100}, {130, 95}, {200, 105}},
        {H::None, V::CenterInParent, {100, 170}, {130, 165}, {200, 175}},
        {H::Left, V::Top, {100, 100}, {100, 100}, {100, 100}},
    };
    Control *a = ctl(QStringLiteral("Label1"));
    Control *b = ctl(QStringLiteral("Label2"));
    Control *c = ctl(QStringLiteral("Label4"));
    // The CenterInParent results depend on this client rect.
    ASSERT_EQ(root->clientRect(), QRect(0, 0, 480, 360));
    for (const Case &k : cases) {
        a->setBounds(100, 100, 40, 20);
        b->setBounds(130, 140, 60, 30);
        c->setBounds(200, 60, 20, 10);
        surface.setSelection({a, b, c});
        surface.alignSelection(k.h, k.v);
        EXPECT_EQ(a->boundsRect().topLeft(), k.a) << int(k.h) << int(k.v);
        EXPECT_EQ(b->boundsRect().topLeft(), k.b) << int(k.h) << int(k.v);
        EXPECT_EQ(c->boundsRect().topLeft(), k.c) << int(k.h) << int(k.v);
    }
    // Snapping to the grid moves each selected control's position to a multiple of 4: 201, 62
    // becomes 200, 64 and 130, 141 becomes 132, 140.
    c->setBounds(201, 62, 20, 10);
    b->setBounds(130, 141, 60, 30);
    surface.setSelection({b, c});
    surface.alignToGrid();
    EXPECT_EQ(c->boundsRect().topLeft(), QPoint(200, 64));
    EXPECT_EQ(b->boundsRect().topLeft(), QPoint(132, 140));
}

// Send to back and bring to front reorder the root's control list, while the overlay stays the
// root widget's last child. The order is written into the form text, so a root read back from it
// lists its controls in the same order.
TEST_F(DesignSurfaceTest, ZOrderSurvivesWriteAndRead)
{
    surface.select(ctl(QStringLiteral("Label1")));
    surface.sendToBack();
    surface.select(ctl(QStringLiteral("Panel1")));
    surface.bringToFront();
    const QStringList expected = childNames(root.get());
    EXPECT_EQ(expected.first(), QStringLiteral("Label1"));
    EXPECT_EQ(expected.last(), QStringLiteral("Panel1"));
    EXPECT_EQ(root->widget()->children().last(), overlay()) << "the overlay stays on top";
    auto copy = makeDesignRoot(FormTextWriter::write(*root));
    EXPECT_EQ(childNames(copy.get()), expected);
}

// Three controls are copied, and Label3 is also inside the copied Panel2; the clipboard holds the
// data under the surface's own format.
TEST_F(DesignSurfaceTest, CopyAndPasteWithinRootAndIntoAnother)
{
    surface.setSelection({ctl(QStringLiteral("Panel2")), ctl(QStringLiteral("Label1")), ctl(QStringLiteral("Label3"))});
    ASSERT_TRUE(surface.canCopy());
    surface.copy();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(QStringLiteral("Extension Library designer components")));

    // Into the same root (nothing selected: the root): new names, references among the copies re-pointed.
    surface.clearSelection();
    ASSERT_TRUE(surface.paste());
    // New names continue from the existing ones: Panel3 for Panel2's copy, Label5 for Label3's and
    // Label6 for Label1's. Label3's copy goes into Panel2's copy, and its FocusControl is moved to
    // that copy. Label1's copy still points to the original CheckBox1, which was not copied.
    auto *panelCopy = qobject_cast<Panel *>(root->findComponent(QStringLiteral("Panel3")));
    auto *label3Copy = qobject_cast<Label *>(root->findComponent(QStringLiteral("Label5")));
    auto *label1Copy = qobject_cast<Label *>(root->findComponent(QStringLiteral("Label6")));
    ASSERT_TRUE(panelCopy && label3Copy && label1Copy);
    EXPECT_EQ(panelCopy->parentControl(), root.get());
    EXPECT_EQ(label3Copy->parentControl(), panelCopy);
    EXPECT_EQ(label3Copy->focusControl(), panelCopy);
    EXPECT_EQ(label1Copy->focusControl(), ctl(QStringLiteral("CheckBox1")));
    // Only the top-level pasted controls are selected, so Label5 is not.
    EXPECT_EQ(selectedNames(surface), (QStringList{QStringLiteral("Panel3"), QStringLiteral("Label6")}));
    EXPECT_TRUE(label3Copy->isDesigning());
    EXPECT_EQ(root->widget()->children().last(), overlay());

    // Into a selected container, and next to a selected control.
    const struct {
        const char *selected;
        const char *parent;
    } targets[] = {{"Panel1", "Panel1"}, {"LabelP2", "TabSheet2"}};
    // With Panel1 selected, the paste goes into it, as it is a container; with LabelP2 selected,
    // the paste goes into its parent, TabSheet2. Each paste again yields the two top-level copies
    // as the selection.
    for (const auto &t : targets) {
        surface.select(ctl(QString::fromLatin1(t.selected)));
        ASSERT_TRUE(surface.paste());
        ASSERT_EQ(surface.selection().size(), 2);
        EXPECT_EQ(surface.selection().first()->parentControl()->name(), QString::fromLatin1(t.parent));
    }

    // Into another root: the names are free there and kept.
    auto other = makeDesignRoot(QString());
    DesignSurface second;
    second.setRoot(other.get());
    second.setActive(true);
    ASSERT_TRUE(second.paste());
    auto *p2 = qobject_cast<Panel *>(other->findComponent(QStringLiteral("Panel2")));
    auto *l3 = qobject_cast<Label *>(other->findComponent(QStringLiteral("Label3")));
    auto *l1 = qobject_cast<Label *>(other->findComponent(QStringLiteral("Label1")));
    ASSERT_TRUE(p2 && l3 && l1);
    EXPECT_EQ(l3->focusControl(), p2);
    EXPECT_EQ(l1->focusControl(), nullptr);
    EXPECT_EQ(other->componentCount(), 3);
}

// Cutting removes the control and clears the selection. Pasting brings it back under its old name,
// which is free again, and with its old bounds.
TEST_F(DesignSurfaceTest, CutThenPasteBringsTheControlBack)
{
    surface.select(ctl(QStringLiteral("Label2")));
    surface.cut();
    EXPECT_EQ(root->findComponent(QStringLiteral("Label2")), nullptr);
    EXPECT_TRUE(surface.selection().isEmpty());
    ASSERT_TRUE(surface.paste());
    Control *back = ctl(QStringLiteral("Label2"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->boundsRect(), QRect(220, 210, 60, 24));

    // The host's switches: without deletion nothing is cut; without paste nothing is pasted.
    surface.setDeleteAllowed(false);
    EXPECT_FALSE(surface.canCut());
    surface.cut();
    EXPECT_NE(root->findComponent(QStringLiteral("Label2")), nullptr);
    surface.setPasteAllowed(false);
    const int count = root->componentCount();
    EXPECT_FALSE(surface.paste());
    EXPECT_EQ(root->componentCount(), count);
}

// Each text is put on the clipboard under the surface's format and must fail as a whole: one
// pasteFailed signal with a non-empty message, and the root's form text unchanged. The texts are
// plain prose, a root with no components, an unknown class, a valid component followed by one with
// an unknown property, and a value of the wrong type. The fourth shows that the valid X1 is not
// kept either.
TEST_F(DesignSurfaceTest, BadClipboardTextChangesNothing)
{
    const char *const texts[] = {
        "this is no form text",
        "object pRoot: TPanel\nend\n",
        "object pRoot: TPanel\n  object X1: TNoSuchClass\n  end\nend\n",
        "object pRoot: TPanel\n  object X1: TLabel\n    Left = 4\n  end\n  object X2: TLabel\n    NoSuchProperty = 1\n  end\nend\n",
        "object pRoot: TPanel\n  object X1: TLabel\n    Left = 'text'\n  end\nend\n",
    };
    QSignalSpy failed(&surface, &DesignSurface::pasteFailed);
    const QString before = FormTextWriter::write(*root);
    const int count = root->componentCount();
    for (const char *text : texts) {
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        auto *data = new QMimeData;
        data->setData(DesignSurface::clipboardFormat(), QByteArray(text));
        QGuiApplication::clipboard()->setMimeData(data);
        const int failures = failed.count();
        EXPECT_FALSE(surface.paste()) << text;
        EXPECT_EQ(failed.count(), failures + 1) << text;
        EXPECT_FALSE(failed.last().at(0).toString().isEmpty());
        EXPECT_EQ(root->componentCount(), count) << text;
        EXPECT_EQ(FormTextWriter::write(*root), before) << text;
    }
}

// Input sent to the overlay must not act on the controls beneath it: a click and Space leave the
// check box unchecked.
TEST_F(DesignSurfaceTest, NoInputReachesControls)
{
    auto *check = qobject_cast<CheckBox *>(ctl(QStringLiteral("CheckBox1")));
    ASSERT_NE(check, nullptr);
    click(centerOf(QStringLiteral("CheckBox1")));
    key(Qt::Key_Space);
    EXPECT_FALSE(check->isChecked());

    // Dragging the splitter resizes nothing (it is aligned: it cannot move either).
    Control *top = ctl(QStringLiteral("pTop"));
    // The splitter's top of 21 is its text value of 20 plus pnlA's bevel offset of 1 noted in the
    // move test; the drag changes neither it nor pTop's height of 20.
    drag(centerOf(QStringLiteral("Splitter1")), centerOf(QStringLiteral("Splitter1")) + QPoint(0, 20));
    EXPECT_EQ(top->height(), 20);
    EXPECT_EQ(ctl(QStringLiteral("Splitter1"))->top(), 21);

    // A mnemonic of a control underneath never fires; the host window's Ctrl shortcuts still do.
    int controlShortcut = 0;
    int hostShortcut = 0;
    // Alt+N is bound on Panel2's widget and Ctrl+S on the root widget; only the latter may fire.
    QShortcut mnemonic(QKeySequence(Qt::ALT | Qt::Key_N), ctl(QStringLiteral("Panel2"))->widget());
    QObject::connect(&mnemonic, &QShortcut::activated, [&] { ++controlShortcut; });
    QShortcut save(QKeySequence(Qt::CTRL | Qt::Key_S), root->widget());
    QObject::connect(&save, &QShortcut::activated, [&] { ++hostShortcut; });
    key(Qt::Key_N, Qt::AltModifier);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(controlShortcut, 0);
    EXPECT_EQ(hostShortcut, 1);

    // The focus stays on the overlay, also after Tab.
    click(centerOf(QStringLiteral("Panel2")));
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    // Having no focus widget at all is also accepted; what matters is that no control widget holds
    // the focus.
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == nullptr || focus == overlay()) << (focus ? focus->metaObject()->className() : "");
    for (Component *c : root->components()) {
        if (auto *control = qobject_cast<Control *>(c)) {
            EXPECT_FALSE(control->widget()->hasFocus()) << control->name().toStdString();
        }
    }
}

// A click on the second tab through the overlay switches pages, after which LabelP2 on the new
// page can be picked. The tab's point is the tab bar's own rect mapped into root coordinates,
// which the overlay shares because it covers the root at its origin.
TEST_F(DesignSurfaceTest, PageTabsSwitchAndScrollBoxesScroll)
{
    auto *pages = qobject_cast<PageControl *>(ctl(QStringLiteral("PageControl1")));
    QTabBar *bar = pages->tabWidget()->tabBar();
    const QPoint tab2 = QPoint(bar->mapTo(root->widget(), bar->tabRect(1).center()));
    click(tab2);
    EXPECT_EQ(pages->activePage()->name(), QStringLiteral("TabSheet2"));
    click(at(QStringLiteral("LabelP2"), 2, 2));
    EXPECT_EQ(selectedNames(surface), QStringList{QStringLiteral("LabelP2")});

    auto *box = qobject_cast<ScrollBox *>(ctl(QStringLiteral("ScrollBox1")));
    QScrollBar *vertical = box->scrollArea()->verticalScrollBar();
    // LabelS at top 300 in a box 120 high gives the vertical bar a range, laid out by the event
    // pass in SetUp.
    ASSERT_GT(vertical->maximum(), 0);
    const QPoint inBox = centerOf(QStringLiteral("ScrollBox1"));
    // An angle delta of -360 is three 120-unit notches downward; sent to the overlay over the box,
    // it scrolls the box.
    QWheelEvent wheel(inBox, overlay()->mapToGlobal(inBox), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(overlay(), &wheel);
    EXPECT_GT(vertical->value(), 0);
    // A click low on the scroll bar pages down; the box stays where it was and nothing new is selected.
    vertical->setValue(0);
    surface.clearSelection();
    const QRect barRect(vertical->mapTo(root->widget(), QPoint()), vertical->size());
    // The point is 20 pixels above the bar's bottom, below the handle, which sits at the top while
    // the value is 0.
    click(QPoint(barRect.center().x(), barRect.bottom() - 20));
    EXPECT_GT(vertical->value(), 0);
    EXPECT_TRUE(surface.selection().isEmpty());
    EXPECT_EQ(box->boundsRect(), QRect(8, 170, 200, 120));
}

// Shift+click toggles a control in or out of the selection and keeps the order of the rest; each
// of the four clicks emits selectionChanged once.
TEST_F(DesignSurfaceTest, SelectionByShiftClickRubberBandAndSelectAll)
{
    QSignalSpy changed(&surface, &DesignSurface::selectionChanged);
    click(centerOf(QStringLiteral("Label1")));
    click(centerOf(QStringLiteral("Label2")), Qt::ShiftModifier);
    click(centerOf(QStringLiteral("CheckBox1")), Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(surface),
              (QStringList{QStringLiteral("Label1"), QStringLiteral("Label2"), QStringLiteral("CheckBox1")}));
    click(centerOf(QStringLiteral("Label2")), Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(surface), (QStringList{QStringLiteral("Label1"), QStringLiteral("CheckBox1")}));
    EXPECT_EQ(changed.count(), 4);

    // A band from the root's empty area picks the root's children it touches.
    drag(QPoint(214, 176), QPoint(310, 236));
    QStringList picked = selectedNames(surface);
    picked.sort();
    EXPECT_EQ(picked, (QStringList{QStringLiteral("CheckBox1"), QStringLiteral("Label1"), QStringLiteral("Label2")}));
    // Ctrl and a band inside a container picks its direct children only.
    drag(at(QStringLiteral("Panel1"), 4, 4), at(QStringLiteral("Panel1"), 60, 60), Qt::ControlModifier);
    // Panel2 is Panel1's only direct child; Label3, inside Panel2, is not picked.
    EXPECT_EQ(selectedNames(surface), QStringList{QStringLiteral("Panel2")});

    key(Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selects as many controls as the root owns components.
    EXPECT_EQ(surface.selection().size(), root->componentCount());
}

// The double-click and context-menu signals carry the control under the pointer, and the context
// menu also makes that control the selection.
TEST_F(DesignSurfaceTest, DoubleClickAndContextMenuNameTheControl)
{
    QSignalSpy doubles(&surface, &DesignSurface::doubleClicked);
    QSignalSpy menus(&surface, &DesignSurface::contextMenuRequested);
    QTest::mouseDClick(overlay(), Qt::LeftButton, {}, centerOf(QStringLiteral("Label1")));
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles.last().at(0).value<Control *>(), ctl(QStringLiteral("Label1")));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, centerOf(QStringLiteral("Label2")));
    QApplication::sendEvent(overlay(), &menu);
    ASSERT_EQ(menus.count(), 1);
    EXPECT_EQ(menus.last().at(0).value<Control *>(), ctl(QStringLiteral("Label2")));
    EXPECT_EQ(selectedNames(surface), QStringList{QStringLiteral("Label2")});
}

// Renders a selection of five controls across nested containers and pages, one of them locked
// against moving, and saves an image; only the returned path is checked.
TEST_F(DesignSurfaceTest, Screenshot)
{
    surface.setSelection({ctl(QStringLiteral("Panel2")), ctl(QStringLiteral("Label1")), ctl(QStringLiteral("Label2")),
                          ctl(QStringLiteral("CheckBox1")), ctl(QStringLiteral("LabelP1"))});
    surface.setLocks(ctl(QStringLiteral("Label2")), DesignSurface::NoMove);
    const QString path = qvtest::saveScreenshot(root->widget(), QStringLiteral("designsurface"));
    EXPECT_FALSE(path.isEmpty());
}

} // namespace
