/*
 * Shows a rich-text model's QTextDocument read-only, painting it through rvRender instead of
 * QTextEdit's own drawing and turning mouse input into item-level signals. itemAtPoint is the
 * shared hit test: move events feed it to setHover, which tracks the hovered link id and emits
 * linkEntered and linkLeft, while release, double-click and tooltip events use it to find the item
 * to act on. The display options set through the setters are gathered by renderOptions on each
 * paint. Until setRvDocument gives a model, the item lookups return early and painting only fills
 * the background.
 */
#include "platform/richview/rvview.h"

#include "platform/richview/irvhostedcontrol.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvobjectpainter.h"
#include "platform/richview/rvrender.h"

#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>

RvView::RvView(QWidget *parent) : QTextEdit(parent), m_animation(new QTimer(this))
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setMouseTracking(true);
    // QTextEdit receives its mouse events on the viewport, so tracking there lets move events
    // arrive without a button held, which hover needs.
    viewport()->setMouseTracking(true);
    m_animation->setInterval(AnimationInterval);
    connect(m_animation, &QTimer::timeout, this, &RvView::advanceAnimations);
}

RvView::~RvView() = default;

void RvView::setRvDocument(RvDocument *document)
{
    // The hover id belongs to the previous model and is cleared; with no model the timer stops,
    // but the text edit keeps its current QTextDocument.
    m_document = document;
    m_hover = 0;
    if (!document) {
        m_animation->stop();
        return;
    }
    // The view must not change the model's undo setting.
    QTextDocument *doc = document->textDocument();
    // Read before setDocument and restored after it.
    const bool undo = doc->isUndoRedoEnabled();
    setDocument(doc);
    doc->setUndoRedoEnabled(undo);
    m_animation->start();
}

void RvView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    viewport()->update();
}

void RvView::setShowMarks(bool show)
{
    m_showMarks = show;
    viewport()->update();
}

void RvView::setShowTableGrid(bool show)
{
    m_showTableGrid = show;
    viewport()->update();
}

void RvView::setShowCheckpointsAndBreaks(bool checkpoints, bool pageBreaks)
{
    m_showCheckpoints = checkpoints;
    m_showPageBreaks = pageBreaks;
    viewport()->update();
}

void RvView::setSoftPageBreaks(const QList<int> &positions)
{
    m_softBreaks = positions;
    viewport()->update();
}

void RvView::setItemBackgroundHook(std::function<QColor(qint64)> hook)
{
    m_itemBackground = std::move(hook);
    viewport()->update();
}

QPointF RvView::toDocument(const QPoint &viewportPos) const
{
    // Example: viewport point (10, 20) with the view scrolled 0 across and 300 down is document
    // point (10, 320).
    return QPointF(viewportPos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
}

RvItem RvView::itemAtPoint(const QPoint &viewportPos) const
{
    if (!m_document)
        return {};
    QTextDocument *doc = document();
    const QPointF point = toDocument(viewportPos);
    // hitTest gives a cursor position between two characters, so the character before it and the
    // one after it are both tried; each counts only when its own one-character rectangle holds the
    // point, so blank space past a line's end hits nothing.
    const int hit = doc->documentLayout()->hitTest(point, Qt::FuzzyHit);
    if (hit < 0)
        return {};
    for (int position : {hit - 1, hit}) {
        if (position < 0)
            continue;
        const QTextBlock block = doc->findBlock(position);
        if (!block.isValid() || position >= block.position() + block.length() - 1)
            continue; // the paragraph end
        if (rvRangeRect(doc, position, position + 1).contains(point))
            return m_document->itemAt(position);
    }
    return {};
}

QRect RvView::itemRect(const RvItem &item) const
{
    if (!item.isValid())
        return {};
    // qMax(1, ...) gives a zero-length item the rectangle of one position; the rectangle is then
    // shifted by the scroll offsets and rounded outwards.
    const QRectF rect = rvRangeRect(document(), item.position, item.position + qMax(1, item.length));
    return rect.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value()).toAlignedRect();
}

void RvView::scrollToItem(qint64 id)
{
    if (!m_document)
        return;
    const RvItem item = m_document->findItem(id);
    if (!item.isValid())
        return;
    const QRectF rect = rvRangeRect(document(), item.position, item.position + qMax(1, item.length));
    // Only the vertical position changes; the scroll bar keeps its value within its range, so an
    // item near the end may stay below the top.
    verticalScrollBar()->setValue(qRound(rect.top()));
}

bool RvView::scrollToCheckpoint(const QString &name)
{
    if (!m_document)
        return false;
    const std::optional<RvCheckpointEntry> entry = m_document->findCheckpoint(name);
    if (!entry)
        return false;
    scrollToItem(entry->item.id);
    return true;
}

void RvView::relayoutItem(qint64 id)
{
    if (!m_document)
        return;
    const RvItem item = m_document->findItem(id);
    if (item.isValid())
        document()->markContentsDirty(item.position, qMax(1, item.length));
}

void RvView::advanceAnimations()
{
    RvObjectPainter *painter = RvObjectPainter::of(document());
    // Repaints only when some picture moved on a frame; a document without an object painter is
    // skipped.
    if (painter && !painter->advanceAnimations().isEmpty())
        viewport()->update();
}

bool RvView::isLinkItem(const RvItem &item) const
{
    if (!m_document || !item.isValid())
        return false;
    if (item.kind == RvItemKind::HotPicture)
        return true;
    // Hot pictures are links by kind, text and controls only when their text style has Jump set,
    // and any other kind never.
    if (item.kind != RvItemKind::Text && item.kind != RvItemKind::Control)
        return false;
    // A panel is a link once it was given one: the link's style and an address.
    if (item.kind == RvItemKind::Control && m_document->itemTag(item).isEmpty())
        return false;
    const RvStyleSheet &sheet = m_document->styleSheet();
    return sheet.TextStyles.at(sheet.validTextStyle(m_document->styleNo(item))).Jump;
}

void RvView::setReadOnlyCaretShown(bool shown)
{
    m_readOnlyCaret = shown;
    viewport()->update();
}

RvRenderOptions RvView::renderOptions() const
{
    RvRenderOptions options;
    options.palette = palette();
    options.palette.setColor(QPalette::Text, Qt::black);
    options.background = m_background;
    options.showMarks = m_showMarks;
    options.showCheckpoints = m_showCheckpoints;
    options.showPageBreaks = m_showPageBreaks;
    options.showTableGrid = m_showTableGrid;
    options.softPageBreaks = m_softBreaks;
    options.hoverItem = m_hover;
    options.itemBackground = m_itemBackground;
    // The caret position goes to the renderer only while the view has focus and is editable or set
    // to show a read-only caret.
    if ((!isReadOnly() || m_readOnlyCaret) && hasFocus())
        options.cursorPosition = textCursor().position();
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor;
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        options.selections.append(selection);
    }
    for (const QTextEdit::ExtraSelection &extra : extraSelections())
        options.selections.append({extra.cursor, extra.format});
    return options;
}

void RvView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    if (!m_document) {
        painter.fillRect(event->rect(), m_background);
        return;
    }
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The painter works in document coordinates, so the exposed rectangle is moved by the same
    // offset the other way before rvRender gets it.
    painter.translate(-offset);
    rvRender(&painter, document(), m_document->styleSheet(), QRectF(event->rect().translated(offset)),
             renderOptions());
}

void RvView::setHover(const RvItem &item)
{
    // Any item that is not a link counts as id 0. Equal ids return early, so moving within one
    // link emits nothing; going straight from one link to another emits linkLeft, then
    // linkEntered.
    const qint64 id = isLinkItem(item) ? item.id : 0;
    if (id == m_hover)
        return;
    const bool had = m_hover != 0;
    m_hover = id;
    if (had)
        emit linkLeft();
    if (id != 0) {
        viewport()->setCursor(Qt::PointingHandCursor);
        emit linkEntered(item);
    } else {
        viewport()->unsetCursor();
    }
    viewport()->update();
}

void RvView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // A right click only deselects.
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPos = event->position().toPoint();
    }
    QTextEdit::mousePressEvent(event);
}

void RvView::mouseReleaseEvent(QMouseEvent *event)
{
    // A click means left press and release less than 4 pixels apart by Manhattan distance: 2
    // across and 1 down (3) is a click, 3 across and 1 down (4) is a drag and jumps nothing.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       (event->position().toPoint() - m_pressPos).manhattanLength() < 4;
    m_pressed = false;
    // The base handler runs first so the selection is finished before a jump goes out; with
    // ctrlJump set, Ctrl must be held at release.
    QTextEdit::mouseReleaseEvent(event);
    if (!click || (m_ctrlJump && !(event->modifiers() & Qt::ControlModifier)))
        return;
    const RvItem item = itemAtPoint(event->position().toPoint());
    if (isLinkItem(item))
        emit jump(item);
}

void RvView::mouseMoveEvent(QMouseEvent *event)
{
    setHover(itemAtPoint(event->position().toPoint()));
    QTextEdit::mouseMoveEvent(event);
}

void RvView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const RvItem item = itemAtPoint(event->position().toPoint());
    // Without a model itemAtPoint gives an invalid item, so m_document is used only when set. A
    // hosted control hears the double click before the signal goes out, and the base handler is
    // skipped so no word gets selected.
    if (event->button() == Qt::LeftButton && item.isValid()) {
        const bool object = item.kind == RvItemKind::Picture || item.kind == RvItemKind::HotPicture ||
                            item.kind == RvItemKind::Control;
        if (object || m_document->owner(item)) {
            if (item.kind == RvItemKind::Control)
                if (IRvHostedControl *control = m_document->hostedControl(item.id))
                    control->doubleClick();
            emit itemDoubleClicked(item);
            event->accept();
            return;
        }
    }
    // Elsewhere the text edit selects the word under the mouse.
    QTextEdit::mouseDoubleClickEvent(event);
}

bool RvView::viewportEvent(QEvent *event)
{
    // The event is consumed whether or not a hint shows, so QTextEdit's own tooltip handling never
    // runs while a model is set; the tooltip is bound to the item's rectangle.
    if (event->type() == QEvent::ToolTip && m_document) {
        auto *help = static_cast<QHelpEvent *>(event);
        const RvItem item = itemAtPoint(help->pos());
        IRvHostedControl *control = item.kind == RvItemKind::Control ? m_document->hostedControl(item.id) : nullptr;
        if (control && !control->hint().isEmpty())
            QToolTip::showText(help->globalPos(), control->hint(), viewport(), itemRect(item));
        else
            QToolTip::hideText();
        return true;
    }
    // Leaving the viewport clears the hover, emitting linkLeft when a link was hovered.
    if (event->type() == QEvent::Leave)
        setHover({});
    return QTextEdit::viewportEvent(event);
}
