// Image maps: the map text read and written, coordinates, drawing and editing areas in the region
// editor, the area dialog's save rules, the image links kept in step with the areas, and pictures of
// the editor, its text page, the area dialog and the navigator.

#include "cardstandins.h"

#include "cards/pictures/imagemaptext.h"
#include "cards/pictures/tfmareaprops.h"
#include "cards/pictures/tfmrgnedit.h"
#include "cards/pictures/tfmzoommap.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/related/tzrderivedgridcontrol.h"
#include "cards/pictures/tzrimagemapcontrol.h"
#include "cards/standard/tzrtextcontrol.h"
#include "platform/controls/panel.h"
#include "platform/core/exception.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/codeeditor/languages/tqelhtmlsynedit.h"
#include "qel_common/ui/messageboxes.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each pixel's red is 120 + x % 100, its green is 160 + y % 80, and its blue is 200. For example,
// (20, 30) is R140 G190 B200, which the zoom test reads back from the colour label.
QImage imageMapPicture(int w = 300, int h = 200)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(120 + x % 100, 160 + y % 80, 200));
    return image;
}

QString imageMapShotDir()
{
    // Pictures go to a fixed folder under the system temp directory, which is created if it is
    // missing.
    const QString dir = QDir::temp().filePath(QStringLiteral("wt80-shots"));
    QDir().mkpath(dir);
    return dir;
}

// Each line is ended with CRLF, the line ending the map writer puts after every area, so expected
// texts compare directly.
QString crlf(std::initializer_list<const char *> lines)
{
    QString text;
    for (const char *line : lines)
        text += QString::fromUtf8(line) + QStringLiteral("\r\n");
    return text;
}

} // namespace

TEST(ImageMapText, ReadAndWriteRoundTrip)
{
    struct Case {
        const char *name;
        QString text;
        QList<int> shapes;      // imagemap::TAreaShape of each area
        QList<QRectF> bounds;   // the outline's bounding box of each area
        // Written attributes come out in name order, for example alt, coords, href, shape. The
        // original spelling of each value is kept.
        QString written;
    } cases[] = {
        {"shapes by letter", crlf({R"(<area shape="Square" coords="1,2,11,12"/>)", R"(<area shape="ellipse" coords="0,0,10,20"/>)",
                                   R"(<area shape="eLLIPSE" coords="0,0,4,4"/>)", R"(<area coords="5,5,6,6"/>)",
                                   R"(<area shape="POLY" coords="0,0,10,0,10,10"/>)", R"(<area shape="circle" coords="2,2,8,8"/>)"}),
         {imagemap::asRect, imagemap::asEllipse, imagemap::asEllipse, imagemap::asRect, imagemap::asPoly, imagemap::asEllipse},
         {QRectF(1, 2, 10, 10), QRectF(0, 0, 10, 20), QRectF(0, 0, 4, 4), QRectF(5, 5, 1, 1), QRectF(0, 0, 10, 10),
          QRectF(2, 2, 6, 6)},
         crlf({R"(<area coords="1,2,11,12" shape="Square"/>)", R"(<area coords="0,0,10,20" shape="ellipse"/>)",
               R"(<area coords="0,0,4,4" shape="eLLIPSE"/>)", R"(<area coords="5,5,6,6"/>)",
               R"(<area coords="0,0,10,0,10,10" shape="POLY"/>)", R"(<area coords="2,2,8,8" shape="circle"/>)"})},
        {"three-number box", crlf({R"(<area shape="rect" coords="10,10,30"/>)"}), {imagemap::asRect},
         {QRectF(10, 10, 20, 20)}, crlf({R"(<area coords="10,10,30" shape="rect"/>)"})},
        {"polygon with an odd count", crlf({R"(<area shape="poly" coords="0,0,20,0,20,20,7"/>)"}), {imagemap::asPoly},
         {QRectF(0, 0, 20, 20)}, crlf({R"(<area coords="0,0,20,0,20,20,7" shape="poly"/>)"})},
        {"whitespace and a comment between areas",
         QStringLiteral("  <area href=\"a.html\" shape=\"rect\" coords=\"0,0,5,5\" alt=\"А\"/>\r\n <!-- x -->\r\n\t"
                        "<area coords=\"1,1,3,3\" shape=\"circle\"/>"),
         {imagemap::asRect, imagemap::asEllipse}, {QRectF(0, 0, 5, 5), QRectF(1, 1, 2, 2)},
         crlf({R"(<area alt="А" coords="0,0,5,5" href="a.html" shape="rect"/>)", R"(<area coords="1,1,3,3" shape="circle"/>)"})},
        {"empty map", QString(), {}, {}, QString()},
        {"escaped values, references and other element names",
         QStringLiteral("<area alt=\"&lt;&amp;&quot;&#1046;\" coords='1,1,2,2'/><a:spot shape=\"c\" coords=\"0,0,2,2\" x=\"\"/>"),
         {imagemap::asRect, imagemap::asEllipse}, {QRectF(1, 1, 1, 1), QRectF(0, 0, 2, 2)},
         crlf({"<area alt=\"&lt;&amp;&quot;Ж\" coords=\"1,1,2,2\"/>",
               R"(<a:spot coords="0,0,2,2" shape="c" x=""/>)"})},
        {"areas with content",
         QStringLiteral("<area coords=\"0,0,4,4\"><b>x</b><!--c--></area><area coords=\"1,1,3,3\"> </area>"
                        "<area coords=\"2,2,3,3\">t&amp;<![CDATA[<d>]]></area>"),
         {imagemap::asRect, imagemap::asRect, imagemap::asRect}, {QRectF(0, 0, 4, 4), QRectF(1, 1, 2, 2), QRectF(2, 2, 1, 1)},
         QString()},
    };
    // In the first case the shape is matched case-insensitively. Square becomes a box, circle
    // becomes an ellipse, and a missing shape is a box. In the three-number case, 10,10,30 uses 30
    // as both right and bottom, giving a 20 by 20 box. In the odd polygon, the unpaired 7 is left
    // out of the outline but kept in the text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        imagemap::TMapAreas areas;
        ASSERT_TRUE(imagemap::ReadMapAreas(c.text, areas));
        ASSERT_EQ(areas.size(), c.shapes.size());
        for (int i = 0; i < areas.size(); ++i) {
            EXPECT_EQ(imagemap::ShapeOf(areas[i].attribute(QStringLiteral("shape"))), c.shapes[i]) << i;
            EXPECT_EQ(imagemap::AreaPath(areas[i]).boundingRect(), c.bounds[i]) << i;
        }
        const QString written = imagemap::WriteMapText(areas);
        // The content case gives no expected text, so it is checked only through the round trips
        // below. The empty map is still checked, and it must write as empty.
        if (!c.written.isEmpty() || c.text.isEmpty()) {
            EXPECT_EQ(written, c.written);
        }
        // The same text as the map's document gives.
        qv::xml::XmlDocument doc;
        ASSERT_TRUE(imagemap::ParseMapText(c.text, doc));
        // Writing from the parsed document's root element must equal writing from the area list.
        EXPECT_EQ(imagemap::WriteMapText(doc.documentElement()), written);
        // What was written reads back as the same text.
        imagemap::TMapAreas again;
        // Reading the written text and writing it again must give the same text, so writing is
        // stable after one pass.
        ASSERT_TRUE(imagemap::ReadMapAreas(written, again));
        EXPECT_EQ(imagemap::WriteMapText(again), written);
    }
    // A text that does not parse: the areas stay as they were, the error is the document's.
    for (const char *bad : {R"(<area coords="1,2">)", R"(<area a="1" a="2"/>)", "<area/>&nbsp;", "<!DOCTYPE map><area/>"}) {
        SCOPED_TRACE(bad);
        // The list starts with one area. A failed read must leave it exactly as it was, not
        // half-filled.
        imagemap::TMapAreas areas(1);
        qv::xml::XmlParseError error;
        EXPECT_FALSE(imagemap::ReadMapAreas(QString::fromUtf8(bad), areas, &error));
        EXPECT_EQ(areas.size(), 1);
        qv::xml::XmlDocument doc;
        EXPECT_FALSE(imagemap::ParseMapText(QString::fromUtf8(bad), doc));
        EXPECT_EQ(error.reason, doc.parseError().reason);
        EXPECT_EQ(error.line, doc.parseError().line);
        EXPECT_EQ(error.srcText, doc.parseError().srcText);
        // The message starts with a fixed heading and CRLF, and then includes the line of the
        // error.
        EXPECT_TRUE(imagemap::MapErrorText(error).startsWith(QStringLiteral("Ошибка в описании карты\r\n")));
        EXPECT_TRUE(imagemap::MapErrorText(error).contains(QStringLiteral(" строка: ")));
    }
}

TEST(ImageMapText, ParseCoordsAndMoving)
{
    struct Case {
        const char *text;
        QList<int> numbers;
        const char *error;
    } cases[] = {
        {"1,2,,3", {1, 2}, nullptr},
        {"10,5,41,31", {10, 5, 41, 31}, nullptr},
        {" 7 ,-3", {7, -3}, nullptr},
        {"", {}, nullptr},
        {",1", {}, nullptr},
        {"1,x,2", {}, "Ошибочные координаты (x)"},
        {"1.5", {}, "Ошибочные координаты (1.5)"},
        {"99999999999", {}, "Ошибочные координаты (99999999999)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        if (c.error) {
            try {
                ParseCoords(QString::fromUtf8(c.text));
                // Reached only if ParseCoords returned instead of throwing.
                ADD_FAILURE() << "no error";
            } catch (const qv::Exception &e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.error));
            }
        } else {
            EXPECT_EQ(ParseCoords(QString::fromUtf8(c.text)), c.numbers);
        }
    }
    // Moving: a three-number box gets its fourth number first; a polygon moves every pair and keeps
    // its odd last number.
    const struct {
        const char *shape;
        const char *coords;
        const char *moved;
    } moves[] = {{"rect", "10,10,30", "15,15,35,35"}, {"circle", "1,2,3,4", "6,7,8,9"},
                 {"poly", "0,0,10,0,10,10,3", "5,5,15,5,15,15,3"}};
    for (const auto &m : moves) {
        imagemap::TMapArea area;
        area.setAttribute(QStringLiteral("shape"), QString::fromLatin1(m.shape));
        area.setAttribute(QStringLiteral("coords"), QString::fromLatin1(m.coords));
        imagemap::MoveArea(area, QPoint(5, 5));
        EXPECT_EQ(area.attribute(QStringLiteral("coords")), QString::fromLatin1(m.moved)) << m.shape;
    }
}

// Every message box is captured into boxes and answered 0. Each test gets a new editor holding a
// 300 by 200 picture and no areas.
class RegionEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        boxes.clear();
        previous = SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            boxes << text;
            return 0;
        });
        editor = std::make_unique<TfmRgnEdit>();
        editor->setWindowState(Qt::WindowNoState);
        editor->resize(900, 640);
        editor->LoadImage(imageMapPicture(), QString());
    }
    void TearDown() override
    {
        // The editor is destroyed before the old handler is restored, so any box raised while it
        // closes still reaches this fixture's handler.
        editor.reset();
        SetMessageBoxHandler(previous);
    }
    // value(i) returns an empty area when i is out of range, so a missing area reads as empty
    // coordinates rather than failing.
    QString coords(int i) const { return editor->AreaList().value(i).attribute(QStringLiteral("coords")); }
    // A click is a drag whose two points are the same.
    void drag(const QPoint &from, const QPoint &to)
    {
        editor->MouseDown(Qt::LeftButton, from);
        editor->MouseMove(to);
        editor->MouseUp(Qt::LeftButton, to);
    }

    std::unique_ptr<TfmRgnEdit> editor;
    QStringList boxes;
    MessageBoxHandler previous;
};

TEST_F(RegionEditor, DrawingMovingAndPolygons)
{
    EXPECT_EQ(editor->Tool(), TfmRgnEdit::tSelect);
    EXPECT_TRUE(editor->Action(QStringLiteral("acTSelect"))->isChecked());
    editor->SetTool(TfmRgnEdit::tRect);
    // Dragging from (40, 30) back to (10, 5) is normalised. The smaller corner comes first and the
    // far corner is stored one past the larger, giving 10,5,41,31.
    drag(QPoint(40, 30), QPoint(10, 5));
    ASSERT_EQ(editor->AreaCount(), 1);
    EXPECT_EQ(coords(0), QStringLiteral("10,5,41,31"));
    const imagemap::TMapArea first = editor->AreaList()[0];
    EXPECT_EQ(first.attribute(QStringLiteral("shape")), QStringLiteral("rect"));
    // A drawn area gets href "#" and an alt attribute.
    EXPECT_EQ(first.attribute(QStringLiteral("href")), QStringLiteral("#"));
    EXPECT_TRUE(first.hasAttribute(QStringLiteral("alt")));
    EXPECT_EQ(editor->Selected(), 0);
    EXPECT_TRUE(editor->Modified());

    // An ellipse drawn with Ctrl is a square.
    editor->SetTool(TfmRgnEdit::tEllipse);
    editor->MouseDown(Qt::LeftButton, QPoint(100, 100));
    // With Ctrl held, the move to (120, 150) is cut to the smaller side, 20. The status shows
    // 120/120, and the stored far corner is one past it, 121,121.
    editor->MouseMove(QPoint(120, 150), Qt::ControlModifier);
    EXPECT_EQ(editor->ShapeStatus(), QStringLiteral("Эллипс(100/100 - 120/120)"));
    editor->MouseUp(Qt::LeftButton, QPoint(120, 150), Qt::ControlModifier);
    EXPECT_EQ(coords(1), QStringLiteral("100,100,121,121"));
    EXPECT_EQ(editor->AreaList()[1].attribute(QStringLiteral("shape")), QStringLiteral("circle"));

    // Moving by (5, 5) in select mode.
    editor->SetTool(TfmRgnEdit::tSelect);
    // The press at (20, 20) lands inside the first box, so the drag moves it by (5, 5): 10,5,41,31
    // becomes 15,10,46,36.
    drag(QPoint(20, 20), QPoint(25, 25));
    EXPECT_EQ(coords(0), QStringLiteral("15,10,46,36"));
    // A click without moving still rewrites a three-number box.
    editor->SetMapText(crlf({R"(<area shape="rect" coords="10,10,30" href="#" alt=""/>)",
                             R"(<area shape="circle" coords="100,100,121,121" href="#" alt=""/>)"}));
    editor->SetModified(false);
    // The click at (12, 12) is inside 10..30. Even with no movement, the box is rewritten with
    // four numbers and the map becomes modified.
    drag(QPoint(12, 12), QPoint(12, 12));
    EXPECT_EQ(coords(0), QStringLiteral("10,10,30,30"));
    EXPECT_TRUE(editor->Modified());
    // A click outside every area selects nothing.
    drag(QPoint(290, 5), QPoint(290, 5));
    EXPECT_EQ(editor->Selected(), -1);

    // A polygon: points by clicks, finished by a double click; Backspace-like removal of the last.
    editor->SetTool(TfmRgnEdit::tPolygon);
    // Each click adds one point. The last point, (260, 90), is then removed.
    drag(QPoint(200, 10), QPoint(200, 10));
    drag(QPoint(250, 10), QPoint(250, 10));
    drag(QPoint(260, 90), QPoint(260, 90));
    EXPECT_EQ(editor->PolyPoints().size(), 3);
    editor->DeleteLastPolyPoint();
    EXPECT_EQ(editor->PolyPoints().size(), 2);
    // A double click as the window system sends it: press, release, double click, release.
    drag(QPoint(240, 80), QPoint(240, 80));
    editor->DoubleClick(QPoint(240, 80));
    editor->MouseUp(Qt::LeftButton, QPoint(240, 80));
    ASSERT_EQ(editor->AreaCount(), 3);
    EXPECT_EQ(coords(2), QStringLiteral("200,10,250,10,240,80,240,80"));
    EXPECT_EQ(editor->AreaList()[2].attribute(QStringLiteral("shape")), QStringLiteral("poly"));
    EXPECT_FALSE(editor->Drawing());
    // The user's next click is not swallowed: it starts the next shape. Esc cancels it.
    editor->MouseDown(Qt::LeftButton, QPoint(5, 150));
    EXPECT_TRUE(editor->Drawing());
    editor->CancelDrawing();
    EXPECT_FALSE(editor->Drawing());
    EXPECT_EQ(editor->AreaCount(), 3);
}

TEST_F(RegionEditor, OrderingDeletingUndoAndHitTesting)
{
    editor->SetMapText(crlf({R"(<area shape="rect" coords="0,0,100,100" alt="a"/>)",
                             R"(<area shape="circle" coords="50,50,150,150" alt="b"/>)",
                             R"(<area shape="poly" coords="0,0,200,0,200,200" alt="c"/>)"}));
    // The alt letters in list order show the stacking order as a string, with the last letter on
    // top.
    const auto alts = [this] {
        QString s;
        for (const imagemap::TMapArea &a : editor->AreaList())
            s += a.attribute(QStringLiteral("alt"));
        return s;
    };
    // Topmost hit: the last area holding the point.
    EXPECT_EQ(editor->HitTest(QPoint(10, 5)), 2);   // the polygon's upper triangle
    EXPECT_EQ(editor->HitTest(QPoint(5, 50)), 0);   // below the polygon's diagonal
    EXPECT_EQ(editor->HitTest(QPoint(100, 140)), 1); // the ellipse only
    EXPECT_EQ(editor->HitTest(QPoint(290, 190)), -1);

    // With the bottom area selected, send-to-back has nothing to do and is disabled, while
    // bring-to-front stays enabled.
    editor->SetSelected(0);
    EXPECT_FALSE(editor->Action(QStringLiteral("aBack"))->isEnabled());
    EXPECT_TRUE(editor->Action(QStringLiteral("aFront"))->isEnabled());
    // The area moves to the end of the list and the selection follows it to index 2. The change
    // becomes undoable.
    editor->BringToFront();
    EXPECT_EQ(alts(), QStringLiteral("bca"));
    EXPECT_EQ(editor->Selected(), 2);
    EXPECT_TRUE(editor->Action(QStringLiteral("acUndo"))->isEnabled());
    editor->SendToBack();
    EXPECT_EQ(alts(), QStringLiteral("abc"));
    EXPECT_EQ(editor->Selected(), 0);
    editor->SetSelected(1);
    // Deleting clears the selection, and that disables delete.
    editor->DeleteSelected();
    EXPECT_EQ(alts(), QStringLiteral("ac"));
    EXPECT_EQ(editor->Selected(), -1);
    EXPECT_FALSE(editor->Action(QStringLiteral("aDel"))->isEnabled());
    // One level of undo; the map stays modified.
    editor->Undo();
    EXPECT_EQ(alts(), QStringLiteral("abc"));
    EXPECT_TRUE(editor->Modified());
    // Only one step is kept, so after one undo nothing is left to undo.
    EXPECT_FALSE(editor->HasUndo());
    EXPECT_FALSE(editor->Action(QStringLiteral("acUndo"))->isEnabled());
}

TEST_F(RegionEditor, ZoomKeepsTheCentreAndCycles)
{
    // The editor is shown and events are processed, so VisibleRect reflects real widget geometry.
    editor->show();
    QApplication::processEvents();
    // Zoom is given in percent. The centre is allowed to drift by up to 3 pixels for rounding.
    editor->SetZoom(400);
    editor->CenterOn(QPoint(150, 100));
    const QPoint centre = editor->VisibleRect().center();
    editor->SetZoom(800);
    EXPECT_LE((editor->VisibleRect().center() - centre).manhattanLength(), 3);
    // At 800% the 300 by 200 picture needs a 2400 by 1600 paint box, and zooming in further is
    // disabled.
    EXPECT_EQ(editor->PaintBox()->size(), QSize(2400, 1600));
    EXPECT_FALSE(editor->Action(QStringLiteral("acZoomIn"))->isEnabled());
    editor->SetZoom(200);
    EXPECT_LE((editor->VisibleRect().center() - centre).manhattanLength(), 3);
    QList<int> cycle;
    // Starting from 200, the cycle goes to 400 and 800, then wraps to 100 and back to 200.
    for (int i = 0; i < 4; ++i) {
        editor->CycleZoom();
        cycle << editor->Zoom();
    }
    EXPECT_EQ(cycle, QList<int>({400, 800, 100, 200}));
    EXPECT_EQ(editor->StatusPanel(2)->text(), QStringLiteral("Масштаб: 200%"));
    EXPECT_EQ(editor->Action(QStringLiteral("acZoomOut"))->text(), QStringLiteral("Отдалить"));
    // Mouse points are divided by the zoom factor.
    editor->SetTool(TfmRgnEdit::tRect);
    editor->MouseDown(Qt::LeftButton, QPoint(10, 10));
    editor->MouseMove(QPoint(20, 30));
    EXPECT_EQ(editor->StatusPanel(3)->text(), QStringLiteral("Прямоугольник(10/10 - 20/30)"));
    EXPECT_EQ(editor->StatusPanel(0)->text(), QStringLiteral("X: 20"));
    // The picture's pixel at (20, 30) is R 120+20, G 160+30, B 200, matching the label.
    EXPECT_EQ(editor->ColorLabel()->text(), QStringLiteral("R:140\nG:190\nB:200"));
    editor->hide();
}

TEST_F(RegionEditor, TextPageAndSyntaxErrors)
{
    editor->SetMapText(crlf({R"(<area shape="rect" coords="0,0,10,10"/>)"}));
    // The text page shows the map as written, with attributes in name order.
    editor->PageControl()->setCurrentIndex(1);
    EXPECT_EQ(editor->TextEditor()->GetText(), QStringLiteral(R"(<area coords="0,0,10,10" shape="rect"/>)"));
    // A broken text keeps the text page and tells why.
    editor->TextEditor()->SetText(QStringLiteral("<area coords=\"1,1,5,5\"/>\n<area shape=\"rect\""));
    // The text is marked modified the way typing would mark it, so leaving the page parses it.
    editor->TextEditor()->Editor->setModified(true);
    editor->PageControl()->setCurrentIndex(0);
    // The switch back is refused, the text page stays current, and exactly one error box is shown.
    EXPECT_EQ(editor->PageControl()->currentIndex(), 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Ошибка в описании карты\r\n")));
    // The syntax check places the caret in the map text (two lines below the wrapped text's start).
    QPoint pos(-1, 0);
    editor->ParseText(editor->TextEditor()->GetText(), pos);
    EXPECT_GE(pos.y(), 2);
    EXPECT_LE(pos.y(), 3);
    // A good text is applied on leaving the page.
    editor->TextEditor()->SetText(QStringLiteral("<area shape=\"circle\" coords=\"1,1,5,5\"/>"));
    editor->TextEditor()->Editor->setModified(true);
    editor->PageControl()->setCurrentIndex(0);
    EXPECT_EQ(editor->PageControl()->currentIndex(), 0);
    ASSERT_EQ(editor->AreaCount(), 1);
    EXPECT_EQ(editor->AreaList()[0].attribute(QStringLiteral("shape")), QStringLiteral("circle"));
    EXPECT_TRUE(editor->Modified());
    // A map that does not parse on opening: error box, the editor opens on the text page.
    boxes.clear();
    // "<area" does not parse, so loading shows one box and opens on the text page instead of the
    // picture.
    editor->LoadImage(imageMapPicture(), QStringLiteral("<area"));
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(editor->PageControl()->currentIndex(), 1);
}

TEST_F(RegionEditor, AreaDialogSaveRules)
{
    // geometry marks the case that changes shape or coordinates. Saving such a change clears the
    // selection, while every other case keeps area 0 selected.
    struct Case {
        const char *name;
        const char *before;
        std::function<void(TfmAreaProps &)> edit;
        const char *after;
        bool geometry;
    } cases[] = {
        {"href and target", R"(<area shape="rect" coords="1,1,5,5" href="#" alt=""/>)",
         [](TfmAreaProps &d) {
             d.edHref->setText(QStringLiteral("a.html"));
             d.cbTarget->setCurrentText(QStringLiteral("_blank"));
             d.edAlt->setText(QStringLiteral("Дом"));
         },
         R"(<area alt="Дом" coords="1,1,5,5" href="a.html" shape="rect" tabindex="0" target="_blank"/>)", false},
        {"nohref", R"(<area shape="rect" coords="1,1,5,5" href="x" target="t" id="img4" image="4"/>)",
         [](TfmAreaProps &d) {
             d.SetImageId(0);
             d.cbNoHref->setChecked(true);
         },
         R"(<area coords="1,1,5,5" nohref="" shape="rect" tabindex="0"/>)", false},
        {"image", R"(<area shape="rect" coords="1,1,5,5" href="x" target="t" nohref=""/>)",
         [](TfmAreaProps &d) { d.SetImageId(12); },
         R"(<area coords="1,1,5,5" id="img12" image="12" shape="rect" tabindex="0"/>)", false},
        {"notab", R"(<area shape="rect" coords="1,1,5,5" href="#" tabindex="3" taborder="2"/>)",
         [](TfmAreaProps &d) { d.cbNoTab->setChecked(true); },
         R"(<area coords="1,1,5,5" href="#" notab="" shape="rect"/>)", false},
        {"empty edits removed", R"x(<area shape="rect" coords="1,1,5,5" href="#" alt="x" accesskey="k" onblur="b()" onfocus="f()" tabindex="2" notab=""/>)x",
         [](TfmAreaProps &d) {
             d.edAlt->clear();
             d.edHref->clear();
             d.edAccessKey->clear();
             d.edOnBlur->clear();
             d.edOnFocus->setText(QStringLiteral("g()"));
             d.cbNoTab->setChecked(false);
             d.edTabIndex->setValue(-1);
         },
         R"x(<area coords="1,1,5,5" onfocus="g()" shape="rect"/>)x", false},
        {"shape and coords", R"(<area shape="rect" coords="1,1,5,5"/>)",
         [](TfmAreaProps &d) {
             d.rbPoly->setChecked(true);
             d.edCoords->setText(QStringLiteral("1,1,5,1,5,5"));
         },
         R"(<area coords="1,1,5,1,5,5" shape="poly" tabindex="0"/>)", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads its own map, selects area 0 and clears the modified flag, so Modified
        // afterwards comes only from the dialog's save.
        editor->SetMapText(QString::fromUtf8(c.before));
        editor->SetSelected(0);
        editor->SetModified(false);
        bool ran = false;
        // RunAreaDialog stands in for running the dialog modally. Returning true counts as OK.
        editor->RunAreaDialog = [&](TfmAreaProps &d) {
            ran = true;
            c.edit(d);
            return true;
        };
        editor->EditAreaProperties();
        EXPECT_TRUE(ran);
        // The written map ends each area with CRLF.
        EXPECT_EQ(editor->GetMapText(), QString::fromUtf8(c.after) + QStringLiteral("\r\n"));
        EXPECT_TRUE(editor->Modified());
        EXPECT_EQ(editor->Selected(), c.geometry ? -1 : 0);
    }
    // Loading: the tab index defaults to the area's index, the image from `id` without "img".
    editor->SetMapText(crlf({R"(<area/>)", R"(<area shape="circle" id="img7" nohref="" notab=""/>)"}));
    editor->SetSelected(1);
    editor->RunAreaDialog = [](TfmAreaProps &d) {
        EXPECT_TRUE(d.rbCircle->isChecked());
        EXPECT_EQ(d.ImageId(), 7);
        // With no tabindex attribute, the tab index defaults to the area's position, 1.
        EXPECT_EQ(d.edTabIndex->value(), 1);
        EXPECT_TRUE(d.cbNoHref->isChecked());
        EXPECT_TRUE(d.cbNoTab->isChecked());
        EXPECT_FALSE(d.edTabIndex->isEnabled());
        EXPECT_FALSE(d.edHref->isEnabled());
        EXPECT_FALSE(d.edImage->isEnabled()); // no image handler
        // Returning false is Cancel, and the map text must not change.
        return false;
    };
    const QString before = editor->GetMapText();
    editor->EditAreaProperties();
    EXPECT_EQ(editor->GetMapText(), before);
}

class ImageMapControl : public ::testing::Test {
protected:
    // The image control, the map-text control and the link control share one root panel. The
    // instance-name handler names each id as a fixed word followed by the id. A 60 by 40 picture
    // is stored in the image control as BMP bytes turned into text.
    void SetUp() override
    {
        boxes.clear();
        previous = SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            boxes << text;
            return 0;
        });
        root = std::make_unique<qv::Panel>();
        root->setName(QStringLiteral("pRoot"));
        control = TZRComponent::Create<TZRImageMapControl>(root.get());
        mapText = TZRComponent::Create<TZRTextControl>(root.get());
        links = TZRComponent::Create<TTestDerivedControl>(root.get());
        control->OnGetInstanceName = [](TZRBaseControl *, int Id, QString &Name) {
            Name = QStringLiteral("Картинка %1").arg(Id);
        };
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        imageMapPicture(60, 40).save(&buffer, "BMP");
        control->SetValue(TZRSimpleGraphicControl::BytesToText(bytes));
    }
    void TearDown() override
    {
        // The editor hook is cleared before the panel goes, so no later test runs a hook left from
        // this one.
        RgnEditRunHook = nullptr;
        root.reset();
        SetMessageBoxHandler(previous);
    }
    // The second member of each value pair is the linked id.
    QList<int> linkIds() const
    {
        QList<int> ids;
        for (const auto &v : links->Values())
            ids << v.second;
        return ids;
    }

    std::unique_ptr<qv::Panel> root;
    TZRImageMapControl *control = nullptr;
    TZRTextControl *mapText = nullptr;
    TTestDerivedControl *links = nullptr;
    QStringList boxes;
    MessageBoxHandler previous;
};

// The area dialog owns every editor it makes, the hidden tab-order field among them: nothing of it is
// left behind once the dialog is gone, however often the user opens it.
TEST_F(RegionEditor, TheAreaDialogLeavesNoneOfItsFieldsBehind)
{
    editor->SetTool(TfmRgnEdit::tRect);
    drag(QPoint(10, 10), QPoint(40, 30));
    ASSERT_EQ(editor->AreaCount(), 1);
    // QPointer becomes null once its widget is destroyed. All four fields must be null once the
    // dialog call returns.
    QList<QPointer<QWidget>> fields;
    editor->RunAreaDialog = [&](TfmAreaProps &d) {
        fields << d.edHref << d.edTabOrder << d.cbTarget << d.edImage;
        return false;
    };
    editor->EditAreaProperties();
    ASSERT_EQ(fields.size(), 4);
    for (const QPointer<QWidget> &field : fields)
        EXPECT_TRUE(field.isNull()) << (field ? field->metaObject()->className() : "");
}

TEST_F(ImageMapControl, ActionReferencesAndEditing)
{
    QAction *action = control->ImageMapAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Карта изображения"));
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    const QList<QAction *> bar = control->Image()->ToolBar()->actions();
    // The action sits directly after the image's format action on the toolbar.
    EXPECT_EQ(bar.indexOf(action), bar.indexOf(control->Image()->Action(QStringLiteral("aFormat"))) + 1);
    // Without a map-text control, the action is disabled and EditMap throws.
    EXPECT_FALSE(action->isEnabled());
    try {
        control->EditMap();
        ADD_FAILURE() << "no error";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не указан атрибут для хранения карты изображения"));
    }
    // Once the map-text control is set, the action is enabled and that control becomes read-only,
    // so the map changes only through the editor.
    control->SetImageMapControl(mapText);
    control->SetGraphicControl(links);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(mapText->GetReadOnly());
    // The references go with their components.
    {
        auto *other = TZRComponent::Create<TZRTextControl>(root.get());
        control->SetImageMapControl(other);
        // Deleting the referenced component clears the reference instead of leaving it dangling.
        delete other;
        EXPECT_EQ(control->ImageMapControl(), nullptr);
        control->SetImageMapControl(mapText);
    }

    mapText->SetValue(crlf({R"(<area shape="rect" coords="1,1,5,5"/>)"}));
    // Cancel: the map attribute keeps its text.
    RgnEditRunHook = [](TfmRgnEdit &e) {
        e.SetTool(TfmRgnEdit::tRect);
        e.MouseDown(Qt::LeftButton, QPoint(10, 10));
        e.MouseUp(Qt::LeftButton, QPoint(20, 20));
        return false;
    };
    control->EditMap();
    EXPECT_EQ(mapText->GetStringValue(), crlf({R"(<area shape="rect" coords="1,1,5,5"/>)"}));
    // OK: the text is written, the chosen image reaches `image` and the links follow the areas.
    RgnEditRunHook = [](TfmRgnEdit &e) {
        e.SetSelected(0);
        e.RunAreaDialog = [](TfmAreaProps &d) {
            EXPECT_TRUE(d.edImage->isEnabled());
            d.SetImageId(31);
            EXPECT_EQ(d.edImage->text(), QStringLiteral("Картинка 31"));
            return true;
        };
        e.EditAreaProperties();
        return true;
    };
    control->EditMap();
    EXPECT_EQ(mapText->GetStringValue(),
              crlf({R"(<area coords="1,1,5,5" id="img31" image="31" shape="rect" tabindex="0"/>)"}));
    // After OK, the links hold exactly the image ids of the areas.
    EXPECT_EQ(linkIds(), QList<int>({31}));
    EXPECT_TRUE(links->GetModified());
}

// Mode 3's table, run against a link control: the links follow the areas' image ids; Rows gives the ids
// the control shows.
static void checkImageMapLinkSync(TZRImageMapControl *control, TZRDerivedControl *links,
                                  const std::function<QList<int>()> &Rows)
{
    // 5 is linked before the table runs. In the second case {9, 0, 5, 9, 7} gives 9, 5, 7: the
    // zero and the second 9 are dropped, and the order of first appearance is kept. The links
    // count as modified only when the set of ids changes.
    control->SetGraphicControl(links);
    links->AddValue(5, QStringLiteral("Пять"));
    struct Case {
        const char *name;
        QList<int> areaIds;
        QList<int> links;
        bool modified;
    } cases[] = {
        {"all present: nothing changes", {5}, {5}, false},
        {"added in area order, no duplicates, no zeros", {9, 0, 5, 9, 7}, {9, 5, 7}, true},
        {"same set and count", {9, 5, 7}, {9, 5, 7}, false},
        {"removed", {7}, {7}, true},
        {"all removed", {0}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        links->SetModified(false);
        control->SyncImages(c.areaIds);
        QList<int> ids;
        for (const auto &v : links->Values())
            ids << v.second;
        EXPECT_EQ(ids, c.links);
        EXPECT_EQ(Rows(), c.links);
        EXPECT_EQ(links->GetModified(), c.modified);
    }
    // Leaves a single link, 7, for the name checks.
    control->SyncImages({7});
    // Names: the control's own entry first, else the card.
    EXPECT_EQ(links->DerivedName(0), QStringLiteral("Картинка 7"));
    EXPECT_EQ(control->ImageName(7), QStringLiteral("Картинка 7"));
    // Mode 0 chooses through the link control's selection.
    links->OnSelectInstances = [](TZRDerivedControl *, QStringList &List, bool) {
        List = QStringList{CardInstanceList::Entry(44, QStringLiteral("Другая"))};
    };
    QString text;
    int id = 0;
    // Mode 0 takes the id, 44, from the selection handler's first entry. Mode 2 then fills text
    // with the name of that id.
    control->AreaImage(nullptr, 0, text, id);
    EXPECT_EQ(id, 44);
    control->AreaImage(nullptr, 2, text, id);
    EXPECT_EQ(text, QStringLiteral("Картинка 44"));
}

TEST_F(ImageMapControl, LinkSynchronisation)
{
    checkImageMapLinkSync(control, links, [this] { return linkIds(); });
}

// The same against the card's own grid of links, through the editor's OK: its rows show the names.
TEST_F(ImageMapControl, LinkSynchronisationOnTheLinkGrid)
{
    auto *grid = TZRComponent::Create<TZRDerivedGridControl>(root.get());
    // Each tree row's data holds its linked id.
    const auto rows = [grid] {
        QList<int> ids;
        for (int i = 0; i < grid->Tree()->count(); ++i)
            ids << grid->Tree()->item(i)->data().toInt();
        return ids;
    };
    checkImageMapLinkSync(control, grid, rows);
    // Once it serves as the link control, the grid becomes read-only and its toolbar is hidden.
    EXPECT_TRUE(grid->GetReadOnly());
    EXPECT_FALSE(grid->Panel()->ToolBar->isVisibleTo(grid->Panel()));

    // The editor's OK (mode 3) rewrites the grid from the areas.
    control->SetImageMapControl(mapText);
    // Only two of the three areas carry an image. OK links 12 and 7 in area order and ignores the
    // area without an image.
    mapText->SetValue(crlf({R"(<area shape="rect" coords="1,1,5,5" id="img12" image="12"/>)",
                            R"(<area shape="rect" coords="6,6,9,9"/>)",
                            R"(<area shape="circle" coords="1,1,9,9" id="img7" image="7"/>)"}));
    // The hook accepts at once, as if OK were pressed with no edits.
    RgnEditRunHook = [](TfmRgnEdit &) { return true; };
    grid->SetModified(false);
    control->EditMap();
    EXPECT_EQ(rows(), QList<int>({12, 7}));
    ASSERT_EQ(grid->Tree()->count(), 2);
    EXPECT_EQ(grid->Tree()->item(0)->text(0), QStringLiteral("Картинка 12"));
    EXPECT_EQ(grid->Tree()->item(1)->text(0), QStringLiteral("Картинка 7"));
    EXPECT_TRUE(grid->GetModified());
}

TEST(ImageMapPictures, EditorTextPageDialogAndNavigator)
{
    // Boxes are answered 0 so none blocks the test, and the old handler comes back at the end.
    const MessageBoxHandler previous = SetMessageBoxHandler([](MessageBoxKind, const QString &, const QString &) { return 0; });
    TfmRgnEdit editor;
    editor.setWindowState(Qt::WindowNoState);
    editor.resize(900, 600);
    editor.LoadImage(imageMapPicture(400, 300),
                     crlf({R"(<area shape="rect" coords="20,20,120,90"/>)", R"(<area shape="circle" coords="150,40,260,130"/>)",
                           R"(<area shape="poly" coords="40,150,180,140,120,260"/>)"}));
    editor.show();
    QApplication::processEvents();
    editor.SetSelected(1);
    editor.SetZoom(200);
    editor.CenterOn(QPoint(150, 100));
    QApplication::processEvents();
    const QString dir = imageMapShotDir();
    EXPECT_TRUE(editor.grab().save(dir + QStringLiteral("/rgnedit-selection.png")));
    editor.SetTool(TfmRgnEdit::tPolygon);
    // Three clicks start a polygon, and the move afterwards draws its rubber-band line to (230,
    // 270) for the picture.
    for (const QPoint &p : {QPoint(200, 180), QPoint(300, 170), QPoint(320, 260)}) {
        editor.MouseDown(Qt::LeftButton, p);
        editor.MouseUp(Qt::LeftButton, p);
    }
    editor.MouseMove(QPoint(230, 270));
    QApplication::processEvents();
    EXPECT_TRUE(editor.grab().save(dir + QStringLiteral("/rgnedit-polygon.png")));
    editor.CancelDrawing();
    editor.PageControl()->setCurrentIndex(1);
    // The second line's unquoted attribute value makes the text fail to parse.
    editor.TextEditor()->SetText(QStringLiteral("<area shape=\"rect\" coords=\"1,1,5,5\"/>\n<area shape=rect/>"));
    QPoint pos(-1, 0);
    editor.ParseText(editor.TextEditor()->GetText(), pos);
    // pos counts from 1, so 1 is subtracted from each part to get the editor's zero-based cursor
    // position.
    editor.TextEditor()->Editor->setCursorPosition(pos.y() - 1, pos.x() - 1);
    QApplication::processEvents();
    EXPECT_TRUE(editor.grab().save(dir + QStringLiteral("/rgnedit-text-error.png")));
    editor.PageControl()->setCurrentIndex(0);
    // The dialog is loaded with area 0 and shown on its own for its picture.
    TfmAreaProps props(&editor);
    props.LoadArea(editor.AreaList()[0], 0);
    props.show();
    QApplication::processEvents();
    EXPECT_TRUE(props.grab().save(dir + QStringLiteral("/areaprops.png")));
    editor.SetZoom(400);
    editor.CenterOn(QPoint(100, 100));
    editor.Action(QStringLiteral("acZoomWin"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(editor.Action(QStringLiteral("acZoomWin"))->isChecked());
    // The navigator keeps the picture's 400 by 300 shape: its height is three quarters of its
    // width. It shows the same visible rectangle as the editor.
    EXPECT_EQ(editor.ZoomMap()->height(), editor.ZoomMap()->width() * 3 / 4);
    EXPECT_EQ(editor.ZoomMap()->VisibleRect(), editor.VisibleRect());
    EXPECT_TRUE(editor.ZoomMap()->grab().save(dir + QStringLiteral("/navigator.png")));
    // Closing the navigator window unchecks its action.
    editor.ZoomMap()->close();
    EXPECT_FALSE(editor.Action(QStringLiteral("acZoomWin"))->isChecked());
    SetMessageBoxHandler(previous);
}
