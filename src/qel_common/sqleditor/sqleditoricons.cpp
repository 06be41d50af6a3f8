/*
 * Paints the SQL editor's tree and toolbar icons in code and caches them. SqlTreeImage keeps a
 * static hash by index and SqlEditorIcon one by name, so each icon is built once per process and
 * later calls return the stored copy. drawn renders one painting function at device pixel ratios 1
 * and 2 into a single QIcon. The shape helpers draw in logical units, so the same coordinates
 * serve both ratios. A few names take icons from CommandIcon instead of painting. Unknown indexes
 * and names give a null icon, which is cached as well.
 */
#include "qel_common/sqleditor/sqleditoricons.h"

#include "qel_common/ui/commandicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <functional>

namespace {

const QColor ink(0x30, 0x30, 0x30);
const QColor paper(0xFF, 0xFF, 0xFF);
const QColor blue(0x1E, 0x5A, 0xA8);
const QColor green(0x2E, 0x8B, 0x3A);

// With the device pixel ratio set, painting coordinates stay logical. Example: size 16 at scale 2
// makes a 32×32 pixmap that is still painted with coordinates from 0 to 16.
QIcon drawn(int size, const std::function<void(QPainter &)> &paint)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
        // The painter is ended before the pixmap is copied into the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void folder(QPainter &p, const QColor &color)
{
    // The outline is the fill colour darkened by darker(160), which divides its brightness by 1.6.
    p.setPen(QPen(color.darker(160), 1));
    p.setBrush(color);
    QPainterPath path;
    // The half-unit coordinates centre the 1-unit outline on pixel rows and columns. The top edge
    // runs at y 3.5 up to x 6, slopes down to y 5 at x 7.5, then runs on to x 14.5.
    path.moveTo(1.5, 3.5);
    path.lineTo(6, 3.5);
    path.lineTo(7.5, 5);
    path.lineTo(14.5, 5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
}

void table(QPainter &p, qreal x, qreal y, qreal w, qreal h)
{
    p.setPen(QPen(blue.darker(130), 1));
    p.setBrush(paper);
    p.drawRect(QRectF(x, y, w, h));
    // The top quarter is filled as a header band.
    p.fillRect(QRectF(x + 0.5, y + 0.5, w - 1, h / 4), QColor(0x9C, 0xC0, 0xE8));
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0.8));
    // Three lines split the height into quarters. Example: with y 2.5 and h 11 they fall at 5.25,
    // 8 and 10.75; the vertical line then halves only the rows below the header.
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(x, y + h * i / 4), QPointF(x + w, y + h * i / 4));
    p.drawLine(QPointF(x + w / 2, y + h / 4), QPointF(x + w / 2, y + h));
}

void play(QPainter &p, qreal x, qreal y, qreal size, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // A right-pointing triangle, 0.9 × size wide and size tall, with its left edge at x.
    p.drawPolygon(QPolygonF({QPointF(x, y), QPointF(x + size * 0.9, y + size / 2), QPointF(x, y + size)}));
}

void letters(QPainter &p, const QRectF &r, const QString &text, int pixelSize, const QColor &color, bool bold = true)
{
    // Qt substitutes another font when this family is not installed.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

} // namespace

QIcon SqlTreeImage(int index)
{
    static QHash<int, QIcon> cache;
    if (auto it = cache.constFind(index); it != cache.constEnd())
        return *it;
    QIcon icon;
    switch (index) {
    case 2:
        icon = drawn(16, [](QPainter &p) { folder(p, QColor(0xF0, 0xC8, 0x50)); });
        break;
    case 6:
        icon = drawn(16, [](QPainter &p) { folder(p, QColor(0xA8, 0xD0, 0x98)); });
        break;
    case 10:
        icon = drawn(16, [](QPainter &p) { table(p, 1.5, 2.5, 13, 11); });
        break;
    case 11:
        icon = drawn(16, [](QPainter &p) {
            p.setPen(QPen(green.darker(130), 1));
            p.setBrush(QColor(0xE6, 0xF4, 0xE2));
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
            letters(p, QRectF(1, 2, 14, 12), QStringLiteral("f"), 10, green.darker(120));
        });
        break;
    case 12:
        icon = drawn(16, [](QPainter &p) {
            p.setPen(QPen(blue.darker(130), 1));
            p.setBrush(QColor(0x9C, 0xC0, 0xE8));
            p.drawRect(QRectF(5.5, 1.5, 5, 13));
        });
        break;
    case 14:
        icon = drawn(16, [](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xE0, 0xA0, 0x20));
            p.drawPolygon(QPolygonF({QPointF(9, 1), QPointF(3, 9), QPointF(7.5, 9), QPointF(6, 15), QPointF(13, 6),
                                     QPointF(8.5, 6)}));
        });
        break;
    default:
        break;
    }
    // An index the switch does not know is cached as a null icon, so the switch runs only once per
    // index.
    cache.insert(index, icon);
    return icon;
}

QIcon SqlEditorIcon(const QString &name)
{
    static QHash<QString, QIcon> cache;
    if (auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    QIcon icon;
    if (name == QLatin1String("exec")) {
        icon = drawn(24, [](QPainter &p) { play(p, 7, 4, 16, green); });
    } else if (name == QLatin1String("exec-open")) {
        icon = drawn(24, [](QPainter &p) {
            table(p, 2.5, 3.5, 13, 11);
            play(p, 12, 10, 11, green);
        });
    } else if (name == QLatin1String("open-exec")) {
        icon = drawn(24, [](QPainter &p) {
            // The scale enlarges only the folder so that it fills more of the 24-unit icon; the
            // reset places the triangle unscaled.
            p.scale(1.1, 1.1);
            folder(p, QColor(0xF0, 0xC8, 0x50));
            p.resetTransform();
            play(p, 12, 10, 11, green);
        });
    } else if (name == QLatin1String("check-param")) {
        icon = drawn(24, [](QPainter &p) { letters(p, QRectF(0, 0, 24, 24), QStringLiteral(":p"), 14, blue); });
    } else if (name == QLatin1String("save-blob")) {
        // Taken from CommandIcon instead of painted; the same holds for "grid-search" and
        // "grid-save".
        icon = CommandIcon(QStringLiteral("document-save"));
    } else if (name == QLatin1String("cancel")) {
        icon = drawn(24, [](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xC0, 0x28, 0x28));
            p.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
        });
    } else if (name == QLatin1String("targets")) {
        icon = drawn(24, [](QPainter &p) {
            // Three shapes 6 units apart, the odd one 2 units lower through i % 2: x is 2, 8 and
            // 14, with body tops at 8, 10 and 8.
            for (int i = 0; i < 3; ++i) {
                const qreal x = 2 + i * 6;
                p.setPen(QPen(blue.darker(130), 1));
                p.setBrush(QColor(0xC8, 0xDC, 0xF4));
                p.drawRect(QRectF(x, 8 + (i % 2) * 2, 7, 10));
                p.drawEllipse(QRectF(x, 6 + (i % 2) * 2, 7, 4));
            }
        });
    } else if (name == QLatin1String("grid-search")) {
        icon = CommandIcon(QStringLiteral("edit-find"));
    } else if (name == QLatin1String("grid-filter")) {
        icon = drawn(24, [](QPainter &p) {
            p.setPen(QPen(blue.darker(130), 1));
            p.setBrush(QColor(0x9C, 0xC0, 0xE8));
            // A funnel: the wide top edge narrows to a stem from x 10 to 14 below y 12.
            p.drawPolygon(QPolygonF({QPointF(4, 5), QPointF(20, 5), QPointF(14, 12), QPointF(14, 19), QPointF(10, 21),
                                     QPointF(10, 12)}));
        });
    } else if (name == QLatin1String("grid-autosearch")) {
        icon = drawn(24, [](QPainter &p) {
            // The text box stops at x 18, leaving room for the vertical stroke at x 19.
            letters(p, QRectF(0, 2, 18, 20), QStringLiteral("ab"), 11, ink);
            p.setPen(QPen(blue, 1.5));
            p.drawLine(QPointF(19, 6), QPointF(19, 18));
        });
    } else if (name == QLatin1String("grid-groups")) {
        icon = drawn(24, [](QPainter &p) {
            p.setPen(QPen(ink, 1));
            p.setBrush(QColor(0xE8, 0xE8, 0xE8));
            p.drawRect(QRectF(2.5, 3.5, 19, 5));
            p.setBrush(paper);
            p.drawRect(QRectF(5.5, 11.5, 16, 3));
            p.drawRect(QRectF(5.5, 16.5, 16, 3));
            p.setPen(QPen(blue, 1.5));
            p.drawLine(QPointF(3.5, 10), QPointF(3.5, 18));
        });
    } else if (name == QLatin1String("grid-footer")) {
        icon = drawn(24, [](QPainter &p) { letters(p, QRectF(0, 0, 24, 24), QStringLiteral("\u03A3"), 17, ink); });
    } else if (name == QLatin1String("grid-autoheight")) {
        icon = drawn(24, [](QPainter &p) {
            table(p, 2.5, 4.5, 13, 15);
            p.setPen(QPen(blue, 1.5));
            // A double-headed vertical arrow at x 20 beside the table: the shaft runs from y 4 to
            // 20, and two short strokes at each end form the heads.
            p.drawLine(QPointF(20, 4), QPointF(20, 20));
            p.drawLine(QPointF(18, 6), QPointF(20, 4));
            p.drawLine(QPointF(22, 6), QPointF(20, 4));
            p.drawLine(QPointF(18, 18), QPointF(20, 20));
            p.drawLine(QPointF(22, 18), QPointF(20, 20));
        });
    } else if (name == QLatin1String("grid-autowidth")) {
        icon = drawn(24, [](QPainter &p) {
            table(p, 4.5, 2.5, 15, 13);
            p.setPen(QPen(blue, 1.5));
            // The same arrow laid horizontally along y 20, below the table.
            p.drawLine(QPointF(4, 20), QPointF(20, 20));
            p.drawLine(QPointF(6, 18), QPointF(4, 20));
            p.drawLine(QPointF(6, 22), QPointF(4, 20));
            p.drawLine(QPointF(18, 18), QPointF(20, 20));
            p.drawLine(QPointF(18, 22), QPointF(20, 20));
        });
    } else if (name == QLatin1String("grid-save")) {
        icon = CommandIcon(QStringLiteral("document-save"));
    }
    // Names not matched above are cached as null icons too.
    cache.insert(name, icon);
    return icon;
}
