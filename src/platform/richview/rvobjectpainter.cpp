#include "platform/richview/rvobjectpainter.h"

#include "platform/richview/irvhostedcontrol.h"
#include "platform/richview/rvdocument.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

RvObjectPainter::RvObjectPainter(RvDocument *document) : QObject(document), m_document(document) {}

QSizeF RvObjectPainter::intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format)
{
    const QTextCharFormat charFormat = format.toCharFormat();
    const RvItem item = m_document->itemAt(posInDocument);
    const qint64 id = charFormat.property(rvprop::ItemId).toLongLong();
    switch (charFormat.objectType()) {
    case rvprop::ObjectPicture:
    case rvprop::ObjectHotPicture: {
        const QImage image = QImage::fromData(m_document->pictureData(id));
        const int w = charFormat.intProperty(rvprop::DisplayWidth);
        const int h = charFormat.intProperty(rvprop::DisplayHeight);
        return QSizeF(w > 0 ? w : image.width(), h > 0 ? h : image.height());
    }
    case rvprop::ObjectLine: {
        // Across the text width; a document without width (no view yet) gets a width of its own.
        constexpr qreal kWidthWithoutView = 400;
        const qreal width = doc->textWidth() > 0 ? doc->textWidth() - 2 * doc->documentMargin() : kWidthWithoutView;
        return QSizeF(qMax<qreal>(1, width), charFormat.intProperty(rvprop::LineWidth) + 4);
    }
    case rvprop::ObjectControl:
        if (IRvHostedControl *control = m_document->hostedControl(id))
            return control->measure(charFormat);
        return QSizeF(20, 20);
    case rvprop::ObjectMarker: {
        const QFontMetricsF metrics(charFormat.font());
        return QSizeF(metrics.horizontalAdvance(m_document->markerText(item) + QLatin1Char(' ')), metrics.height());
    }
    default:
        return {};
    }
}

void RvObjectPainter::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                                 const QTextFormat &format)
{
    Q_UNUSED(doc);
    const QTextCharFormat charFormat = format.toCharFormat();
    const qint64 id = charFormat.property(rvprop::ItemId).toLongLong();
    switch (charFormat.objectType()) {
    case rvprop::ObjectPicture:
    case rvprop::ObjectHotPicture:
        painter->drawImage(rect, QImage::fromData(m_document->pictureData(id)));
        break;
    case rvprop::ObjectLine: {
        const QColor color = charFormat.hasProperty(rvprop::LineColor)
                                 ? charFormat.property(rvprop::LineColor).value<QColor>()
                                 : charFormat.foreground().color();
        const int width = charFormat.intProperty(rvprop::LineWidth);
        painter->fillRect(QRectF(rect.left(), rect.center().y() - width / 2.0, rect.width(), width), color);
        break;
    }
    case rvprop::ObjectControl:
        if (IRvHostedControl *control = m_document->hostedControl(id))
            control->paint(painter, rect, charFormat);
        break;
    case rvprop::ObjectMarker:
        painter->setFont(charFormat.font());
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                          m_document->markerText(m_document->itemAt(posInDocument)));
        break;
    default:
        break;
    }
}
