/*
 * Paints a laid-out text document within a clip rectangle, adding the features that Qt's layout
 * does not draw. These are paragraph-style boxes and backgrounds, per-item background fills, hover
 * colours, glyphs for symbol fonts, table borders in several shaded styles, and optional
 * formatting marks, page-break lines and checkpoint flags. rvRender collects the blocks that touch
 * the clip, splits them into runs of one format and paints the boxes first. It then hands the
 * layout a paint context whose selections hide symbol-font text and recolour the hovered item.
 * After Qt draws, symbol runs, table borders and marks are painted on top; rvRangeRect measures a
 * position range with the same per-line geometry.
 */
#include "platform/richview/rvrender.h"

#include "platform/richview/rvstylesheet.h"
#include "platform/richview/rvsymbolfont.h"
#include "platform/richview/rvtableprops.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <limits>
#include <map>

namespace {

// The origin of a block's layout in document coordinates (blockBoundingRect puts the layout's
// bounding rectangle at that origin, whatever the lines' own offsets are).
QPointF rvRenderBlockOrigin(QAbstractTextDocumentLayout *layout, const QTextBlock &block)
{
    return layout->blockBoundingRect(block).topLeft();
}

// Where the lines of a block really are: their offsets include indents and, when a page break
// moved them, the move.
QRectF rvRenderBlockRect(QAbstractTextDocumentLayout *layout, const QTextBlock &block)
{
    const QRectF bounds = layout->blockBoundingRect(block);
    const QTextLayout *textLayout = block.layout();
    // A block with no lines falls back to its bounding rectangle.
    if (textLayout->lineCount() == 0)
        return bounds;
    QRectF rect;
    for (int l = 0; l < textLayout->lineCount(); ++l) {
        const QTextLine line = textLayout->lineAt(l);
        const QRectF r(bounds.left() + line.x(), bounds.top() + line.y(), line.width(), line.height());
        rect = rect.isNull() ? r : rect.united(r);
    }
    return rect;
}

bool rvRenderInTable(const QTextBlock &block)
{
    // A cursor inside a table cell reports the table itself as its current frame.
    return qobject_cast<QTextTable *>(QTextCursor(block).currentFrame()) != nullptr;
}

QTextTable *rvRenderOuterTable(const QTextBlock &block)
{
    QTextTable *outer = nullptr;
    // The walk goes up to the root frame and keeps the last table it meets, which is the outermost
    // one.
    for (QTextFrame *frame = QTextCursor(block).currentFrame(); frame; frame = frame->parentFrame())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            outer = table;
    return outer;
}

// The blocks that meet the clip, in document order; the walk starts at the outermost table of the
// first visible block, or a paragraph earlier, so that boxes of several paragraphs are whole.
QList<QTextBlock> rvRenderVisibleBlocks(QTextDocument *doc, const QRectF &clip)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    // FuzzyHit gives the nearest position even outside the text; a negative result falls back to
    // the document's start.
    int start = layout->hitTest(clip.topLeft(), Qt::FuzzyHit);
    if (start < 0)
        start = 0;
    QTextBlock block = doc->findBlock(start);
    // Starting before the outermost table makes the whole table part of the walk, so its borders
    // are drawn even when only its lower rows are visible.
    if (QTextTable *table = rvRenderOuterTable(block))
        block = doc->findBlock(table->firstPosition()).previous();
    else
        block = block.previous();
    // Back over the paragraphs of a box that may begin above the clip.
    for (int i = 0; i < 50 && block.isValid() && block.previous().isValid() &&
                    block.blockFormat().intProperty(rvprop::ParaNo) ==
                        block.previous().blockFormat().intProperty(rvprop::ParaNo) &&
                    !rvRenderInTable(block);
         ++i)
        block = block.previous();
    // If stepping back ended on no valid block, the walk starts at the first block.
    if (!block.isValid())
        block = doc->begin();
    QList<QTextBlock> blocks;
    for (; block.isValid(); block = block.next()) {
        const QRectF rect = rvRenderBlockRect(layout, block);
        // The walk stops at the first block that starts below the clip, except inside a table,
        // where a later cell of the same row can start higher than a block of an earlier cell.
        if (rect.top() > clip.bottom() && !rvRenderInTable(block))
            break;
        // A one-pixel tolerance on each side keeps blocks that merely touch the clip edge.
        if (rect.bottom() >= clip.top() - 1 && rect.top() <= clip.bottom() + 1)
            blocks.append(block);
    }
    return blocks;
}

// ---- paragraph boxes ----

void rvRenderBorderLines(QPainter *painter, QRectF rect, const RvBorder &border)
{
    // The width is at least 1 and the gap between lines at least 0.
    const int w = qMax(1, border.Width);
    const int gap = qMax(0, border.InternalWidth);
    QList<int> widths; // outside in
    switch (border.Style) {
    case RvBorderStyle::None:
        return;
    case RvBorderStyle::Single:
        widths = {w};
        break;
    case RvBorderStyle::Double:
        widths = {w, w};
        break;
    case RvBorderStyle::Triple:
        widths = {w, w, w};
        break;
    case RvBorderStyle::ThickInside:
        widths = {w, 2 * w};
        break;
    case RvBorderStyle::ThickOutside:
        widths = {2 * w, w};
        break;
    }
    // rect is the inner edge of the innermost line; go out to the outer edge first.
    qreal total = gap * (widths.size() - 1);
    for (int x : widths)
        total += x;
    // Example: Double with width 2 and gap 3 gives total 2 + 2 + 3 = 7, so the outermost line
    // starts 7 pixels outside rect.
    QRectF outer = rect.adjusted(-total, -total, total, total);
    // Each pass draws one line on the visible sides, then steps inward by its width plus the gap,
    // so the last line ends on rect.
    for (int x : widths) {
        const QRectF r = outer;
        if (border.VisibleBorders & rvsLeft)
            painter->fillRect(QRectF(r.left(), r.top(), x, r.height()), border.Color);
        if (border.VisibleBorders & rvsRight)
            painter->fillRect(QRectF(r.right() - x, r.top(), x, r.height()), border.Color);
        if (border.VisibleBorders & rvsTop)
            painter->fillRect(QRectF(r.left(), r.top(), r.width(), x), border.Color);
        if (border.VisibleBorders & rvsBottom)
            painter->fillRect(QRectF(r.left(), r.bottom() - x, r.width(), x), border.Color);
        outer = outer.adjusted(x + gap, x + gap, -(x + gap), -(x + gap));
    }
}

// The text area of a paragraph: from its left indent to the right end of its widest line.
QRectF rvRenderParagraphRect(QAbstractTextDocumentLayout *layout, const QTextBlock &block)
{
    const QRectF lines = rvRenderBlockRect(layout, block);
    // The left edge is the paragraph's left indent, not its first line, so a first-line indent
    // does not move the box.
    const qreal left = layout->blockBoundingRect(block).left() + block.blockFormat().leftMargin();
    // qMax keeps the width from going negative when the lines end left of the indent.
    return QRectF(QPointF(left, lines.top()), QPointF(qMax(left, lines.right()), lines.bottom()));
}

QRectF rvRenderGrow(const QRectF &rect, const QMargins &m)
{
    // Each side grows by its own margin.
    return rect.adjusted(-m.left(), -m.top(), m.right(), m.bottom());
}

void rvRenderParagraphBoxes(QPainter *painter, QTextDocument *doc, const RvStyleSheet &sheet,
                            const QList<QTextBlock> &blocks)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    auto boxed = [&](const QTextBlock &block) {
        // validParaStyle maps the stored number into the sheet's range before it is used as an
        // index.
        const RvParaStyle &style = sheet.ParaStyles.at(sheet.validParaStyle(block.blockFormat().intProperty(rvprop::ParaNo)));
        return style.Border.Style != RvBorderStyle::None || style.Background.Color.isValid();
    };
    for (int i = 0; i < blocks.size(); ++i) {
        if (!boxed(blocks.at(i)))
            continue;
        // Consecutive paragraphs of one style in one container share one box.
        const int paraNo = blocks.at(i).blockFormat().intProperty(rvprop::ParaNo);
        // A box spans only blocks in one frame, so paragraphs in different cells, or in a cell and
        // the root, get separate boxes.
        QTextFrame *frame = QTextCursor(blocks.at(i)).currentFrame();
        QRectF box = rvRenderParagraphRect(layout, blocks.at(i));
        int j = i + 1;
        for (; j < blocks.size(); ++j) {
            const QTextBlock &next = blocks.at(j);
            // A box ends at a different style, a different frame, or a block missing from the
            // visible list between two listed ones.
            if (next.blockFormat().intProperty(rvprop::ParaNo) != paraNo || QTextCursor(next).currentFrame() != frame ||
                next.previous() != blocks.at(j - 1))
                break;
            box = box.united(rvRenderParagraphRect(layout, next));
        }
        const RvParaStyle &style = sheet.ParaStyles.at(sheet.validParaStyle(paraNo));
        if (style.Background.Color.isValid())
            painter->fillRect(rvRenderGrow(box, style.Background.BorderOffsets), style.Background.Color);
        if (style.Border.Style != RvBorderStyle::None)
            rvRenderBorderLines(painter, rvRenderGrow(box, style.Border.BorderOffsets), style.Border);
        // The outer loop resumes after the last block merged into this box.
        i = j - 1;
    }
}

// ---- runs of items ----

struct RvRenderRun {
    QTextBlock block;
    // from is inclusive and to exclusive.
    int from = 0; // document positions
    int to = 0;
    QTextCharFormat format;
};

// The line pieces of a range inside one block, in document coordinates.
QList<QRectF> rvRenderRunRects(QAbstractTextDocumentLayout *layout, const QTextBlock &block, int from, int to)
{
    QList<QRectF> rects;
    QTextLayout *textLayout = block.layout();
    const QPointF origin = rvRenderBlockOrigin(layout, block);
    // Offsets relative to the block, to match QTextLine's text positions.
    const int a = from - block.position();
    const int b = to - block.position();
    for (int l = 0; l < textLayout->lineCount(); ++l) {
        const QTextLine line = textLayout->lineAt(l);
        const int ls = line.textStart();
        const int le = ls + line.textLength();
        // The range is clipped to each line and lines it misses are skipped, so a range across a
        // line wrap yields one rectangle per line.
        const int s = qMax(a, ls);
        const int e = qMin(b, le);
        if (s >= e)
            continue;
        const qreal x1 = line.cursorToX(s);
        const qreal x2 = line.cursorToX(e);
        // qMin and qAbs keep the width positive on right-to-left lines, where the end can lie left
        // of the start.
        rects.append(QRectF(origin.x() + qMin(x1, x2), origin.y() + line.y(), qAbs(x2 - x1), line.height()));
    }
    return rects;
}

QList<RvRenderRun> rvRenderRuns(const QList<QTextBlock> &blocks)
{
    QList<RvRenderRun> runs;
    for (const QTextBlock &block : blocks)
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // One run per fragment, so each run has a single character format; runs keep block
            // order.
            runs.append({block, fragment.position(), fragment.position() + fragment.length(), fragment.charFormat()});
        }
    return runs;
}

QColor rvRenderHoverColor(const RvStyleSheet &sheet, const QTextCharFormat &format)
{
    // A hover colour set on the format itself takes precedence. Otherwise only jump styles supply
    // one, and an invalid colour means no hover.
    if (format.hasProperty(rvprop::HoverColor))
        return format.property(rvprop::HoverColor).value<QColor>();
    const RvTextStyle &style = sheet.TextStyles.at(sheet.validTextStyle(format.intProperty(rvprop::StyleNo)));
    return style.Jump ? style.HoverColor : QColor();
}

QString rvRenderFamily(const QTextCharFormat &format)
{
    const QStringList families = format.fontFamilies().toStringList();
    // The first listed family is used, or the font's family when the format lists none.
    return families.isEmpty() ? format.font().family() : families.first();
}

void rvRenderSymbolText(QPainter *painter, QAbstractTextDocumentLayout *layout, const RvRenderRun &run)
{
    const rvsymbol::Table table = rvsymbol::tableOf(rvRenderFamily(run.format));
    const QString text = run.block.text();
    QTextLayout *textLayout = run.block.layout();
    const QPointF origin = rvRenderBlockOrigin(layout, run.block);
    painter->save();
    painter->setFont(rvsymbol::displayFont(run.format.font()));
    painter->setPen(run.format.foreground().color());
    // Each character is drawn at its own layout position, so the mapped glyph sits where the
    // hidden stored code was laid out.
    for (int pos = run.from; pos < run.to; ++pos) {
        const int i = pos - run.block.position();
        const QTextLine line = textLayout->lineForTextPosition(i);
        // Positions beyond the block text, or on no line, are skipped.
        if (!line.isValid() || i >= text.size())
            continue;
        const QString shown(rvsymbol::toUnicode(table, text.at(i)));
        const qreal x = origin.x() + line.cursorToX(i);
        // The baseline lies at the line's top plus its ascent.
        painter->drawText(QPointF(x, origin.y() + line.y() + line.ascent()), shown);
    }
    painter->restore();
}

// ---- tables ----

struct RvRenderTableGeometry {
    QList<qreal> left, right, top, bottom; // content bands of columns and rows
};

RvRenderTableGeometry rvRenderTableGeometry(QAbstractTextDocumentLayout *layout, QTextTable *table)
{
    QTextDocument *doc = table->document();
    RvRenderTableGeometry g;
    // The bands start at plus and minus max, so any real coordinate replaces them in qMin and
    // qMax, and fill() can recognise the bands that were never set.
    const qreal inf = std::numeric_limits<qreal>::max();
    g.left = QList<qreal>(table->columns(), inf);
    g.right = QList<qreal>(table->columns(), -inf);
    g.top = QList<qreal>(table->rows(), inf);
    g.bottom = QList<qreal>(table->rows(), -inf);
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt returns the spanning cell for every position it covers, so only its top-left
            // position is processed.
            if (cell.row() != r || cell.column() != c)
                continue;
            // The cell's content: from the origin of its blocks (indents aside) to their lines' ends.
            const QTextBlock first = doc->findBlock(cell.firstPosition());
            const QTextBlock last = doc->findBlock(cell.lastPosition());
            QRectF rect = rvRenderBlockRect(layout, first).united(rvRenderBlockRect(layout, last));
            // The left edge comes from the block's origin, so indents do not move the column band.
            rect.setLeft(layout->blockBoundingRect(first).left());
            g.left[c] = qMin(g.left[c], rect.left());
            // A spanning cell sets the right edge of its last column and the bottom of its last
            // row, so its content does not widen the first ones.
            g.right[c + cell.columnSpan() - 1] = qMax(g.right[c + cell.columnSpan() - 1], rect.right());
            g.top[r] = qMin(g.top[r], rect.top());
            g.bottom[r + cell.rowSpan() - 1] = qMax(g.bottom[r + cell.rowSpan() - 1], rect.bottom());
        }
    // Bands that no cell starts or ends in (merged cells) lie between their neighbours.
    const QTextTableFormat f = table->format();
    // The distance between the content of neighbouring bands is the padding and border on both
    // sides plus the spacing. Padding 2, border 1 and spacing 0 give 6.
    const qreal gap = 2 * (f.cellPadding() + f.border()) + f.cellSpacing();
    auto fill = [gap](QList<qreal> &lo, QList<qreal> &hi) {
        for (int i = 0; i < lo.size(); ++i) {
            // A start still unset takes the previous band's end plus the gap, or 0 for the first
            // band or when the previous end is also unset.
            if (lo[i] == std::numeric_limits<qreal>::max())
                lo[i] = i > 0 && hi[i - 1] > -std::numeric_limits<qreal>::max() ? hi[i - 1] + gap : 0;
        }
        // Working from the last band to the first, an end still unset takes the next band's start
        // minus the gap, or its own start for the last band.
        for (int i = hi.size() - 1; i >= 0; --i) {
            if (hi[i] == -std::numeric_limits<qreal>::max())
                hi[i] = i + 1 < lo.size() ? lo[i + 1] - gap : lo[i];
        }
    };
    fill(g.left, g.right);
    fill(g.top, g.bottom);
    return g;
}

// A three-dimensional or plain frame of a given width just outside rect.
void rvRenderFrame(QPainter *painter, const QRectF &rect, qreal width, int sides, const QColor &topLeft,
                   const QColor &bottomRight)
{
    // A width of 0 or less draws nothing.
    if (width <= 0)
        return;
    // The frame lies wholly outside rect. The top and left take one colour and the bottom and
    // right the other, and the corners overlap where two sides meet.
    const QRectF o = rect.adjusted(-width, -width, width, width);
    if (sides & rvsTop)
        painter->fillRect(QRectF(o.left(), o.top(), o.width(), width), topLeft);
    if (sides & rvsLeft)
        painter->fillRect(QRectF(o.left(), o.top(), width, o.height()), topLeft);
    if (sides & rvsBottom)
        painter->fillRect(QRectF(o.left(), o.bottom() - width, o.width(), width), bottomRight);
    if (sides & rvsRight)
        painter->fillRect(QRectF(o.right() - width, o.top(), width, o.height()), bottomRight);
}

// Light and dark colours of a border style: raised is light at the top and left, lowered the other
// way round; the "colour" variants take their shades from the background they stand on.
std::pair<QColor, QColor> rvRenderShades(RvTableBorderStyle style, const QColor &color, const QColor &light,
                                         const QColor &background)
{
    // The colour variants shade from the background, or from light grey when there is none.
    const QColor base = background.isValid() ? background : QColor(Qt::lightGray);
    switch (style) {
    case RvTableBorderStyle::Raised:
        return {light, color};
    case RvTableBorderStyle::Lowered:
        return {color, light};
    case RvTableBorderStyle::RaisedColor:
        return {base.lighter(140), base.darker(160)};
    case RvTableBorderStyle::LoweredColor:
        return {base.darker(160), base.lighter(140)};
    case RvTableBorderStyle::Color:
        break;
    }
    // The plain Color style uses one colour for every side.
    return {color, color};
}

void rvRenderTable(QPainter *painter, QAbstractTextDocumentLayout *layout, QTextTable *table,
                   const RvRenderOptions &options)
{
    const RvTableProps props = rvtable::tableProps(table);
    const QTextTableFormat f = table->format();
    const RvRenderTableGeometry g = rvRenderTableGeometry(layout, table);
    const qreal pad = f.cellPadding();
    QRectF all;
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            // The cell rectangle runs from its first to its last spanned row and column, grown by
            // the padding.
            const QRectF rect(QPointF(g.left[c] - pad, g.top[r] - pad),
                              QPointF(g.right[c + cell.columnSpan() - 1] + pad, g.bottom[r + cell.rowSpan() - 1] + pad));
            // all collects the union of the cells for the table's outer frame.
            all = all.isNull() ? rect : all.united(rect);
            // Without cell borders, a dotted grid marks the cells only when the option asks for
            // it. The pen width 0 makes it cosmetic, one device pixel wide.
            if (props.CellBorderWidth <= 0) {
                if (options.showTableGrid) {
                    painter->save();
                    painter->setPen(QPen(options.tableGridColor, 0, Qt::DotLine));
                    painter->setBrush(Qt::NoBrush);
                    painter->drawRect(rect);
                    painter->restore();
                }
                continue;
            }
            const RvCellProps cp = rvtable::cellProps(cell);
            // Each cell colour falls back to the table's colour.
            const QColor color = cp.BorderColor.isValid() ? cp.BorderColor : props.CellBorderColor;
            const QColor light = cp.BorderLightColor.isValid() ? cp.BorderLightColor : props.CellBorderLightColor;
            const QColor background = cp.Color.isValid() ? cp.Color : props.Color;
            const auto [tl, br] = rvRenderShades(props.CellBorderStyle, color, light, background);
            // Only the cell's visible sides are drawn.
            rvRenderFrame(painter, rect, props.CellBorderWidth, cp.VisibleSides, tl, br);
        }
    if (props.BorderWidth > 0 && !all.isNull()) {
        // The frame starts from the union of the cells and goes out by border plus spacing. It
        // then comes back in by BorderWidth because rvRenderFrame draws outside the rectangle it
        // gets, so the outer edge ends up border plus spacing outside the cells.
        const qreal out = f.border() + f.cellSpacing();
        const auto [tl, br] = rvRenderShades(props.BorderStyle, props.BorderColor, props.BorderLightColor, props.Color);
        rvRenderFrame(painter, all.adjusted(-out, -out, out, out).adjusted(props.BorderWidth, props.BorderWidth,
                                                                            -props.BorderWidth, -props.BorderWidth),
                      props.BorderWidth, rvsAll, tl, br);
    }
}

// ---- marks ----

QString rvRenderMarkOf(QChar c)
{
    // Five characters have a visible mark; every other character gets an empty string, which the
    // caller skips.
    switch (c.unicode()) {
    case u' ':
        return QStringLiteral("\u00B7");
    case u'\t':
        return QStringLiteral("\u2192");
    case 0x00A0:
        return QStringLiteral("\u00B0");
    case 0x00AD:
        return QStringLiteral("\u00AC");
    case 0x2028:
        return QStringLiteral("\u21B5");
    default:
        return {};
    }
}

void rvRenderMarks(QPainter *painter, QTextDocument *doc, const QList<QTextBlock> &blocks, const QList<RvRenderRun> &runs,
                   const RvRenderOptions &options)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    painter->save();
    // Special characters and paragraph ends.
    for (const QTextBlock &block : blocks) {
        QTextLayout *textLayout = block.layout();
        const QPointF origin = rvRenderBlockOrigin(layout, block);
        // With marks hidden the text is empty, so only the page-break part of the loop runs.
        const QString text = options.showMarks ? block.text() : QString();
        for (int i = 0; i < text.size(); ++i) {
            const QString mark = rvRenderMarkOf(text.at(i));
            if (mark.isEmpty())
                continue;
            const QTextLine line = textLayout->lineForTextPosition(i);
            if (!line.isValid())
                continue;
            QTextCursor at(doc);
            // A cursor after the character reports that character's format, so the mark uses the
            // font the character was laid out in.
            at.setPosition(block.position() + i + 1);
            const QFont font = at.charFormat().font();
            const qreal x1 = line.cursorToX(i);
            const qreal x2 = line.cursorToX(i + 1);
            painter->setFont(font);
            painter->setPen(options.marksColor);
            const qreal w = QFontMetricsF(font).horizontalAdvance(mark);
            // A tab's mark starts at the tab's left edge, and other marks are centred in the
            // character's advance. With x1 10, x2 14 and a 2-wide mark, x is 11.
            const qreal x = text.at(i) == u'\t' ? x1 : (x1 + x2 - w) / 2;
            painter->drawText(QPointF(origin.x() + x, origin.y() + line.y() + line.ascent()), mark);
        }
        // The paragraph mark goes 1 pixel past the end of the last line, in the document's default
        // font.
        if (options.showMarks && textLayout->lineCount() > 0) {
            const QTextLine last = textLayout->lineAt(textLayout->lineCount() - 1);
            painter->setFont(doc->defaultFont());
            painter->setPen(options.marksColor);
            painter->drawText(QPointF(origin.x() + last.cursorToX(text.size()) + 1, origin.y() + last.y() + last.ascent()),
                              QStringLiteral("\u00B6"));
        }
        // A hard page break: a dashed line over the paragraph.
        const bool hard = block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        bool soft = false;
        // A soft break is any listed position inside the block, and it counts only when no hard
        // break is already there. qMax treats an empty block as one position long.
        for (int pos : options.softPageBreaks)
            soft = soft || (pos >= block.position() && pos < block.position() + qMax(1, block.length()) && !hard);
        if ((hard || soft) && (options.showMarks || options.showPageBreaks)) {
            const QRectF rect = rvRenderBlockRect(layout, block);
            // The line lies halfway up the paragraph's top margin, just above its first line.
            const qreal y = rect.top() - block.blockFormat().topMargin() / 2 - 1;
            // The line spans the containing frame, which is a table cell or the root.
            const QRectF frame = layout->frameBoundingRect(QTextCursor(block).currentFrame());
            QPen pen(options.pageBreakColor, 1, hard ? Qt::DashLine : Qt::DotLine);
            painter->setPen(pen);
            painter->drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
        }
    }
    // Checkpoints: a small flag at the start of the item that carries one.
    qint64 previousId = -1;
    for (const RvRenderRun &run : runs) {
        const qint64 id = run.format.property(rvprop::ItemId).toLongLong();
        // The first run of each new id is the one that gets the flag, at that run's first
        // character.
        const bool first = id != previousId;
        previousId = id;
        if (!first || !run.format.boolProperty(rvprop::HasCheckpoint) ||
            !(options.showMarks || options.showCheckpoints))
            continue;
        const QList<QRectF> rects = rvRenderRunRects(layout, run.block, run.from, run.from + 1);
        // A run with no laid-out character falls back to its block's bounds.
        const QRectF r = rects.isEmpty() ? layout->blockBoundingRect(run.block) : rects.first();
        QPolygonF flag;
        // A 6-pixel triangle at the top-left, with a staff drawn down the line's height.
        flag << QPointF(r.left(), r.top()) << QPointF(r.left() + 6, r.top()) << QPointF(r.left(), r.top() + 6);
        painter->setPen(Qt::NoPen);
        painter->setBrush(options.checkpointColor);
        painter->drawPolygon(flag);
        painter->setPen(QPen(options.checkpointColor, 1));
        painter->drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()));
    }
    painter->restore();
}

} // namespace

QRectF rvRangeRect(QTextDocument *doc, int from, int to)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    QRectF out;
    // Visits the blocks from the one holding from up to to; an empty range still visits one block.
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() < qMax(to, from + 1);
         block = block.next()) {
        const int a = qMax(from, block.position());
        // The block's final position, its separator, is left out.
        const int b = qMin(to, block.position() + block.length() - 1);
        // The range is at least one character wide, so an empty range yields the rectangle of the
        // character at from.
        QList<QRectF> rects = rvRenderRunRects(layout, block, a, qMax(b, a + 1));
        // A block whose range touches no line falls back to its whole bounding rectangle.
        if (rects.isEmpty())
            rects.append(layout->blockBoundingRect(block));
        for (const QRectF &r : rects)
            out = out.isNull() ? r : out.united(r);
    }
    return out;
}

void rvRender(QPainter *painter, QTextDocument *doc, const RvStyleSheet &sheet, const QRectF &clip,
              const RvRenderOptions &options)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    painter->save();
    // The clip intersects any clip already set, and the restore at the end undoes it.
    painter->setClipRect(clip, Qt::IntersectClip);
    if (options.background.isValid())
        painter->fillRect(clip, options.background);
    const QList<QTextBlock> blocks = rvRenderVisibleBlocks(doc, clip);
    const QList<RvRenderRun> runs = rvRenderRuns(blocks);

    // Boxes are painted before the layout draws, so they lie behind the text.
    rvRenderParagraphBoxes(painter, doc, sheet, blocks);

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = options.palette;
    context.cursorPosition = options.cursorPosition;
    context.clip = clip;
    QList<const RvRenderRun *> symbolRuns;
    QSet<QTextTable *> tables;
    for (const RvRenderRun &run : runs) {
        const qint64 id = run.format.property(rvprop::ItemId).toLongLong();
        // Item backgrounds are filled per line piece, also under the text.
        if (options.itemBackground && id != 0) {
            const QColor color = options.itemBackground(id);
            if (color.isValid())
                for (const QRectF &r : rvRenderRunRects(layout, run.block, run.from, run.to))
                    painter->fillRect(r, color);
        }
        // Images and objects are left to their handlers: they get no hover colour and no symbol
        // handling.
        if (run.format.isImageFormat() || run.format.objectType() != QTextFormat::NoObject)
            continue;
        if (rvsymbol::isSymbolFont(rvRenderFamily(run.format))) {
            // Drawn through the table below; the stored codes stay invisible.
            QAbstractTextDocumentLayout::Selection hidden;
            hidden.cursor = QTextCursor(doc);
            hidden.cursor.setPosition(run.from);
            hidden.cursor.setPosition(run.to, QTextCursor::KeepAnchor);
            // A transparent foreground hides the stored codes but keeps their layout.
            hidden.format.setForeground(Qt::transparent);
            context.selections.append(hidden);
            symbolRuns.append(&run);
        }
        if (options.hoverItem != 0 && id == options.hoverItem) {
            const QColor hover = rvRenderHoverColor(sheet, run.format);
            if (hover.isValid()) {
                QAbstractTextDocumentLayout::Selection selection;
                selection.cursor = QTextCursor(doc);
                selection.cursor.setPosition(run.from);
                selection.cursor.setPosition(run.to, QTextCursor::KeepAnchor);
                selection.format.setForeground(hover);
                context.selections.append(selection);
            }
        }
    }
    // The caller's selections are appended after the ones built here.
    context.selections.append(options.selections);
    layout->draw(painter, context);

    // Symbol runs are painted after the layout draws, onto the places left transparent.
    for (const RvRenderRun *run : symbolRuns)
        rvRenderSymbolText(painter, layout, *run);
    for (const QTextBlock &block : blocks)
        for (QTextFrame *frame = QTextCursor(block).currentFrame(); frame; frame = frame->parentFrame())
            if (auto *table = qobject_cast<QTextTable *>(frame))
                tables.insert(table);
    // Outer tables first, so that the borders of nested ones lie on top.
    std::multimap<int, QTextTable *> byDepth;
    for (QTextTable *table : tables) {
        int depth = 0;
        // Depth is the number of ancestor frames, the root included, and the multimap keeps tables
        // in ascending depth.
        for (QTextFrame *f = table->parentFrame(); f; f = f->parentFrame())
            ++depth;
        byDepth.emplace(depth, table);
    }
    for (const auto &[depth, table] : byDepth)
        rvRenderTable(painter, layout, table, options);
    // Marks are painted last, on top of text and table borders.
    if (options.showMarks || options.showCheckpoints || options.showPageBreaks)
        rvRenderMarks(painter, doc, blocks, runs, options);
    painter->restore();
}
