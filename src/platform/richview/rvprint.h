#pragma once

#include <QList>
#include <QMarginsF>
#include <QSizeF>

#include <memory>

class QImage;
class QPagedPaintDevice;
class QPainter;
class QTextDocument;
class RvDocument;

// Page margins in millimetres (20 mm on every side unless the caller's option says otherwise).
struct RvPrintOptions {
    QMarginsF marginsMm = QMarginsF(20, 20, 20, 20);
};

// A copy of a model laid out in pages: items whose owner has no value are taken out (as the exports
// leave them out), list markers keep the numbers they have in the model, hard page breaks start new
// pages, and rows and heading rows follow Qt's table pagination. Layout units are pixels at 96 dpi.
// The copy draws its objects through the model, which must outlive it.
class RvPrintLayout {
public:
    RvPrintLayout(RvDocument *model, const QSizeF &pageSizeMm, const RvPrintOptions &options = {});
    ~RvPrintLayout();

    int pageCount() const;
    QSizeF pageSize() const { return m_pageSize; } // layout units
    QTextDocument *document() const { return m_copy.get(); }
    // The first position of every page, in positions of the model.
    QList<int> pageStarts() const;
    // Paints one page at the painter's origin with the given scale (device pixels per layout unit).
    void paintPage(QPainter *painter, int page, qreal scale) const;
    // Prints every page on a device (a printer, a PDF writer); the device's own margins are set to 0,
    // the page margins come from the options. False when the device cannot be painted on.
    bool print(QPagedPaintDevice *device) const;

private:
    int modelPosition(int copyPosition) const;

    RvDocument *m_model;
    std::unique_ptr<QTextDocument> m_copy;
    QSizeF m_pageSize;
    QList<std::pair<int, int>> m_removed; // (model position, length), ascending
};

// Prints a model on a device at the device's page size.
bool rvPrint(RvDocument *model, QPagedPaintDevice *device, const RvPrintOptions &options = {});

// A copy of a model laid out at a width, with the objects of the model (no pages).
std::unique_ptr<QTextDocument> rvLayoutCopy(RvDocument *model, qreal width);

// Renders a model laid out at layoutWidth into an image at a scale (samples and thumbnails); the
// image is at least minHeight pixels high.
QImage rvRenderToImage(RvDocument *model, qreal layoutWidth, qreal scale, int minHeight = 0);
