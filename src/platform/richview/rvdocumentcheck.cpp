// RvDocument: keeping the item layer sound after edits made on the text document directly, and
// telling owners of items that came back.

#include "platform/richview/iqelrvitemowner.h"
#include "platform/richview/rvdocumentinternal.h"

#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// ---- checking edits made outside the model ----

void RvDocument::onUndoCommandAdded()
{
    if (m_internal == 0)
        m_userEdit = true;
}

void RvDocument::markInserted(int from, int to, qint64 since)
{
    m_inserted = InsertedMark{from, to, since, m_lastId, m_doc->characterCount(), m_doc->revision()};
}

void RvDocument::onContentsChange(int position, int removed, int added)
{
    // An item not at the place it was seen may be anywhere now.
    m_itemPlaces.walked = false;
    if (m_internal > 0) {
        m_inserted = {};
        return;
    }
    const bool userEdit = m_userEdit;
    m_userEdit = false;
    if (userEdit && added > 0)
        normalize(position, position + added);
    m_inserted = {};
    if (m_ownedCount > 0) {
        if (removed == 0)
            rescanOwned(position, position + added);
        else
            rescanOwned();
    }
}

// Keeps the item layer sound after an edit on [from, to): text without an id or with an id that
// is already used elsewhere becomes an item of its own, text typed at the boundary of an item with
// an owner, checkpoint or (non-link) tag does not join it, and a line break inside an item starts
// a new item.
void RvDocument::normalize(int from, int to)
{
    struct Fix {
        int start;
        int length;
        QTextCharFormat format;
        qint64 copyPictureFrom;
    };
    QList<Fix> fixes;
    QSet<qint64> seen;
    auto identity = [this](const QTextCharFormat &f, qint64 id) {
        if (m_extra.value(id).owner || f.boolProperty(rvprop::HasCheckpoint))
            return true;
        return !f.stringProperty(rvprop::Tag).isEmpty() &&
               (f.objectType() != QTextFormat::NoObject || !styleFormat(f.intProperty(rvprop::StyleNo)).isAnchor());
    };
    auto fresh = [this](const QTextCharFormat &old) {
        const qint64 id = newId();
        m_known.insert(id);
        return splitFormat(old, id);
    };
    // A run that lies wholly inside the edit and whose id also occurs outside it is a copy. Where each
    // id lies is found in one walk over the document, the first time it is asked (a run is all of its
    // id within its paragraph, so another place of the id lies before or after the run).
    QHash<qint64, QPair<int, int>> extents;
    bool extentsKnown = false;
    auto usedElsewhere = [&](qint64 id, int start, int end) {
        if (!extentsKnown) {
            extentsKnown = true;
            for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fr = it.fragment();
                    const qint64 fid = fr.charFormat().property(rvprop::ItemId).toLongLong();
                    auto found = extents.find(fid);
                    if (found == extents.end())
                        extents.insert(fid, {fr.position(), fr.position() + fr.length()});
                    else
                        *found = {qMin(found->first, fr.position()), qMax(found->second, fr.position() + fr.length())};
                }
        }
        const auto found = extents.constFind(id);
        return found != extents.constEnd() && (found->first < start || found->second > end);
    };
    // Content the model has just put in whole (see markInserted), in this same edit: the paragraphs
    // strictly inside it hold only its new items, each whole and in one place, so nothing there needs
    // mending and its items are used nowhere else.
    QTextBlock innerFirst;
    QTextBlock innerEnd;
    qint64 madeAfter = 0;
    qint64 madeUpTo = 0;
    if (m_inserted.revision == m_doc->revision() && m_inserted.lastId == m_lastId &&
        m_inserted.characters == m_doc->characterCount() && m_inserted.from >= from && m_inserted.to <= to &&
        m_inserted.from <= m_inserted.to) {
        madeAfter = m_inserted.since;
        madeUpTo = m_inserted.lastId;
        innerFirst = m_doc->findBlock(m_inserted.from).next();
        innerEnd = m_doc->findBlock(m_inserted.to);
        if (!innerFirst.isValid() || !innerEnd.isValid() || innerFirst.position() >= innerEnd.position())
            innerFirst = innerEnd = QTextBlock();
    }
    m_inserted = {};
    const auto made = [&](qint64 id) { return id > madeAfter && id <= madeUpTo; };
    const QTextBlock stop = m_doc->findBlock(to).next().isValid() ? m_doc->findBlock(to).next().next() : QTextBlock();
    for (QTextBlock block = m_doc->findBlock(from); block.isValid() && block != stop; block = block.next()) {
        if (innerFirst.isValid() && block == innerFirst)
            block = innerEnd;
        const QString text = block.text();
        const int blockStart = block.position(); // a search of the document each time it is asked
        // The runs come in order: the fragment of each is found from the one before, not from the
        // start of the paragraph.
        QTextBlock::iterator at = block.begin();
        const auto formatOf = [&](int position) {
            while (!at.atEnd() && !at.fragment().contains(position))
                ++at;
            return at.atEnd() ? formatAtPosition(m_doc, position) : at.fragment().charFormat();
        };
        for (const RvItem &run : RvData::blockItems(block)) {
            const int s = run.position;
            const int e = run.position + run.length;
            const QTextCharFormat format = formatOf(s);
            if (run.id == 0 || !m_known.contains(run.id)) {
                QTextCharFormat f = format;
                if (!f.hasProperty(rvprop::StyleNo))
                    f.setProperty(rvprop::StyleNo, m_options.DefaultStyleNo);
                fixes.append({s, run.length, deriveFormat(fresh(f)), 0});
                continue;
            }
            if (seen.contains(run.id)) {
                fixes.append({s, run.length, fresh(format), run.id});
                continue;
            }
            seen.insert(run.id);
            const int o0 = qMax(s, from);
            const int o1 = qMin(e, to);
            if (o0 < o1) {
                if (o0 == s && o1 == e) {
                    if (!made(run.id) && usedElsewhere(run.id, s, e))
                        fixes.append({s, run.length, fresh(format), run.id});
                } else if ((o1 == e || o0 == s) && identity(format, run.id)) {
                    fixes.append({o0, o1 - o0, fresh(format), run.id});
                }
            }
            // An object item is one object character (after an optional line break).
            if (format.objectType() != QTextFormat::NoObject) {
                const int content = text.at(s - blockStart) == kLineBreakChar ? s + 1 : s;
                for (int i = content + 1; i < e; ++i) {
                    if (text.at(i - blockStart) == kLineBreakChar)
                        continue;
                    const int start =
                        text.at(i - 1 - blockStart) == kLineBreakChar && i - 1 > content ? i - 1 : i;
                    fixes.append({start, i - start + 1, fresh(format), run.id});
                }
                continue;
            }
            // A line break inside the run starts a new item.
            for (int i = s + 1; i < e; ++i)
                if (text.at(i - blockStart) == kLineBreakChar) {
                    int j = i + 1;
                    while (j < e && text.at(j - blockStart) != kLineBreakChar)
                        ++j;
                    fixes.append({i, j - i, fresh(format), run.id});
                    i = j - 1;
                }
        }
    }
    if (fixes.isEmpty())
        return;
    InternalEdit guard(this);
    QTextCursor cursor(m_doc);
    cursor.joinPreviousEditBlock();
    for (const Fix &fix : fixes) {
        setRange(fix.start, fix.length, fix.format);
        if (fix.copyPictureFrom && m_pictures.contains(fix.copyPictureFrom))
            m_pictures.insert(fix.format.property(rvprop::ItemId).toLongLong(), m_pictures.value(fix.copyPictureFrom));
    }
    cursor.endEditBlock();
}

// Pure insertions (typing) cannot take owned items away: only the inserted range can hold
// owned items that appear.
void RvDocument::rescanOwned(int from, int to)
{
    QList<RvItem> appeared;
    for (QTextBlock block = m_doc->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() >= to || fragment.position() + fragment.length() <= from)
                continue;
            const qint64 id = fragment.charFormat().property(rvprop::ItemId).toLongLong();
            if (!id || m_ownedPresent.contains(id) || !m_extra.value(id).owner)
                continue;
            m_ownedPresent.insert(id);
            appeared.append(findItem(id));
        }
    }
    for (const RvItem &item : appeared)
        if (item.isValid())
            if (IQELRVItemOwner *itemOwner = owner(item))
                itemOwner->AttachItem(item, dataOf(item));
}

void RvDocument::rescanOwned()
{
    QSet<qint64> present;
    QList<RvItem> appeared;
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const qint64 id = it.fragment().charFormat().property(rvprop::ItemId).toLongLong();
            if (!id || present.contains(id) || !m_extra.value(id).owner)
                continue;
            present.insert(id);
            if (!m_ownedPresent.contains(id))
                appeared.append(findItem(id));
        }
    }
    m_ownedPresent = present;
    for (const RvItem &item : appeared)
        if (item.isValid())
            if (IQELRVItemOwner *itemOwner = owner(item))
                itemOwner->AttachItem(item, dataOf(item));
}
