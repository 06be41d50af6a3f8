#pragma once

// The text of an image map: a sequence of `area` elements, one per line, each line ended by CR LF,
// without an XML declaration or an enclosing element. It is read by wrapping it in a `map` element;
// every element child of `map` is one area, numbered from 0 in document order (a later area lies on
// top). An area's shape is read by the first letter of `shape` (C or E an ellipse, P a polygon,
// anything else a rectangle); `coords` are integers separated by ",".
//
// The editor holds the areas as `TMapArea` values rather than DOM elements: a DOM costs several
// kilobytes and a dozen allocations per area, which made reading a map of thousands of areas slow.
// The values are read with a stream reader and written through the same XML writer as before, so the
// text they give is the text the DOM gave.

#include "platform/xml/xmldocument.h"

#include <QDomElement>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QString>

#include <utility>

namespace imagemap {

// One area of a map, apart from any document: the element's name and its attributes in document
// order. An area element that has content (children, text, comments) keeps the element itself in
// `Content`, so that the content is written back as it was read.
class TMapArea {
public:
    QString Tag = QStringLiteral("area");
    QDomElement Content;

    QString attribute(const QString &Name, const QString &Default = QString()) const;
    bool hasAttribute(const QString &Name) const;
    void setAttribute(const QString &Name, const QString &Value);
    void removeAttribute(const QString &Name);
    const QList<std::pair<QString, QString>> &attributes() const { return m_attributes; }
    // Adds an attribute the area does not have yet (reading), after room for Count was reserved.
    void reserveAttributes(qsizetype Count) { m_attributes.reserve(Count); }
    void appendAttribute(QString Name, QString Value) { m_attributes.emplace_back(std::move(Name), std::move(Value)); }

private:
    QList<std::pair<QString, QString>> m_attributes;
};
using TMapAreas = QList<TMapArea>;

enum TAreaShape { asRect, asEllipse, asPoly };

// The shape by the first letter of the text, any case.
TAreaShape ShapeOf(const QString &Shape);
// The text the map text is parsed as (root "map"; the instance import uses "MAP").
QString WrapMapText(const QString &Text, const QString &Root = QStringLiteral("map"));
// Parses the wrapped text into Doc; false (and Doc's parse error) when it is not well formed.
bool ParseMapText(const QString &Text, qv::xml::XmlDocument &Doc);
// "Ошибка в описании карты\r\n" + reason + " строка: " + source text.
QString MapErrorText(const qv::xml::XmlParseError &Error);
// The areas: the element children of the map (text and comments between them do not count).
QList<QDomElement> Areas(const QDomElement &Map);
// Every area of the map serialised on its own line, each line ended by CR LF.
QString WriteMapText(const QDomElement &Map);
// The areas of the map text (as Areas() of the parsed text gives them); false, Areas untouched and
// *Error (when given) as ParseMapText reports it, when the text is not well formed.
bool ReadMapAreas(const QString &Text, TMapAreas &Areas, qv::xml::XmlParseError *Error = nullptr);
// The areas written as WriteMapText writes the map they were read from.
QString WriteMapText(const TMapAreas &Areas);
// The box of a rectangle or ellipse: left, top, right, bottom (right and bottom one past the last
// pixel); three numbers a, b, c give (a, b, c, b + c - a). Fewer than three numbers: no box (false).
bool AreaBox(const QList<int> &Coords, QRect &Box);
// The area's outline in picture coordinates: rectangle, ellipse in its box, or the polygon's points
// with winding fill; empty when the coordinates give none. Raises for a coordinate that is no integer.
QPainterPath AreaPath(const TMapArea &Area);
// Shifts the area's coordinates by Delta (a three-number box first gets its fourth number).
void MoveArea(TMapArea &Area, const QPoint &Delta);
// The coordinates joined with ",".
QString JoinCoords(const QList<int> &Coords);

} // namespace imagemap

// The numbers of a `coords` text: split at ","; an empty piece ends the list; a piece that is not an
// integer raises qv::Exception "Ошибочные координаты (<piece>)".
QList<int> ParseCoords(const QString &Text);
