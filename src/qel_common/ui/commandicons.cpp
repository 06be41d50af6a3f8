/*
 * Gives each command name an icon: the desktop theme's icon when one exists, else a 24×24 drawing
 * made here, else a tile with the caption's first letter. CommandIcon sets up the icon theme once
 * on its first call and looks the name up in the theme. Otherwise it paints the name through draw
 * (and drawTable) at 1x and 2x, and falls back to drawLetter when draw leaves the pixmap blank.
 * Painted icons are cached by name and caption. Their cache keys go into drawnKeys or letterKeys,
 * which CommandIconOriginOf reads to tell where an icon came from.
 */
#include "qel_common/ui/commandicons.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QSet>
#include <QStandardPaths>

#include <cmath>

namespace {

// Shared palette: ink for outlines, lines and letters, paper for the fill of sheets and cells,
// accent for the highlighted part of a picture.
const QColor ink(0x30, 0x30, 0x30);
const QColor paper(0xFF, 0xFF, 0xFF);
const QColor accent(0x1E, 0x5A, 0xA8);

// A sheet of paper with its top-right corner cut off diagonally by 4 px. It is drawn filled, so a
// later sheet covers an earlier one, as edit-copy relies on.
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

// Grey lines of text inside r, 3 px apart, starting 3 px below its top and set 2 px in from each
// side. Only the top of r bounds them, so count sets how far down they go. With r at top 4 and
// count 3 the lines lie at y 7, 10 and 13.
void textLines(QPainter &p, const QRectF &r, int count)
{
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    for (int i = 0; i < count; ++i) {
        const double y = r.top() + 3 + i * 3;
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    }
}

// A lens centred at c with its handle along the down-right diagonal, from 0.7 to 1.8 radii out.
// Radius 6 at (10, 10) puts the handle from (14.2, 14.2) to (20.8, 20.8).
void magnifier(QPainter &p, const QPointF &c, double radius)
{
    p.setBrush(QColor(0xDD, 0xEE, 0xFF));
    p.setPen(QPen(ink, 2));
    p.drawEllipse(c, radius, radius);
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(radius * 0.7, radius * 0.7), c + QPointF(radius * 1.8, radius * 1.8));
}

// A pencil lying from the bottom left to the top right.
void pencil(QPainter &p)
{
    // save and restore keep the move and the turn from reaching whatever draw paints after the
    // pencil.
    p.save();
    p.translate(16, 14);
    // After turning by -45 degrees about (16, 14), the local x axis runs up and to the right. The
    // point at x = -10 therefore ends at the bottom left and the eraser at x 5 to 7.5 at the top
    // right.
    p.rotate(-45);
    p.setPen(QPen(ink, 1));
    p.setBrush(QColor(0xF0, 0xB0, 0x30));
    p.drawRect(QRectF(-6, -2.5, 11, 5));
    p.setBrush(QColor(0xE8, 0xC8, 0xA0));
    p.drawPolygon(QPolygonF({QPointF(-6, -2.5), QPointF(-10, 0), QPointF(-6, 2.5)}));
    p.setBrush(QColor(0xE0, 0x80, 0x90));
    p.drawRect(QRectF(5, -2.5, 2.5, 5));
    p.restore();
}

void arrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &color)
{
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // Unit direction of the shaft. The max keeps a zero-length arrow from dividing by zero; its
    // head then shrinks onto the tip.
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    // Each head stroke goes 4 px back along the shaft and 3 px to one side along its normal. For
    // an arrow from (12, 12) to (5.5, 12) the strokes end at (9.5, 9) and (9.5, 15).
    p.drawLine(to, to - d * 4 + n * 3);
    p.drawLine(to, to - d * 4 - n * 3);
}

void glyph(QPainter &p, const QString &text, int pixelSize, bool bold = false, const QColor &color = ink)
{
    // Centres text in the whole 24×24 cell, so callers shift it by translating the painter. The
    // size is in logical pixels, which the pixmap's device pixel ratio scales on the 2x copy.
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
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The tip lies 11 px past the base in the pointing direction; the base runs from y 6 to 18 and
    // the tip sits at y 12. Pointing right from x = 6 gives base 6 and tip 17; pointing left from
    // x = 8 gives tip 8 and base 19.
    const double tip = right ? x + 11 : x;
    const double base = right ? x : x + 11;
    p.drawPolygon(QPolygonF({QPointF(base, 6), QPointF(base, 18), QPointF(tip, 12)}));
}

// Paper going in, the body, and the printed sheet. The sheet is drawn last so it lies over the
// front of the body.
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

// Declared ahead because draw hands table names to it and it is defined after draw.
void drawTable(QPainter &p, const QString &name);

// Paints the picture for name in 24×24 logical coordinates, matching by exact name, or by prefix
// for the vertical alignment and table families. A name with no branch paints nothing, which
// CommandIcon detects so it can fall back to the letter tile.
void draw(QPainter &p, const QString &name)
{
    if (name == QLatin1String("document-open")) {
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(0xF0, 0xC8, 0x50));
        // A folder: the back is drawn first, then the lighter front path over its lower part.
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
        // Three letters: one centred, one moved 6 px up and left, and an accent b moved 6 px down
        // and right. save and restore keep each shift from adding to the next.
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
        // Four rows at y 6, 10, 14 and 18, each a dot at x 5 and a line from x 8 to 20.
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
        // The arrows point out from the frame's top-left and bottom-right corners.
        arrow(p, QPointF(9, 9), QPointF(3, 3), accent);
        arrow(p, QPointF(15, 15), QPointF(21, 21), accent);
    } else if (name == QLatin1String("go-first")) {
        // A bar at x 5 to 7.5 and a left-pointing triangle whose tip touches it at x 8. go-last
        // mirrors this, with the tip at 16 and the bar starting at 16.5.
        p.fillRect(QRectF(5, 6, 2.5, 12), ink);
        triangle(p, false, 8);
    } else if (name == QLatin1String("go-previous")) {
        triangle(p, false, 6);
    } else if (name == QLatin1String("go-next")) {
        triangle(p, true, 6);
    } else if (name == QLatin1String("go-last")) {
        triangle(p, true, 5);
        p.fillRect(QRectF(16.5, 6, 2.5, 12), ink);
    } else if (name == QLatin1String("zoom-fit-best")) {
        // Drawn the same as edit-find.
        magnifier(p, QPointF(10, 10), 6);
    } else if (name == QLatin1String("printer-setup")) {
        printer(p);
        // A small accent gear centred over the printer.
        glyph(p, QStringLiteral("\u2699"), 11, false, accent);
    } else if (name == QLatin1String("window-close")) {
        p.setPen(QPen(QColor(0xB0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    } else if (name == QLatin1String("view-filter")) {
        // A funnel.
        p.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(accent);
        p.drawPolygon(QPolygonF(
            {QPointF(3, 4), QPointF(21, 4), QPointF(14, 12), QPointF(14, 20), QPointF(10, 17), QPointF(10, 12)}));
    } else if (name == QLatin1String("view-preview")) {
        // A window with the preview pane at its side.
        p.setPen(QPen(ink, 1.2));
        p.setBrush(paper);
        p.drawRect(QRectF(2.5, 4.5, 19, 15));
        // The title bar, then the preview pane at the right with its divider at x 12.5, and text
        // lines in the left part.
        p.fillRect(QRectF(3, 5, 18, 3), accent);
        p.fillRect(QRectF(13, 8.5, 8, 10.5), QColor(0xCF, 0xE4, 0xFF));
        p.drawLine(QPointF(12.5, 8), QPointF(12.5, 19.5));
        textLines(p, QRectF(3, 8, 10, 12), 3);
    } else if (name == QLatin1String("view-list-tree")) {
        // Rows grouped under their heads.
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        // The tree connectors are drawn first, so the head box and the two row boxes cover their
        // ends.
        p.drawLine(QPointF(6, 8), QPointF(6, 19));
        p.drawLine(QPointF(6, 12), QPointF(10, 12));
        p.drawLine(QPointF(6, 19), QPointF(10, 19));
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(0xF0, 0xC8, 0x50));
        p.drawRect(QRectF(3, 3, 6, 5));
        p.setBrush(accent);
        p.drawRect(QRectF(10, 10, 4, 4));
        p.drawRect(QRectF(10, 17, 4, 4));
        p.setPen(QPen(ink, 2));
        p.drawLine(QPointF(12, 5.5), QPointF(21, 5.5));
        p.drawLine(QPointF(16, 12), QPointF(21, 12));
        p.drawLine(QPointF(16, 19), QPointF(21, 19));
    } else if (name == QLatin1String("zoom-fit-width")) {
        // Columns stretched to the width: a double arrow between two edges.
        p.fillRect(QRectF(2, 4, 2, 16), ink);
        p.fillRect(QRectF(20, 4, 2, 16), ink);
        arrow(p, QPointF(12, 12), QPointF(5.5, 12), accent);
        arrow(p, QPointF(12, 12), QPointF(18.5, 12), accent);
    } else if (name == QLatin1String("document-edit")) {
        page(p, QRectF(3, 2, 14, 19));
        textLines(p, QRectF(3, 4, 14, 10), 3);
        pencil(p);
    } else if (name == QLatin1String("document-import")) {
        page(p, QRectF(8, 2, 14, 19));
        textLines(p, QRectF(8, 10, 14, 10), 3);
        arrow(p, QPointF(2, 7), QPointF(14, 7), QColor(0x2E, 0x9A, 0x3A));
    } else if (name == QLatin1String("color-fill") || name == QLatin1String("format-fill-color")) {
        // A paint bucket over the colour it pours.
        p.save();
        // The bucket is tilted 30 degrees about (10, 10), and its handle is the upper half of an
        // ellipse. Qt's arc angles are in sixteenths of a degree, so 180 * 16 is a half turn.
        p.translate(10, 10);
        p.rotate(-30);
        p.setPen(QPen(ink, 1.2));
        p.setBrush(paper);
        p.drawRect(QRectF(-5, -5, 10, 10));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(-4, -9, 8, 8), 0, 180 * 16);
        p.restore();
        p.setPen(Qt::NoPen);
        // The drop's colour tells the two names apart. The brush set here still fills the strip
        // drawn at the bottom after the pen changes.
        p.setBrush(name == QLatin1String("color-fill") ? QColor(0xE0, 0x40, 0x30) : QColor(0xF0, 0xD0, 0x30));
        p.drawEllipse(QPointF(18.5, 13), 2, 2.5);
        p.setPen(QPen(ink, 0.8));
        p.drawRect(QRectF(2.5, 18.5, 19, 4));
    } else if (name.startsWith(QLatin1String("format-align-vertical-"))) {
        // A cell and where its text stands in it.
        p.setPen(QPen(ink, 1.2));
        p.setBrush(paper);
        p.drawRect(QRectF(3.5, 3.5, 17, 17));
        // Text height comes from the suffix: top gives 6, bottom 14, and any other suffix 10. For
        // a center name the two lines lie at y 10.5 and 13.5.
        const double y = name.endsWith(QLatin1String("top")) ? 6 : name.endsWith(QLatin1String("bottom")) ? 14 : 10;
        p.setPen(QPen(accent, 2));
        p.drawLine(QPointF(6.5, y + 0.5), QPointF(17.5, y + 0.5));
        p.drawLine(QPointF(6.5, y + 3.5), QPointF(14, y + 3.5));
    } else if (name == QLatin1String("format-list-ordered")) {
        // Numbered lines.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(8);
        font.setBold(true);
        p.setFont(font);
        for (int i = 0; i < 3; ++i) {
            // The pen is set again on every row because the numeral needs a plain accent pen and
            // the line after it a 2 px ink pen.
            p.setPen(accent);
            p.drawText(QRectF(1, 1 + i * 7, 7, 8), Qt::AlignCenter, QString::number(i + 1));
            p.setPen(QPen(ink, 2));
            p.drawLine(QPointF(10, 5 + i * 7), QPointF(21, 5 + i * 7));
        }
    } else if (name == QLatin1String("format-painter")) {
        // A paint brush: the handle, the ferrule and the bristles.
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(0xC0, 0x90, 0x50));
        p.drawRoundedRect(QRectF(9.5, 2.5, 5, 9), 2, 2);
        p.setBrush(QColor(0xB0, 0xB0, 0xB0));
        p.drawRect(QRectF(7.5, 11.5, 9, 3));
        p.setBrush(QColor(0xF0, 0xD0, 0x30));
        QPainterPath bristles;
        bristles.moveTo(7.5, 14.5);
        bristles.lineTo(16.5, 14.5);
        bristles.lineTo(18, 21.5);
        bristles.lineTo(6, 21.5);
        bristles.closeSubpath();
        p.drawPath(bristles);
    } else if (name == QLatin1String("format-text-highlight")) {
        // Lines of text, the middle one marked over with a highlighter.
        p.fillRect(QRectF(2, 9, 20, 6), QColor(0xFF, 0xE0, 0x30));
        p.setPen(QPen(ink, 2));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(4, 5 + i * 7), QPointF(i == 2 ? 14 : 20, 5 + i * 7));
    } else if (name == QLatin1String("format-text-line-break")) {
        // The return arrow: down and back to the line's start.
        p.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Down the right side, then left along y 15 to the head at x 6.
        p.drawPolyline(QList<QPointF>{{19, 4}, {19, 15}, {6, 15}});
        p.drawLine(QPointF(6, 15), QPointF(10, 11));
        p.drawLine(QPointF(6, 15), QPointF(10, 19));
    } else if (name == QLatin1String("insert-horizontal-rule")) {
        page(p, QRectF(4, 2, 16, 20));
        // Two text lines above the rule, at y 5 and 8, and two below it, at y 16 and 19.
        textLines(p, QRectF(4, 2, 16, 6), 2);
        p.setPen(QPen(accent, 2));
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        textLines(p, QRectF(4, 13, 16, 6), 2);
    } else if (name == QLatin1String("insert-page-break") || name == QLatin1String("remove-page-break")) {
        // The end of one page, the start of the next, the break between them.
        p.setPen(QPen(ink, 1.2));
        p.setBrush(paper);
        // Open polylines: the bottom edge of the upper page and the top edge of the lower one,
        // with the dashed break between them at y 12.
        p.drawPolyline(QList<QPointF>{{5, 2}, {5, 9}, {19, 9}, {19, 2}});
        p.drawPolyline(QList<QPointF>{{5, 22}, {5, 15}, {19, 15}, {19, 22}});
        p.setPen(QPen(accent, 1.5, Qt::DashLine));
        p.drawLine(QPointF(1, 12), QPointF(23, 12));
        // The remove variant adds a red cross over the right side.
        if (name.startsWith(QLatin1String("remove"))) {
            p.setPen(QPen(QColor(0xD0, 0x30, 0x30), 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(14, 7), QPointF(22, 17));
            p.drawLine(QPointF(22, 7), QPointF(14, 17));
        }
    } else if (name.startsWith(QLatin1String("table-")) || name == QLatin1String("insert-table")) {
        drawTable(p, name);
    } else if (name == QLatin1String("insert-link")) {
        p.setPen(QPen(accent, 2.2));
        p.setBrush(Qt::NoBrush);
        // Two overlapping rounded links, left unfilled so each ring shows through the other.
        p.drawRoundedRect(QRectF(2.5, 8.5, 11, 7), 3.5, 3.5);
        p.drawRoundedRect(QRectF(10.5, 8.5, 11, 7), 3.5, 3.5);
    } else if (name == QLatin1String("insert-image")) {
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(0xCF, 0xE4, 0xFF));
        p.drawRect(QRectF(3, 5, 18, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x9A, 0x3A));
        // A hill and a sun over the light-blue picture area.
        p.drawPolygon(QPolygonF({QPointF(4, 18), QPointF(10, 10), QPointF(15, 18)}));
        p.setBrush(QColor(0xE8, 0xB0, 0x30));
        p.drawEllipse(QPointF(16, 9), 2, 2);
    } else if (name == QLatin1String("format-indent-more") || name == QLatin1String("format-indent-less")) {
        p.setPen(QPen(ink, 2));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(i == 0 || i == 3 ? 4 : 11, 5 + i * 4.5), QPointF(20, 5 + i * 4.5));
        // The triangle points right (base 3, tip 14) for more and left (tip 3, base 14) for less.
        triangle(p, name.endsWith(QLatin1String("more")), 3);
    }
}

// A small table: the cells, with the rows or columns that a command adds, removes or joins marked.
void drawTable(QPainter &p, const QString &name)
{
    // A 3 by 3 grid in this 18×15 frame: row lines at 5 and 10 below its top, column lines at 6
    // and 12 in from its left. The coloured bands below follow those cells.
    const QRectF r(3, 4, 18, 15);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(paper);
    p.drawRect(r);
    // Mark colour by command: red for names with delete, light blue for select, and green for the
    // rest. delete is tested first, so a name with both is red.
    const QColor mark = name.contains(QLatin1String("delete"))   ? QColor(0xD0, 0x30, 0x30)
                        : name.contains(QLatin1String("select")) ? QColor(0x9F, 0xC4, 0xF0)
                                                                 : QColor(0x2E, 0x9A, 0x3A);
    // Row names take precedence over column names. above marks the top row and anything else the
    // bottom row; left marks the first column and anything else the last. The 0.6 px insets keep
    // the fill inside the 1.2 px frame. A row name with above fills from y 4.6 down to the first
    // row line at 9.
    if (name.contains(QLatin1String("row")))
        p.fillRect(QRectF(r.left() + 0.6, name.contains(QLatin1String("above")) ? r.top() + 0.6 : r.top() + 10, 16.8, 4.4), mark);
    else if (name.contains(QLatin1String("column")))
        p.fillRect(QRectF(name.contains(QLatin1String("left")) ? r.left() + 0.6 : r.left() + 12.6, r.top() + 0.6, 4.8, 13.8), mark);
    else if (name == QLatin1String("table-select"))
        p.fillRect(r.adjusted(0.6, 0.6, -0.6, -0.6), QColor(0x9F, 0xC4, 0xF0));
    else if (name == QLatin1String("table-select-cell"))
        p.fillRect(QRectF(r.left() + 6, r.top() + 5, 6, 5), QColor(0x9F, 0xC4, 0xF0));
    else if (name.contains(QLatin1String("merge")) || name.contains(QLatin1String("split")))
        p.fillRect(QRectF(r.left() + 0.6, r.top() + 5, 16.8, 5), QColor(0xCF, 0xE4, 0xFF));
    // The grid lines go over the bands so the marked cells keep their borders.
    p.setPen(QPen(ink, 1));
    p.drawLine(QPointF(r.left(), r.top() + 5), QPointF(r.right(), r.top() + 5));
    p.drawLine(QPointF(r.left(), r.top() + 10), QPointF(r.right(), r.top() + 10));
    // For merge names the two inner column lines skip the middle row, leaving one wide cell there.
    const bool merged = name.contains(QLatin1String("merge"));
    for (double x : {r.left() + 6, r.left() + 12}) {
        if (merged) {
            p.drawLine(QPointF(x, r.top()), QPointF(x, r.top() + 5));
            p.drawLine(QPointF(x, r.top() + 10), QPointF(x, r.bottom()));
        } else {
            p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        }
    }
    // A small gear over the grid for properties names, and a red cross for table-delete alone.
    if (name.contains(QLatin1String("properties")))
        glyph(p, QStringLiteral("\u2699"), 11, false, accent);
    if (name == QLatin1String("table-delete")) {
        p.setPen(QPen(QColor(0xD0, 0x30, 0x30), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 7), QPointF(18, 17));
        p.drawLine(QPointF(18, 7), QPointF(6, 17));
    }
    // The borders a command sets, drawn thick over the cells.
    if (name.startsWith(QLatin1String("table-border-"))) {
        // Each side named by the suffix is drawn thick in accent along the frame, and all draws
        // the four. none instead crosses the frame with a red slash from bottom left to top right.
        p.setPen(QPen(accent, 2.5, Qt::SolidLine, Qt::SquareCap));
        const bool all = name.endsWith(QLatin1String("all"));
        if (all || name.endsWith(QLatin1String("left")))
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (all || name.endsWith(QLatin1String("right")))
            p.drawLine(r.topRight(), r.bottomRight());
        if (all || name.endsWith(QLatin1String("top")))
            p.drawLine(r.topLeft(), r.topRight());
        if (all || name.endsWith(QLatin1String("bottom")))
            p.drawLine(r.bottomLeft(), r.bottomRight());
        if (name.endsWith(QLatin1String("none"))) {
            p.setPen(QPen(QColor(0xD0, 0x30, 0x30), 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(r.left() + 2, r.bottom() - 1), QPointF(r.right() - 2, r.top() + 1));
        }
    }
}

// A picture for a command that has none of its own: the first letter of its caption on a tile, so that
// a tool bar never shows an empty button.
void drawLetter(QPainter &p, const QString &caption)
{
    // A light tile with a border, then the first letter or digit of caption in upper case. A
    // caption with neither gets a bullet.
    p.setPen(QPen(QColor(0x60, 0x78, 0x98), 1));
    p.setBrush(QColor(0xE8, 0xEE, 0xF6));
    p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 3, 3);
    QString letter;
    for (const QChar c : caption)
        if (c.isLetterOrNumber()) {
            letter = c.toUpper();
            break;
        }
    glyph(p, letter.isEmpty() ? QStringLiteral("\u2022") : letter, 13, true, accent);
}

// The icons CommandIcon drew, by their cache keys (shared by every copy of an icon).
QSet<qint64> &drawnKeys()
{
    // Function-local statics, made on first use. letterKeys holds the letter tiles and drawnKeys
    // the painted pictures, and CommandIconOriginOf checks letterKeys first.
    static QSet<qint64> keys;
    return keys;
}
QSet<qint64> &letterKeys()
{
    static QSet<qint64> keys;
    return keys;
}

} // namespace

// Without a desktop theme (a bare X session, the offscreen platform) the desktop's icon folders are
// searched and the theme that the program's set-up installs stands in. It has to be the theme itself: an
// empty theme name looks nowhere, not even in the fallback theme.
void UseInstalledIconTheme()
{
    // Nothing changes where a desktop theme is already active, so that theme keeps priority.
    if (!WithoutDesktopIconTheme())
        return;
    AddDesktopIconFolders();
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

CommandIconOrigin CommandIconOriginOf(const QIcon &icon)
{
    // Checked in this order: a null icon is Other, then a letter tile, then a drawing. Last, any
    // icon carrying a theme name is Theme; an icon built from pixmaps elsewhere has no name and is
    // Other.
    if (icon.isNull())
        return CommandIconOrigin::Other;
    if (letterKeys().contains(icon.cacheKey()))
        return CommandIconOrigin::Letter;
    if (drawnKeys().contains(icon.cacheKey()))
        return CommandIconOrigin::Drawn;
    return icon.name().isEmpty() ? CommandIconOrigin::Other : CommandIconOrigin::Theme;
}

bool WithoutDesktopIconTheme()
{
    // hicolor counts the same as no theme at all.
    return QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor");
}

void AddDesktopIconFolders()
{
    // Each existing …/icons folder under the generic data locations is appended once, after the
    // folders already searched. For example, /usr/share adds /usr/share/icons.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QStringLiteral("/icons");
        if (!paths.contains(icons) && QFileInfo(icons).isDir())
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
}

QIcon CommandIcon(const QString &name, const QString &caption)
{
    // The comma expression runs UseInstalledIconTheme once, on the first call, before any theme
    // lookup. The language initialises the static only once.
    static const bool themeChosen = (UseInstalledIconTheme(), true);
    Q_UNUSED(themeChosen);
    // A theme icon always wins over the drawings and is not cached here.
    const QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull())
        return themed;
    // Painted icons are cached by name and caption joined with a newline, since the letter tile
    // depends on the caption. The same name with two captions gets two entries.
    static QHash<QString, QIcon> drawn;
    const QString key = name + u'\n' + caption;
    auto it = drawn.constFind(key);
    if (it != drawn.constEnd())
        return *it;
    QIcon icon;
    bool letter = false;
    // Painted at 1x and 2x. With the device pixel ratio set, both pixmaps take the same 24×24
    // logical coordinates, so draw needs no scaling of its own.
    for (int scale : {1, 2}) {
        QPixmap pixmap(24 * scale, 24 * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // A copy of the still transparent pixmap. If draw leaves the image equal to it, the name
        // has no drawing.
        const QImage before = pixmap.toImage();
        draw(p, name);
        p.end();
        // Nothing drawn for the name: the caption's letter.
        if (pixmap.toImage() == before) {
            letter = true;
            // A second painter is opened only after p.end(), as a pixmap takes one active painter
            // at a time.
            QPainter tile(&pixmap);
            tile.setRenderHint(QPainter::Antialiasing);
            // An empty caption falls back to the name's first letter.
            drawLetter(tile, caption.isEmpty() ? name : caption);
        }
        icon.addPixmap(pixmap);
    }
    drawn.insert(key, icon);
    (letter ? letterKeys() : drawnKeys()).insert(icon.cacheKey());
    return icon;
}
