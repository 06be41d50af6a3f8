/*
 * Draws the program's built-in pictures as vector shapes and loads them into an image list. Every
 * draw function paints in a 16×16 box, combining the shape helpers at the top, and the table ties
 * each picture's index and name string to its function. AddBuiltInImages places the entries by
 * index and paints each one onto a transparent pixmap of the list's size, with the box scaled to
 * fit. It appends the pictures in index order, while BuiltInImageTable exposes the table as
 * declared. Coordinates ending in .5 centre 1-unit strokes, so at 16 pixels the strokes cover
 * whole pixels.
 */
#include "shell/ui/builtinimages.h"

#include "shell/ui/timagelist.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <vector>

namespace {

// The shared palette; some pictures also use shades of their own, or darker and lighter forms of
// these.
const QColor Ink(0x33, 0x33, 0x33);
const QColor Blue(0x2a, 0x6a, 0xc8);
const QColor Green(0x2e, 0x9a, 0x3a);
const QColor Red(0xd0, 0x30, 0x30);
const QColor Paper(0xff, 0xff, 0xff);
const QColor Gold(0xe8, 0xb0, 0x30);
const QColor LightBlue(0xcf, 0xe4, 0xff);
const QColor Grey(0x90, 0x90, 0x90);
const QColor Steel(0x60, 0x78, 0x98);
const QColor Cardboard(0xc8, 0x9a, 0x5a);

// ---- Shapes shared by several pictures.

void page(QPainter &p, const QRectF &r)
{
    // A paper sheet with a 1-unit ink outline; at the 16-pixel size, a rectangle starting at 1.5
    // puts its outline exactly on pixel column 1.
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(r);
}

void window(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(r);
    // The blue title strip starts half a unit in, at the inner edge of the left and top outline
    // strokes, and is 3 units tall; for r at (1.5, 1.5) it covers y 2 to 5.
    p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 0.5, 3), Blue);
}

void cylinder(QPainter &p, const QColor &body)
{
    // Fixed in the middle of the box; only the body colour varies between callers.
    p.setPen(QPen(Ink, 1));
    p.setBrush(body);
    // The path runs down the left side, round the lower half of the bottom ellipse (180° to 360°,
    // through the bottom) and up the right side; filling closes it along the top at y 4.
    QPainterPath path;
    path.moveTo(2.5, 4);
    path.lineTo(2.5, 12);
    path.arcTo(QRectF(2.5, 10, 11, 4), 180, 180);
    path.lineTo(13.5, 4);
    p.drawPath(path);
    // The lid ellipse is drawn last and centred at y 4, where the sides begin, so its fill and
    // outline cover the path's straight closing edge.
    p.drawEllipse(QRectF(2.5, 2, 11, 4));
}

void person(QPainter &p, double x, const QColor &color)
{
    // The head is a 5-unit circle centred at x + 5. The shoulders are a curve from x + 0.5 to x +
    // 9.5, closed along y 14.5, so a figure is about 9 units wide.
    p.setPen(QPen(Ink, 1));
    p.setBrush(color);
    p.drawEllipse(QRectF(x + 2.5, 1.5, 5, 5));
    QPainterPath body;
    body.moveTo(x + 0.5, 14.5);
    body.cubicTo(x + 0.5, 7.5, x + 9.5, 7.5, x + 9.5, 14.5);
    body.closeSubpath();
    p.drawPath(body);
}

void arrow(QPainter &p, QPointF from, QPointF to, const QColor &color)
{
    // The shaft goes from 'from' to 'to'. The two head strokes start at 'to', are 4 units long and
    // are turned 35° either way from the line pointing back towards 'from'.
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // Reversing the line makes its angle point back along the shaft. For (7, 8) to (14, 8) that
    // angle is 180°, so the strokes run at 215° and 145°, down-left and up-left of the tip.
    const QLineF line(to, from);
    QLineF a = line;
    // setLength and setAngle keep the start point fixed, so both strokes stay anchored at the tip.
    a.setLength(4);
    a.setAngle(line.angle() + 35);
    QLineF b = line;
    b.setLength(4);
    b.setAngle(line.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void curvedArrow(QPainter &p, bool left)
{
    // The brush is cleared so the open curve is only stroked, not filled.
    p.setPen(QPen(Blue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    if (left) {
        // The left form rises from (13, 12) and curves round to (4, 8). Its head is an arrow over
        // a short segment ending at (4, 9), so it points down at the curve's end. The right form
        // mirrors it, each x becoming 16 − x.
        path.moveTo(13, 12);
        path.cubicTo(13, 4, 5, 4, 4, 8);
        p.drawPath(path);
        arrow(p, QPointF(4.5, 6), QPointF(4, 9), Blue);
    } else {
        path.moveTo(3, 12);
        path.cubicTo(3, 4, 11, 4, 12, 8);
        p.drawPath(path);
        arrow(p, QPointF(11.5, 6), QPointF(12, 9), Blue);
    }
}

void magnifier(QPainter &p, double x, double y)
{
    // The lens is an 8-unit circle with its top left at (x, y). The handle starts at (x + 7, y +
    // 7), near the rim, and runs 4 units diagonally down-right with a thicker, round-capped pen.
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(LightBlue);
    p.drawEllipse(QRectF(x, y, 8, 8));
    p.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x + 7, y + 7), QPointF(x + 11, y + 11));
}

void cross(QPainter &p, const QRectF &r, const QColor &color)
{
    // Two diagonals run corner to corner of r; r is the cross's extent, not a frame drawn round
    // it.
    p.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void letter(QPainter &p, const QString &text, const QColor &color, int size = 10)
{
    // Changes the painter's font and pen and leaves them set. Each picture gets its own painter in
    // AddBuiltInImages, so nothing carries over to the next picture.
    QFont f = p.font();
    f.setPixelSize(size);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    // The text is always centred in the whole 16×16 box, whatever else the picture holds; letterIn
    // takes a box of its own.
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

void letterIn(QPainter &p, const QRectF &r, const QString &text, const QColor &color, int size)
{
    QFont f = p.font();
    f.setPixelSize(size);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    // Same font handling as letter, but centred in r, so the text can sit on a smaller shape such
    // as a circle or a tag.
    p.drawText(r, Qt::AlignCenter, text);
}

// Grey text lines on a page, from x1 to x2 at each y.
void textLines(QPainter &p, double x1, double x2, std::initializer_list<double> ys)
{
    p.setPen(QPen(Grey, 1));
    for (double y : ys)
        p.drawLine(QPointF(x1, y), QPointF(x2, y));
}

void checkMark(QPainter &p, QPointF a, QPointF b, QPointF c, const QColor &color, double width)
{
    // The mark bends at b; width sets the thickness of its stroke, and round joins keep the bend
    // smooth.
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({a, b, c}));
}

// A closed folder filling r, its tab at the top left.
void folder(QPainter &p, const QRectF &r, const QColor &color)
{
    // The top edge runs flat to 0.4 of the width, slopes down 2 units by half the width and
    // continues at t + 2 to the right. For r (1.5, 3.5, 13, 10), the tab ends at x 6.7 and the
    // slope reaches y 5.5 at x 8.
    const double l = r.left(), t = r.top(), w = r.width();
    p.setPen(QPen(Ink, 1));
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(l, t), QPointF(l + 0.4 * w, t), QPointF(l + 0.5 * w, t + 2),
                             QPointF(r.right(), t + 2), r.bottomRight(), r.bottomLeft()}));
}

void gear(QPainter &p, QPointF centre, double radius, const QColor &color)
{
    // save and restore wrap the translate and the rotations, so the caller's painter comes back
    // unchanged.
    p.save();
    p.translate(centre);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Eight bars, 2.4 units wide, each run from the centre out to radius and are turned 45° apart.
    // They are drawn without a pen, so only the body circle drawn next has an outline.
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-1.2, -radius, 2.4, radius));
        p.rotate(45);
    }
    p.setPen(QPen(Ink, 0.8));
    // The body circle at 0.72 of the radius covers the inner part of the bars, leaving only their
    // ends as teeth. For radius 7 the body radius is 5.04, so the teeth stick out about 2 units.
    p.drawEllipse(QPointF(0, 0), radius * 0.72, radius * 0.72);
    p.setBrush(Paper);
    // The hole at 0.3 of the radius is filled with Paper, so it shows white rather than
    // transparent.
    p.drawEllipse(QPointF(0, 0), radius * 0.3, radius * 0.3);
    p.restore();
}

void padlock(QPainter &p, bool open, const QColor &body)
{
    // The shackle is drawn first, with a thicker pen and no fill, so the body drawn after it
    // covers the shackle's lower ends.
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    if (open) {
        // Open: the right leg runs from the body top at y 7.5 up to 4 and arcs over the top. The
        // left leg stops at y 5, short of the body, so the shackle looks lifted.
        shackle.moveTo(10.5, 7.5);
        shackle.lineTo(10.5, 4);
        shackle.arcTo(QRectF(5.5, 1.5, 5, 5), 0, 180);
        shackle.lineTo(5.5, 5);
    } else {
        // Closed: both legs reach y 7.5, and the arc sweeps −180° from the left point over the top
        // to the right.
        shackle.moveTo(5.5, 7.5);
        shackle.lineTo(5.5, 5);
        shackle.arcTo(QRectF(5.5, 2.5, 5, 5), 180, -180);
        shackle.lineTo(10.5, 7.5);
    }
    p.drawPath(shackle);
    p.setPen(QPen(Ink, 1));
    p.setBrush(body);
    p.drawRect(QRectF(3.5, 7.5, 9, 7));
    // The keyhole is filled after the body, so it lies on top of it.
    p.fillRect(QRectF(7.5, 9.5, 1.5, 3), Ink);
}

void star(QPainter &p, QPointF centre, double outer, double inner, const QColor &color)
{
    // Ten points alternate between outer and inner radius every 36°, starting at 90°, so the first
    // point is the top tip. y subtracts the sine because screen y grows downward. For i = 0 the
    // point is (cx, cy − outer); for i = 1, at 126°, it is an inner point up and to the left.
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const double angle = M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 == 0 ? outer : inner;
        points << QPointF(centre.x() + r * std::cos(angle), centre.y() - r * std::sin(angle));
    }
    // The outline is a darker shade of the fill, so the star keeps an edge on any background.
    p.setPen(QPen(color.darker(150), 0.8));
    p.setBrush(color);
    p.drawPolygon(points);
}

// ---- The main window's own actions.

void drawExit(QPainter &p)
{
    // The door is drawn first, so the arrow, starting inside it at x 7, runs over it and out to x
    // 14.
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0xc8, 0x8a, 0x4a));
    p.drawRect(QRectF(2.5, 1.5, 7, 13));
    arrow(p, QPointF(7, 8), QPointF(14, 8), Red);
}

void drawChangeUser(QPainter &p)
{
    // The figure at x 5 is drawn first, so the one at x 0 overlaps it and stands in front.
    person(p, 5, QColor(0x9a, 0xc0, 0xf0));
    person(p, 0, QColor(0xf0, 0xc0, 0x70));
}

void drawConnectionSetup(QPainter &p)
{
    // A grey disc with a white centre is drawn over the lower right of the database cylinder.
    cylinder(p, Gold);
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0xa0, 0xa0, 0xa0));
    p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
    p.setBrush(Paper);
    p.drawEllipse(QRectF(10.5, 10.5, 3, 3));
}

void drawRefresh(QPainter &p)
{
    p.setPen(QPen(Green, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc takes angles in sixteenths of a degree. The arc starts at 60° and sweeps 280°,
    // leaving an 80° gap round the right-hand top, where the arrow head sits.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
    arrow(p, QPointF(11, 1.5), QPointF(11.5, 5), Green);
}

void drawCut(QPainter &p)
{
    p.setPen(QPen(Ink, 1.5));
    // The blades cross first, then the red rings are drawn with no brush, so they stay hollow.
    p.drawLine(QPointF(4, 1), QPointF(11, 11));
    p.drawLine(QPointF(12, 1), QPointF(5, 11));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Red, 1.5));
    p.drawEllipse(QRectF(1.5, 10.5, 4, 4));
    p.drawEllipse(QRectF(10.5, 10.5, 4, 4));
}

void drawCopy(QPainter &p)
{
    // The second page is drawn after the first, so it covers the first page's lower right corner.
    page(p, QRectF(1.5, 1.5, 8, 10));
    page(p, QRectF(6.5, 4.5, 8, 10));
}

void drawPaste(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Cardboard);
    p.drawRect(QRectF(1.5, 2.5, 10, 12));
    page(p, QRectF(6.5, 6.5, 8, 8));
    // The clip is filled last, over the board's top edge.
    p.fillRect(QRectF(4, 1, 5, 3), Ink);
}

void drawFind(QPainter &p)
{
    magnifier(p, 1.5, 1.5);
}

void drawFindNext(QPainter &p)
{
    magnifier(p, 1.5, 1.5);
    // The green arrow beside the lens points right, towards the next match.
    arrow(p, QPointF(10, 3), QPointF(15, 3), Green);
}

void drawReplace(QPainter &p)
{
    magnifier(p, 1.5, 1.5);
    // The 6-unit text is centred on the whole box rather than on the lens, so it lies partly
    // across the lens.
    letter(p, QStringLiteral("ab"), Blue, 6);
}

void drawInsertRecord(QPainter &p)
{
    // The plus is two 3-unit bars crossing at the centre, each spanning 6.5 to 9.5 across;
    // DeleteRecord keeps only the horizontal bar.
    p.fillRect(QRectF(6.5, 2, 3, 12), Green);
    p.fillRect(QRectF(2, 6.5, 12, 3), Green);
}

void drawDeleteRecord(QPainter &p)
{
    p.fillRect(QRectF(2, 6.5, 12, 3), Red);
}

void drawSaveRecord(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Blue);
    // Two fills lie over the blue square: white near the top and light grey near the bottom.
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.fillRect(QRectF(4, 2, 8, 5), Paper);
    p.fillRect(QRectF(4, 10, 8, 4), QColor(0xd0, 0xd0, 0xd0));
}

void drawCancelRecord(QPainter &p)
{
    cross(p, QRectF(3.5, 3.5, 9, 9), Red);
}

void drawCascade(QPainter &p)
{
    // The lower window is drawn second, so it overlaps the first window's lower right.
    window(p, QRectF(1.5, 1.5, 9, 7));
    window(p, QRectF(5.5, 6.5, 9, 7));
}

void drawTileHorizontal(QPainter &p)
{
    window(p, QRectF(1.5, 1.5, 13, 6));
    window(p, QRectF(1.5, 8.5, 13, 6));
}

void drawTileVertical(QPainter &p)
{
    window(p, QRectF(1.5, 1.5, 6, 13));
    window(p, QRectF(8.5, 1.5, 6, 13));
}

void drawCloseWindow(QPainter &p)
{
    window(p, QRectF(1.5, 1.5, 13, 13));
    // The cross sits below the title strip, inside the window.
    cross(p, QRectF(5, 7, 6, 5), Red);
}

void drawMinimizeAll(QPainter &p)
{
    window(p, QRectF(1.5, 1.5, 13, 9));
    p.fillRect(QRectF(2, 12, 12, 3), Blue);
}

void drawArrange(QPainter &p)
{
    // Three 4-unit squares sit at x 1, 6 and 11 along the bottom, 1 unit apart.
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRectF(1 + i * 5, 11, 4, 4), Blue);
}

void drawAbout(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    // The circle has no pen; the white letter over it is centred in the whole box.
    p.drawEllipse(QRectF(1, 1, 14, 14));
    letter(p, QStringLiteral("i"), Paper, 11);
}

void drawErrorReports(QPainter &p)
{
    page(p, QRectF(2.5, 1.5, 11, 13));
    // The red mark is centred on the whole box, which is also the page's centre.
    letter(p, QStringLiteral("!"), Red, 11);
}

void drawPrint(QPainter &p)
{
    // Drawn top to bottom: the paper behind the printer, the grey body over it, then the page
    // coming out, which covers the body's lower edge. PrintSetup draws the same picture.
    page(p, QRectF(4.5, 1.5, 7, 5));
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0xb0, 0xb0, 0xb0));
    p.drawRect(QRectF(1.5, 6.5, 13, 6));
    page(p, QRectF(4.5, 10.5, 7, 4));
}

void drawPreview(QPainter &p)
{
    // The lens is drawn after the page and overhangs its right edge.
    page(p, QRectF(1.5, 1.5, 10, 13));
    magnifier(p, 5.5, 5.5);
}

void drawUndo(QPainter &p)
{
    // Undo and Redo are the same curve, mirrored.
    curvedArrow(p, true);
}

void drawRedo(QPainter &p)
{
    curvedArrow(p, false);
}

void drawSelectAll(QPainter &p)
{
    // A dotted border stands out against the light fill.
    p.setPen(QPen(Blue, 1, Qt::DotLine));
    p.setBrush(LightBlue);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
}

void drawClear(QPainter &p)
{
    // The cross is centred on the page.
    page(p, QRectF(2.5, 1.5, 11, 13));
    cross(p, QRectF(5, 5, 6, 6), Red);
}

void drawExpand(QPainter &p)
{
    page(p, QRectF(3.5, 3.5, 9, 9));
    // The plus is made of 2-unit bars through the page centre, from 7 to 9 across; Collapse draws
    // only the horizontal bar.
    p.fillRect(QRectF(7, 5, 2, 6), Ink);
    p.fillRect(QRectF(5, 7, 6, 2), Ink);
}

void drawCollapse(QPainter &p)
{
    page(p, QRectF(3.5, 3.5, 9, 9));
    p.fillRect(QRectF(5, 7, 6, 2), Ink);
}

void drawSymbol(QPainter &p)
{
    // Uses font size 12 rather than letter's default of 10.
    letter(p, QStringLiteral("Ω"), Blue, 12);
}

// ---- The status bar and the menu.

void drawMenuButton(QPainter &p)
{
    // The two grey lines sit under the title strip.
    window(p, QRectF(1.5, 2.5, 13, 11));
    p.fillRect(QRectF(4, 8, 8, 1), Grey);
    p.fillRect(QRectF(4, 10, 6, 1), Grey);
}

void drawDatabase(QPainter &p)
{
    cylinder(p, Gold);
}

void drawNotConnected(QPainter &p)
{
    cylinder(p, QColor(0xc0, 0xc0, 0xc0));
    // The cross sits over the lower right of the greyed cylinder.
    cross(p, QRectF(8, 8, 6, 6), Red);
}

void drawUser(QPainter &p)
{
    // Shifted by 3 so the figure, spanning x 3.5 to 12.5, is centred.
    person(p, 3, QColor(0x9a, 0xc0, 0xf0));
}

// ---- Pictures that the windows name by number.

void drawSites(QPainter &p)
{
    // A globe: the outer circle, then an ellipse for the meridian and three parallel lines, all
    // drawn with no brush over the filled circle.
    p.setPen(QPen(Blue, 1));
    p.setBrush(LightBlue);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    // The two side lines lie 3.2 units above and below the middle line and end at x 2.8 and 13.2.
    // These ends are inside the circle, whose half-width at that height is about 5.7.
    p.drawLine(QPointF(2.8, 4.8), QPointF(13.2, 4.8));
    p.drawLine(QPointF(2.8, 11.2), QPointF(13.2, 11.2));
}

void drawUserAccess(QPainter &p)
{
    // A key sits at the person's lower right: a gold ring with a shaft and a bit filled in ink.
    person(p, 0, QColor(0x9a, 0xc0, 0xf0));
    p.setPen(QPen(Ink, 1));
    p.setBrush(Gold);
    p.drawEllipse(QRectF(8.5, 8.5, 4, 4));
    p.fillRect(QRectF(12.5, 10, 3, 1.5), Ink);
    p.fillRect(QRectF(14, 11.5, 1.5, 2), Ink);
}

void drawMatches(QPainter &p)
{
    // The check bends at (6.5, 12.5) and rises to the upper right.
    checkMark(p, QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5), Green, 2.5);
}

void drawComments(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0xff, 0xf4, 0xc0));
    QPainterPath bubble;
    // The bubble and its tail are united into one path, so they get a single outline with no line
    // where the tail joins.
    bubble.addRoundedRect(QRectF(1.5, 1.5, 13, 9), 2, 2);
    QPainterPath tail;
    tail.moveTo(4, 10);
    tail.lineTo(4, 14.5);
    tail.lineTo(8.5, 10);
    tail.closeSubpath();
    p.drawPath(bubble.united(tail));
    textLines(p, 4, 12, {4.5, 7.5});
}

void drawServiceStatus(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0x50, 0x50, 0x50));
    // The dark body is a rounded rectangle almost the full height of the box.
    p.drawRoundedRect(QRectF(4.5, 0.5, 7, 15), 2, 2);
    p.setPen(Qt::NoPen);
    const QColor lights[] = {Red, Gold, Green};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        // Lights 4 units tall start 4.5 units apart, at y 1.8, 6.3 and 10.8, so the last ends at
        // 14.8, inside the body, which reaches 15.5.
        p.drawEllipse(QRectF(6, 1.8 + i * 4.5, 4, 4));
    }
}

void drawPreviewPanel(QPainter &p)
{
    window(p, QRectF(1.5, 1.5, 13, 13));
    // The lower part below the divider at y 8.5 is tinted, with one text line on it.
    p.fillRect(QRectF(2, 9, 12, 5), LightBlue);
    p.setPen(QPen(Ink, 1));
    p.drawLine(QPointF(1.5, 8.5), QPointF(14.5, 8.5));
    textLines(p, 3.5, 11, {11.5});
}

void drawMethodNode(QPainter &p)
{
    gear(p, QPointF(8, 8), 7, Steel);
}

void drawNotVerified(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Grey);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    letter(p, QStringLiteral("?"), Paper, 11);
}

void drawPagePreview(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    QPainterPath eye;
    eye.moveTo(0.5, 8);
    // Two quadratic curves, with control points 8 units above and below the middle line, form the
    // eye's outline. The iris and the pupil are drawn after it, the pupil without a pen.
    eye.quadTo(8, 0, 15.5, 8);
    eye.quadTo(8, 16, 0.5, 8);
    p.drawPath(eye);
    p.setBrush(Blue);
    p.drawEllipse(QRectF(5, 5, 6, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.drawEllipse(QRectF(6.75, 6.75, 2.5, 2.5));
}

void drawDiskFiles(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0xd8, 0xd8, 0xd8));
    // A slanted top, then the box under it, then a small green light near its right end.
    p.drawPolygon(QPolygonF({QPointF(1.5, 8.5), QPointF(4, 4.5), QPointF(12, 4.5), QPointF(14.5, 8.5)}));
    p.setBrush(QColor(0xa8, 0xa8, 0xa8));
    p.drawRect(QRectF(1.5, 8.5, 13, 5));
    p.fillRect(QRectF(11, 10.5, 2, 1.5), Green);
}

void drawFolderClosed(QPainter &p)
{
    folder(p, QRectF(1.5, 3.5, 13, 10), Gold);
}

void drawFolderOpen(QPainter &p)
{
    // The back folder is a shade darker, and the front flap, a slanted shape from y 7.5 to 13.5,
    // lies over it.
    folder(p, QRectF(1.5, 3.5, 13, 10), Gold.darker(115));
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0xf8, 0xd4, 0x70));
    p.drawPolygon(QPolygonF({QPointF(4, 7.5), QPointF(15.5, 7.5), QPointF(13, 13.5), QPointF(1.5, 13.5)}));
}

void drawVerifiedList(QPainter &p)
{
    page(p, QRectF(1.5, 1.5, 10, 13));
    textLines(p, 3.5, 9.5, {4.5, 7, 9.5});
    checkMark(p, QPointF(7.5, 11), QPointF(10, 13.5), QPointF(14.5, 7), Green, 2.5);
}

void drawFolderGroup(QPainter &p)
{
    // The lighter folder behind is drawn first; the front one overlaps its lower left.
    folder(p, QRectF(4.5, 1.5, 10, 8), Gold.lighter(120));
    folder(p, QRectF(1.5, 5.5, 11, 9), Gold);
}

void drawBaseType(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0xb0, 0xd0, 0xff));
    // Top face, then right face, then the front square, so the front covers the edges the faces
    // share.
    p.drawPolygon(QPolygonF({QPointF(1.5, 5.5), QPointF(5.5, 1.5), QPointF(14.5, 1.5), QPointF(10.5, 5.5)}));
    p.setBrush(Blue);
    p.drawPolygon(QPolygonF({QPointF(10.5, 5.5), QPointF(14.5, 1.5), QPointF(14.5, 10.5), QPointF(10.5, 14.5)}));
    p.setBrush(QColor(0x6f, 0xa0, 0xe8));
    p.drawRect(QRectF(1.5, 5.5, 9, 9));
}

void drawParentLevel(QPainter &p)
{
    folder(p, QRectF(0.5, 5.5, 10, 9), Gold);
    arrow(p, QPointF(12.5, 13), QPointF(12.5, 2.5), Green);
}

void drawProperties(QPainter &p)
{
    page(p, QRectF(2.5, 1.5, 11, 13));
    // For each y, the bullet is a 2-unit square centred on it (from y − 1 to y + 1), and the text
    // line starts 1 unit to its right.
    for (double y : {4.5, 8.0, 11.5}) {
        p.fillRect(QRectF(4, y - 1, 2, 2), Blue);
        textLines(p, 7, 11.5, {y});
    }
}

void drawStopService(QPainter &p)
{
    p.setPen(QPen(Red.darker(160), 1));
    p.setBrush(Red);
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1.5, 1.5);
}

void drawMethods(QPainter &p)
{
    page(p, QRectF(1.5, 1.5, 10, 13));
    textLines(p, 3.5, 9.5, {4.5, 7});
    // The gear, radius 4.8 around (11, 11), overhangs the page's lower right.
    gear(p, QPointF(11, 11), 4.8, Steel);
}

void drawObjectInfo(QPainter &p)
{
    page(p, QRectF(1.5, 1.5, 10, 13));
    textLines(p, 3.5, 9.5, {4.5, 7});
    // A white outline sets the blue circle apart from the page under it, and letterIn centres the
    // letter in the same box as the circle.
    p.setPen(QPen(Paper, 1));
    p.setBrush(Blue);
    p.drawEllipse(QRectF(7, 7, 8.5, 8.5));
    letterIn(p, QRectF(7, 7, 8.5, 8.5), QStringLiteral("i"), Paper, 8);
}

void drawNewObject(QPainter &p)
{
    page(p, QRectF(1.5, 3.5, 10, 11));
    textLines(p, 3.5, 9.5, {7.5, 10});
    // The star's centre is at the page's top right, so it sticks out over the corner.
    star(p, QPointF(11.5, 4.5), 4.5, 1.9, Gold);
}

void drawMoveUp(QPainter &p)
{
    // MoveUp and MoveDown are the same 12-unit arrow, pointing in opposite directions.
    arrow(p, QPointF(8, 14), QPointF(8, 2), Blue);
}

void drawMoveDown(QPainter &p)
{
    arrow(p, QPointF(8, 2), QPointF(8, 14), Blue);
}

void drawRefreshBranch(QPainter &p)
{
    p.setPen(QPen(Blue, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Two 120° arcs on the same circle start at 30° and 210°, leaving two 60° gaps that face each
    // other. An arrow head sits at the end of each arc, at 150° and 330°.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 120 * 16);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 120 * 16);
    arrow(p, QPointF(4.1, 4.1), QPointF(3.2, 5.3), Blue);
    arrow(p, QPointF(11.9, 11.9), QPointF(12.8, 10.7), Blue);
}

void drawViewOnly(QPainter &p)
{
    page(p, QRectF(1.5, 1.5, 10, 13));
    textLines(p, 3.5, 9.5, {4.5, 7});
    // A red ring with a diagonal bar, filled white so the page's lines don't show through.
    p.setPen(QPen(Red, 1.5));
    p.setBrush(Paper);
    p.drawEllipse(QRectF(7.5, 7.5, 7.5, 7.5));
    p.drawLine(QPointF(9, 9), QPointF(13.5, 13.5));
}

void drawSigned(QPainter &p)
{
    page(p, QRectF(2.5, 1.5, 11, 13));
    textLines(p, 4.5, 11.5, {4.5, 7});
    p.setPen(QPen(Blue, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath squiggle;
    // Two cubic curves join at (8, 11) to form the signature line under the text lines.
    squiggle.moveTo(4, 12);
    squiggle.cubicTo(5.5, 8, 6.5, 14, 8, 11);
    squiggle.cubicTo(9, 9, 10, 13, 12.5, 10.5);
    p.drawPath(squiggle);
}

void drawVersions(QPainter &p)
{
    // The pages are drawn back to front, each 2 units lower-left of the one behind it, so the last
    // covers the others; only that last page gets text lines.
    page(p, QRectF(5.5, 0.5, 9, 11));
    page(p, QRectF(3.5, 2.5, 9, 11));
    page(p, QRectF(1.5, 4.5, 9, 11));
    textLines(p, 3, 9, {7.5, 10, 12.5});
}

void drawUnlock(QPainter &p)
{
    // Unlock is the open padlock in gold, and OpenInThisClient is the closed padlock in red.
    padlock(p, true, Gold);
}

void drawChangeState(QPainter &p)
{
    p.setPen(QPen(Ink, 1.5));
    // The pole is drawn first. The flag is two cubic curves joined by straight edges and is drawn
    // after it, so it lies over the pole.
    p.drawLine(QPointF(3, 1), QPointF(3, 15));
    p.setPen(QPen(Green.darker(130), 1));
    p.setBrush(Green);
    QPainterPath flag;
    flag.moveTo(3.5, 1.5);
    flag.cubicTo(7, 0, 10, 4, 14.5, 2);
    flag.lineTo(14.5, 8.5);
    flag.cubicTo(10, 10.5, 7, 6.5, 3.5, 8);
    flag.closeSubpath();
    p.drawPath(flag);
}

void drawStartService(QPainter &p)
{
    p.setPen(QPen(Green.darker(150), 1));
    p.setBrush(Green);
    // A triangle pointing right, outlined in a darker green.
    p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(13.5, 8), QPointF(4, 14)}));
}

void drawRelated(QPainter &p)
{
    p.save();
    // The links are drawn about the centre, turned 45° anticlockwise. The two rounded rectangles
    // overlap by 3 units, from −1.5 to 1.5.
    p.translate(8, 8);
    p.rotate(-45);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Ink, 3.2));
    p.drawRoundedRect(QRectF(-7, -2.5, 8.5, 5), 2.5, 2.5);
    p.drawRoundedRect(QRectF(-1.5, -2.5, 8.5, 5), 2.5, 2.5);
    // Each link is drawn twice, first with a 3.2-unit ink pen and then with a 1.6-unit light pen
    // on the same outline. This leaves a light ring with dark edges 0.8 units wide.
    p.setPen(QPen(QColor(0xb8, 0xc4, 0xd4), 1.6));
    p.drawRoundedRect(QRectF(-7, -2.5, 8.5, 5), 2.5, 2.5);
    p.drawRoundedRect(QRectF(-1.5, -2.5, 8.5, 5), 2.5, 2.5);
    p.restore();
}

void drawContainer(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Cardboard.darker(115));
    // The two flaps are drawn first, so the box front drawn after covers their lower edges; the
    // line then marks the seam between them.
    p.drawPolygon(QPolygonF({QPointF(2.5, 6.5), QPointF(0.5, 3.5), QPointF(6.5, 3.5), QPointF(8, 6.5)}));
    p.drawPolygon(QPolygonF({QPointF(8, 6.5), QPointF(9.5, 3.5), QPointF(15.5, 3.5), QPointF(13.5, 6.5)}));
    p.setBrush(Cardboard);
    p.drawRect(QRectF(2.5, 6.5, 11, 8));
    p.setPen(QPen(Ink, 1));
    p.drawLine(QPointF(8, 6.5), QPointF(8, 9));
}

void drawOpenInThisClient(QPainter &p)
{
    padlock(p, false, Red);
}

void drawSignatureValid(QPainter &p)
{
    p.setPen(QPen(Ink, 0.8));
    p.setBrush(Red);
    // The two ribbons are drawn first, so the green seal drawn after covers their tops; the check
    // is white on the seal.
    p.drawPolygon(QPolygonF({QPointF(4, 9), QPointF(2.5, 15), QPointF(5, 13.5), QPointF(7, 15), QPointF(7.5, 10)}));
    p.drawPolygon(QPolygonF({QPointF(12, 9), QPointF(13.5, 15), QPointF(11, 13.5), QPointF(9, 15), QPointF(8.5, 10)}));
    p.setPen(QPen(Green.darker(140), 1));
    p.setBrush(Green);
    p.drawEllipse(QRectF(2.5, 0.5, 11, 11));
    checkMark(p, QPointF(5, 6), QPointF(7, 8), QPointF(11, 3.5), Paper, 1.8);
}

void drawSchedule(QPainter &p)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Paper);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Ink, 1.5, Qt::SolidLine, Qt::RoundCap));
    // The short ink hand points up and the red hand points to the lower right, both from the
    // centre.
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.setPen(QPen(Red, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

void drawAttributePlaceholder(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Gold);
    p.drawPolygon(
        QPolygonF({QPointF(1.5, 4.5), QPointF(10.5, 4.5), QPointF(15, 8), QPointF(10.5, 11.5), QPointF(1.5, 11.5)}));
    p.setBrush(Paper);
    p.drawEllipse(QRectF(10, 6.8, 2.4, 2.4));
    letterIn(p, QRectF(1.5, 4.5, 8.5, 7), QStringLiteral("A"), Ink, 7);
}

void drawGeneratedFiles(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawPolygon(
        QPolygonF({QPointF(3.5, 1.5), QPointF(9.5, 1.5), QPointF(12.5, 4.5), QPointF(12.5, 14.5), QPointF(3.5, 14.5)}));
    p.setBrush(QColor(0xd0, 0xd0, 0xd0));
    p.drawPolygon(QPolygonF({QPointF(9.5, 1.5), QPointF(9.5, 4.5), QPointF(12.5, 4.5)}));
    textLines(p, 5.5, 10.5, {7.5, 10, 12.5});
}

void drawStatistics(QPainter &p)
{
    const QColor bars[] = {Blue, Green, Gold};
    const double lengths[] = {12, 7, 10};
    // Bars 3 units tall start every 4 units, at y 2.5, 6.5 and 10.5, with lengths 12, 7 and 10
    // from x 2; the axis at x 1.5 is drawn last, over the bars' left ends.
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRectF(2, 2.5 + i * 4, lengths[i], 3), bars[i]);
    p.setPen(QPen(Ink, 1));
    p.drawLine(QPointF(1.5, 1.5), QPointF(1.5, 14.5));
}

void drawFullScreen(QPainter &p)
{
    p.setPen(QPen(Ink, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // Four corner brackets, each 3.5 units along both edges, with mitred corners, round a small
    // filled square.
    p.drawPolyline(QPolygonF({QPointF(1.5, 5), QPointF(1.5, 1.5), QPointF(5, 1.5)}));
    p.drawPolyline(QPolygonF({QPointF(11, 1.5), QPointF(14.5, 1.5), QPointF(14.5, 5)}));
    p.drawPolyline(QPolygonF({QPointF(14.5, 11), QPointF(14.5, 14.5), QPointF(11, 14.5)}));
    p.drawPolyline(QPolygonF({QPointF(5, 14.5), QPointF(1.5, 14.5), QPointF(1.5, 11)}));
    p.setPen(QPen(Ink, 1));
    p.setBrush(LightBlue);
    p.drawRect(QRectF(4.5, 4.5, 7, 7));
}

void drawCalendarView(QPainter &p)
{
    page(p, QRectF(1.5, 2.5, 13, 12));
    p.fillRect(QRectF(2, 3, 12, 3), Red);
    p.fillRect(QRectF(4, 1, 1.5, 3), Ink);
    p.fillRect(QRectF(10.5, 1, 1.5, 3), Ink);
    // A 3 × 4 grid of day cells: columns at x 3, 5.8, 8.6 and 11.4, rows at y 7, 9.4 and 11.8, so
    // the last cell ends at (13.2, 13.4), inside the page.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.fillRect(QRectF(3 + col * 2.8, 7 + row * 2.4, 1.8, 1.6), Grey);
}

// In the order of the indexes.
constexpr TBuiltInImage Table[] = {
    {BuiltInImage::Exit, "Exit", drawExit, ""},
    {BuiltInImage::Sites, "Sites", drawSites, "service status monitor"},
    {BuiltInImage::UserAccess, "UserAccess", drawUserAccess, "base-type card"},
    {BuiltInImage::ChangeUser, "ChangeUser", drawChangeUser, ""},
    {BuiltInImage::Cut, "Cut", drawCut, ""},
    {BuiltInImage::ConnectionSetup, "ConnectionSetup", drawConnectionSetup, ""},
    {BuiltInImage::TileVertical, "TileVertical", drawTileVertical, ""},
    {BuiltInImage::Find, "Find", drawFind, ""},
    {BuiltInImage::CloseWindow, "CloseWindow", drawCloseWindow, ""},
    {BuiltInImage::Print, "Print", drawPrint, ""},
    {BuiltInImage::SaveRecord, "SaveRecord", drawSaveRecord, ""},
    {BuiltInImage::CancelRecord, "CancelRecord", drawCancelRecord, ""},
    {BuiltInImage::Cascade, "Cascade", drawCascade, ""},
    {BuiltInImage::TileHorizontal, "TileHorizontal", drawTileHorizontal, ""},
    {BuiltInImage::Copy, "Copy", drawCopy, "metadata frame"},
    {BuiltInImage::Paste, "Paste", drawPaste, "metadata frame"},
    {BuiltInImage::About, "About", drawAbout, ""},
    {BuiltInImage::DeleteRecord, "DeleteRecord", drawDeleteRecord,
     "types tree, metadata frame, versions and dependencies, state list, instance import"},
    {BuiltInImage::Preview, "Preview", drawPreview, ""},
    {BuiltInImage::Refresh, "Refresh", drawRefresh, "types tree, instance card"},
    {BuiltInImage::Redo, "Redo", drawRedo, ""},
    {BuiltInImage::Matches, "Matches", drawMatches, "instance import"},
    {BuiltInImage::Clear, "Clear", drawClear, ""},
    {BuiltInImage::InsertRecord, "InsertRecord", drawInsertRecord, "report setup"},
    {BuiltInImage::FindNext, "FindNext", drawFindNext, ""},
    {BuiltInImage::Comments, "Comments", drawComments, "services window"},
    {BuiltInImage::ServiceStatus, "ServiceStatus", drawServiceStatus, "services window"},
    {BuiltInImage::PreviewPanel, "PreviewPanel", drawPreviewPanel, "metadata browser"},
    {BuiltInImage::PrintSetup, "PrintSetup", drawPrint, ""},
    {BuiltInImage::MethodNode, "MethodNode", drawMethodNode, "types tree"},
    {BuiltInImage::Undo, "Undo", drawUndo, ""},
    {BuiltInImage::Symbol, "Symbol", drawSymbol, ""},
    {BuiltInImage::SelectAll, "SelectAll", drawSelectAll, ""},
    {BuiltInImage::Replace, "Replace", drawReplace, ""},
    {BuiltInImage::NotVerified, "NotVerified", drawNotVerified, "instance card, instance import"},
    {BuiltInImage::MinimizeAll, "MinimizeAll", drawMinimizeAll, ""},
    {BuiltInImage::Arrange, "Arrange", drawArrange, ""},
    {BuiltInImage::MenuButton, "MenuButton", drawMenuButton, "database menu, menu setup, page-item cards, presentation elements, report setup"},
    {BuiltInImage::ErrorReports, "ErrorReports", drawErrorReports, ""},
    {BuiltInImage::PagePreview, "PagePreview", drawPagePreview, "instance card, versions and dependencies"},
    {BuiltInImage::DiskFiles, "DiskFiles", drawDiskFiles, "metadata frame, service status monitor"},
    {BuiltInImage::FolderClosed, "FolderClosed", drawFolderClosed, "menu setup, icon library, metadata browser, report setup"},
    {BuiltInImage::FolderOpen, "FolderOpen", drawFolderOpen, "menu setup, icon library, metadata browser, report setup"},
    {BuiltInImage::VerifiedList, "VerifiedList", drawVerifiedList, "instance card, metadata frame, versions and dependencies, state list"},
    {BuiltInImage::FolderGroup, "FolderGroup", drawFolderGroup,
     "types tree, page-item cards, presentation elements, instance selection, base-type lists, metadata browser"},
    {BuiltInImage::Database, "Database", drawDatabase, "main window"},
    {BuiltInImage::BaseType, "BaseType", drawBaseType, "base-type card, types tree, instance selection, base-type lists"},
    {BuiltInImage::ParentLevel, "ParentLevel", drawParentLevel, "metadata browser"},
    {BuiltInImage::Properties, "Properties", drawProperties,
     "base-type card, types tree, method dialog, metadata frame, versions and dependencies, state list, services window"},
    {BuiltInImage::StopService, "StopService", drawStopService, "instance card, services window"},
    {BuiltInImage::NotConnected, "NotConnected", drawNotConnected, "main window"},
    {BuiltInImage::User, "User", drawUser, "main window"},
    {BuiltInImage::Methods, "Methods", drawMethods, "base-type card"},
    {BuiltInImage::ObjectInfo, "ObjectInfo", drawObjectInfo, "instance card, metadata frame"},
    {BuiltInImage::NewObject, "NewObject", drawNewObject, "page-item cards, presentation elements, metadata frame"},
    {BuiltInImage::MoveUp, "MoveUp", drawMoveUp, "derived metadata control, report setup"},
    {BuiltInImage::MoveDown, "MoveDown", drawMoveDown, "derived metadata control, report setup"},
    {BuiltInImage::RefreshBranch, "RefreshBranch", drawRefreshBranch, "metadata browser, services window"},
    {BuiltInImage::ViewOnly, "ViewOnly", drawViewOnly, "instance card, versions and dependencies"},
    {BuiltInImage::Signed, "Signed", drawSigned, "instance card, versions and dependencies"},
    {BuiltInImage::Versions, "Versions", drawVersions, "method dialog, instance card, metadata frame, versions and dependencies, state list"},
    {BuiltInImage::Unlock, "Unlock", drawUnlock, "types tree, method dialog, metadata frame, versions and dependencies, state list"},
    {BuiltInImage::ChangeState, "ChangeState", drawChangeState, "method dialog"},
    {BuiltInImage::StartService, "StartService", drawStartService, "services window"},
    {BuiltInImage::Related, "Related", drawRelated,
     "base-type card, types tree, method dialog, instance card, metadata frame, versions and dependencies, state list"},
    {BuiltInImage::Container, "Container", drawContainer, "page-item cards, presentation elements, services window"},
    {BuiltInImage::OpenInThisClient, "OpenInThisClient", drawOpenInThisClient, "instance card, metadata browser, instance list operations"},
    {BuiltInImage::SignatureValid, "SignatureValid", drawSignatureValid, "instance card, service status monitor"},
    {BuiltInImage::Schedule, "Schedule", drawSchedule, "metadata frame"},
    {BuiltInImage::AttributePlaceholder, "AttributePlaceholder", drawAttributePlaceholder, "content editor"},
    {BuiltInImage::GeneratedFiles, "GeneratedFiles", drawGeneratedFiles, "service status monitor"},
    {BuiltInImage::Statistics, "Statistics", drawStatistics, "service status monitor"},
    {BuiltInImage::FullScreen, "FullScreen", drawFullScreen, "derived metadata control"},
    {BuiltInImage::Collapse, "Collapse", drawCollapse, "metadata browser"},
    {BuiltInImage::Expand, "Expand", drawExpand, "metadata browser"},
    {BuiltInImage::CalendarView, "CalendarView", drawCalendarView, "calendar view"},
};

} // namespace

// Returns the table in declaration order, one entry per picture; Print and PrintSetup both use
// drawPrint.
std::span<const TBuiltInImage> BuiltInImageTable()
{
    return Table;
}

// Appends BuiltInImage::Count pictures to images, placed by each entry's Index rather than by its
// position in the table.
void AddBuiltInImages(TImageList &images)
{
    // One slot per index. at() throws std::out_of_range for an Index at or above Count, and a
    // repeated Index keeps the later entry.
    std::vector<const TBuiltInImage *> byIndex(BuiltInImage::Count, nullptr);
    for (const TBuiltInImage &entry : Table)
        byIndex.at(entry.Index) = &entry;
    // The pictures go in in index order, so their positions in images follow the indexes, offset
    // by however many pictures the list already held.
    for (const TBuiltInImage *entry : byIndex) {
        QPixmap picture(images.Size());
        // Filled transparent, so an index without an entry still takes its slot as a blank
        // picture.
        picture.fill(Qt::transparent);
        if (entry != nullptr) {
            // The painter lives only inside this block, so painting ends before the pixmap is
            // added.
            QPainter painter(&picture);
            // Antialiasing smooths the fractional coordinates and curves the pictures use.
            painter.setRenderHint(QPainter::Antialiasing);
            // Maps the 16×16 drawing box onto the list's size; for 24×24 the factor is 1.5, so a
            // line drawn at 8 lands at 12.
            painter.scale(images.Size().width() / 16.0, images.Size().height() / 16.0);
            entry->Draw(painter);
        }
        // The picture is added whether or not anything was drawn on it.
        images.Add(picture);
    }
}
