#include "cards/pictures/imagemaptext.h"

#include "platform/core/exception.h"
#include "platform/xml/xmlwriter.h"

#include <QCoreApplication>
#include <QDomNamedNodeMap>
#include <QDomNode>
#include <QXmlStreamReader>

#include <limits>

QList<int> ParseCoords(const QString &Text)
{
    QList<int> result;
    const QStringList pieces = Text.split(u',');
    for (const QString &piece : pieces) {
        if (piece.isEmpty())
            break;
        bool ok = false;
        const int value = piece.trimmed().toInt(&ok);
        if (!ok)
            throw qv::Exception(QCoreApplication::translate("imagemap", "Ошибочные координаты (%1)").arg(piece));
        result << value;
    }
    return result;
}

namespace imagemap {

TAreaShape ShapeOf(const QString &Shape)
{
    const QChar first = Shape.isEmpty() ? QChar() : Shape.at(0).toUpper();
    if (first == u'C' || first == u'E')
        return asEllipse;
    if (first == u'P')
        return asPoly;
    return asRect;
}

QString WrapMapText(const QString &Text, const QString &Root)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n<") + Root + QStringLiteral(">\r\n")
           + Text + QStringLiteral("\r\n</") + Root + u'>';
}

bool ParseMapText(const QString &Text, qv::xml::XmlDocument &Doc)
{
    return Doc.loadXML(WrapMapText(Text));
}

QString MapErrorText(const qv::xml::XmlParseError &Error)
{
    return QCoreApplication::translate("imagemap", "Ошибка в описании карты\r\n") + Error.reason
           + QCoreApplication::translate("imagemap", " строка: ") + Error.srcText;
}

QList<QDomElement> Areas(const QDomElement &Map)
{
    QList<QDomElement> areas;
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

QString TMapArea::attribute(const QString &Name, const QString &Default) const
{
    for (const auto &a : m_attributes)
        if (a.first == Name)
            return a.second;
    return Default;
}

bool TMapArea::hasAttribute(const QString &Name) const
{
    for (const auto &a : m_attributes)
        if (a.first == Name)
            return true;
    return false;
}

void TMapArea::setAttribute(const QString &Name, const QString &Value)
{
    for (auto &a : m_attributes)
        if (a.first == Name) {
            a.second = Value;
            return;
        }
    m_attributes.emplace_back(Name, Value);
}

void TMapArea::removeAttribute(const QString &Name)
{
    m_attributes.removeIf([&Name](const std::pair<QString, QString> &a) { return a.first == Name; });
}

namespace {

// The names and values most areas hold, shared instead of allocated for every area.
QString mapAreaShared(QStringView Text)
{
    static const QString known[] = {QStringLiteral("area"),  QStringLiteral("shape"),  QStringLiteral("coords"),
                                    QStringLiteral("href"),  QStringLiteral("alt"),    QStringLiteral("id"),
                                    QStringLiteral("image"), QStringLiteral("target"), QStringLiteral("nohref"),
                                    QStringLiteral("notab"), QStringLiteral("tabindex"), QStringLiteral("title"),
                                    QStringLiteral("rect"),  QStringLiteral("circle"), QStringLiteral("poly"),
                                    QStringLiteral("#")};
    if (Text.isEmpty())
        return QString(QLatin1String(""));
    for (const QString &k : known)
        if (k == Text)
            return k;
    return Text.toString();
}

// The areas of the parsed map: for a map whose areas have content, or a text the stream reader and the
// document disagree on.
TMapAreas mapAreasOfDocument(const QDomElement &Map)
{
    TMapAreas areas;
    for (const QDomElement &e : Areas(Map)) {
        TMapArea area;
        area.Tag = e.tagName();
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr a = attributes.item(i).toAttr();
            area.appendAttribute(a.name(), a.value());
        }
        if (e.hasChildNodes())
            area.Content = e;
        areas << area;
    }
    return areas;
}

} // namespace

bool ReadMapAreas(const QString &Text, TMapAreas &Areas, qv::xml::XmlParseError *Error)
{
    // One pass of the stream reader, as the document parse reads the text (no namespace processing).
    // The reader works on UTF-8 (it encodes a text it is given); the wrapping is added to the bytes
    // instead of copying the whole text into a wrapped one first.
    QByteArray bytes = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<map>\r\n");
    bytes += Text.toUtf8();
    bytes += QByteArrayLiteral("\r\n</map>");
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    TMapAreas areas;
    int depth = 0;
    bool content = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth == 2) {
                TMapArea area;
                area.Tag = mapAreaShared(reader.qualifiedName());
                const QXmlStreamAttributes attributes = reader.attributes();
                area.reserveAttributes(attributes.size());
                for (const QXmlStreamAttribute &a : attributes)
                    area.appendAttribute(mapAreaShared(a.qualifiedName()), mapAreaShared(a.value()));
                areas.append(std::move(area));
            } else if (depth > 2) {
                content = true;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            if (depth >= 2)
                content = true;
            break;
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
            break;
        default:
            // A token the document refuses inside the map (a document type): the document decides.
            content = true;
            break;
        }
    }
    if (!reader.hasError() && !content) {
        Areas = std::move(areas);
        return true;
    }
    // Errors are reported as the document reports them; content is kept as the document holds it.
    // (The document also refuses some text the stream reader takes, such as a document type inside
    // the map.)
    qv::xml::XmlDocument doc;
    if (!ParseMapText(Text, doc)) {
        if (Error)
            *Error = doc.parseError();
        return false;
    }
    Areas = mapAreasOfDocument(doc.documentElement());
    return true;
}

QString WriteMapText(const TMapAreas &Areas)
{
    // Each area becomes an element of a scratch document and is written by the XML writer, so that the
    // text is the writer's (escaping, attributes in name order, refusals) whatever the area holds.
    const qv::xml::XmlWriter writer;
    QDomDocument scratch;
    QString text;
    for (const TMapArea &area : Areas) {
        QDomElement e;
        if (!area.Content.isNull()) {
            e = area.Content.cloneNode(true).toElement();
            const QDomNamedNodeMap old = e.attributes();
            while (old.count() > 0)
                e.removeAttributeNode(old.item(0).toAttr());
        } else {
            e = scratch.createElement(area.Tag);
        }
        for (const auto &a : area.attributes())
            e.setAttribute(a.first, a.second);
        text += writer.write(e) + QStringLiteral("\r\n");
    }
    return text;
}

bool AreaBox(const QList<int> &Coords, QRect &Box)
{
    if (Coords.size() < 3)
        return false;
    // Far outside any picture: kept in a range where the box's arithmetic cannot overflow.
    const auto clampCoord = [](qint64 v) { return int(qBound(qint64(-(1 << 24)), v, qint64(1 << 24))); };
    const qint64 a = Coords[0], b = Coords[1], c = Coords[2];
    const qint64 d = Coords.size() > 3 ? Coords[3] : b + c - a;
    // Right and bottom are one past the last pixel.
    Box = QRect(QPoint(clampCoord(qMin(a, c)), clampCoord(qMin(b, d))),
                QPoint(clampCoord(qMax(a, c)) - 1, clampCoord(qMax(b, d)) - 1));
    return true;
}

QPainterPath AreaPath(const TMapArea &Area)
{
    QPainterPath path;
    const QList<int> coords = ParseCoords(Area.attribute(QStringLiteral("coords")));
    const TAreaShape shape = ShapeOf(Area.attribute(QStringLiteral("shape")));
    if (shape == asPoly) {
        path.setFillRule(Qt::WindingFill);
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

void MoveArea(TMapArea &Area, const QPoint &Delta)
{
    QList<int> coords = ParseCoords(Area.attribute(QStringLiteral("coords")));
    const auto shifted = [](int v, int by) {
        return int(qBound(qint64(std::numeric_limits<int>::min()), qint64(v) + by, qint64(std::numeric_limits<int>::max())));
    };
    if (ShapeOf(Area.attribute(QStringLiteral("shape"))) == asPoly) {
        for (int i = 0; i + 1 < coords.size(); i += 2) {
            coords[i] = shifted(coords[i], Delta.x());
            coords[i + 1] = shifted(coords[i + 1], Delta.y());
        }
    } else {
        if (coords.size() == 3)
            coords << shifted(coords[1], int(qBound(qint64(std::numeric_limits<int>::min()),
                                                    qint64(coords[2]) - coords[0],
                                                    qint64(std::numeric_limits<int>::max()))));
        for (int i = 0; i < qMin(4, int(coords.size())); ++i)
            coords[i] = shifted(coords[i], (i % 2 == 0) ? Delta.x() : Delta.y());
    }
    Area.setAttribute(QStringLiteral("coords"), JoinCoords(coords));
}

} // namespace imagemap
