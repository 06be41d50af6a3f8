#include "platform/richview/rvdata.h"

#include "platform/richview/rvdocument.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

QTextFrame::iterator containerBegin(const RvData &data)
{
    if (data.isCell())
        return data.table()->cellAt(data.row(), data.column()).begin();
    return data.rvDocument()->textDocument()->rootFrame()->begin();
}

bool isTableFrame(QTextFrame *frame)
{
    return qobject_cast<QTextTable *>(frame) != nullptr;
}

// The items of one paragraph: runs of one item id (a run may span several fragments); with firstOnly
// the first of them only.
void appendBlockItems(const QTextBlock &block, QList<RvItem> &out, bool firstOnly = false)
{
    RvItem current;
    // The fragments of a block follow each other: their positions are added up rather than each
    // looked up in the document.
    int next = -1;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) {
            next = -1;
            continue;
        }
        const int position = next >= 0 ? next : fragment.position();
        next = position + fragment.length();
        const QTextCharFormat format = fragment.charFormat();
        const qint64 id = format.property(rvprop::ItemId).toLongLong();
        const RvItemKind kind = RvDocument::kindOfFormat(format);
        const bool joins = current.isValid() && id != 0 && id == current.id &&
                           current.position + current.length == position;
        if (joins) {
            current.length += fragment.length();
            if (current.kind == RvItemKind::Text && kind != RvItemKind::Text)
                current.kind = kind;
            continue;
        }
        if (current.isValid()) {
            out.append(current);
            if (firstOnly)
                return;
        }
        current = RvItem{kind, id, position, fragment.length(), nullptr};
    }
    if (current.isValid())
        out.append(current);
}

} // namespace

QList<RvItem> RvData::blockItems(const QTextBlock &block)
{
    QList<RvItem> out;
    appendBlockItems(block, out);
    return out;
}

RvItem RvData::firstBlockItem(const QTextBlock &block)
{
    QList<RvItem> out;
    out.reserve(1);
    appendBlockItems(block, out, true);
    return out.value(0);
}

RvData RvData::document(const RvDocument *document)
{
    RvData data;
    data.m_document = document;
    return data;
}

RvData RvData::cell(const RvDocument *document, QTextTable *table, int row, int column)
{
    RvData data;
    data.m_document = document;
    data.m_table = table;
    data.m_row = row;
    data.m_column = column;
    return data;
}

QList<RvItem> RvData::items() const
{
    QList<RvItem> out;
    if (!isValid())
        return out;
    struct Child {
        QTextBlock block;
        QTextFrame *frame = nullptr;
    };
    QList<Child> children;
    for (QTextFrame::iterator it = containerBegin(*this); !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame())
            children.append({QTextBlock(), frame});
        else
            children.append({it.currentBlock(), nullptr});
    }
    for (qsizetype i = 0; i < children.size(); ++i) {
        const Child &child = children.at(i);
        if (child.frame) {
            if (auto *table = qobject_cast<QTextTable *>(child.frame)) {
                const int start = table->firstPosition() - 1;
                out.append(RvItem{RvItemKind::Table, RvDocument::tableId(table), start,
                                  table->lastPosition() + 1 - start, table});
            }
            continue;
        }
        if (child.block.length() > 1) {
            appendBlockItems(child.block, out);
            continue;
        }
        // An empty paragraph: the single empty paragraph of an empty container is no item, and neither
        // is an empty paragraph right next to a table, which the text layout does not show: after a
        // table it stands beside the table (the caret there is "after the table", and Return there
        // starts the next paragraph below), before a table it lies on the table's top border unless a
        // background or a line of its own shows it. The user never sees such a paragraph, so it is not
        // stored or exported: read back, an empty paragraph is one the layout shows. Any other empty
        // paragraph is the user's.
        const bool alone = children.size() == 1;
        const bool tableBefore = i > 0 && children.at(i - 1).frame && isTableFrame(children.at(i - 1).frame);
        const bool tableAfter =
            i + 1 < children.size() && children.at(i + 1).frame && isTableFrame(children.at(i + 1).frame);
        const QTextBlockFormat format = child.block.blockFormat();
        const bool shownBeforeTable = format.hasProperty(QTextFormat::BackgroundBrush) ||
                                      format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        const bool layout = tableBefore || (tableAfter && (i == 0 || !shownBeforeTable));
        if (!alone && !layout)
            out.append(RvItem{RvItemKind::Text, 0, child.block.position(), 0, nullptr});
    }
    return out;
}

RvItem RvData::firstItem() const
{
    const QList<RvItem> all = items();
    return all.isEmpty() ? RvItem{} : all.first();
}

RvItem RvData::lastItem() const
{
    const QList<RvItem> all = items();
    return all.isEmpty() ? RvItem{} : all.last();
}

RvItem RvData::nextItem(const RvItem &item) const
{
    const QList<RvItem> all = items();
    const qsizetype i = all.indexOf(item);
    return i >= 0 && i + 1 < all.size() ? all.at(i + 1) : RvItem{};
}

RvItem RvData::previousItem(const RvItem &item) const
{
    const QList<RvItem> all = items();
    const qsizetype i = all.indexOf(item);
    return i > 0 ? all.at(i - 1) : RvItem{};
}

QList<RvData> RvData::cells(const RvDocument *document, QTextTable *table)
{
    QList<RvData> out;
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() == r && cell.column() == c)
                out.append(RvData::cell(document, table, r, c));
        }
    }
    return out;
}

namespace {

struct WalkStep {
    RvData data;
    RvItem item;
};

void collectWalk(const RvData &data, QList<WalkStep> &steps)
{
    for (const RvItem &item : data.items()) {
        steps.append({data, item});
        if (item.kind == RvItemKind::Table && item.table) {
            for (const RvData &cell : RvData::cells(data.rvDocument(), item.table))
                collectWalk(cell, steps);
        }
    }
}

} // namespace

void rvWalkItems(const RvData &data, RvWalk direction,
                 const std::function<bool(const RvData &data, const RvItem &item)> &visit)
{
    QList<WalkStep> steps;
    collectWalk(data, steps);
    if (direction == RvWalk::Forwards) {
        for (const WalkStep &step : steps)
            if (!visit(step.data, step.item))
                return;
    } else {
        for (auto it = steps.crbegin(); it != steps.crend(); ++it)
            if (!visit(it->data, it->item))
                return;
    }
}
