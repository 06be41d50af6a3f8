/*
 * Draws the main window's built-in pictures with QPainter: drawings maps BuiltInImage indexes to
 * lambdas that paint on a 16 × 16 grid, using small shape helpers and one shared palette.
 * AddBuiltInImages makes one transparent pixmap for each index from 0 to Count - 1, scales the
 * painter from the grid to the list's size, runs the index's lambda if it has one, and appends the
 * pixmap. When the list starts empty, a picture's position therefore equals its index. Indexes
 * 32–36, 38–48 and 50–55 have no drawing and get empty pictures that keep the later positions in
 * place.
 */
#include "shell/builtinimages.h"

#include "shell/timagelist.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>

namespace {

using Draw = std::function<void(QPainter &)>;

const QColor Ink(0x33, 0x33, 0x33);
const QColor Blue(0x2a, 0x6a, 0xc8);
const QColor Green(0x2e, 0x9a, 0x3a);
const QColor Red(0xd0, 0x30, 0x30);
const QColor Paper(0xff, 0xff, 0xff);
const QColor Gold(0xe8, 0xb0, 0x30);

// Edges lie on .5 coordinates, so at 16 × 16 a 1-unit pen centred on the edge covers whole pixels
// instead of blurring over two.
void page(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(r);
}

// The blue strip is 3 units high and inset by half a unit, so it fills the top inside the outline
// as a title bar.
void window(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(r);
    p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 0.5, 3), Blue);
}

// A fixed shape from x 2.5 to 13.5. The path draws the sides and the lower half of the bottom
// ellipse (arcTo from 180° sweeping 180° passes through the bottom). The top ellipse is drawn
// afterwards, so it covers the body's open top.
void cylinder(QPainter &p, const QColor &body)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(body);
    QPainterPath path;
    path.moveTo(2.5, 4);
    path.lineTo(2.5, 12);
    path.arcTo(QRectF(2.5, 10, 11, 4), 180, 180);
    path.lineTo(13.5, 4);
    p.drawPath(path);
    p.drawEllipse(QRectF(2.5, 2, 11, 4));
}

// A 10-unit-wide figure whose left edge is x. ChangeUser draws one at 5 and then one at 0, so the
// later figure overlaps the earlier one.
void person(QPainter &p, double x, const QColor &color)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(color);
    p.drawEllipse(QRectF(x + 2.5, 1.5, 5, 5));
    QPainterPath body;
    body.moveTo(x + 0.5, 14.5);
    body.cubicTo(x + 0.5, 7.5, x + 9.5, 7.5, x + 9.5, 14.5);
    body.closeSubpath();
    p.drawPath(body);
}

// The head is two 4-unit strokes from the tip, at ±35° from the reversed line. For (7,8) to (14,8)
// the reversed line points at 180°, so the strokes run from (14,8) at 215° and 145°.
void arrow(QPainter &p, QPointF from, QPointF to, const QColor &color)
{
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const QLineF line(to, from);
    QLineF a = line;
    a.setLength(4);
    a.setAngle(line.angle() + 35);
    QLineF b = line;
    b.setLength(4);
    b.setAngle(line.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// The two curves mirror each other about x = 8 (13↔3, 5↔11, 4↔12), so Undo and Redo are
// reflections with the arrowhead at the lower end.
void curvedArrow(QPainter &p, bool left)
{
    p.setPen(QPen(Blue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    if (left) {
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

// An 8-unit lens with its corner at (x, y) and a 4-unit handle going down-right from its edge; at
// (1.5, 1.5) the handle ends at (12.5, 12.5).
void magnifier(QPainter &p, double x, double y)
{
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(QColor(0xcf, 0xe4, 0xff));
    p.drawEllipse(QRectF(x, y, 8, 8));
    p.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x + 7, y + 7), QPointF(x + 11, y + 11));
}

void cross(QPainter &p, const QRectF &r, const QColor &color)
{
    p.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

// Centred in the whole 16-unit grid. The size is in grid units, so it scales with the painter. The
// font and pen stay set on the painter for whatever the lambda draws next.
void letter(QPainter &p, const QString &text, const QColor &color, int size = 10)
{
    QFont f = p.font();
    f.setPixelSize(size);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

// Rebuilt on each call. The lambdas capture nothing, so the map can be a local copy.
std::map<int, Draw> drawings()
{
    using namespace BuiltInImage;
    std::map<int, Draw> d;
    d[Exit] = [](QPainter &p) {
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(0xc8, 0x8a, 0x4a));
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        arrow(p, QPointF(7, 8), QPointF(14, 8), Red);
    };
    d[ChangeUser] = [](QPainter &p) {
        person(p, 5, QColor(0x9a, 0xc0, 0xf0));
        person(p, 0, QColor(0xf0, 0xc0, 0x70));
    };
    d[ConnectionSetup] = [](QPainter &p) {
        cylinder(p, Gold);
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(0xa0, 0xa0, 0xa0));
        p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
        p.setBrush(Paper);
        p.drawEllipse(QRectF(10.5, 10.5, 3, 3));
    };
    d[Refresh] = [](QPainter &p) {
        p.setPen(QPen(Green, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at 60° and sweeps 280°, leaving an
        // 80° gap at the top right where the arrowhead sits.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
        arrow(p, QPointF(11, 1.5), QPointF(11.5, 5), Green);
    };
    d[Cut] = [](QPainter &p) {
        p.setPen(QPen(Ink, 1.5));
        p.drawLine(QPointF(4, 1), QPointF(11, 11));
        p.drawLine(QPointF(12, 1), QPointF(5, 11));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Red, 1.5));
        p.drawEllipse(QRectF(1.5, 10.5, 4, 4));
        p.drawEllipse(QRectF(10.5, 10.5, 4, 4));
    };
    d[Copy] = [](QPainter &p) {
        page(p, QRectF(1.5, 1.5, 8, 10));
        page(p, QRectF(6.5, 4.5, 8, 10));
    };
    d[Paste] = [](QPainter &p) {
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(0xc8, 0x9a, 0x5a));
        p.drawRect(QRectF(1.5, 2.5, 10, 12));
        page(p, QRectF(6.5, 6.5, 8, 8));
        // The clip is filled last, so it lies over the board's top edge.
        p.fillRect(QRectF(4, 1, 5, 3), Ink);
    };
    d[Find] = [](QPainter &p) { magnifier(p, 1.5, 1.5); };
    d[FindNext] = [](QPainter &p) {
        magnifier(p, 1.5, 1.5);
        arrow(p, QPointF(10, 3), QPointF(15, 3), Green);
    };
    d[Replace] = [](QPainter &p) {
        magnifier(p, 1.5, 1.5);
        letter(p, QStringLiteral("ab"), Blue, 6);
    };
    d[InsertRecord] = [](QPainter &p) {
        p.fillRect(QRectF(6.5, 2, 3, 12), Green);
        p.fillRect(QRectF(2, 6.5, 12, 3), Green);
    };
    d[DeleteRecord] = [](QPainter &p) { p.fillRect(QRectF(2, 6.5, 12, 3), Red); };
    d[SaveRecord] = [](QPainter &p) {
        p.setPen(QPen(Ink, 1));
        p.setBrush(Blue);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.fillRect(QRectF(4, 2, 8, 5), Paper);
        p.fillRect(QRectF(4, 10, 8, 4), QColor(0xd0, 0xd0, 0xd0));
    };
    d[CancelRecord] = [](QPainter &p) { cross(p, QRectF(3.5, 3.5, 9, 9), Red); };
    d[Cascade] = [](QPainter &p) {
        window(p, QRectF(1.5, 1.5, 9, 7));
        window(p, QRectF(5.5, 6.5, 9, 7));
    };
    d[TileHorizontal] = [](QPainter &p) {
        window(p, QRectF(1.5, 1.5, 13, 6));
        window(p, QRectF(1.5, 8.5, 13, 6));
    };
    d[TileVertical] = [](QPainter &p) {
        window(p, QRectF(1.5, 1.5, 6, 13));
        window(p, QRectF(8.5, 1.5, 6, 13));
    };
    d[CloseWindow] = [](QPainter &p) {
        window(p, QRectF(1.5, 1.5, 13, 13));
        cross(p, QRectF(5, 7, 6, 5), Red);
    };
    d[MinimizeAll] = [](QPainter &p) {
        window(p, QRectF(1.5, 1.5, 13, 9));
        p.fillRect(QRectF(2, 12, 12, 3), Blue);
    };
    d[Arrange] = [](QPainter &p) {
        for (int i = 0; i < 3; ++i)
            p.fillRect(QRectF(1 + i * 5, 11, 4, 4), Blue);
    };
    d[About] = [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        letter(p, QStringLiteral("i"), Paper, 11);
    };
    d[ErrorReports] = [](QPainter &p) {
        page(p, QRectF(2.5, 1.5, 11, 13));
        letter(p, QStringLiteral("!"), Red, 11);
    };
    d[Print] = [](QPainter &p) {
        page(p, QRectF(4.5, 1.5, 7, 5));
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(0xb0, 0xb0, 0xb0));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        page(p, QRectF(4.5, 10.5, 7, 4));
    };
    // Copies the Print function, so both indexes get the same picture.
    d[PrintSetup] = d[Print];
    d[Preview] = [](QPainter &p) {
        page(p, QRectF(1.5, 1.5, 10, 13));
        magnifier(p, 5.5, 5.5);
    };
    d[Undo] = [](QPainter &p) { curvedArrow(p, true); };
    d[Redo] = [](QPainter &p) { curvedArrow(p, false); };
    d[SelectAll] = [](QPainter &p) {
        p.setPen(QPen(Blue, 1, Qt::DotLine));
        p.setBrush(QColor(0xcf, 0xe4, 0xff));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
    };
    d[Clear] = [](QPainter &p) {
        page(p, QRectF(2.5, 1.5, 11, 13));
        cross(p, QRectF(5, 5, 6, 6), Red);
    };
    d[Expand] = [](QPainter &p) {
        page(p, QRectF(3.5, 3.5, 9, 9));
        p.fillRect(QRectF(7, 5, 2, 6), Ink);
        p.fillRect(QRectF(5, 7, 6, 2), Ink);
    };
    d[Collapse] = [](QPainter &p) {
        page(p, QRectF(3.5, 3.5, 9, 9));
        p.fillRect(QRectF(5, 7, 6, 2), Ink);
    };
    d[Symbol] = [](QPainter &p) { letter(p, QStringLiteral("Ω"), Blue, 12); };
    d[MenuButton] = [](QPainter &p) {
        window(p, QRectF(1.5, 2.5, 13, 11));
        p.fillRect(QRectF(4, 8, 8, 1), QColor(0x90, 0x90, 0x90));
        p.fillRect(QRectF(4, 10, 6, 1), QColor(0x90, 0x90, 0x90));
    };
    d[Database] = [](QPainter &p) { cylinder(p, Gold); };
    d[NotConnected] = [](QPainter &p) {
        cylinder(p, QColor(0xc0, 0xc0, 0xc0));
        cross(p, QRectF(8, 8, 6, 6), Red);
    };
    d[User] = [](QPainter &p) { person(p, 3, QColor(0x9a, 0xc0, 0xf0)); };
    return d;
}

} // namespace

void AddBuiltInImages(TImageList &images)
{
    const auto all = drawings();
    // Every index up to Count gets a pixmap, drawn or not, so later indexes keep their positions.
    for (int i = 0; i < BuiltInImage::Count; ++i) {
        QPixmap picture(images.Size());
        picture.fill(Qt::transparent);
        const auto it = all.find(i);
        if (it != all.end()) {
            // The painter lives only in this block, so painting has ended before the pixmap is
            // added.
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            // Example: a 32 × 32 list gives a factor of 2, so the 16-unit drawings fill it; at 16
            // × 16 the factor is 1.
            painter.scale(images.Size().width() / 16.0, images.Size().height() / 16.0);
            it->second(painter);
        }
        images.Add(picture);
    }
}
