#pragma once

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvrtf.h"
#include "platform/richview/rvview.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMimeData;
struct RvXmlReadOptions;

// The character of a windows-1251 code (U+FFFD for 0x98 and codes outside 0-255).
QChar rvCp1251ToUnicode(int code);

// Kinds of undo steps, in the order of the editor's undo captions.
//   None              nothing to undo or redo
//   Delete            Delete, Backspace, cut, deleting a selection, deleteSelection()
//   Insert            paste, insertItem(), insertRvXml(), insertHtml(), insertText()
//   ParaChange        paragraph style, list style, list removal and list level
//   Edit              cell colours
//   PageBreak         insertPageBreak()
//   PageBreakRemoval  removePageBreak()
//   Typing            typed characters, Enter, Shift+Enter, Tab, insertChar1251()
//   LinkChange        setItemTag() on an item
//   TextStyle         applyTextStyle()
//   CheckpointInsert, CheckpointDelete, CheckpointChange   the checkpoint operations
//   Change            any edit made on the model directly while the editor shows it
//   Icon              only through an undo group of that kind
//   Custom            an undo group with a name of its own
enum class RvUndoKind {
    None,
    Delete,
    Insert,
    ParaChange,
    Edit,
    PageBreak,
    PageBreakRemoval,
    Typing,
    LinkChange,
    TextStyle,
    CheckpointInsert,
    CheckpointDelete,
    CheckpointChange,
    Change,
    Icon,
    Custom,
};

// Questions the editor asks its host about an item before an edit touches it. A unit is the set of
// items of one owner (an item without owner is a unit of its own).
enum RvItemQuery : int {
    rvqCaretStop = 2,    // the caret cannot stop inside the unit: it goes on to the unit's edge
    rvqProtected = 3,    // the item is neither deleted nor changed; a refused edit beeps
    rvqNoInsert = 4,     // typing or pasting inside the unit is refused (its edges are outside)
    rvqDeleteWhole = 7,  // Delete and Backspace take the whole unit
    rvqSelectWhole = 8,  // a selection grows to whole units
};
// The question of the restyling of an item.
enum RvItemStyleQuery : int {
    rvsqRichText = 2, // the unit holds rich text: a text style change leaves its own styles
};

// Behaviour switches of the editor.
struct RvEditOptions {
    bool ctrlJumps = true;           // links jump only on Ctrl+click
    bool wantTabs = true;            // Tab inserts a tab (off: it moves the focus)
    bool hideReadOnlyCaret = true;   // no caret while read-only
    bool allowSelection = true;      // off: the caret never spans a selection
    bool scrollToEnd = true;         // text added at the end of the document scrolls the view there
    bool showCheckpoints = true;     // checkpoint flags and page-break lines (special characters follow
    bool showPageBreaks = true;      // the view's showMarks)
    bool dblClickSelectsWord = true; // off: a double click only reports the item
    bool rClickDeselects = true;     // a right click only removes the selection
    bool rtfPictures = true;         // RTF read by the built-in reader keeps its pictures (off: skipped)
};

// A selection kept across edits by the items it starts and ends in.
struct RvSavedSelection {
    qint64 anchorItem = 0;
    int anchorOffset = 0;
    int anchorPosition = 0;
    qint64 caretItem = 0;
    int caretOffset = 0;
    int caretPosition = 0;
};

struct RvCellRef {
    QTextTable *table = nullptr;
    int row = 0;
    int column = 0;
    bool operator==(const RvCellRef &) const = default;
};

// The rich-text editor on the viewer. Every change goes through the editor's own operations (keys,
// clipboard, the methods below), which ask the host's item queries first and make one undo step of
// a known kind each. Beside QTextDocument's undo stack it keeps a stack of kinds, and it tells the
// host about every item that enters the document, leaves it for the undo list or is gone for good.
class RvEdit : public RvView {
    Q_OBJECT
public:
    using ItemQuery = std::function<bool(const RvItem &item, int query)>;
    using PasteHook = std::function<bool(const QMimeData *mime)>;
    using CopyHook = std::function<void(QMimeData *mime, int from, int to)>;
    using ForeignReader = std::function<bool(RvEdit *editor, const QByteArray &data)>;

    explicit RvEdit(QWidget *parent = nullptr);
    ~RvEdit() override;

    void setRvDocument(RvDocument *document);

    const RvEditOptions &options() const { return m_options; }
    void setOptions(const RvEditOptions &options);
    // Read-only mode refuses every change.
    void setEditorReadOnly(bool readOnly);
    bool isEditorReadOnly() const { return isReadOnly(); }

    // Host hooks (none set: every answer is false).
    void setItemQuery(ItemQuery query) { m_itemQuery = std::move(query); }
    void setItemStyleQuery(ItemQuery query) { m_itemStyleQuery = std::move(query); }
    bool queryItem(const RvItem &item, int query) const;
    bool queryItemStyle(const RvItem &item, int query) const;
    // The positions [start, end) of the unit of an item.
    QPair<int, int> unitRange(const RvItem &item) const;

    // ---- undo ----
    RvUndoKind nextUndoKind() const;
    RvUndoKind nextRedoKind() const;
    QString nextUndoName() const; // the name of a custom step, empty otherwise
    QString nextRedoName() const;
    void undo();
    void redo();
    // Edits up to the matching end are one undo step of this kind (the outermost group's kind).
    void beginUndoGroup(RvUndoKind kind = RvUndoKind::Custom, const QString &name = {});
    void endUndoGroup();
    void clearUndo();
    // A change that no undo step takes back (a panel's or a field's own dialog): the text stays changed,
    // whatever steps are undone or redone, until it is saved.
    void setChangedWithoutStep();
    // Empties the document and its undo stacks: every item is destroyed.
    void clearDocument();
    // The kinds of the undo stack, oldest first (for checks).
    QList<RvUndoKind> undoKinds() const;

    // ---- caret and selection ----
    RvItem caretItem() const;
    int caretOffset() const; // characters of the caret item before the caret
    RvData caretData() const;
    int currentTextStyle() const;
    int currentParaStyle() const;
    QList<RvCellRef> selectedCells() const;
    RvSavedSelection saveSelection() const;
    void restoreSelection(const RvSavedSelection &selection);

    // ---- editing; each returns false when the edit was refused ----
    bool typeText(const QString &text);
    bool insertParagraphBreak();
    bool insertLineBreak();
    bool insertChar1251(int code);
    bool deleteSelection();
    bool deleteForward();
    bool deleteBackward();
    bool insertText(const QString &text); // paragraphs by line, as a paste
    RvItem insertItem(const RvNewItem &item);
    // A stored rich-text fragment at the caret; the placeholders it creates are given back (those
    // without items in the document are deleted instead). A fragment that brings nothing changes
    // nothing (the selection stays) and gives false.
    bool insertRvXml(const QString &text, QList<QObject *> *newPlaceholders = nullptr);
    // How stored fragments are read (placeholder and control factories, pictures without body).
    void setXmlReadOptions(const RvXmlReadOptions &options);
    // HTML mapped onto the style sheet; pictures are read from files relative to baseFolder.
    bool insertHtml(const QString &html, const QString &baseFolder = {});
    bool insertPageBreak();
    bool removePageBreak();
    bool applyTextStyle(int styleNo);
    bool applyParaStyle(int paraNo);
    bool applyListStyle(int listNo, int level = -1);
    bool removeLists();
    bool changeListLevel(int delta);
    bool setCellColor(const QColor &color);
    bool setItemTag(qint64 id, const QString &tag);
    bool setCheckpoint(qint64 id, const QString &name, int tag = 0);
    bool removeCheckpoint(qint64 id);

    // ---- clipboard ----
    // Plain text (UTF-8), a single picture as image/png, then what the copy hook adds.
    QMimeData *createMimeData(int from, int to) const;
    void copy();
    void cut();
    void paste();
    bool pasteMime(const QMimeData *mime);
    // The formats of the data that the editor can paste, richest first.
    QStringList pasteFormats(const QMimeData *mime) const;
    bool pasteAs(const QMimeData *mime, const QString &format);
    // Lets the user choose one of the formats on offer ("Специальная вставка").
    void pasteSpecial();
    void setPasteHook(PasteHook hook) { m_pasteHook = std::move(hook); }
    void setCopyHook(CopyHook hook) { m_copyHook = std::move(hook); }
    // A reader of RTF (pasted as "text/rtf"); without one RTF is not offered. A reader tells what it left
    // out of the paste with notePasteLeftOut.
    void setRtfReader(ForeignReader reader) { m_rtfReader = std::move(reader); }
    // What the paste under way left out (a text the reader refused, pictures it could not take), told
    // with pasteLeftOut once the paste has ended.
    void notePasteLeftOut(const QString &what);
    // The writer of the RTF that copying puts on the clipboard (its options: duplicate Unicode,
    // JPEG kept as JPEG, the text of control items).
    void setRtfWriter(const RvRtfWriter &writer) { m_rtfWriter = writer; }
    const RvRtfWriter &rtfWriter() const { return m_rtfWriter; }

    static QString formatCaption(const QString &format);

signals:
    // A paste that left content out, each thing on a line (see notePasteLeftOut).
    void pasteLeftOut(const QStringList &what);
    void itemInserted(qint64 id);
    void itemMovedToUndo(qint64 id);
    void itemDestroyed(qint64 id);
    // An edit was refused (a protected item, a unit, read-only mode); protected items also beep.
    void editRefused();
    void undoStateChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    struct UndoStep {
        RvUndoKind kind = RvUndoKind::None;
        QString name;
        QSet<qint64> parked; // items out of the document that this step brings back
    };
    class Operation;

    QTextDocument *qdoc() const;
    bool refuse(bool beep);
    bool touchesProtected(int from, int to) const;
    bool insideNoInsertUnit(int position) const;
    QPair<int, int> grownRange(int from, int to, int query) const;
    QTextCharFormat typingFormat(int position);
    QTextCharFormat lineBreakFormat(int position);
    bool prepareInsertion(QTextCursor &cursor);
    bool insertAtCaret(const std::function<bool(QTextCursor &cursor)> &insert);
    void stepHistory(bool forward);
    void insertPlain(QTextCursor &cursor, const QString &text);
    bool rangeOp(RvUndoKind kind, const std::function<void(int from, int to)> &op);
    bool itemOp(RvUndoKind kind, qint64 id, const std::function<void()> &op);
    bool deleteRange(int from, int to);
    bool deleteAdjacent(bool forward);

    void onUndoCommandAdded();
    void onContentsChange(int position, int removed, int added);
    void onUndoAvailable(bool available);
    void onRedoAvailable(bool available);
    void onCursorMoved();
    void syncItems();
    QSet<qint64> scanItems() const;
    void pushStep(RvUndoKind kind, const QString &name);
    void dropSteps(QList<UndoStep> &steps);

    RvEditOptions m_options;
    ItemQuery m_itemQuery;
    ItemQuery m_itemStyleQuery;
    PasteHook m_pasteHook;
    CopyHook m_copyHook;
    ForeignReader m_rtfReader;
    QStringList m_pasteLeftOut;
    RvRtfWriter m_rtfWriter;
    std::unique_ptr<RvXmlReadOptions> m_xmlOptions;

    QList<UndoStep> m_undo;
    QList<UndoStep> m_redo;
    int m_opDepth = 0;
    RvUndoKind m_opKind = RvUndoKind::None;
    QString m_opName;
    bool m_opPushed = false;
    bool m_joining = false;
    int m_undoRedo = 0; // 1 undoing, 2 redoing
    // How many steps of the undo list lead to the text as saved or opened; -1 when it cannot be reached.
    int m_cleanSteps = 0;
    bool m_typingJoinable = false;
    int m_typingEnd = -1;

    QSet<qint64> m_present;
    bool m_fullScan = false;
    int m_dirtyFrom = -1;
    int m_dirtyTo = -1;
    int m_lastCaret = 0;
    bool m_fixingCaret = false;
    bool m_clicking = false; // a left button press is placing the caret
    QList<QMetaObject::Connection> m_connections;
};
