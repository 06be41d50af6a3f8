// RvDocument: operations over ranges, checkpoints, tables and layout.

#include "platform/richview/iqelrvitemowner.h"
#include "platform/richview/irvhostedcontrol.h"
#include "platform/richview/rvdocumentinternal.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

// ---- range operations ----

void RvDocument::applyTextStyle(int from, int to, int styleNo)
{
    // A reversed range is swapped first, and an empty range changes nothing.
    if (to < from)
        std::swap(from, to);
    if (from == to)
        return;
    // All changes are collected first and then applied inside one edit block. Every format is
    // therefore read as it was before the edit, including the rest part of a split item.
    struct Change {
        int start;
        int length;
        QTextCharFormat format;
    };
    QList<Change> changes;
    QList<IQELRVItemOwner *> owners;
    QList<RvItem> ownedItems;
    QList<qint64> controls;
    // Walks the blocks that overlap [from,to]. For each item it takes the overlap s..e with the
    // range. An item that only touches the range, such as one ending at from, gives e <= s and is
    // skipped.
    for (QTextBlock block = m_doc->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        for (const RvItem &item : RvData::blockItems(block)) {
            const int s = qMax(from, item.position);
            const int e = qMin(to, item.position + item.length);
            if (e <= s)
                continue;
            // Owned items are not restyled here. Each owner is recorded once, together with its
            // first item in the range, and is later asked through SetItemsStyle to restyle the
            // data of that item.
            if (IQELRVItemOwner *itemOwner = owner(item)) {
                if (!owners.contains(itemOwner)) {
                    owners.append(itemOwner);
                    ownedItems.append(item);
                }
                continue;
            }
            // The base format comes from the item's last character.
            QTextCharFormat format = formatAtPosition(m_doc, item.position + item.length - 1);
            // A control takes the style as a whole. Its id is kept so that it can be sent
            // RV_MSG_MEASURE_AGAIN once the edit block has ended.
            if (item.kind == RvItemKind::Control) {
                format.setProperty(rvprop::StyleNo, styleNo);
                changes.append({item.position, item.length, deriveFormat(format)});
                controls.append(item.id);
                continue;
            }
            // Only text and control items change style. Other kinds, such as pictures and list
            // markers, keep theirs.
            if (item.kind != RvItemKind::Text)
                continue;
            format.setProperty(rvprop::StyleNo, styleNo);
            // A text item that lies wholly inside the range is restyled in place and keeps its id.
            if (s <= item.position && e >= item.position + item.length) {
                changes.append({item.position, item.length, deriveFormat(format)});
                continue;
            }
            // Part of an item: the restyled part and what follows it become items of their own.
            const qint64 restyledId = newId();
            m_known.insert(restyledId);
            // Example: a text item at 10 with length 8, restyled over s=12 and e=15. The part
            // 12..15 gets a new id and the new style. The part 15..18 gets another new id and its
            // old format. The part 10..12 is untouched and keeps the original id.
            changes.append({s, e - s, deriveFormat(splitFormat(format, restyledId))});
            if (e < item.position + item.length) {
                const qint64 restId = newId();
                m_known.insert(restId);
                changes.append({e, item.position + item.length - e,
                                splitFormat(formatAtPosition(m_doc, item.position + item.length - 1), restId)});
            }
        }
    }
    // InternalEdit marks everything in this scope as the model's own edits. The single edit block
    // makes all the text changes undo together.
    InternalEdit guard(this);
    QTextCursor cursor(m_doc);
    cursor.beginEditBlock();
    for (const Change &change : changes)
        setRange(change.start, change.length, change.format);
    for (qsizetype i = 0; i < owners.size(); ++i)
        owners.at(i)->SetItemsStyle(dataOf(ownedItems.at(i)), styleNo);
    cursor.endEditBlock();
    // Controls are told to measure again only after the edit block has closed.
    for (qint64 id : controls)
        if (IRvHostedControl *control = hostedControl(id))
            control->message(RV_MSG_MEASURE_AGAIN, id);
}

// Runs edit on each block that overlaps the range, inside one InternalEdit and one edit block, so
// a change over a range undoes as one step. With from == to, only the block holding that position
// is edited.
void RvDocument::editBlocks(int from, int to, const std::function<void(const QTextBlock &)> &edit)
{
    if (to < from)
        std::swap(from, to);
    InternalEdit guard(this);
    QTextCursor cursor(m_doc);
    cursor.beginEditBlock();
    for (QTextBlock block = m_doc->findBlock(from); block.isValid() && block.position() <= to; block = block.next())
        edit(block);
    cursor.endEditBlock();
}

// Sets the paragraph style number on every block in the range. The format then passes through
// deriveBlockFormat before it is written.
void RvDocument::applyParaStyle(int from, int to, int paraNo)
{
    editBlocks(from, to, [&](const QTextBlock &block) {
        QTextBlockFormat format = block.blockFormat();
        format.setProperty(rvprop::ParaNo, paraNo);
        QTextCursor(block).setBlockFormat(deriveBlockFormat(block, format));
    });
}

// Writes the block's current format back through deriveBlockFormat. Callers use it after a block's
// list marker has changed or been removed.
void RvDocument::updateListBlock(const QTextBlock &block)
{
    InternalEdit guard(this);
    QTextCursor(block).setBlockFormat(deriveBlockFormat(block, block.blockFormat()));
}

// For each block in the range, an existing marker takes the new list, plus the new level when
// level >= 0. A block without a marker gets a new one at its start. All of it happens in one undo
// group.
void RvDocument::applyListStyle(int from, int to, int list, int level)
{
    if (to < from)
        std::swap(from, to);
    QList<int> starts;
    for (QTextBlock block = m_doc->findBlock(from); block.isValid() && block.position() <= to; block = block.next())
        starts.append(block.position());
    beginUndoGroup();
    // From the end, so that inserted markers do not move the positions still to visit.
    for (auto it = starts.crbegin(); it != starts.crend(); ++it) {
        const QTextBlock block = m_doc->findBlock(*it);
        RvItem marker;
        if (blockHasMarker(block, &marker)) {
            InternalEdit guard(this);
            QTextCharFormat format = contentFormat(marker);
            format.setProperty(rvprop::ListNo, list);
            if (level >= 0)
                format.setProperty(rvprop::ListLevel, level);
            setRange(marker.position, marker.length, format);
            updateListBlock(block);
            continue;
        }
        RvNewItem item = newItem(RvItemKind::ListMarker);
        item.listNo = list;
        item.listLevel = qMax(0, level);
        item.continuesLine = true;
        // block.length() counts the paragraph separator, so a length of 1 means an empty
        // paragraph. The marker then takes the default style instead of the style of the first
        // character.
        item.styleNo = block.length() > 1 ? formatAtPosition(m_doc, block.position()).intProperty(rvprop::StyleNo)
                                          : m_options.DefaultStyleNo;
        insertItem(block.position(), item, RvInsertMode::Direct);
    }
    endUndoGroup();
}

// Removes the list marker of each block in the range, from the last block back so that earlier
// starts stay valid. After each removal the block's format is rebuilt. All of it happens in one
// edit block.
void RvDocument::removeLists(int from, int to)
{
    if (to < from)
        std::swap(from, to);
    QList<int> starts;
    for (QTextBlock block = m_doc->findBlock(from); block.isValid() && block.position() <= to; block = block.next())
        starts.append(block.position());
    InternalEdit guard(this);
    QTextCursor cursor(m_doc);
    cursor.beginEditBlock();
    for (auto it = starts.crbegin(); it != starts.crend(); ++it) {
        const QTextBlock block = m_doc->findBlock(*it);
        RvItem marker;
        if (!blockHasMarker(block, &marker))
            continue;
        QTextCursor markerCursor(m_doc);
        markerCursor.setPosition(marker.position);
        markerCursor.setPosition(marker.position + marker.length, QTextCursor::KeepAnchor);
        markerCursor.removeSelectedText();
        // The block is looked up again from its start position once the marker text has been
        // removed.
        updateListBlock(m_doc->findBlock(*it));
    }
    cursor.endEditBlock();
}

// A level that would leave the range is ignored for that block. For example, with a list style of
// 3 levels, level 2 plus 1 gives 3 and is skipped, and level 0 minus 1 gives -1 and is skipped. A
// list with no style counts as one level, so only level 0 is allowed there.
void RvDocument::changeListLevel(int from, int to, int delta)
{
    editBlocks(from, to, [&](const QTextBlock &block) {
        RvItem marker;
        if (!blockHasMarker(block, &marker))
            return;
        QTextCharFormat format = contentFormat(marker);
        const int list = format.intProperty(rvprop::ListNo);
        const int levels = m_sheet.hasListStyle(list) ? int(m_sheet.ListStyles.at(list).Levels.size()) : 1;
        const int level = format.intProperty(rvprop::ListLevel) + delta;
        if (level < 0 || level >= qMax(1, levels))
            return;
        format.setProperty(rvprop::ListLevel, level);
        setRange(marker.position, marker.length, format);
        updateListBlock(block);
    });
}

// The position is clamped to [0, characterCount-1], so a 20-character document allows 0 to 19. The
// item being cut is read before the break goes in.
void RvDocument::splitParagraph(int position)
{
    position = qBound(0, position, m_doc->characterCount() - 1);
    const RvItem cut = itemAt(position);
    InternalEdit guard(this);
    QTextCursor cursor(m_doc);
    cursor.beginEditBlock();
    cursor.setPosition(position);
    QTextBlockFormat format = cursor.blockFormat();
    // The new paragraph copies the block format without a page break.
    format.setProperty(rvprop::PageBreak, false);
    format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    cursor.insertBlock(format, cursor.block().charFormat());
    // When the break falls inside a text item, the part after it moves one character on and gets a
    // new id. Example: an item at 5 with length 6, split at 8. The new part starts at 9 with
    // length 5+6-8 = 3.
    if (cut.isValid() && cut.kind == RvItemKind::Text && cut.position < position) {
        const qint64 id = newId();
        m_known.insert(id);
        const int start = position + 1;
        setRange(start, cut.position + cut.length - position, splitFormat(formatAtPosition(m_doc, start), id));
    }
    cursor.endEditBlock();
}

// Because from and to are the same, only the block holding the position is edited.
void RvDocument::setPageBreakBefore(int position, bool pageBreak)
{
    editBlocks(position, position, [&](const QTextBlock &block) {
        QTextBlockFormat format = block.blockFormat();
        format.setProperty(rvprop::PageBreak, pageBreak);
        QTextCursor(block).setBlockFormat(deriveBlockFormat(block, format));
    });
}

// ---- checkpoints ----

void RvDocument::setCheckpoint(qint64 id, const QString &name, int tag)
{
    // A checkpoint is stored as three character format properties on the item: a flag, a name and
    // a tag.
    changeItemFormat(id, {}, [&](QTextCharFormat &format) {
        format.setProperty(rvprop::HasCheckpoint, true);
        format.setProperty(rvprop::CheckpointName, name);
        format.setProperty(rvprop::CheckpointTag, tag);
    });
}

void RvDocument::removeCheckpoint(qint64 id)
{
    // Clears all three checkpoint properties together.
    changeItemFormat(id, {}, [](QTextCharFormat &format) {
        format.clearProperty(rvprop::HasCheckpoint);
        format.clearProperty(rvprop::CheckpointName);
        format.clearProperty(rvprop::CheckpointTag);
    });
}

// Returns the checkpoints in walk order. Each entry keeps the container that the walk reported for
// its item, and returning true continues the walk.
QList<RvCheckpointEntry> RvDocument::listCheckpoints(const RvData &data) const
{
    QList<RvCheckpointEntry> out;
    rvWalkItems(data, RvWalk::Forwards, [&](const RvData &container, const RvItem &item) {
        if (const auto cp = checkpoint(item))
            out.append({container, item, *cp});
        return true;
    });
    return out;
}

// Returns the first checkpoint with the name in forward order from the root. Later checkpoints
// with the same name are not reached.
std::optional<RvCheckpointEntry> RvDocument::findCheckpoint(const QString &name) const
{
    for (const RvCheckpointEntry &entry : listCheckpoints(root()))
        if (entry.checkpoint.name == name)
            return entry;
    return std::nullopt;
}

// ---- tables ----

void RvDocument::insertRows(QTextTable *table, int row, int count)
{
    // A null table or a count <= 0 does nothing. The row property list gets count default entries
    // at row, clamped to the list size. For example, row 2 with count 3 inserts three defaults at
    // index 2, so the list stays aligned with the table rows.
    if (!table || count <= 0)
        return;
    InternalEdit guard(this);
    QList<RvRowProps> rows = rvtable::rowProps(table);
    QTextCursor cursor(m_doc);
    cursor.beginEditBlock();
    table->insertRows(row, count);
    for (int i = 0; i < count; ++i)
        rows.insert(qBound(0, row, int(rows.size())), RvRowProps{});
    rvtable::setRowProps(table, rows);
    cursor.endEditBlock();
}

void RvDocument::deleteRows(QTextTable *table, int row, int count)
{
    // An out-of-range start row does nothing, and the count is trimmed. With 5 rows, row 3 and
    // count 10 gives 2. The row properties are removed and stored before the rows go. Owned items
    // are rescanned only when any exist.
    if (!table || count <= 0 || row < 0 || row >= table->rows())
        return;
    count = qMin(count, table->rows() - row);
    InternalEdit guard(this);
    QList<RvRowProps> rows = rvtable::rowProps(table);
    QTextCursor cursor(m_doc);
    cursor.beginEditBlock();
    rows.remove(row, count);
    rvtable::setRowProps(table, rows);
    table->removeRows(row, count);
    cursor.endEditBlock();
    if (m_ownedCount > 0)
        rescanOwned();
}

// The table, row and cell setters run under InternalEdit so that the writes count as the model's
// own edits.
void RvDocument::setTableProps(QTextTable *table, const RvTableProps &props)
{
    InternalEdit guard(this);
    rvtable::setTableProps(table, props);
}

void RvDocument::setRowProps(QTextTable *table, int row, const RvRowProps &props)
{
    InternalEdit guard(this);
    rvtable::setRowProps(table, row, props);
}

void RvDocument::setCellProps(QTextTable *table, int row, int column, const RvCellProps &props)
{
    InternalEdit guard(this);
    QTextTableCell cell = table->cellAt(row, column);
    // A position outside the table gives an invalid cell and nothing is set.
    if (cell.isValid())
        rvtable::setCellProps(cell, props);
}

void RvDocument::setCellColor(QTextTable *table, int row, int column, const QColor &color)
{
    // Reads the cell's current properties and changes only the color.
    const QTextTableCell cell = table->cellAt(row, column);
    if (!cell.isValid())
        return;
    RvCellProps props = rvtable::cellProps(cell);
    props.Color = color;
    setCellProps(table, row, column, props);
}

// ---- layout ----

void RvDocument::reformat(const RvData &data)
{
    // When layout is not suspended and there is no page size, the text width is reset to -1 before
    // the layout.
    if (m_layoutSuspended == 0 && m_doc->pageSize().isNull())
        m_doc->setTextWidth(-1);
    // A whole document is only marked dirty between a suspend and a resume. A cell has just its
    // range marked dirty, and documentSize() is called so that range is laid out at once.
    if (!data.isCell()) {
        // Laying out a large document at once takes seconds: the layout starts over lazily instead.
        suspendLayout();
        m_doc->markContentsDirty(0, m_doc->characterCount());
        resumeLayout();
        return;
    }
    const QTextTableCell cell = data.table()->cellAt(data.row(), data.column());
    const int from = cell.firstPosition();
    m_doc->markContentsDirty(from, cell.lastPosition() - from);
    m_doc->documentLayout()->documentSize();
}

// Calls nest by counting. Only the outermost call saves the page size and clears it.
void RvDocument::suspendLayout()
{
    if (m_layoutSuspended++ > 0)
        return;
    // Without a page size the text layout only drops the layouts of changed blocks.
    m_suspendedPageSize = m_doc->pageSize();
    if (!m_suspendedPageSize.isNull())
        m_doc->setPageSize(QSizeF(0, 0));
}

// A resume without a matching suspend does nothing. Only the last resume can give the page size
// back.
void RvDocument::resumeLayout()
{
    if (m_layoutSuspended == 0 || --m_layoutSuspended > 0)
        return;
    // Giving the page size back makes the layout start over from the top, lazily (a page size set
    // meanwhile, by a view that was resized, has done so already).
    if (!m_suspendedPageSize.isNull() && m_doc->pageSize().isNull())
        m_doc->setPageSize(m_suspendedPageSize);
}

void RvDocument::reformatAll()
{
    reformat(root());
}

// Puts list in as the placeholder list and returns the list that was there. insertRvXml uses this
// to give a fragment an empty list and to take back what the fragment created.
QList<QObject *> RvDocument::swapPlaceholders(QList<QObject *> list)
{
    std::swap(list, m_placeholders);
    return list;
}
