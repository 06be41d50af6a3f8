/*
 * Supplies icons for code-editor commands by their desktop icon name. The theme's icon is used
 * when it exists; otherwise the icon is painted onto 24-unit pixmaps at two scales and kept in a
 * per-name cache. Drawing is done by a dispatcher that calls small shape helpers, such as page,
 * magnifier, arrow, glyph and triangle. Each helper sets its own pen and brush, so they can be
 * called in any order. A name that matches no branch yields transparent pixmaps.
 */
#include "qel_common/codeeditor/codeeditoricons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>

namespace {

// These shared colours are used by most of the drawings so that the icons look alike.
const QColor ink(0x30, 0x30, 0x30);
const QColor paper(0xFF, 0xFF, 0xFF);
const QColor accent(0x1E, 0x5A, 0xA8);

// Draws a sheet outline whose top-right corner is cut off by 4 units. For QRectF(4, 2, 16, 20) the
// points are (4,2), (16,2), (20,6), (20,22) and (4,22).
void page(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(ink, 1.2));
    p.setBrush(paper);
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 4, r.top());
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.drawPath(path);
}

void textLines(QPainter &p, const QRectF &r, int count)
{
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    for (int i = 0; i < count; ++i) {
        const double y = r.top() + 3 + i * 3;
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    }
}

// Draws a lens with a handle running diagonally from 0.7 to 1.8 times the radius. For centre
// (10,10) and radius 6, the handle runs from (14.2, 14.2) to (20.8, 20.8).
void magnifier(QPainter &p, const QPointF &c, double radius)
{
    p.setBrush(QColor(0xDD, 0xEE, 0xFF));
    p.setPen(QPen(ink, 2));
    p.drawEllipse(c, radius, radius);
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(radius * 0.7, radius * 0.7), c + QPointF(radius * 1.8, radius * 1.8));
}

// Draws a line with two head strokes, each 4 units back along the line and 3 units to the side.
// For (13,20) to (22,20), d is (1,0), n is (0,1), and the heads end at (18,23) and (18,17).
void arrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &color)
{
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // The max with 1 avoids dividing by zero when from equals to; d then stays zero and the head
    // strokes collapse onto the tip.
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - d * 4 + n * 3);
    p.drawLine(to, to - d * 4 - n * 3);
}

// Centres the text in the full 24×24 cell, so callers move a glyph by translating the painter.
void glyph(QPainter &p, const QString &text, int pixelSize, bool bold = false, const QColor &color = ink)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, text);
}

// A triangle pointing right or left, its base at x.
void triangle(QPainter &p, bool right, double x)
{
    // The triangle is 11 units wide and spans y from 6 to 18. For right = false and x = 8, the tip
    // is at 8 and the base at 19.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const double tip = right ? x + 11 : x;
    const double base = right ? x : x + 11;
    p.drawPolygon(QPolygonF({QPointF(base, 6), QPointF(base, 18), QPointF(tip, 12)}));
}

// Stacks a sheet rectangle at the top, a rounded body across the middle and a second sheet
// rectangle at the bottom. Later shapes paint over earlier ones.
void printer(QPainter &p)
{
    p.setPen(QPen(ink, 1.2));
    p.setBrush(paper);
    p.drawRect(QRectF(7, 3, 10, 7));
    p.setBrush(QColor(0xB0, 0xB0, 0xB0));
    p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
    p.setBrush(paper);
    p.drawRect(QRectF(7, 14, 10, 7));
}

// Picks one drawing by exact, case-sensitive name comparison.
void draw(QPainter &p, const QString &name)
{
    if (name == QLatin1String("document-open")) {
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(0xF0, 0xC8, 0x50));
        p.drawRect(QRectF(3, 6, 16, 13));
        p.setBrush(QColor(0xF8, 0xDC, 0x78));
        QPainterPath lid;
        lid.moveTo(6, 10);
        lid.lineTo(22, 10);
        lid.lineTo(19, 19);
        lid.lineTo(3, 19);
        lid.closeSubpath();
        p.drawPath(lid);
    } else if (name == QLatin1String("document-save")) {
        p.setPen(QPen(ink, 1.2));
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(paper);
        p.drawRect(QRectF(7, 3, 10, 7));
        p.setBrush(QColor(0xD0, 0xD0, 0xD0));
        p.drawRect(QRectF(6, 13, 12, 8));
    } else if (name == QLatin1String("tools-check-spelling")) {
        p.setPen(QPen(QColor(0x20, 0x90, 0x30), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QList<QPointF>{{4, 13}, {10, 19}, {20, 5}});
    } else if (name == QLatin1String("document-print")) {
        printer(p);
    } else if (name == QLatin1String("document-page-setup")) {
        page(p, QRectF(4, 2, 16, 20));
        p.setPen(QPen(accent, 1, Qt::DashLine));
        p.drawRect(QRectF(7, 5, 10, 14));
    } else if (name == QLatin1String("document-print-preview")) {
        page(p, QRectF(3, 2, 14, 18));
        textLines(p, QRectF(3, 4, 14, 12), 3);
        magnifier(p, QPointF(14, 14), 4);
    } else if (name == QLatin1String("edit-cut")) {
        glyph(p, QStringLiteral("\u2702"), 20);
    } else if (name == QLatin1String("edit-copy")) {
        page(p, QRectF(3, 3, 12, 15));
        page(p, QRectF(9, 7, 12, 15));
        textLines(p, QRectF(9, 9, 12, 12), 3);
    } else if (name == QLatin1String("edit-paste")) {
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(0xC0, 0x90, 0x50));
        p.drawRoundedRect(QRectF(4, 4, 14, 17), 2, 2);
        p.setBrush(QColor(0xA0, 0xA0, 0xA0));
        p.drawRect(QRectF(8, 2, 6, 4));
        page(p, QRectF(10, 9, 11, 13));
    } else if (name == QLatin1String("edit-find")) {
        magnifier(p, QPointF(10, 10), 6);
    } else if (name == QLatin1String("edit-find-next")) {
        magnifier(p, QPointF(9, 9), 5);
        arrow(p, QPointF(13, 20), QPointF(22, 20), accent);
    } else if (name == QLatin1String("edit-find-replace")) {
        // Draws the same letter at the centre and again shifted by (-6,-6), then a second letter
        // shifted by (6,6). save and restore keep each translation from carrying over to the next
        // glyph.
        glyph(p, QStringLiteral("a"), 11, true);
        p.save();
        p.translate(-6, -6);
        glyph(p, QStringLiteral("a"), 11, true);
        p.restore();
        p.save();
        p.translate(6, 6);
        glyph(p, QStringLiteral("b"), 11, true, accent);
        p.restore();
    } else if (name == QLatin1String("edit-undo")) {
        glyph(p, QStringLiteral("\u21B6"), 22, true, accent);
    } else if (name == QLatin1String("edit-redo")) {
        glyph(p, QStringLiteral("\u21B7"), 22, true, accent);
    } else if (name == QLatin1String("format-show-special")) {
        glyph(p, QStringLiteral("\u00B6"), 20, true);
    } else if (name == QLatin1String("view-list-text")) {
        p.setPen(QPen(ink, 2));
        for (int i = 0; i < 4; ++i) {
            p.drawPoint(QPointF(5, 6 + i * 4));
            p.drawLine(QPointF(8, 6 + i * 4), QPointF(20, 6 + i * 4));
        }
    } else if (name == QLatin1String("preferences-system")) {
        glyph(p, QStringLiteral("\u2699"), 22, false, QColor(0x50, 0x50, 0x50));
    } else if (name == QLatin1String("view-fullscreen")) {
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(5, 7, 14, 10));
        arrow(p, QPointF(9, 9), QPointF(3, 3), accent);
        arrow(p, QPointF(15, 15), QPointF(21, 21), accent);
    } else if (name == QLatin1String("go-first")) {
        // A bar from x = 5 to 7.5 is followed by a left-pointing triangle whose tip is at 8.
        p.fillRect(QRectF(5, 6, 2.5, 12), ink);
        triangle(p, false, 8);
    } else if (name == QLatin1String("go-previous")) {
        triangle(p, false, 6);
    } else if (name == QLatin1String("go-next")) {
        triangle(p, true, 6);
    } else if (name == QLatin1String("go-last")) {
        // The right-pointing triangle spans x from 5 to 16, and the bar starts at 16.5, just past
        // its tip.
        triangle(p, true, 5);
        p.fillRect(QRectF(16.5, 6, 2.5, 12), ink);
    } else if (name == QLatin1String("zoom-fit-best")) {
        magnifier(p, QPointF(10, 10), 6);
    } else if (name == QLatin1String("printer-setup")) {
        printer(p);
        glyph(p, QStringLiteral("\u2699"), 11, false, accent);
    } else if (name == QLatin1String("window-close")) {
        p.setPen(QPen(QColor(0xB0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    }
}

} // namespace

QIcon CodeEditorIcon(const QString &name)
{
    // The theme is asked on every call, before the cache, so only drawn icons are cached.
    const QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull())
        return themed;
    // The cache is created on first use and keeps each name's drawn icon for the rest of the
    // process.
    static QHash<QString, QIcon> drawn;
    auto it = drawn.constFind(name);
    if (it != drawn.constEnd())
        return *it;
    QIcon icon;
    // Builds one pixmap 24 device pixels wide and one 48 pixels wide, both 24 units in logical
    // size, so QIcon can choose the sharper one on high-density screens.
    for (int scale : {1, 2}) {
        QPixmap pixmap(24 * scale, 24 * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, name);
        // Painting is ended before the pixmap is handed to the icon, so the icon receives the
        // finished picture.
        p.end();
        icon.addPixmap(pixmap);
    }
    drawn.insert(name, icon);
    return icon;
}
