#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QTextObjectInterface>

class RvDocument;
class QTextCharFormat;
struct RvListLevel;

// Measures and paints the object items of a model (pictures, horizontal lines, hosted controls and
// list markers) for Qt's text layout. The same painter serves copies of the text document (printing,
// thumbnails): it finds everything through the item id and the properties of the object's format, and
// a marker in a copy carries its text in MarkerTextProperty.
class RvObjectPainter : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // The text of a list marker fixed in a copy of the document (the numbering of the model no
    // longer applies once runs are taken out of the copy).
    static constexpr int MarkerTextProperty = QTextFormat::UserProperty + 120;
    // Room between a marker and the text that follows it when the marker is wider than its indent.
    static constexpr qreal MarkerGap = 4;

    explicit RvObjectPainter(RvDocument *document);

    // The painter registered for the object items of a text document (nullptr when none).
    static RvObjectPainter *of(const QTextDocument *doc);
    // Registers this painter for every object type of the model in another text document.
    void registerWith(QTextDocument *doc);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

    // Animated pictures: every animated picture moves on one frame (wrapping). Returns the ids of the
    // pictures that changed.
    QList<qint64> advanceAnimations();
    int currentFrame(qint64 id) const { return m_pictures.value(id).frame; }
    int frameCount(qint64 id);
    // The picture of an item as it is drawn: the current frame with its transparency applied.
    QImage pictureImage(const QTextCharFormat &format);
    // Where the picture itself lies inside the object's rectangle (the rest is room for VShift).
    QRectF pictureRect(const QRectF &objectRect, const QTextCharFormat &format);

    // The marker text shown for a marker at a position of a document.
    QString markerText(QTextDocument *doc, int posInDocument, const QTextCharFormat &format) const;

private:
    struct Picture {
        QByteArray source;
        QList<QImage> frames;
        int frame = 0;
        QImage shown; // current frame with transparency, made on demand
        int shownFrame = -1;
        int shownMode = -1;
        QRgb shownColor = 0;
    };
    Picture &picture(qint64 id);
    QSizeF naturalPictureSize(const QTextCharFormat &format);
    const RvListLevel *markerLevel(const QTextCharFormat &format) const;
    QSizeF markerSize(QTextDocument *doc, int posInDocument, const QTextCharFormat &format);
    void drawMarker(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextCharFormat &format);
    void drawLine(QPainter *painter, const QRectF &rect, const QTextCharFormat &format);

    RvDocument *m_document;
    QHash<qint64, Picture> m_pictures;
};
