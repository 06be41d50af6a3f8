/*
 * Reads and writes image-map descriptions, which are plain text made of sibling area elements. For
 * loading, that text is wrapped in a root element so it parses as one XML document; WriteMapText
 * writes each area back on its own CRLF-ended line. Each area's "coords" and "shape" attributes
 * are turned into a painter path or shifted by a delta. All coordinate reading goes through
 * ParseCoords, which throws qv::Exception on a piece that is not an integer.
 */
#include "cards/imagemaptext.h"

#include "platform/core/exception.h"
#include "platform/xml/xmlwriter.h"

#include <QCoreApplication>
#include <QDomNode>

#include <limits>

// Pieces are trimmed before conversion, and reading stops at the first empty piece. So "10,
// 20,30," gives [10,20,30], "10,,20" gives only [10], and empty text gives an empty list.
QList<int> ParseCoords(const QString &Text)
{
    QList<int> result;
    const QStringList pieces = Text.split(u',');
    for (const QString &piece : pieces) {
        if (piece.isEmpty())
            break;
        bool ok = false;
        const int value = piece.trimmed().toInt(&ok);
        // The offending piece goes into the message as it stood, untrimmed.
        if (!ok)
            throw qv::Exception(QCoreApplication::translate("imagemap", "Ошибочные координаты (%1)").arg(piece));
        result << value;
    }
    return result;
}

namespace imagemap {

TAreaShape ShapeOf(const QString &Shape)
{
    // Case-insensitive and judged by the first letter only: "circle" and "ellipse" give asEllipse,
    // "poly" gives asPoly, and anything else (an empty or missing shape included) gives asRect.
    const QChar first = Shape.isEmpty() ? QChar() : Shape.at(0).toUpper();
    if (first == u'C' || first == u'E')
        return asEllipse;
    if (first == u'P')
        return asPoly;
    return asRect;
}

QString WrapMapText(const QString &Text, const QString &Root)
{
    // The prolog and the root turn a list of sibling elements into a single well-formed document,
    // with CRLF line ends.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n<") + Root + QStringLiteral(">\r\n")
           + Text + QStringLiteral("\r\n</") + Root + u'>';
}

bool ParseMapText(const QString &Text, qv::xml::XmlDocument &Doc)
{
    // The result is whatever loadXML reports; Doc holds the wrapped root on success.
    return Doc.loadXML(WrapMapText(Text));
}

QString MapErrorText(const qv::xml::XmlParseError &Error)
{
    // The parser's reason followed by the source text it stopped at.
    return QCoreApplication::translate("imagemap", "Ошибка в описании карты\r\n") + Error.reason
           + QCoreApplication::translate("imagemap", " строка: ") + Error.srcText;
}

QList<QDomElement> Areas(const QDomElement &Map)
{
    QList<QDomElement> areas;
    // Every child element, whatever its tag name, in document order; text and comments between
    // them are skipped.
    for (QDomElement e = Map.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        areas << e;
    return areas;
}

QString WriteMapText(const QDomElement &Map)
{
    const qv::xml::XmlWriter writer;
    QString text;
    for (const QDomElement &area : Areas(Map))
        text += writer.write(area) + QStringLiteral("\r\n");
    return text;
}

bool AreaBox(const QList<int> &Coords, QRect &Box)
{
    // Fewer than three numbers give no box, and Box is left untouched.
    if (Coords.size() < 3)
        return false;
    // Far outside any picture: kept in a range where the box's arithmetic cannot overflow.
    const auto clampCoord = [](qint64 v) { return int(qBound(qint64(-(1 << 24)), v, qint64(1 << 24))); };
    // Widened to qint64 so that b + c - a below, and the clamping, cannot overflow int.
    const qint64 a = Coords[0], b = Coords[1], c = Coords[2];
    // With three numbers the bottom is derived from the width, which makes a square. For 10,20,30
    // this gives d = 20 + 30 - 10 = 40, so the box runs from (10,20) to (29,39), 20 by 20.
    const qint64 d = Coords.size() > 3 ? Coords[3] : b + c - a;
    // Right and bottom are one past the last pixel.
    Box = QRect(QPoint(clampCoord(qMin(a, c)), clampCoord(qMin(b, d))),
                QPoint(clampCoord(qMax(a, c)) - 1, clampCoord(qMax(b, d)) - 1));
    return true;
}

QPainterPath AreaPath(const QDomElement &Area)
{
    QPainterPath path;
    // May throw through ParseCoords on a malformed coordinate.
    const QList<int> coords = ParseCoords(Area.attribute(QStringLiteral("coords")));
    const TAreaShape shape = ShapeOf(Area.attribute(QStringLiteral("shape")));
    if (shape == asPoly) {
        path.setFillRule(Qt::WindingFill);
        // An odd trailing number is ignored, so 1,2,3,4,5 gives two points.
        const int pairs = int(coords.size() / 2);
        if (pairs == 0)
            return path;
        QPolygonF polygon;
        for (int i = 0; i < pairs; ++i)
            polygon << QPointF(qreal(coords[2 * i]), qreal(coords[2 * i + 1]));
        path.addPolygon(polygon);
        path.closeSubpath();
        return path;
    }
    QRect box;
    if (!AreaBox(coords, box))
        return path;
    // QRect's width counts both edge pixels, so the box from 10 to 29 gives a width of 20 here,
    // matching the one-past-the-end right edge stored by AreaBox.
    const QRectF r(box.left(), box.top(), qreal(box.width()), qreal(box.height()));
    if (shape == asEllipse)
        path.addEllipse(r);
    else
        path.addRect(r);
    return path;
}

QString JoinCoords(const QList<int> &Coords)
{
    QStringList parts;
    parts.reserve(Coords.size());
    for (int v : Coords)
        parts << QString::number(v);
    return parts.join(u',');
}

void MoveArea(QDomElement Area, const QPoint &Delta)
{
    // May throw through ParseCoords; in that case the area keeps its old coords.
    QList<int> coords = ParseCoords(Area.attribute(QStringLiteral("coords")));
    const auto shifted = [](int v, int by) {
        // Saturating add: the sum is computed in 64 bits and clamped to the int range instead of
        // wrapping.
        return int(qBound(qint64(std::numeric_limits<int>::min()), qint64(v) + by, qint64(std::numeric_limits<int>::max())));
    };
    if (ShapeOf(Area.attribute(QStringLiteral("shape"))) == asPoly) {
        // Every x,y pair moves; an odd trailing number is left as it was.
        for (int i = 0; i + 1 < coords.size(); i += 2) {
            coords[i] = shifted(coords[i], Delta.x());
            coords[i + 1] = shifted(coords[i + 1], Delta.y());
        }
    } else {
        // A three-number box gets its implicit bottom written out first, using the same b + c - a
        // rule as AreaBox. Otherwise the shape would change under the move: 10,20,30 moved by
        // (5,5) becomes 15,25,35,45.
        if (coords.size() == 3)
            coords << shifted(coords[1], int(qBound(qint64(std::numeric_limits<int>::min()),
                                                    qint64(coords[2]) - coords[0],
                                                    qint64(std::numeric_limits<int>::max()))));
        // Only the first four numbers are boxes' coordinates; even indices take the x delta and
        // odd ones the y delta.
        for (int i = 0; i < qMin(4, int(coords.size())); ++i)
            coords[i] = shifted(coords[i], (i % 2 == 0) ? Delta.x() : Delta.y());
    }
    Area.setAttribute(QStringLiteral("coords"), JoinCoords(coords));
}

} // namespace imagemap
