// RvEdit: options, item queries, the undo kinds, item events, keys and the editing operations.

#include "platform/richview/rvedit.h"

#include "platform/richview/iqelrvitemowner.h"
#include "platform/richview/rvdocumentinternal.h"
#include "platform/richview/rvxml.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

// One editing operation: an undo step of one kind (nested operations join the outermost one). The
// item events are worked out when the outermost one ends.
class RvEdit::Operation {
public:
    // Only the outermost operation sets the kind, name and pushed flag. Nested ones only open
    // another edit block. onUndoCommandAdded reads m_opPushed to push at most one step per
    // operation. A joined operation starts as pushed, so its typing merges into the last step.
    Operation(RvEdit *editor, RvUndoKind kind, const QString &name = {}, bool join = false)
        : m_editor(editor), m_cursor(editor->qdoc())
    {
        if (m_editor->m_opDepth++ == 0) {
            m_editor->m_opKind = kind;
            m_editor->m_opName = name;
            // A joined block reports itself again when it ends; it is no new step.
            m_editor->m_opPushed = join;
        }
        if (join)
            m_cursor.joinPreviousEditBlock();
        else
            m_cursor.beginEditBlock();
        editor->rvDocument()->noteEdit();
    }
    // When the outermost operation closes, syncItems works out the item events and
    // undoStateChanged is emitted once.
    ~Operation()
    {
        m_editor->rvDocument()->noteEdit();
        m_cursor.endEditBlock();
        if (--m_editor->m_opDepth == 0) {
            m_editor->syncItems();
            emit m_editor->undoStateChanged();
        }
    }
    Operation(const Operation &) = delete;
    Operation &operator=(const Operation &) = delete;

private:
    RvEdit *m_editor;
    QTextCursor m_cursor;
};

// The editor starts editable, without drops and with a custom context menu. Both caret moves and
// selection changes go to onCursorMoved, which applies the selection and caret-stop rules.
RvEdit::RvEdit(QWidget *parent) : RvView(parent)
{
    setEditorReadOnly(false);
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setOptions(m_options);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RvEdit::onCursorMoved);
    connect(this, &QTextEdit::selectionChanged, this, &RvEdit::onCursorMoved);
    // RTF pastes through the rich-text reader unless the host sets another.
    m_rtfReader = [](RvEdit *editor, const QByteArray &data) {
        RvRtfReader reader;
        reader.allowPictures = editor->options().rtfPictures;
        QTextCursor cursor = editor->textCursor();
        const int end = reader.read(*editor->rvDocument(), cursor.position(), data);
        for (const QString &warning : reader.warnings())
            editor->notePasteLeftOut(warning);
        if (end < 0) {
            editor->notePasteLeftOut(tr("Текст RTF не вставлен: %1").arg(reader.error()));
            return false;
        }
        cursor.setPosition(end);
        editor->setTextCursor(cursor);
        return true;
    };
}

RvEdit::~RvEdit() = default;

QTextDocument *RvEdit::qdoc() const
{
    return rvDocument() ? rvDocument()->textDocument() : nullptr;
}

// Before the view switches, the old document's connections go, both step lists are dropped
// (reporting their parked items as destroyed), and the known item set is cleared.
void RvEdit::setRvDocument(RvDocument *document)
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    dropSteps(m_undo);
    dropSteps(m_redo);
    m_present.clear();
    RvView::setRvDocument(document);
    if (!document)
        return;
    setEditorReadOnly(isReadOnly()); // the view's interaction flags follow the mode
    QTextDocument *doc = document->textDocument();
    if (doc->pageSize().isNull())
        document->reformatAll(); // the document reports its changes only once it has a layout
    m_connections << connect(doc, &QTextDocument::undoCommandAdded, this, &RvEdit::onUndoCommandAdded)
                  << connect(doc, &QTextDocument::contentsChange, this, &RvEdit::onContentsChange)
                  << connect(doc, &QTextDocument::undoAvailable, this, &RvEdit::onUndoAvailable)
                  << connect(doc, &QTextDocument::redoAvailable, this, &RvEdit::onRedoAvailable)
                  << connect(doc, &QTextDocument::modificationChanged, this, [this](bool modified) {
                         // The text as saved (or opened) is the one the steps now in the undo list lead to.
                         if (!modified && !m_undoRedo)
                             m_cleanSteps = int(m_undo.size());
                     });
    // m_cleanSteps is the count of undo steps that leads back to the saved text, or -1 when no
    // count does. A document that arrives modified has no reachable saved state.
    m_cleanSteps = doc->isModified() ? -1 : 0;
    // m_present holds the ids of the items now in the document, which syncItems compares against.
    m_present = scanItems();
    m_lastCaret = textCursor().position();
}

// Stores the options and hands each flag to the view.
void RvEdit::setOptions(const RvEditOptions &options)
{
    m_options = options;
    setCtrlJump(options.ctrlJumps);
    setTabChangesFocus(!options.wantTabs);
    setReadOnlyCaretShown(!options.hideReadOnlyCaret);
    setShowCheckpointsAndBreaks(options.showCheckpoints, options.showPageBreaks);
}

// Read-only still allows selecting with the mouse and the keyboard.
void RvEdit::setEditorReadOnly(bool readOnly)
{
    setReadOnly(readOnly);
    if (readOnly)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    else
        setTextInteractionFlags(Qt::TextEditorInteraction);
    viewport()->update();
}

// Always returns false, so callers can return refuse(...) directly. It beeps only when asked, and
// emits editRefused every time.
bool RvEdit::refuse(bool beep)
{
    if (beep)
        QApplication::beep();
    emit editRefused();
    return false;
}

// ---- item queries ----

bool RvEdit::queryItem(const RvItem &item, int query) const
{
    // False when no query callback is set, the item is invalid, or its id is 0.
    return m_itemQuery && item.isValid() && item.id != 0 && m_itemQuery(item, query);
}

bool RvEdit::queryItemStyle(const RvItem &item, int query) const
{
    return m_itemStyleQuery && item.isValid() && item.id != 0 && m_itemStyleQuery(item, query);
}

// Grows an owned item's range over its neighbours in the same paragraph that have the same owner,
// in both directions, until a different owner appears. Example: items A(0,3), B(3,2) and C(5,4),
// where B and C share an owner and A has none. unitRange(C) is 3..9. Tables and unowned items
// return their own range.
QPair<int, int> RvEdit::unitRange(const RvItem &item) const
{
    int start = item.position;
    int end = item.position + item.length;
    IQELRVItemOwner *itemOwner = rvDocument() ? rvDocument()->owner(item) : nullptr;
    if (!itemOwner || item.kind == RvItemKind::Table)
        return {start, end};
    // The owner's items next to this one in its paragraph.
    const QList<RvItem> runs = RvData::blockItems(qdoc()->findBlock(item.position));
    const qsizetype at = runs.indexOf(item);
    if (at < 0)
        return {start, end};
    for (qsizetype i = at - 1; i >= 0 && rvDocument()->owner(runs.at(i)) == itemOwner; --i)
        start = runs.at(i).position;
    for (qsizetype i = at + 1; i < runs.size() && rvDocument()->owner(runs.at(i)) == itemOwner; ++i)
        end = runs.at(i).position + runs.at(i).length;
    return {start, end};
}

// A range grown so that units whose items answer the query are either whole or not in it.
QPair<int, int> RvEdit::grownRange(int from, int to, int query) const
{
    // Only the first and last characters are checked, since a unit wholly inside needs no growing.
    // Example: with a unit 3..9 answering the query, the range 4..6 becomes 3..9.
    if (from >= to)
        return {from, to};
    const RvItem first = rvDocument()->itemAt(from);
    if (queryItem(first, query))
        from = qMin(from, unitRange(first).first);
    const RvItem last = rvDocument()->itemAt(to - 1);
    if (queryItem(last, query))
        to = qMax(to, unitRange(last).second);
    return {from, to};
}

// Finds protected items in two passes. The first checks the items overlapping [from,to) in the
// blocks touched. The second walks the whole model for tables, which count only when they lie
// wholly inside the range. The walk stops at the first hit by returning false.
bool RvEdit::touchesProtected(int from, int to) const
{
    if (!m_itemQuery || from >= to)
        return false;
    QTextDocument *doc = qdoc();
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() < to; block = block.next())
        for (const RvItem &item : RvData::blockItems(block))
            if (item.position < to && item.position + item.length > from && queryItem(item, rvqProtected))
                return true;
    bool hit = false;
    rvWalkItems(rvDocument()->root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind == RvItemKind::Table && item.position >= from && item.position + item.length <= to &&
            queryItem(item, rvqProtected))
            hit = true;
        return !hit;
    });
    return hit;
}

// True when text put at the position would land inside a unit that refuses it (or inside a
// protected item).
bool RvEdit::insideNoInsertUnit(int position) const
{
    // A protected item refuses text strictly inside it, but not at its own start. A no-insert unit
    // refuses any position past its first. With a unit 3..9, position 3 is allowed and 5 is
    // refused.
    const RvItem item = rvDocument()->itemAt(position);
    if (!item.isValid())
        return false;
    if (queryItem(item, rvqProtected) && item.position < position)
        return true;
    return queryItem(item, rvqNoInsert) && unitRange(item).first < position;
}

// ---- undo kinds ----

RvUndoKind RvEdit::nextUndoKind() const
{
    // None when the text document has nothing to undo. Change when it has a command but no step is
    // recorded, for example after the step list was dropped.
    if (!qdoc() || !qdoc()->isUndoAvailable())
        return RvUndoKind::None;
    return m_undo.isEmpty() ? RvUndoKind::Change : m_undo.last().kind;
}

RvUndoKind RvEdit::nextRedoKind() const
{
    if (!qdoc() || !qdoc()->isRedoAvailable())
        return RvUndoKind::None;
    return m_redo.isEmpty() ? RvUndoKind::Change : m_redo.last().kind;
}

QString RvEdit::nextUndoName() const
{
    // Only Custom steps carry a name.
    return nextUndoKind() == RvUndoKind::Custom ? m_undo.last().name : QString();
}

QString RvEdit::nextRedoName() const
{
    return nextRedoKind() == RvUndoKind::Custom ? m_redo.last().name : QString();
}

QList<RvUndoKind> RvEdit::undoKinds() const
{
    QList<RvUndoKind> out;
    for (const UndoStep &step : m_undo)
        out.append(step.kind);
    return out;
}

void RvEdit::undo()
{
    stepHistory(false);
}

void RvEdit::redo()
{
    stepHistory(true);
}

// One step back or forth: the step's kind moves to the other list with it.
void RvEdit::stepHistory(bool forward)
{
    // The step's record moves to the other list before the text document undoes or redoes.
    // syncItems then parks gone items in the step that can bring them back. When the source list
    // is empty, a Change record is made so that the lists keep pace with the text document's
    // stacks.
    if (!qdoc() || isReadOnly() || !(forward ? qdoc()->isRedoAvailable() : qdoc()->isUndoAvailable()))
        return;
    QList<UndoStep> &from = forward ? m_redo : m_undo;
    QList<UndoStep> &to = forward ? m_undo : m_redo;
    to.append(from.isEmpty() ? UndoStep{RvUndoKind::Change, {}, {}} : from.takeLast());
    // m_undoRedo is 1 while undoing and 2 while redoing. Meanwhile onUndoCommandAdded,
    // onUndoAvailable, onRedoAvailable and the modification handler ignore the text document's
    // signals, and onContentsChange only asks for a full scan.
    m_undoRedo = forward ? 2 : 1;
    m_fullScan = true;
    if (forward)
        qdoc()->redo();
    else
        qdoc()->undo();
    syncItems();
    m_undoRedo = 0;
    m_typingJoinable = false;
    // Back at the steps of the text as saved, the text is unchanged; anywhere else it is changed (the
    // text document's own count also counts changes that are no steps of the user, such as the
    // refresh of a placeholder's value).
    qdoc()->setModified(int(m_undo.size()) != m_cleanSteps);
    emit undoStateChanged();
}

// Opens a group the way Operation does, without an edit block of its own. Nested calls join the
// outermost one. endUndoGroup ignores a call without a matching begin, and the closing full scan
// covers whatever the group changed.
void RvEdit::beginUndoGroup(RvUndoKind kind, const QString &name)
{
    if (!qdoc())
        return;
    if (m_opDepth++ == 0) {
        m_opKind = kind;
        m_opName = name;
        m_opPushed = false;
    }
    rvDocument()->beginUndoGroup();
}

void RvEdit::endUndoGroup()
{
    if (!qdoc() || m_opDepth == 0)
        return;
    rvDocument()->endUndoGroup();
    if (--m_opDepth == 0) {
        m_fullScan = true;
        syncItems();
        emit undoStateChanged();
    }
}

// After clearing, the saved state is reachable only at zero steps, and only if the document is
// unmodified.
void RvEdit::clearUndo()
{
    if (qdoc())
        qdoc()->clearUndoRedoStacks();
    dropSteps(m_undo);
    dropSteps(m_redo);
    m_cleanSteps = qdoc() && !qdoc()->isModified() ? 0 : -1;
    emit undoStateChanged();
}

// Marks the text changed without a step that leads back to the saved state.
void RvEdit::setChangedWithoutStep()
{
    if (!qdoc())
        return;
    m_cleanSteps = -1;
    qdoc()->setModified(true);
    emit undoStateChanged();
}

// The clear runs with signals blocked, so no undo command or contents change reaches the handlers.
// Every item that was known is then reported destroyed.
void RvEdit::clearDocument()
{
    if (!qdoc())
        return;
    {
        const QSignalBlocker blocker(qdoc());
        qdoc()->clear();
    }
    dropSteps(m_undo);
    dropSteps(m_redo);
    m_cleanSteps = qdoc()->isModified() ? -1 : 0;
    const QSet<qint64> gone = m_present;
    m_present.clear();
    for (qint64 id : gone)
        emit itemDestroyed(id);
    emit undoStateChanged();
}

// Example: saved at 3 steps, undo to 1, then a new step makes 3 > 1 true, so m_cleanSteps becomes
// -1. The redo steps are dropped together with their parked items. typeText sets joining back on
// after its own step.
void RvEdit::pushStep(RvUndoKind kind, const QString &name)
{
    // A new step after undoing past the saved text: that text can no longer be reached.
    if (m_cleanSteps > int(m_undo.size()))
        m_cleanSteps = -1;
    dropSteps(m_redo);
    m_undo.append(UndoStep{kind, name, {}});
    m_typingJoinable = false;
}

// Steps that can no longer be reached: the items only they could bring back are destroyed.
void RvEdit::dropSteps(QList<UndoStep> &steps)
{
    // The parked ids are gathered and the list is cleared before any itemDestroyed is emitted.
    QList<qint64> destroyed;
    for (const UndoStep &step : std::as_const(steps))
        destroyed.append(step.parked.values());
    steps.clear();
    for (qint64 id : destroyed)
        emit itemDestroyed(id);
}

// Called when the text document records a new undo command. It is ignored during undo and redo.
// Inside an operation, only the first command pushes a step, with the operation's kind and name.
void RvEdit::onUndoCommandAdded()
{
    if (m_undoRedo)
        return;
    if (m_opDepth > 0) {
        if (m_opPushed)
            return;
        m_opPushed = true;
        pushStep(m_opKind, m_opName);
        return;
    }
    // An edit made on the model directly.
    pushStep(RvUndoKind::Change, {});
}

// When the undo stack empties outside undo and redo, its records go too. A saved state that was
// reachable only through some of those steps is lost. A clean count of 0 stays valid.
void RvEdit::onUndoAvailable(bool available)
{
    if (!available && !m_undoRedo) {
        if (m_cleanSteps > 0)
            m_cleanSteps = -1;
        dropSteps(m_undo);
    }
}

void RvEdit::onRedoAvailable(bool available)
{
    if (!available && !m_undoRedo)
        dropSteps(m_redo);
}

// ---- item events ----

QSet<qint64> RvEdit::scanItems() const
{
    // Ids come from the ItemId property of every fragment in every block. Table ids come from a
    // recursive walk of the frame tree. An id of 0 means no id and is not collected.
    QSet<qint64> ids;
    QTextDocument *doc = qdoc();
    if (!doc)
        return ids;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const qint64 id = it.fragment().charFormat().property(rvprop::ItemId).toLongLong())
                ids.insert(id);
    std::function<void(QTextFrame *)> frames = [&](QTextFrame *frame) {
        for (QTextFrame *child : frame->childFrames()) {
            if (auto *table = qobject_cast<QTextTable *>(child))
                if (const qint64 id = RvDocument::tableId(table))
                    ids.insert(id);
            frames(child);
        }
    };
    frames(doc->rootFrame());
    return ids;
}

void RvEdit::onContentsChange(int position, int removed, int added)
{
    // Only a pure insertion inside a Typing operation, outside undo and redo, takes the cheap
    // path. Its added range is merged with earlier ones, so adding 1 at 10 and then 1 at 11 gives
    // 10..12. Any removal, other kind or direct model edit asks for a full scan.
    if (removed > 0 || m_opDepth == 0 || m_opKind != RvUndoKind::Typing || m_undoRedo) {
        m_fullScan = true;
    } else {
        m_dirtyFrom = m_dirtyFrom < 0 ? position : qMin(m_dirtyFrom, position);
        m_dirtyTo = qMax(m_dirtyTo, position + added);
    }
    // Only text added (not formats changed) scrolls; a document being read whole (layout suspended)
    // opens at its start.
    if (m_options.scrollToEnd && added > removed && position + added >= qdoc()->characterCount() - 1 &&
        !rvDocument()->layoutSuspended())
        QMetaObject::invokeMethod(
            this, [this] { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }, Qt::QueuedConnection);
    // A direct edit outside an operation is synced at once. Inside an operation, syncing waits for
    // the outermost one to end.
    if (m_opDepth == 0 && !m_undoRedo)
        syncItems();
}

// Compares the items in the document with the ones known to be there and tells the host.
void RvEdit::syncItems()
{
    if (!qdoc())
        return;
    QList<qint64> appeared;
    QList<qint64> gone;
    // A full scan compares the sets both ways. The dirty range can only add items, so it is
    // checked only for newcomers.
    if (m_fullScan) {
        const QSet<qint64> now = scanItems();
        for (qint64 id : now)
            if (!m_present.contains(id))
                appeared.append(id);
        for (qint64 id : std::as_const(m_present))
            if (!now.contains(id))
                gone.append(id);
        m_present = now;
    } else if (m_dirtyFrom >= 0) {
        // Typing only adds characters: new items can only lie in the added range.
        QTextDocument *doc = qdoc();
        for (QTextBlock block = doc->findBlock(m_dirtyFrom); block.isValid() && block.position() <= m_dirtyTo;
             block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Fragments lying wholly outside the dirty range are skipped.
                if (fragment.position() >= m_dirtyTo || fragment.position() + fragment.length() <= m_dirtyFrom)
                    continue;
                const qint64 id = fragment.charFormat().property(rvprop::ItemId).toLongLong();
                if (id && !m_present.contains(id)) {
                    m_present.insert(id);
                    appeared.append(id);
                }
            }
    }
    m_fullScan = false;
    m_dirtyFrom = m_dirtyTo = -1;
    // An item that leaves the document waits in the step that can bring it back: the step just
    // undone (in the redo list) or the step just made or redone.
    UndoStep *park = nullptr;
    // While undoing, the undone step is the last one in the redo list. Otherwise the last undo
    // step is used, but only while the text document can still undo. With no such step, gone items
    // are reported destroyed at once.
    if (m_undoRedo == 1 && !m_redo.isEmpty())
        park = &m_redo.last();
    else if (m_undoRedo != 1 && !m_undo.isEmpty() && qdoc()->isUndoAvailable())
        park = &m_undo.last();
    for (qint64 id : std::as_const(gone)) {
        if (park) {
            park->parked.insert(id);
            emit itemMovedToUndo(id);
        } else {
            emit itemDestroyed(id);
        }
    }
    // An item that comes back is removed from every step's parked set, so dropping those steps
    // later does not report it destroyed.
    for (qint64 id : std::as_const(appeared)) {
        for (UndoStep &step : m_undo)
            step.parked.remove(id);
        for (UndoStep &step : m_redo)
            step.parked.remove(id);
        emit itemInserted(id);
    }
}

// ---- caret ----

void RvEdit::onCursorMoved()
{
    // m_fixingCaret stops the signals from the setTextCursor call below from re-entering this
    // method.
    if (m_fixingCaret || !rvDocument())
        return;
    QTextCursor cursor = textCursor();
    int position = cursor.position();
    int anchor = cursor.anchor();
    // The direction is measured against the last caret position and picks which edge of a unit the
    // caret lands on.
    const bool forward = position >= m_lastCaret;
    // When selection is not allowed, any selection collapses to the caret.
    if (!m_options.allowSelection)
        anchor = position;
    if (anchor != position) {
        // The selection grows over select-whole units and keeps its direction. Example: anchor 4
        // and caret 7 inside a unit 3..9 become anchor 3 and caret 9.
        const QPair<int, int> grown = grownRange(qMin(anchor, position), qMax(anchor, position), rvqSelectWhole);
        if (anchor < position) {
            anchor = grown.first;
            position = grown.second;
        } else {
            anchor = grown.second;
            position = grown.first;
        }
    }
    const RvItem item = rvDocument()->itemAt(position);
    // Example with a caret-stop unit 3..9: a caret landing at 5 while moving right, or by a click,
    // goes to 9, and while moving left it goes to 3. A caret at the unit's start stays there. A
    // collapsed selection moves its anchor along.
    if (queryItem(item, rvqCaretStop)) {
        const QPair<int, int> unit = unitRange(item);
        if (unit.first < position) {
            // Stepping into a unit the caret goes on to its far edge; a click in it puts the caret after
            // it, where the unit is the caret's, from whichever side the caret came.
            const bool collapsed = anchor == cursor.position();
            position = forward || m_clicking ? unit.second : unit.first;
            if (collapsed)
                anchor = position;
        }
    }
    // The cursor is set only when the anchor or caret actually changed.
    if (anchor != cursor.anchor() || position != cursor.position()) {
        m_fixingCaret = true;
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        m_fixingCaret = false;
    }
    m_lastCaret = position;
}

// The caret's item is the one holding the character before the caret. At a paragraph start it is
// the item after the caret. When there is none, it is a made-up zero-length text item with id 0 at
// the caret.
RvItem RvEdit::caretItem() const
{
    if (!rvDocument())
        return {};
    const int position = textCursor().position();
    const QTextBlock block = qdoc()->findBlock(position);
    if (position > block.position())
        return rvDocument()->itemAt(position - 1);
    const RvItem next = rvDocument()->itemAt(position);
    return next.isValid() ? next : RvItem{RvItemKind::Text, 0, position, 0, nullptr};
}

int RvEdit::caretOffset() const
{
    const RvItem item = caretItem();
    // Example: an item at 10 with the caret at 13 gives an offset of 3.
    return item.isValid() ? textCursor().position() - item.position : 0;
}

RvData RvEdit::caretData() const
{
    const RvItem item = caretItem();
    return item.isValid() ? rvDocument()->dataOf(item) : RvData();
}

// The style is taken from the caret item's last character. A zero-length item falls back to the
// block's char format, then to the default style.
int RvEdit::currentTextStyle() const
{
    if (!rvDocument())
        return 0;
    const RvItem item = caretItem();
    if (item.isValid() && item.length > 0)
        return formatAtPosition(qdoc(), item.position + item.length - 1).intProperty(rvprop::StyleNo);
    const QTextCharFormat blockFormat = textCursor().block().charFormat();
    return blockFormat.hasProperty(rvprop::StyleNo) ? blockFormat.intProperty(rvprop::StyleNo)
                                                    : rvDocument()->options().DefaultStyleNo;
}

int RvEdit::currentParaStyle() const
{
    return textCursor().block().blockFormat().intProperty(rvprop::ParaNo);
}

QList<RvCellRef> RvEdit::selectedCells() const
{
    QList<RvCellRef> out;
    const QTextCursor cursor = textCursor();
    QTextTable *table = cursor.currentTable();
    if (!table)
        return out;
    // A cell selection covers a rectangle of grid positions. Each cell is listed once under its
    // top-left row and column, even when it spans several positions.
    if (cursor.hasComplexSelection()) {
        int row = 0, rows = 0, column = 0, columns = 0;
        cursor.selectedTableCells(&row, &rows, &column, &columns);
        for (int r = row; r < row + rows; ++r)
            for (int c = column; c < column + columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                const RvCellRef ref{table, cell.row(), cell.column()};
                if (cell.isValid() && !out.contains(ref))
                    out.append(ref);
            }
        return out;
    }
    // Without a cell selection, the result is the single cell that holds the caret.
    const QTextTableCell cell = table->cellAt(cursor.position());
    if (cell.isValid())
        out.append({table, cell.row(), cell.column()});
    return out;
}

// Each end is saved as an absolute position and also as an item id plus offset, with the item
// chosen as in caretItem. restoreSelection can then follow an item that has moved.
RvSavedSelection RvEdit::saveSelection() const
{
    RvSavedSelection saved;
    if (!rvDocument())
        return saved;
    auto locate = [this](int position, qint64 *id, int *offset) {
        const QTextBlock block = qdoc()->findBlock(position);
        RvItem item = position > block.position() ? rvDocument()->itemAt(position - 1) : rvDocument()->itemAt(position);
        *id = item.isValid() ? item.id : 0;
        *offset = item.isValid() ? position - item.position : 0;
    };
    const QTextCursor cursor = textCursor();
    saved.anchorPosition = cursor.anchor();
    saved.caretPosition = cursor.position();
    locate(cursor.anchor(), &saved.anchorItem, &saved.anchorOffset);
    locate(cursor.position(), &saved.caretItem, &saved.caretOffset);
    return saved;
}

void RvEdit::restoreSelection(const RvSavedSelection &selection)
{
    if (!rvDocument())
        return;
    const int last = qdoc()->characterCount() - 1;
    // The item's current position plus the offset, clamped to the item's length. Example: an item
    // now at 40 with length 5 and offset 7 gives 45. Tables and items that are gone fall back to
    // the saved position, clamped to the last valid one.
    auto resolve = [&](qint64 id, int offset, int fallback) {
        const RvItem item = rvDocument()->findItem(id);
        if (item.isValid() && item.kind != RvItemKind::Table)
            return item.position + qBound(0, offset, item.length);
        return qBound(0, fallback, last);
    };
    QTextCursor cursor(qdoc());
    cursor.setPosition(resolve(selection.anchorItem, selection.anchorOffset, selection.anchorPosition));
    cursor.setPosition(resolve(selection.caretItem, selection.caretOffset, selection.caretPosition),
                       QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

// ---- typing ----

// What text typed at a position becomes: the item before the caret grows when it is plain text or
// a link; otherwise the text is a new item in the caret's text style, with no id, owner,
// checkpoint or tag of its neighbours.
QTextCharFormat RvEdit::typingFormat(int position)
{
    RvDocument *doc = rvDocument();
    const QTextBlock block = qdoc()->findBlock(position);
    // Plain text items without an owner or checkpoint can grow. Tagged text can grow only when it
    // is a link.
    auto extendable = [&](const RvItem &item, const QTextCharFormat &format) {
        if (item.kind != RvItemKind::Text || doc->owner(item) || format.boolProperty(rvprop::HasCheckpoint))
            return false;
        return format.stringProperty(rvprop::Tag).isEmpty() || isLinkItem(item);
    };
    int styleNo = -1;
    // Inside a paragraph, the item before the caret decides. At a paragraph start, the item after
    // the caret grows only when it is no link and does not begin with a line break. Otherwise the
    // new item takes its neighbour's style. For example, the caret after a picture in style 3
    // gives new text in style 3.
    if (position > block.position()) {
        const RvItem before = doc->itemAt(position - 1);
        const QTextCharFormat format = formatAtPosition(qdoc(), position - 1);
        if (before.isValid() && extendable(before, format))
            return format;
        styleNo = format.intProperty(rvprop::StyleNo);
    } else {
        const RvItem after = doc->itemAt(position);
        const QTextCharFormat format = formatAtPosition(qdoc(), position);
        if (after.isValid() && !isLinkItem(after) && extendable(after, format) &&
            qdoc()->characterAt(position) != kLineBreakChar)
            return format;
        if (after.isValid())
            styleNo = format.intProperty(rvprop::StyleNo);
        else if (block.charFormat().hasProperty(rvprop::StyleNo))
            styleNo = block.charFormat().intProperty(rvprop::StyleNo);
    }
    return doc->newTextFormat(styleNo >= 0 ? styleNo : doc->options().DefaultStyleNo);
}

// A line break belongs to the item after it: it goes into the plain text item that starts at the
// position, else into the item it splits, else into a new item of its own.
QTextCharFormat RvEdit::lineBreakFormat(int position)
{
    // Example: the caret at 13 inside a text item at 10 with length 6 gives after.position 10 <
    // 13, so typingFormat(13) decides the format.
    RvDocument *doc = rvDocument();
    const RvItem after = doc->itemAt(position);
    if (after.isValid() && after.position == position && after.kind == RvItemKind::Text && !doc->owner(after) &&
        qdoc()->characterAt(position) != kLineBreakChar)
        return formatAtPosition(qdoc(), position);
    if (after.isValid() && after.position < position)
        return typingFormat(position);
    return doc->newTextFormat(currentTextStyle());
}

// Checks an insertion at the caret (or over the selection) and removes the selection. False when
// the insertion is refused.
bool RvEdit::prepareInsertion(QTextCursor &cursor)
{
    // A selection grows over delete-whole units before the checks, and the cursor takes the grown
    // range so the caller removes whole units. A protected item refuses with a beep, and a
    // no-insert unit refuses silently.
    if (cursor.hasSelection()) {
        const QPair<int, int> range =
            grownRange(cursor.selectionStart(), cursor.selectionEnd(), rvqDeleteWhole);
        if (touchesProtected(range.first, range.second))
            return refuse(true);
        if (insideNoInsertUnit(range.first))
            return refuse(false);
        cursor.setPosition(range.first);
        cursor.setPosition(range.second, QTextCursor::KeepAnchor);
        return true;
    }
    const int position = cursor.position();
    const RvItem item = rvDocument()->itemAt(position);
    if (queryItem(item, rvqProtected) && item.position < position)
        return refuse(true);
    if (insideNoInsertUnit(position))
        return refuse(false);
    return true;
}

bool RvEdit::typeText(const QString &text)
{
    if (!rvDocument() || isReadOnly())
        return refuse(false);
    if (text.isEmpty())
        return true;
    QTextCursor cursor = textCursor();
    if (!prepareInsertion(cursor))
        return false;
    // Typing joins the last step only when all hold: no selection, the caret where the last typing
    // ended, a Typing step on top, and no line break or lone tab. Example: typing "a" at 5 sets
    // the end to 6, so "b" at 6 joins, but moving the caret to 3 first starts a new step.
    const bool join = !cursor.hasSelection() && m_typingJoinable && m_typingEnd == cursor.position() &&
                      !m_undo.isEmpty() && m_undo.last().kind == RvUndoKind::Typing &&
                      !text.contains(kLineBreakChar) && text != QLatin1String("\t");
    {
        Operation op(this, RvUndoKind::Typing, {}, join);
        if (cursor.hasSelection())
            cursor.removeSelectedText();
        const int position = cursor.position();
        // A lone line break takes lineBreakFormat, and any other text takes typingFormat.
        cursor.insertText(text, text == QString(kLineBreakChar) ? lineBreakFormat(position) : typingFormat(position));
        setTextCursor(cursor);
    }
    m_typingEnd = textCursor().position();
    m_typingJoinable = true;
    return true;
}

bool RvEdit::insertParagraphBreak()
{
    if (!rvDocument() || isReadOnly())
        return refuse(false);
    QTextCursor cursor = textCursor();
    if (!prepareInsertion(cursor))
        return false;
    if (!cursor.hasSelection()) {
        // A break in a list item that holds nothing but its marker ends the list: the paragraph leaves
        // it (as the list combo's "no list" does) instead of a further empty item.
        const QTextBlock block = cursor.block();
        // The list applies only when the caret is after a marker that starts the block. The item
        // counts as empty when nothing, or only the empty item character, follows the marker.
        const RvItem marker = rvDocument()->itemAt(block.position());
        if (marker.kind == RvItemKind::ListMarker && marker.position == block.position() &&
            cursor.position() >= marker.position + marker.length) {
            const QString rest = block.text().mid(marker.length);
            if (rest.isEmpty() || rest == QString(kEmptyItemChar)) {
                Operation op(this, RvUndoKind::ParaChange);
                const int at = block.position();
                rvDocument()->removeLists(at, at);
                QTextCursor left(qdoc());
                left.setPosition(at);
                left.movePosition(QTextCursor::EndOfBlock);
                setTextCursor(left);
                return true;
            }
        }
    }
    {
        // A paragraph break is a Typing step, and the new paragraph drops the page break.
        Operation op(this, RvUndoKind::Typing);
        if (cursor.hasSelection())
            cursor.removeSelectedText();
        // A break after a list item's marker continues the list: the new paragraph gets a marker of the
        // same list and level.
        const RvItem marker = rvDocument()->itemAt(cursor.block().position());
        const bool continuesList = marker.kind == RvItemKind::ListMarker && cursor.position() > marker.position;
        const int listNo = continuesList ? rvDocument()->listNo(marker) : 0;
        const int listLevel = continuesList ? rvDocument()->listLevel(marker) : 0;
        QTextBlockFormat format = cursor.blockFormat();
        format.setProperty(rvprop::PageBreak, false);
        format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        cursor.insertBlock(format, cursor.block().charFormat());
        if (continuesList) {
            const int at = cursor.block().position();
            // The new block is the text after the caret and has no marker of its own, so
            // applyListStyle inserts one with the same list and level.
            rvDocument()->applyListStyle(at, at, listNo, listLevel);
            cursor.setPosition(cursor.block().position());
            // The caret after the new marker, where the text of the item goes.
            const RvItem added = rvDocument()->itemAt(cursor.position());
            if (added.kind == RvItemKind::ListMarker)
                cursor.setPosition(added.position + added.length);
        }
        setTextCursor(cursor);
    }
    return true;
}

bool RvEdit::insertLineBreak()
{
    return typeText(QString(kLineBreakChar));
}

namespace {

// Windows-1251 bytes 0x80-0xBF in Unicode (0x98 is unassigned).
constexpr char16_t kRvEditCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

} // namespace

// Codes below 0 or above 255 give the replacement character. Codes 0 to 0x7F map to themselves.
// 0xC0 to 0xFF form a run from 0x0410, so 0xC5 gives 0x0415. 0x80 to 0xBF come from the table.
QChar rvCp1251ToUnicode(int code)
{
    if (code < 0 || code > 255)
        return QChar(QChar::ReplacementCharacter);
    if (code < 0x80)
        return QChar(char16_t(code));
    if (code >= 0xC0)
        return QChar(char16_t(0x0410 + code - 0xC0));
    return QChar(kRvEditCp1251High[code - 0x80]);
}

bool RvEdit::insertChar1251(int code)
{
    const QChar ch = rvCp1251ToUnicode(code);
    // Any code that maps to the replacement character, including a table entry of that value, is
    // refused without typing anything.
    if (ch == QChar(QChar::ReplacementCharacter))
        return false;
    return typeText(QString(ch));
}

// ---- deleting ----

bool RvEdit::deleteRange(int from, int to)
{
    // An empty range succeeds without doing anything. Otherwise a protected item refuses with a
    // beep, or the range goes in one Delete step and the caret stays where it was.
    if (from >= to)
        return true;
    if (touchesProtected(from, to))
        return refuse(true);
    Operation op(this, RvUndoKind::Delete);
    QTextCursor cursor(qdoc());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    return true;
}

bool RvEdit::deleteSelection()
{
    if (!rvDocument() || isReadOnly())
        return refuse(false);
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return true;
    // The selection first grows over delete-whole units, so whole units go.
    const QPair<int, int> range = grownRange(cursor.selectionStart(), cursor.selectionEnd(), rvqDeleteWhole);
    return deleteRange(range.first, range.second);
}

bool RvEdit::deleteForward()
{
    return deleteAdjacent(true);
}

bool RvEdit::deleteBackward()
{
    return deleteAdjacent(false);
}

// Delete or Backspace: the character next to the caret, the whole unit it belongs to (query 7), or,
// at a paragraph's edge, the paragraph break.
bool RvEdit::deleteAdjacent(bool forward)
{
    if (!rvDocument() || isReadOnly())
        return refuse(false);
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return deleteSelection();
    const int position = cursor.position();
    // block.length() counts the separator. For a block at 10 with length 6, forward deletion is at
    // the edge at 15 and backward deletion at 10.
    const bool atEdge = forward ? position == cursor.block().position() + cursor.block().length() - 1
                                : position == cursor.block().position();
    // Inside a paragraph, a delete-whole unit goes as a whole and a protected item refuses. At the
    // start or end of the document, nothing happens. At any other edge, the paragraph break is
    // deleted.
    if (!atEdge) {
        const RvItem item = rvDocument()->itemAt(forward ? position : position - 1);
        if (queryItem(item, rvqDeleteWhole)) {
            const QPair<int, int> unit = unitRange(item);
            return deleteRange(unit.first, unit.second);
        }
        if (queryItem(item, rvqProtected))
            return refuse(true);
    } else if (forward ? cursor.atEnd() : cursor.atStart()) {
        return true;
    }
    Operation op(this, RvUndoKind::Delete);
    if (forward)
        cursor.deleteChar();
    else
        cursor.deletePreviousChar();
    setTextCursor(cursor);
    return true;
}

// ---- operations over the selection ----

bool RvEdit::rangeOp(RvUndoKind kind, const std::function<void(int, int)> &op)
{
    // Runs op over the selection bounds, which are equal when there is no selection, in one
    // operation of the given kind.
    if (!rvDocument() || isReadOnly())
        return refuse(false);
    const QTextCursor cursor = textCursor();
    Operation operation(this, kind);
    op(cursor.selectionStart(), cursor.selectionEnd());
    return true;
}

// An unknown id returns false without refusing. A protected item refuses with a beep.
bool RvEdit::itemOp(RvUndoKind kind, qint64 id, const std::function<void()> &op)
{
    if (!rvDocument() || isReadOnly())
        return refuse(false);
    const RvItem item = rvDocument()->findItem(id);
    if (!item.isValid())
        return false;
    if (queryItem(item, rvqProtected))
        return refuse(true);
    Operation operation(this, kind);
    op();
    return true;
}

bool RvEdit::applyTextStyle(int styleNo)
{
    if (!rvDocument() || isReadOnly())
        return refuse(false);
    const QTextCursor cursor = textCursor();
    // Without a selection, the caret's item is selected for a moment, the call recurses, and the
    // old cursor is restored. The made-up item with id 0 is not styled.
    if (!cursor.hasSelection()) {
        // Without a selection the style goes to the item at the caret.
        const RvItem item = caretItem();
        if (!item.isValid() || item.id == 0)
            return false;
        QTextCursor select(qdoc());
        select.setPosition(item.position);
        select.setPosition(item.position + item.length, QTextCursor::KeepAnchor);
        setTextCursor(select);
        const bool done = applyTextStyle(styleNo);
        setTextCursor(cursor);
        return done;
    }
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    if (touchesProtected(from, to))
        return refuse(true);
    // Units holding rich text keep their own styles: the range is applied around them.
    QList<QPair<int, int>> parts;
    int start = from;
    for (QTextBlock block = qdoc()->findBlock(from); block.isValid() && block.position() < to; block = block.next())
        for (const RvItem &item : RvData::blockItems(block)) {
            if (item.position + item.length <= start || item.position >= to || !queryItemStyle(item, rvsqRichText))
                continue;
            const QPair<int, int> unit = unitRange(item);
            if (unit.first > start)
                parts.append({start, unit.first});
            start = qMax(start, unit.second);
        }
    if (start < to)
        parts.append({start, to});
    // All the parts change in one TextStyle step.
    Operation op(this, RvUndoKind::TextStyle);
    for (const auto &[a, b] : std::as_const(parts))
        rvDocument()->applyTextStyle(a, b, styleNo);
    return true;
}

bool RvEdit::applyParaStyle(int paraNo)
{
    return rangeOp(RvUndoKind::ParaChange, [&](int from, int to) { rvDocument()->applyParaStyle(from, to, paraNo); });
}

bool RvEdit::applyListStyle(int listNo, int level)
{
    return rangeOp(RvUndoKind::ParaChange,
                   [&](int from, int to) { rvDocument()->applyListStyle(from, to, listNo, level); });
}

bool RvEdit::removeLists()
{
    return rangeOp(RvUndoKind::ParaChange, [&](int from, int to) { rvDocument()->removeLists(from, to); });
}

bool RvEdit::changeListLevel(int delta)
{
    return rangeOp(RvUndoKind::ParaChange, [&](int from, int to) { rvDocument()->changeListLevel(from, to, delta); });
}

bool RvEdit::setCellColor(const QColor &color)
{
    // The cells are read first, and the range rangeOp passes in is ignored.
    const QList<RvCellRef> cells = selectedCells();
    if (cells.isEmpty())
        return false;
    return rangeOp(RvUndoKind::Edit, [&](int, int) {
        for (const RvCellRef &cell : cells)
            rvDocument()->setCellColor(cell.table, cell.row, cell.column, color);
    });
}

bool RvEdit::setItemTag(qint64 id, const QString &tag)
{
    return itemOp(RvUndoKind::LinkChange, id, [&] { rvDocument()->setItemTag(id, tag); });
}

bool RvEdit::setCheckpoint(qint64 id, const QString &name, int tag)
{
    const RvItem item = rvDocument() ? rvDocument()->findItem(id) : RvItem();
    // The kind is chosen before the change: CheckpointChange when the item already has a
    // checkpoint, CheckpointInsert otherwise.
    const RvUndoKind kind =
        item.isValid() && rvDocument()->checkpoint(item) ? RvUndoKind::CheckpointChange : RvUndoKind::CheckpointInsert;
    return itemOp(kind, id, [&] { rvDocument()->setCheckpoint(id, name, tag); });
}

bool RvEdit::removeCheckpoint(qint64 id)
{
    return itemOp(RvUndoKind::CheckpointDelete, id, [&] { rvDocument()->removeCheckpoint(id); });
}

bool RvEdit::insertPageBreak()
{
    if (!rvDocument() || isReadOnly())
        return refuse(false);
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    if (insideNoInsertUnit(cursor.position()))
        return refuse(false);
    Operation op(this, RvUndoKind::PageBreak);
    // In mid-paragraph, the paragraph is split first so that the break comes before the text after
    // the caret. At a paragraph start, the break goes on the current paragraph.
    if (cursor.positionInBlock() > 0) {
        QTextBlockFormat format = cursor.blockFormat();
        cursor.insertBlock(format, cursor.block().charFormat());
    }
    rvDocument()->setPageBreakBefore(cursor.position(), true);
    setTextCursor(cursor);
    return true;
}

bool RvEdit::removePageBreak()
{
    if (!rvDocument() || isReadOnly())
        return refuse(false);
    const QTextBlock block = textCursor().block();
    // A paragraph without a break returns false without emitting editRefused.
    if (!block.blockFormat().boolProperty(rvprop::PageBreak))
        return false;
    Operation op(this, RvUndoKind::PageBreakRemoval);
    rvDocument()->setPageBreakBefore(block.position(), false);
    return true;
}

// Content inserted at the caret (over the selection) as one insert step.
bool RvEdit::insertAtCaret(const std::function<bool(QTextCursor &cursor)> &insert)
{
    // Returns insert's result. The caret follows the cursor even when insert fails.
    if (!rvDocument() || isReadOnly())
        return refuse(false);
    QTextCursor cursor = textCursor();
    if (!prepareInsertion(cursor))
        return false;
    Operation op(this, RvUndoKind::Insert);
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    const bool done = insert(cursor);
    setTextCursor(cursor);
    return done;
}

RvItem RvEdit::insertItem(const RvNewItem &item)
{
    RvItem inserted;
    insertAtCaret([&](QTextCursor &cursor) {
        RvNewItem inlineItem = item;
        // Every item but a table continues the line.
        if (item.kind != RvItemKind::Table)
            inlineItem.continuesLine = true;
        inserted = rvDocument()->insertItem(cursor.position(), inlineItem);
        // A table too deep for the model is not made.
        if (!inserted.isValid())
            return false;
        cursor.setPosition(inserted.position + inserted.length);
        return true;
    });
    return inserted;
}

void RvEdit::setXmlReadOptions(const RvXmlReadOptions &options)
{
    m_xmlOptions = std::make_unique<RvXmlReadOptions>(options);
}

bool RvEdit::insertRvXml(const QString &text, QList<QObject *> *newPlaceholders)
{
    RvDocument *doc = rvDocument();
    // A fragment that brings nothing leaves the selection as it is.
    if (!doc || !rvxmlFragmentHasContent(text))
        return false;
    QList<QObject *> created;
    const bool done = insertAtCaret([&](QTextCursor &cursor) {
        const int position = cursor.position();
        const int before = qdoc()->characterCount();
        // The fragment's placeholders resolve against a list of their own.
        const QList<QObject *> old = doc->swapPlaceholders({});
        try {
            rvxmlInsertText(*doc, position, text, m_xmlOptions ? *m_xmlOptions : RvXmlReadOptions());
        } catch (...) {
            created = doc->swapPlaceholders(old);
            qDeleteAll(created);
            throw;
        }
        created = doc->swapPlaceholders(old);
        // The caret moves on by the growth in character count. Example: 100 characters before, 130
        // after, and position 40 give 70.
        cursor.setPosition(qBound(0, position + qdoc()->characterCount() - before, qdoc()->characterCount() - 1));
        return true;
    });
    if (!done)
        return false;
    // Placeholders that own items join the document's list; the others go.
    QSet<IQELRVItemOwner *> owners;
    // Walks the whole document to collect every owner that now owns items.
    rvWalkItems(doc->root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (IQELRVItemOwner *itemOwner = doc->owner(item))
            owners.insert(itemOwner);
        return true;
    });
    for (QObject *object : std::as_const(created)) {
        auto *itemOwner = dynamic_cast<IQELRVItemOwner *>(object);
        if (itemOwner && owners.contains(itemOwner)) {
            doc->placeholders().append(object);
            if (newPlaceholders)
                newPlaceholders->append(object);
        } else {
            delete object;
        }
    }
    return true;
}

bool RvEdit::insertText(const QString &text)
{
    return insertAtCaret([&](QTextCursor &cursor) {
        insertPlain(cursor, text);
        return true;
    });
}

void RvEdit::insertPlain(QTextCursor &cursor, const QString &text)
{
    // CRLF and lone CR become LF. Each line after the first starts a new paragraph with the
    // current block and char formats, and an empty line adds only the break. So "a\r\nb" gives
    // "a", a break, then "b", and a trailing newline ends with an empty paragraph.
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = plain.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(cursor.blockFormat(), cursor.block().charFormat());
        if (!lines.at(i).isEmpty())
            cursor.insertText(lines.at(i), typingFormat(cursor.position()));
    }
}

// ---- keys and mouse ----

void RvEdit::keyPressEvent(QKeyEvent *event)
{
    if (!rvDocument()) {
        RvView::keyPressEvent(event);
        return;
    }
    // Undo, redo and the clipboard keys are handled before the read-only check, and each handler
    // decides for itself. Ctrl+Y redoes, Ctrl+Insert copies, Shift+Delete cuts and Shift+Insert
    // pastes.
    event->accept();
    if (event == QKeySequence::Undo) {
        undo();
        return;
    }
    if (event == QKeySequence::Redo ||
        (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier)) {
        redo();
        return;
    }
    if (event == QKeySequence::Copy || (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ControlModifier)) {
        copy();
        return;
    }
    if (event == QKeySequence::Cut || (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ShiftModifier)) {
        cut();
        return;
    }
    if (event == QKeySequence::Paste || (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier)) {
        paste();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        RvView::keyPressEvent(event);
        return;
    default:
        break;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    // Word deletion selects up to the word boundary and then goes through deleteSelection, so the
    // protected and whole-unit rules apply.
    if (event == QKeySequence::DeleteStartOfWord || event == QKeySequence::DeleteEndOfWord) {
        QTextCursor cursor = textCursor();
        if (!cursor.hasSelection())
            cursor.movePosition(event == QKeySequence::DeleteStartOfWord ? QTextCursor::PreviousWord
                                                                          : QTextCursor::NextWord,
                                QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        deleteSelection();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        deleteBackward();
        return;
    case Qt::Key_Delete:
        deleteForward();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() & Qt::ShiftModifier)
            insertLineBreak();
        else
            insertParagraphBreak();
        return;
    case Qt::Key_Tab:
        // Tab is typed only with wantTabs set and no Ctrl or Alt. Otherwise the event is ignored
        // and passes on.
        if (m_options.wantTabs && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            typeText(QStringLiteral("\t"));
        else
            event->ignore();
        return;
    default:
        break;
    }
    const QString text = event->text();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl without Alt blocks typing, but Ctrl together with Alt still types.
    const bool ctrlOnly = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    if (!text.isEmpty() && text.at(0).isPrint() && !ctrlOnly) {
        typeText(text);
        return;
    }
    event->ignore();
}

void RvEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed input method text is typed.
    if (!event->commitString().isEmpty() && rvDocument())
        typeText(event->commitString());
    event->accept();
}

void RvEdit::mousePressEvent(QMouseEvent *event)
{
    // A right click that does not deselect goes straight to QTextEdit and skips RvView's handling.
    if (event->button() == Qt::RightButton && !m_options.rClickDeselects) {
        QTextEdit::mousePressEvent(event);
        return;
    }
    // m_clicking is true for the length of a left press, so onCursorMoved puts the caret after a
    // caret-stop unit. The rollback restores the flag.
    const QScopedValueRollback<bool> clicking(m_clicking, event->button() == Qt::LeftButton);
    RvView::mousePressEvent(event);
}

void RvEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // When double-click word selection is off, the item under the pointer is reported instead.
    if (!m_options.dblClickSelectsWord && rvDocument()) {
        const RvItem item = itemAtPoint(event->position().toPoint());
        if (item.isValid())
            emit itemDoubleClicked(item);
        event->accept();
        return;
    }
    RvView::mouseDoubleClickEvent(event);
}
