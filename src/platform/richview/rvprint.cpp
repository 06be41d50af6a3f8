/*
 * Builds a paged copy of a model's text document and paints it on a paged device or into an image.
 * rvPrintCopy clones the document, registers the model's object painter on the clone and writes
 * each marker's current text into its format, because the clone cannot reach the model's
 * numbering. RvPrintLayout then deletes the characters of items without value and sets page size
 * and margins in 96-dpi units. It also keeps the removed ranges so that positions in the copy can
 * be mapped back to the model. Painting goes through rvRender, with one page's clip at a time.
 */
#include "platform/richview/rvprint.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvobjectpainter.h"
#include "platform/richview/rvrender.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>

namespace {

// All layout sizes are pixels at this resolution; print scales them by the device's logical dpi.
constexpr qreal kLayoutDpi = 96;

qreal rvPrintMmToUnits(qreal mm)
{
    // There are 25.4 mm to the inch, so 20 mm gives about 75.6 units.
    return mm * kLayoutDpi / 25.4;
}

// A copy whose markers carry the text they show in the model.
std::unique_ptr<QTextDocument> rvPrintCopy(RvDocument *model)
{
    QTextDocument *source = model->textDocument();
    std::unique_ptr<QTextDocument> copy(source->clone());
    copy->setUndoRedoEnabled(false);
    RvObjectPainter *painter = RvObjectPainter::of(source);
    // Without the model's painter the copy keeps objects no handler draws, and its markers have no
    // fixed text.
    if (!painter)
        return copy;
    painter->registerWith(copy.get());
    QTextCursor cursor(copy.get());
    // The walk runs over the source, because markerText numbers markers only in the model's own
    // document; the fresh clone has the same positions.
    for (QTextBlock block = source->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (format.objectType() != rvprop::ObjectMarker)
                continue;
            format.setProperty(RvObjectPainter::MarkerTextProperty,
                               painter->markerText(source, fragment.position(), format));
            // The fragment's range in the source addresses the same characters in the clone.
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    return copy;
}

} // namespace

RvPrintLayout::RvPrintLayout(RvDocument *model, const QSizeF &pageSizeMm, const RvPrintOptions &options)
    : m_model(model), m_copy(rvPrintCopy(model))
{
    // Items without value: none of their characters is printed.
    QList<std::pair<int, int>> removed;
    rvWalkItems(model->root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        // Tables are never removed, nor are items with id 0.
        if (item.kind != RvItemKind::Table && item.id != 0 && !model->itemHasValue(item))
            removed.append({item.position, item.length});
        return true;
    });
    // Sorting ascending lets modelPosition walk the list in order.
    std::sort(removed.begin(), removed.end());
    QTextCursor cursor(m_copy.get());
    // Deleting from the last range to the first leaves the positions of the ranges still to be
    // deleted unchanged.
    for (auto it = removed.crbegin(); it != removed.crend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    m_removed = removed;

    // setDocumentMargin overwrites the root frame's margins, so it has to run before the per-side
    // margins or it would reset them.
    m_copy->setDocumentMargin(0); // sets the root frame's margins, so it comes first
    QTextFrameFormat root = m_copy->rootFrame()->frameFormat();
    root.setMargin(0);
    root.setLeftMargin(rvPrintMmToUnits(options.marginsMm.left()));
    root.setTopMargin(rvPrintMmToUnits(options.marginsMm.top()));
    root.setRightMargin(rvPrintMmToUnits(options.marginsMm.right()));
    root.setBottomMargin(rvPrintMmToUnits(options.marginsMm.bottom()));
    m_copy->rootFrame()->setFrameFormat(root);
    m_pageSize = QSizeF(rvPrintMmToUnits(pageSizeMm.width()), rvPrintMmToUnits(pageSizeMm.height()));
    // The page size drives pagination of the copy and therefore pageCount.
    m_copy->setPageSize(m_pageSize);
}

RvPrintLayout::~RvPrintLayout() = default;

int RvPrintLayout::pageCount() const
{
    return m_copy->pageCount();
}

int RvPrintLayout::modelPosition(int copyPosition) const
{
    int position = copyPosition;
    // Each removed range that starts at or before the running position pushes it on by its length.
    // With (10, 5) removed, copy position 12 maps to 17, position 10 maps to 15 and position 8
    // stays 8.
    for (const auto &[start, length] : m_removed) {
        if (start > position)
            break;
        position += length;
    }
    return position;
}

QList<int> RvPrintLayout::pageStarts() const
{
    // The first character of every page: the first line, in document order, whose top lies on it.
    const int pages = pageCount();
    QList<int> starts(pages, -1);
    QAbstractTextDocumentLayout *layout = m_copy->documentLayout();
    for (QTextBlock block = m_copy->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *textLayout = block.layout();
        const QRectF bounds = layout->blockBoundingRect(block);
        // The line's y is added to the block's top because a line moved to the next page carries
        // that move in its own offset.
        const qreal originY = bounds.top(); // the lines' offsets include a move to the next page
        for (int l = 0; l < textLayout->lineCount(); ++l) {
            const QTextLine line = textLayout->lineAt(l);
            // The +0.5 moves a top that falls just short of a page boundary onto the next page,
            // and the index is clamped to the valid pages. With a page height of 1000, a top at
            // 999.6 counts as page 1.
            const int page = qBound(0, int((originY + line.y() + 0.5) / m_pageSize.height()), pages - 1);
            // Blocks and lines come in document order, so the first line found on a page fixes
            // that page's start.
            if (starts[page] < 0)
                starts[page] = block.position() + line.textStart();
        }
        // A block without lines still claims its page through the top of its bounding rectangle.
        if (textLayout->lineCount() == 0) {
            const int page = qBound(0, int((bounds.top() + 0.5) / m_pageSize.height()), pages - 1);
            if (starts[page] < 0)
                starts[page] = block.position();
        }
    }
    for (int &start : starts)
        start = modelPosition(qMax(0, start));
    return starts;
}

void RvPrintLayout::paintPage(QPainter *painter, int page, qreal scale) const
{
    painter->save();
    painter->scale(scale, scale);
    // Pages lie one below the other in the layout, so moving up by page times page height brings
    // this page to the origin.
    painter->translate(0, -page * m_pageSize.height());
    const QRectF clip(0, page * m_pageSize.height(), m_pageSize.width(), m_pageSize.height());
    RvRenderOptions options;
    // The text colour is black whatever the application palette holds.
    options.palette.setColor(QPalette::Text, Qt::black);
    rvRender(painter, m_copy.get(), m_model->styleSheet(), clip, options);
    painter->restore();
}

bool RvPrintLayout::print(QPagedPaintDevice *device) const
{
    // The device margins are zeroed because the page margins live in the copy's root frame.
    device->setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(device))
        return false;
    // For example, a 600-dpi printer gives a scale of 6.25.
    const qreal scale = device->logicalDpiX() / kLayoutDpi;
    for (int page = 0; page < pageCount(); ++page) {
        // newPage is called only between pages, because the first page exists once painting has
        // begun.
        if (page > 0)
            device->newPage();
        paintPage(&painter, page, scale);
    }
    return painter.end();
}

bool rvPrint(RvDocument *model, QPagedPaintDevice *device, const RvPrintOptions &options)
{
    // The full page rectangle is taken, including the area of the device's own margins.
    const QSizeF size = device->pageLayout().fullRect(QPageLayout::Millimeter).size();
    const RvPrintLayout layout(model, size, options);
    return layout.print(device);
}

std::unique_ptr<QTextDocument> rvLayoutCopy(RvDocument *model, qreal width)
{
    std::unique_ptr<QTextDocument> copy = rvPrintCopy(model);
    copy->setTextWidth(width);
    return copy;
}

QImage rvRenderToImage(RvDocument *model, qreal layoutWidth, qreal scale, int minHeight)
{
    std::unique_ptr<QTextDocument> copy = rvLayoutCopy(model, layoutWidth);
    const QSizeF size = copy->size();
    // Each side is at least 1 pixel, and the height is also at least minHeight.
    QImage image(qMax(1, qCeil(layoutWidth * scale)), qMax(qMax(1, minHeight), qCeil(size.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    // The image starts white under the rendering.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    RvRenderOptions options;
    options.palette.setColor(QPalette::Text, Qt::black);
    rvRender(&painter, copy.get(), model->styleSheet(), QRectF(QPointF(0, 0), QSizeF(layoutWidth, size.height())),
             options);
    return image;
}
