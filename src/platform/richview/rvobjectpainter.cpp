/*
 * Measures and paints the inline objects of a text document for Qt's layout: pictures
 * (ObjectPicture and ObjectHotPicture alike), horizontal lines, hosted controls and list markers.
 * intrinsicSize and drawObject switch on the format's object type and hand off to per-kind
 * helpers. Both read the item id and other properties from the character format only, so one
 * instance can serve clones of the document. Picture bytes come from the owning RvDocument and are
 * decoded on demand into a per-id cache, which also holds the animation frame and the last
 * transparency-keyed image. Markers look up their list level in the document's style sheet and
 * take their text from a fixed property or from the model.
 */
#include "platform/richview/rvobjectpainter.h"

#include "platform/richview/irvhostedcontrol.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvsymbolfont.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QTextDocument>

namespace {

// The object types this painter handles. registerWith registers for each of them, while of() finds
// the painter through ObjectPicture alone, so ObjectPicture has to stay in this list.
constexpr int kObjectTypes[] = {rvprop::ObjectPicture, rvprop::ObjectHotPicture, rvprop::ObjectLine,
                                rvprop::ObjectControl, rvprop::ObjectMarker};

qint64 objectItemId(const QTextFormat &format)
{
    // A format without an ItemId property converts to 0.
    return format.property(rvprop::ItemId).toLongLong();
}

// How far a picture is raised above the baseline (negative: lowered), in pixels.
qreal pictureShift(const QTextCharFormat &format, qreal height)
{
    // With VShiftRelative the shift is a percentage of the picture height, so 50 on a 40-pixel
    // picture gives 20; otherwise it is taken as pixels.
    const int shift = format.intProperty(rvprop::VShift);
    if (format.boolProperty(rvprop::VShiftRelative))
        return height * shift / 100.0;
    return shift;
}

bool shiftsOnBaseline(const QTextCharFormat &format)
{
    // Only baseline-aligned pictures use VShift; pictureRect and intrinsicSize ignore it for every
    // other alignment.
    return RvVAlign(format.intProperty(rvprop::VAlign)) == RvVAlign::Baseline;
}

QFont markerFont(const RvListLevel &level)
{
    // A symbol-font level is drawn in its display font, which matches the text that
    // rvsymbol::displayText produces in markerText.
    return rvsymbol::isSymbolFont(level.Font.family()) ? rvsymbol::displayFont(level.Font) : level.Font;
}

} // namespace

// The painter is a QObject child of the document, so Qt deletes it together with the document.
RvObjectPainter::RvObjectPainter(RvDocument *document) : QObject(document), m_document(document) {}

RvObjectPainter *RvObjectPainter::of(const QTextDocument *doc)
{
    if (!doc)
        return nullptr;
    // The picture type stands for all registered types. A handler registered by other code for
    // that type fails the dynamic_cast and yields nullptr.
    QTextObjectInterface *handler = doc->documentLayout()->handlerForObject(rvprop::ObjectPicture);
    return dynamic_cast<RvObjectPainter *>(handler);
}

void RvObjectPainter::registerWith(QTextDocument *doc)
{
    // Handlers are keyed by object type in the target layout, so this replaces whatever handler
    // was registered there for these types.
    for (int type : kObjectTypes)
        doc->documentLayout()->registerHandler(type, this);
}

// Returns the cache entry for an id and decodes again only when the document's bytes differ from
// the bytes the entry was built from.
RvObjectPainter::Picture &RvObjectPainter::picture(qint64 id)
{
    // operator[] inserts an empty entry for an unknown id; its empty source is then compared with
    // the document's bytes.
    Picture &p = m_pictures[id];
    const QByteArray bytes = m_document->pictureData(id);
    // isSharedWith skips the byte comparison when both arrays share storage. Changed bytes reset
    // the whole entry, so the frame index and the transparency cache start over. A new id whose
    // document bytes are empty keeps the empty entry with no frames.
    if (!p.source.isSharedWith(bytes) && p.source != bytes) {
        p = Picture();
        p.source = bytes;
        // The buffer reads p.source, which lives on in the cached entry for as long as the reader
        // uses it.
        QBuffer buffer(&p.source);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        if (reader.supportsAnimation()) {
            // Reading stops at the first null frame or when the reader reports nothing more, so a
            // one-frame animated format yields one frame.
            for (;;) {
                QImage frame = reader.read();
                if (frame.isNull())
                    break;
                p.frames.append(frame);
                if (!reader.canRead())
                    break;
            }
        } else {
            const QImage image = reader.read();
            if (!image.isNull())
                p.frames.append(image);
        }
    }
    return p;
}

int RvObjectPainter::frameCount(qint64 id)
{
    // Goes through picture(), so the count follows the document's current bytes; it is 0 when the
    // data does not decode.
    return int(picture(id).frames.size());
}

QList<qint64> RvObjectPainter::advanceAnimations()
{
    QList<qint64> changed;
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it) {
        // Only pictures that have already been decoded are visited, and those with zero or one
        // frame never change.
        if (it->frames.size() < 2)
            continue;
        // The index wraps: with 3 frames it runs 0, 1, 2, 0.
        it->frame = (it->frame + 1) % int(it->frames.size());
        changed.append(it.key());
    }
    return changed;
}

QImage RvObjectPainter::pictureImage(const QTextCharFormat &format)
{
    Picture &p = picture(objectItemId(format));
    if (p.frames.isEmpty())
        return {};
    // qBound keeps the index inside the frame list whatever value frame holds.
    const QImage &frame = p.frames.at(qBound(0, p.frame, int(p.frames.size()) - 1));
    const auto mode = RvTransparency(format.intProperty(rvprop::Transparency));
    if (mode == RvTransparency::None || frame.isNull())
        return frame;
    // Automatic mode keys on the colour of the bottom-left pixel; the other modes use the format's
    // TransparentColor.
    const QRgb key = mode == RvTransparency::Automatic
                         ? frame.pixel(0, frame.height() - 1) // the bottom-left pixel
                         : format.property(rvprop::TransparentColor).value<QColor>().rgb();
    // The keyed image is rebuilt only when the frame, the mode or the key colour differs from the
    // last call, so an animation costs one rebuild per frame shown.
    if (p.shownFrame == p.frame && p.shownMode == int(mode) && p.shownColor == key)
        return p.shown;
    QImage image = frame.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to opaque on both sides so that only RGB is compared, and only fully opaque
    // pixels are cleared to transparent black. For example, key 0x00FF00 becomes 0xFF00FF00 and
    // matches an opaque pure green pixel.
    const QRgb opaqueKey = key | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == opaqueKey && qAlpha(line[x]) == 255)
                line[x] = 0;
    }
    p.shown = image;
    p.shownFrame = p.frame;
    p.shownMode = int(mode);
    p.shownColor = key;
    return image;
}

QSizeF RvObjectPainter::naturalPictureSize(const QTextCharFormat &format)
{
    const Picture &p = picture(objectItemId(format));
    // A picture that does not decode still takes 16 by 16 pixels in the line.
    const QSize natural = p.frames.isEmpty() ? QSize(16, 16) : p.frames.first().size();
    const int w = format.intProperty(rvprop::DisplayWidth);
    const int h = format.intProperty(rvprop::DisplayHeight);
    // DisplayWidth and DisplayHeight override each side on its own, and 0 or less keeps the
    // natural side. Width 100 on a 40x30 picture gives 100x30.
    return QSizeF(w > 0 ? w : natural.width(), h > 0 ? h : natural.height());
}

QRectF RvObjectPainter::pictureRect(const QRectF &objectRect, const QTextCharFormat &format)
{
    const QSizeF size = naturalPictureSize(format);
    // The layout puts the bottom of the object on the baseline; a raised picture leaves room below
    // itself, a lowered one reaches below the object (into the line's descent).
    qreal top = objectRect.top();
    // A raised picture (positive shift) stays at the object's top, and intrinsicSize made the
    // object taller by the shift. A lowered one moves down by the size of the shift: -10 puts its
    // top 10 pixels below the object's top.
    if (shiftsOnBaseline(format)) {
        const qreal shift = pictureShift(format, size.height());
        if (shift < 0)
            top -= shift;
    }
    return QRectF(QPointF(objectRect.left(), top), size);
}

const RvListLevel *RvObjectPainter::markerLevel(const QTextCharFormat &format) const
{
    const RvStyleSheet &sheet = m_document->styleSheet();
    const int list = format.intProperty(rvprop::ListNo);
    // hasListStyle is tested before at(), so an unknown list number returns nullptr instead of
    // indexing the list styles.
    if (!sheet.hasListStyle(list) || sheet.ListStyles.at(list).Levels.isEmpty())
        return nullptr;
    const RvListStyle &style = sheet.ListStyles.at(list);
    // An out-of-range level is clamped, so level 9 in a three-level style uses level 2 and a
    // negative level uses level 0.
    return &style.Levels.at(qBound(0, format.intProperty(rvprop::ListLevel), int(style.Levels.size()) - 1));
}

QString RvObjectPainter::markerText(QTextDocument *doc, int posInDocument, const QTextCharFormat &format) const
{
    // Copies made by rvPrintCopy carry the text fixed here, and it takes precedence over the
    // model's numbering.
    if (format.hasProperty(MarkerTextProperty))
        return format.stringProperty(MarkerTextProperty);
    const RvListLevel *level = markerLevel(format);
    if (!level)
        return {};
    switch (level->ListType) {
    case RvListType::Picture:
        return {};
    case RvListType::ImageList:
    case RvListType::ImageListCounter:
        // The storage format keeps no image lists: a plain bullet stands in.
        return QStringLiteral("\u2022");
    default:
        break;
    }
    QString text;
    // The model numbers markers only for its own document; a copy without the fixed property gets
    // empty text.
    if (doc == m_document->textDocument())
        text = m_document->markerText(m_document->itemAt(posInDocument));
    // Bullet characters stored for a symbol font are mapped to displayable ones.
    if (level->ListType == RvListType::Bullet)
        text = rvsymbol::displayText(level->Font.family(), text);
    return text;
}

QSizeF RvObjectPainter::markerSize(QTextDocument *doc, int posInDocument, const QTextCharFormat &format)
{
    const RvListLevel *level = markerLevel(format);
    // A marker without a level takes no width but keeps the ascent of the item's font as its
    // height.
    if (!level)
        return QSizeF(0, QFontMetricsF(format.font()).ascent());
    QSizeF content;
    if (level->ListType == RvListType::Picture) {
        const QImage image = QImage::fromData(level->Picture);
        // A marker picture that does not decode takes 8 by 8 pixels, which matches the square
        // drawMarker fills.
        content = image.isNull() ? QSizeF(8, 8) : QSizeF(image.size());
    } else {
        const QFontMetricsF metrics(markerFont(*level));
        content = QSizeF(metrics.horizontalAdvance(markerText(doc, posInDocument, format)), metrics.ascent());
    }
    // left is the offset of the content from the marker position. Right alignment puts all of the
    // content left of that position; centre alignment straddles it.
    qreal left = 0;
    if (level->MarkerAlignment == RvMarkerAlignment::Right)
        left = -content.width();
    else if (level->MarkerAlignment == RvMarkerAlignment::Center)
        left = -content.width() / 2;
    // The text of the first line starts at the left indent (plus the first-line indent) unless the
    // marker reaches past it.
    const qreal textStart = level->LeftIndent + level->FirstIndent - level->MarkerIndent;
    // Example: LeftIndent 20, FirstIndent 0 and MarkerIndent 5 give textStart 15. A 10-wide
    // left-aligned marker needs 10 + 4 = 14, so the width is 15; a 20-wide marker needs 24 and
    // pushes the text right.
    const qreal width = qMax(textStart, left + content.width() + MarkerGap);
    // The width is at least 1, and the height never falls below the ascent of the item's font.
    return QSizeF(qMax<qreal>(1, width), qMax(content.height(), QFontMetricsF(format.font()).ascent()));
}

void RvObjectPainter::drawMarker(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                                 const QTextCharFormat &format)
{
    const RvListLevel *level = markerLevel(format);
    if (!level)
        return;
    painter->save();
    if (level->ListType == RvListType::Picture) {
        const QImage image = QImage::fromData(level->Picture);
        // The image stands on the bottom edge of the rectangle, and the alignment then shifts it
        // the same way markerSize does.
        QRectF target(rect.left(), rect.bottom() - image.height(), image.width(), image.height());
        if (level->MarkerAlignment == RvMarkerAlignment::Right)
            target.moveLeft(rect.left() - image.width());
        else if (level->MarkerAlignment == RvMarkerAlignment::Center)
            target.moveLeft(rect.left() - image.width() / 2.0);
        // A marker picture that does not decode is drawn as an 8 by 8 square in the text colour,
        // starting at the target's top-left.
        if (image.isNull())
            painter->fillRect(QRectF(target.topLeft(), QSizeF(8, 8)), format.foreground());
        else
            painter->drawImage(target, image);
    } else {
        const QString text = markerText(doc, posInDocument, format);
        const QFont font = markerFont(*level);
        const QFontMetricsF metrics(font);
        qreal x = rect.left();
        const qreal w = metrics.horizontalAdvance(text);
        if (level->MarkerAlignment == RvMarkerAlignment::Right)
            x -= w;
        else if (level->MarkerAlignment == RvMarkerAlignment::Center)
            x -= w / 2;
        painter->setFont(font);
        // Without a colour of the level's own, the marker takes the colour of its item's text.
        painter->setPen(level->FontColor.isValid() ? level->FontColor : format.foreground().color());
        // The bottom of the rectangle serves as the text's baseline.
        painter->drawText(QPointF(x, rect.bottom()), text);
    }
    // Restoring here keeps the marker's font and pen from carrying over into the layout's own
    // drawing.
    painter->restore();
}

void RvObjectPainter::drawLine(QPainter *painter, const QRectF &rect, const QTextCharFormat &format)
{
    // An explicit LineColor takes precedence; otherwise the line uses the text colour.
    const QColor color = format.hasProperty(rvprop::LineColor) ? format.property(rvprop::LineColor).value<QColor>()
                                                                : format.foreground().color();
    // The width is clamped to 1 to 6 pixels, so a missing or zero LineWidth draws 1 pixel.
    const int width = qBound(1, format.intProperty(rvprop::LineWidth), 6);
    // The band is centred vertically in the object rectangle, which intrinsicSize makes LineWidth
    // + 4 high.
    const QRectF band(rect.left(), rect.center().y() - width / 2.0, rect.width(), width);
    painter->save();
    switch (RvLineStyle(format.intProperty(rvprop::LineStyle))) {
    case RvLineStyle::Normal:
        painter->fillRect(band, color);
        break;
    case RvLineStyle::Rectangle:
        painter->setPen(QPen(color, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(band.adjusted(0.5, -0.5, -0.5, 0.5));
        break;
    case RvLineStyle::ThreeD: {
        // A groove: the upper half dark, the lower half light.
        const qreal half = qMax<qreal>(1, width / 2.0);
        // Each half is at least 1 pixel: width 4 gives a dark 2-pixel row over a light 2-pixel
        // row.
        painter->fillRect(QRectF(band.left(), band.top(), band.width(), half), color.darker(150));
        painter->fillRect(QRectF(band.left(), band.top() + half, band.width(), half), color.lighter(170));
        break;
    }
    case RvLineStyle::Dotted:
    case RvLineStyle::Dashed: {
        QPen pen(color, width, RvLineStyle(format.intProperty(rvprop::LineStyle)) == RvLineStyle::Dotted
                                   ? Qt::DotLine
                                   : Qt::DashLine);
        // Flat caps keep the dashes from running past the ends of the band.
        pen.setCapStyle(Qt::FlatCap);
        painter->setPen(pen);
        painter->drawLine(QPointF(band.left(), band.center().y()), QPointF(band.right(), band.center().y()));
        break;
    }
    }
    painter->restore();
}

QSizeF RvObjectPainter::intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format)
{
    const QTextCharFormat charFormat = format.toCharFormat();
    const qint64 id = objectItemId(charFormat);
    switch (charFormat.objectType()) {
    case rvprop::ObjectPicture:
    case rvprop::ObjectHotPicture: {
        QSizeF size = naturalPictureSize(charFormat);
        // Only a positive shift adds height, giving a raised picture room below itself. A lowered
        // picture reaches into the line's descent instead (see pictureRect).
        if (shiftsOnBaseline(charFormat))
            size.rheight() += qMax<qreal>(0, pictureShift(charFormat, size.height()));
        return size;
    }
    case rvprop::ObjectLine: {
        // Across the text width; a document without width (no view yet) gets a width of its own.
        constexpr qreal kWidthWithoutView = 400;
        // Both margins are subtracted so that the line spans the text width; a document with no
        // text width gets 400.
        const qreal width = doc->textWidth() > 0 ? doc->textWidth() - 2 * doc->documentMargin() : kWidthWithoutView;
        // The height uses the raw LineWidth property, not the clamped width that drawLine uses.
        return QSizeF(qMax<qreal>(1, width), charFormat.intProperty(rvprop::LineWidth) + 4);
    }
    case rvprop::ObjectControl:
        if (IRvHostedControl *control = m_document->hostedControl(id))
            return control->measure(charFormat);
        // An id with no hosted control still takes 20 by 20.
        return QSizeF(20, 20);
    case rvprop::ObjectMarker:
        return markerSize(doc, posInDocument, charFormat);
    default:
        // Types outside the registered set take no room.
        return {};
    }
}

void RvObjectPainter::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                                 const QTextFormat &format)
{
    const QTextCharFormat charFormat = format.toCharFormat();
    const qint64 id = objectItemId(charFormat);
    switch (charFormat.objectType()) {
    case rvprop::ObjectPicture:
    case rvprop::ObjectHotPicture: {
        const QImage image = pictureImage(charFormat);
        // A picture with no decoded frames draws nothing but keeps the room intrinsicSize gave it.
        if (!image.isNull())
            painter->drawImage(pictureRect(rect, charFormat), image);
        break;
    }
    case rvprop::ObjectLine:
        drawLine(painter, rect, charFormat);
        break;
    case rvprop::ObjectControl:
        // An id with no hosted control draws nothing.
        if (IRvHostedControl *control = m_document->hostedControl(id))
            control->paint(painter, rect, charFormat);
        break;
    case rvprop::ObjectMarker:
        drawMarker(painter, rect, doc, posInDocument, charFormat);
        break;
    default:
        break;
    }
}
