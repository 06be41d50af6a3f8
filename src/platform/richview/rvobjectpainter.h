#pragma once

#include <QObject>
#include <QTextObjectInterface>

class RvDocument;

// Measures and paints the object items of a model (pictures, horizontal lines, hosted controls and
// list markers) for Qt's text layout.
class RvObjectPainter : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit RvObjectPainter(RvDocument *document);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

private:
    RvDocument *m_document;
};
