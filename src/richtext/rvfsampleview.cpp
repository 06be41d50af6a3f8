/*
 * Builds and paints the small read-only preview of a formatting dialog over an RvDocument that the
 * view owns. Each show call starts with reset, which clears the text, installs the style sheet and
 * sets the margin. It then fills the document through the engine's item calls in Direct mode, puts
 * a fresh cursor at the start and scrolls to the top. The baseline item id lives in the view until
 * the next reset or setBaselineItem. paintEvent lets the engine paint first and then draws a grey
 * rule under that item's line.
 */
#include "richtext/rvfsampleview.h"

#include "platform/richview/rvdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextTable>

// Registers the "richtext" resource bundle so that ":/richtext/..." paths resolve;
// rvfParagraphSampleTexts calls it before every read.
static void rvfSampleInitResources()
{
    Q_INIT_RESOURCE(richtext);
}

// The document is a QObject child of the view, so the view's destruction deletes it.
RvfSampleView::RvfSampleView(QWidget *parent) : RvView(parent), m_doc(new RvDocument(this))
{
    setRvDocument(m_doc);
    // The sample only shows text: no interaction, no scroll bars, and no focus, so keyboard
    // navigation in the dialog passes over it.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
}

RvfSampleView::~RvfSampleView()
{
    // Detaches the document while it still exists; the child itself is deleted afterwards by
    // QObject's destructor.
    setRvDocument(nullptr);
}

void RvfSampleView::reset(const RvStyleSheet &sheet)
{
    // Item ids of the old content are gone after the clear below, so a remembered baseline item
    // would point at nothing.
    m_baselineItem = 0;
    m_doc->textDocument()->clear();
    m_doc->setStyleSheet(sheet);
    m_doc->textDocument()->setDocumentMargin(12); // room for text shifted up
}

QList<qint64> RvfSampleView::showCellSample(const RvStyleSheet &sheet, int cellParaNo,
                                            const QList<QPair<QString, int>> &texts)
{
    reset(sheet);
    RvNewItem tableItem = m_doc->newItem(RvItemKind::Table);
    tableItem.rows = 1;
    tableItem.columns = 1;
    tableItem.table.CellBorderWidth = 0;
    tableItem.table.BorderWidth = 0;
    // A negative width is a percentage, as rvHtmlConvSize in the HTML writer shows (-100 is
    // written as "100%"), so the cell spans the full sample width.
    tableItem.table.BestWidth = -100;
    const RvItem table = m_doc->appendItem(tableItem, RvInsertMode::Direct);
    QTextTable *t = m_doc->findTable(table.id);
    QList<qint64> ids;
    // Each insert returns the new item's position, so the next text goes right after it. For
    // example, "Ab" inserted at 5 moves the next insertion point to 7. continuesLine keeps all the
    // texts in the cell's one paragraph.
    int position = t->cellAt(0, 0).firstPosition();
    for (const auto &[text, styleNo] : texts) {
        RvNewItem item = m_doc->newItem(RvItemKind::Text);
        item.text = text;
        item.styleNo = styleNo;
        item.paraNo = cellParaNo;
        item.continuesLine = true;
        const RvItem added = m_doc->insertItem(position, item, RvInsertMode::Direct);
        ids.append(added.id);
        position = added.position + text.size();
    }
    // The cell's first position is read again after the inserts; the one-position range styles
    // only the cell's paragraph, not the outer paragraph.
    const int first = t->cellAt(0, 0).firstPosition();
    m_doc->applyParaStyle(first, first, cellParaNo);
    setTextCursor(QTextCursor(m_doc->textDocument()));
    verticalScrollBar()->setValue(0);
    viewport()->update();
    // The ids are in the order of texts, ready to be passed to setBaselineItem.
    return ids;
}

void RvfSampleView::showParagraphs(const RvStyleSheet &sheet, const QList<QPair<QString, int>> &paragraphs)
{
    reset(sheet);
    for (const auto &[text, paraNo] : paragraphs) {
        // Unlike the cell sample, no continuesLine is set, so each entry is appended as its own
        // paragraph.
        RvNewItem item = m_doc->newItem(RvItemKind::Text);
        item.text = text;
        item.paraNo = paraNo;
        m_doc->appendItem(item, RvInsertMode::Direct);
    }
    setTextCursor(QTextCursor(m_doc->textDocument()));
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void RvfSampleView::setBaselineItem(qint64 id)
{
    m_baselineItem = id;
    viewport()->update();
}

void RvfSampleView::paintEvent(QPaintEvent *event)
{
    RvView::paintEvent(event);
    // An id of 0, an id no longer in the document, a block without layout or a position without a
    // line all leave just the engine's painting.
    if (!m_baselineItem)
        return;
    const RvItem item = m_doc->findItem(m_baselineItem);
    if (!item.isValid())
        return;
    const QTextBlock block = m_doc->textDocument()->findBlock(item.position);
    const QTextLayout *layout = block.layout();
    if (!layout)
        return;
    // QTextLayout works in positions relative to its block, hence the subtraction.
    const QTextLine line = layout->lineForTextPosition(item.position - block.position());
    if (!line.isValid())
        return;
    const QRectF blockRect = m_doc->textDocument()->documentLayout()->blockBoundingRect(block);
    // The block's top plus the line's top plus its ascent is the baseline in document coordinates.
    // Subtracting the scroll value turns it into viewport coordinates, and the 0.5 below centres
    // the 1-pixel pen on a pixel row.
    const qreal y = blockRect.top() + line.y() + line.ascent() - verticalScrollBar()->value();
    const qreal x0 = blockRect.left() + line.x() - horizontalScrollBar()->value();
    QPainter painter(viewport());
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.drawLine(QPointF(x0, y + 0.5), QPointF(x0 + line.naturalTextWidth(), y + 0.5));
}

QStringList rvfParagraphSampleTexts()
{
    rvfSampleInitResources();
    QFile file(QStringLiteral(":/richtext/parasample.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops blank lines and the piece after a trailing newline. A resource that
    // cannot be opened gives an empty list.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
