#pragma once

#include "platform/core/exception.h"
#include "platform/richview/rvdata.h"
#include "platform/richview/rvstylesheet.h"
#include "platform/richview/rvtableprops.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class IQELRVItemOwner;
class IRvHostedControl;
class QTextBlock;
class QTextBlockFormat;
class QTextCursor;
class QTextDocument;
class QTextTable;

// A failure of the model ("Checkpoint error" and the like).
class ERichViewError : public qv::Exception {
public:
    explicit ERichViewError(QString message);
    ~ERichViewError() override;
};

struct RvCheckpoint {
    QString name;
    int tag = 0;
    bool operator==(const RvCheckpoint &) const = default;
};

struct RvCheckpointEntry {
    RvData data;
    RvItem item;
    RvCheckpoint checkpoint;
};

// Defaults for new items.
struct RvOptions {
    QColor DefaultBreakColor; // invalid = none
    int DefaultBreakWidth = 1;
    int DefaultStyleNo = 0;
    int DefaultParaNo = 0;
    RvVAlign DefaultVAlign = RvVAlign::Baseline;
};

struct RvPictureProps {
    RvTransparency transparency = RvTransparency::None;
    QColor transparentColor;
    RvVAlign vAlign = RvVAlign::Baseline;
    int vShift = 0;
    bool vShiftRelative = false;
    int displayWidth = 0; // 0 = natural size
    int displayHeight = 0;
    bool operator==(const RvPictureProps &) const = default;
};

struct RvLineProps {
    QColor color;  // invalid = none (the text colour)
    int width = 1; // 1-6
    RvLineStyle style = RvLineStyle::Normal;
    bool operator==(const RvLineProps &) const = default;
};

// Everything a new item starts with; RvDocument::newItem fills it from the options.
struct RvNewItem {
    RvItemKind kind = RvItemKind::Text;
    QString text;
    int styleNo = 0;
    int paraNo = 0;
    bool continuesLine = false; // false: the item starts a paragraph
    bool lineBreakBefore = false;
    bool pageBreakBefore = false;
    QString tag;
    std::optional<RvCheckpoint> checkpoint;
    IQELRVItemOwner *owner = nullptr;
    QByteArray pictureData;
    RvPictureProps picture;
    RvLineProps line;
    IRvHostedControl *control = nullptr;
    int listNo = 0;
    int listLevel = 0;
    int rows = 1;
    int columns = 1;
    RvTableProps table;
    // A table put where a user's caret stands: an empty part of the paragraph it splits is taken away
    // where a paragraph stands on that side of the table (see RvDocument::dropEmptySplitParts).
    bool takesEmptySplitParts = false;
};

enum class RvInsertMode { UndoStep, Direct };

// The rich-text model: a QTextDocument with an item layer on top. Every character carries the id of
// its item in its format, so that items with equal looks never merge; text and paragraph looks come
// from the style sheet by number. Edits through this class keep the layer sound; edits made directly
// on the QTextDocument (typing, pasting) are checked afterwards so that no owner, checkpoint or
// (non-link) tag spreads into new text.
class RvDocument : public QObject {
    Q_OBJECT
public:
    explicit RvDocument(QObject *parent = nullptr);
    ~RvDocument() override;

    QTextDocument *textDocument() const { return m_doc; }
    RvData root() const { return RvData::document(this); }

    // Style sheet. Replacing it or changing one style re-derives the formats of the items (and
    // paragraphs) of the numbers concerned. That is no edit of the text: it is not undone, and the
    // undo history is dropped with it.
    const RvStyleSheet &styleSheet() const { return m_sheet; }
    void setStyleSheet(const RvStyleSheet &sheet);
    void setTextStyle(int styleNo, const RvTextStyle &style);
    void setParaStyle(int paraNo, const RvParaStyle &style);
    void setListStyle(int listNo, const RvListStyle &style);

    RvOptions &options() { return m_options; }
    const RvOptions &options() const { return m_options; }
    RvNewItem newItem(RvItemKind kind) const;
    // The format of a new plain text item in a text style (a fresh id, nothing else of an item's
    // identity): what the editor gives text typed where no item can be extended.
    QTextCharFormat newTextFormat(int styleNo);

    // Inserting and deleting. A new item with a checkpoint at a position whose item already has one
    // fails with "Checkpoint error". UndoStep makes the insertion one undo step; Direct adds it to
    // the last undo step (the edit under way, as when a placeholder renders its items). A table where
    // RV_MAX_TABLE_NESTING tables already hold the position, or of a size rvTableSizeAllowed refuses,
    // is not made: the item returned is invalid.
    RvItem insertItem(int position, const RvNewItem &item, RvInsertMode mode = RvInsertMode::UndoStep);
    RvItem appendItem(const RvNewItem &item, RvInsertMode mode = RvInsertMode::UndoStep);
    void deleteItem(qint64 id);
    // Several changes as one undo step.
    void beginUndoGroup();
    void endUndoGroup();
    void undo();
    void redo();

    // Finding items.
    RvItem findItem(qint64 id) const;
    RvItem itemAt(int position) const;
    RvData dataOf(const RvItem &item) const;
    static RvItemKind kindOfFormat(const QTextCharFormat &format);
    static qint64 tableId(const QTextTable *table);

    // Item properties.
    QString itemText(const RvItem &item) const;
    int styleNo(const RvItem &item) const;
    int paraNo(const RvItem &item) const;
    bool continuesLine(const RvItem &item) const;
    bool lineBreakBefore(const RvItem &item) const;
    bool pageBreakBefore(const RvItem &item) const;
    QString itemTag(const RvItem &item) const;
    std::optional<RvCheckpoint> checkpoint(const RvItem &item) const;
    IQELRVItemOwner *owner(const RvItem &item) const;
    // False only for an owned item whose owner has no value (not printed, not exported).
    bool itemHasValue(const RvItem &item) const;
    RvPictureProps pictureProps(const RvItem &item) const;
    QByteArray pictureData(qint64 id) const { return m_pictures.value(id); }
    RvLineProps lineProps(const RvItem &item) const;
    IRvHostedControl *hostedControl(qint64 id) const;
    int listNo(const RvItem &item) const;
    int listLevel(const RvItem &item) const;
    QString markerText(const RvItem &item) const;
    // The number a list marker counts at its own level (0 for a bullet).
    int markerNumber(const RvItem &item) const;
    // The numbers a list marker counts at the levels 0..its own, bullets too (none where its list has
    // no levels or the list has not its level).
    QList<int> markerLevelNumbers(const RvItem &item) const;
    // A marker's own start: its list counts on from this number there (none: as the list's level says).
    std::optional<int> listStart(const RvItem &item) const;
    void setListStart(const RvItem &item, std::optional<int> start);

    void setItemText(qint64 id, const QString &text);
    void setItemContinuesLine(qint64 id, bool continues);
    void setItemTag(qint64 id, const QString &tag);
    void setItemStyleNo(qint64 id, int styleNo);
    void setPictureProps(qint64 id, const RvPictureProps &props);
    void setLineProps(qint64 id, const RvLineProps &props);
    // Replaces the bytes of a picture item (a placeholder showing a new picture); no undo step.
    void setPictureData(qint64 id, const QByteArray &data);
    // Forgets the owner of every item it owns (an owner that goes away).
    void detachOwner(IQELRVItemOwner *owner);

    // Operations over a range of positions.
    void applyTextStyle(int from, int to, int styleNo);
    void applyParaStyle(int from, int to, int paraNo);
    // Level -1 keeps the level a paragraph has (0 for a paragraph without list).
    void applyListStyle(int from, int to, int listNo, int level = -1);
    void removeLists(int from, int to);
    void changeListLevel(int from, int to, int delta);
    // Breaks the paragraph at a position: what follows goes on in a new paragraph of the same looks (a
    // text item cut in two is two items after it).
    void splitParagraph(int position);
    // Sets or clears the page break before the paragraph that holds a position.
    void setPageBreakBefore(int position, bool pageBreak);

    // Checkpoints (named bookmarks) on items.
    void setCheckpoint(qint64 id, const QString &name, int tag = 0);
    void removeCheckpoint(qint64 id);
    std::optional<RvCheckpointEntry> findCheckpoint(const QString &name) const;
    QList<RvCheckpointEntry> listCheckpoints(const RvData &data) const;

    // Tables: row and cell extras; rows inserted or deleted keep their row data in the same step.
    QTextTable *findTable(qint64 id) const;
    // How many tables hold a position (0 in the document itself): a table inserted there is one level
    // deeper, so none may go in where this is RV_MAX_TABLE_NESTING already.
    int tableNesting(int position) const;
    void insertRows(QTextTable *table, int row, int count);
    void deleteRows(QTextTable *table, int row, int count);
    void setTableProps(QTextTable *table, const RvTableProps &props);
    void setRowProps(QTextTable *table, int row, const RvRowProps &props);
    void setCellProps(QTextTable *table, int row, int column, const RvCellProps &props);
    void setCellColor(QTextTable *table, int row, int column, const QColor &color);

    // Lays out one container again, or everything. The whole document is laid out lazily, as after
    // a layout suspension: the start now, the rest in steps on the event loop or when asked for.
    void reformat(const RvData &data);
    void reformatAll();

    // Layout suspension for replacing much of the content (a whole document read): while suspended,
    // edits only drop the layouts of the blocks they touch; when the last suspension ends, the layout
    // starts over lazily. Nested calls count. RvLayoutSuspension below does it for a scope.
    void suspendLayout();
    void resumeLayout();
    bool layoutSuspended() const { return m_layoutSuspended > 0; }

    // The document's placeholder list (owners of items in document order of creation). A caller can
    // hand the document another list for a while and take the old one back.
    QList<QObject *> &placeholders() { return m_placeholders; }
    QList<QObject *> swapPlaceholders(QList<QObject *> list);

    // A canonical text of the whole model: every item with every property, containers nested.
    QString dump(bool withIds = false) const;

    // For content put in whole (a file read in): the id of the last item made so far, and the mark
    // that [from, to) holds nothing but items made by insertItem (and the list and table setters)
    // since the item `since`, each whole and in one place. The check after an edit (see normalize)
    // then looks only at the paragraphs where that range begins and ends, and at the runs there that
    // were in the document before. The mark holds for the edit under way only.
    qint64 lastItemId() const { return m_lastId; }
    void markInserted(int from, int to, qint64 since);
    // Tells the model that its text document is being edited directly (an editor's own operation), so
    // that nothing it worked out from the text before is taken as still holding.
    void noteEdit() { ++m_edits; }

private:
    struct Extra {
        IQELRVItemOwner *owner = nullptr;
        IRvHostedControl *control = nullptr;
    };
    class InternalEdit;

    qint64 newId() { return ++m_lastId; }
    QTextCharFormat styleFormat(int styleNo) const;
    QTextCharFormat deriveFormat(const QTextCharFormat &old) const;
    QTextCharFormat itemFormat(const RvNewItem &item, qint64 id) const;
    QTextCharFormat splitFormat(const QTextCharFormat &old, qint64 newId) const;
    QTextBlockFormat deriveBlockFormat(const QTextBlock &block, const QTextBlockFormat &old) const;
    QTextCharFormat contentFormat(const RvItem &item) const;
    int contentStart(const RvItem &item) const;
    void setRange(int start, int length, const QTextCharFormat &format);
    void rederive(const std::function<bool(const QTextCharFormat &)> &charTest,
                  const std::function<bool(const QTextBlockFormat &)> &blockTest);
    void rebuildFormatCache();
    void updateListBlock(const QTextBlock &block);
    // The numbers of the levels 0..level of a list marker.
    QList<int> markerNumbers(const RvItem &item, int top) const;
    // Changes the format of an item (of one of the kinds; any but a table when none are given).
    bool changeItemFormat(qint64 id, std::initializer_list<RvItemKind> kinds,
                          const std::function<void(QTextCharFormat &)> &change);
    void editBlocks(int from, int to, const std::function<void(const QTextBlock &)> &edit);
    QTextTable *insertTableItem(QTextCursor &cursor, const RvNewItem &item, qint64 id);
    static void dropEmptySplitParts(QTextCursor &cursor, QTextTable *table);
    void registerNewItem(qint64 id, const RvNewItem &item);
    void attachOwned(const RvItem &item);

    void onUndoCommandAdded();
    void onContentsChange(int position, int removed, int added);
    void normalize(int from, int to);
    void rescanOwned();
    void rescanOwned(int from, int to);

    QTextDocument *m_doc;
    RvStyleSheet m_sheet;
    std::vector<QTextCharFormat> m_styleFormats;
    std::vector<QTextCharFormat> m_itemFormats; // the style formats with a style number and an id
    std::vector<QTextBlockFormat> m_paraFormats;
    RvOptions m_options;
    qint64 m_lastId = 0;
    QHash<qint64, Extra> m_extra;
    QSet<qint64> m_known;
    QHash<qint64, QByteArray> m_pictures;
    QSet<qint64> m_ownedPresent;
    int m_ownedCount = 0;
    int m_internal = 0;
    bool m_userEdit = false;
    struct InsertedMark {
        int from = -1;
        int to = -1;
        qint64 since = 0;
        qint64 lastId = 0;
        int characters = -1;
        int revision = -1;
    };
    InsertedMark m_inserted;
    // The numbers of the levels of list markers worked out so far (by marker id), while the document
    // is unchanged: its revision, length and edits made through the model are what they were. A list
    // read in or laid out from its start asks for each marker in turn; each is then counted from the
    // one before it at its level or above instead of from the start of the list.
    quint64 m_edits = 0;
    struct KnownMarkerNumbers {
        int revision = -1;
        int characters = -1;
        quint64 edits = 0;
        QHash<qint64, QList<int>> numbers;
    };
    mutable KnownMarkerNumbers m_markerNumbers;
    // Where each item was last seen (text items by their paragraph's number, tables by themselves), for
    // findItem: a place found is checked before it is trusted; the whole document is walked again only
    // when an item is not where it was (or not known) and the document has changed since the last walk.
    // Looking up every item of a large paste then costs one walk, not one walk for each.
    struct ItemPlaces {
        int revision = -1;
        int characters = -1;
        quint64 edits = 0;
        bool walked = false;
        QHash<qint64, int> blocks;
        QHash<qint64, QPointer<QTextTable>> tables;
    };
    mutable ItemPlaces m_itemPlaces;
    RvItem itemAtPlace(qint64 id) const;
    void walkItemPlaces() const;
    int m_groupDepth = 0;
    QTextCursor *m_groupCursor = nullptr;
    QList<QObject *> m_placeholders;
    int m_layoutSuspended = 0;
    QSizeF m_suspendedPageSize;
};

// Suspends the layout of a document for the lifetime of the object.
class RvLayoutSuspension {
public:
    explicit RvLayoutSuspension(RvDocument &doc) : m_doc(doc) { m_doc.suspendLayout(); }
    ~RvLayoutSuspension() { m_doc.resumeLayout(); }
    RvLayoutSuspension(const RvLayoutSuspension &) = delete;
    RvLayoutSuspension &operator=(const RvLayoutSuspension &) = delete;

private:
    RvDocument &m_doc;
};
