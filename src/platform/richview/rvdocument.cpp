/*
 * Keeps a rich-text model of items on top of a QTextDocument: an item is a run of characters whose
 * character format carries one ItemId, and a table is a frame whose table format carries its id.
 * The style sheet is turned into cached formats (rebuildFormatCache) that itemFormat, deriveFormat
 * and deriveBlockFormat start from, and changing the sheet rederives every matching fragment and
 * paragraph. Edits go through cursors inside edit blocks under InternalEdit guards; undo groups
 * share one cursor held open from the outermost begin to the outermost end. Lookups by id and list
 * numbering cache what they found, and the caches are trusted only while the document's revision,
 * character count and m_edits all stay the same. Owners and hosted controls are kept by id in
 * m_extra and are told when their item is attached or must be measured again.
 */
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvdocumentinternal.h"

#include "platform/richview/iqelrvitemowner.h"
#include "platform/richview/irvhostedcontrol.h"
#include "platform/richview/rvobjectpainter.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace rvinternal {

// A paragraph has a list marker only when its first item is a marker item; the marker is copied
// out when a place for it is given.
bool blockHasMarker(const QTextBlock &block, RvItem *marker)
{
    // The length counts the paragraph's closing separator, so 1 means a paragraph without
    // characters. An invalid block also gives 0 here, so it never has a marker.
    if (block.length() <= 1)
        return false;
    const RvItem first = RvData::firstBlockItem(block);
    if (!first.isValid() || first.kind != RvItemKind::ListMarker)
        return false;
    if (marker)
        *marker = first;
    return true;
}

QTextCharFormat formatAtPosition(QTextDocument *doc, int position)
{
    // Not through a cursor: placing a cursor lays the paragraph out, and this runs during layout too.
    const QTextBlock block = doc->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().contains(position))
            return it.fragment().charFormat();
    // A position that lies in none of the block's fragments, such as the block's end, gets the
    // block's own character format.
    return block.charFormat();
}

} // namespace rvinternal

namespace {

// The characters of a text item. A text item lies within one paragraph, but the text document starts a
// new paragraph (or a frame) at some characters of inserted text: each of those stands as a space, so
// that a text read from elsewhere (a stored text with a line feed inside one item) keeps its words in
// the one paragraph it belongs to.
QString itemContent(const QString &text)
{
    // An empty text still needs one character to carry the item's format and id, so it gets the
    // placeholder that itemText removes again.
    if (text.isEmpty())
        return QString(kEmptyItemChar);
    QString content = text;
    for (QChar &ch : content) {
        const char16_t u = ch.unicode();
        // The last two are the characters the text document uses for a frame's start and end. For
        // example, "one\ntwo" becomes "one two" inside one item.
        if (u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1)
            ch = QLatin1Char(' ');
    }
    return content;
}

// The object types for which the constructor registers a painter. Text, tables and None give 0,
// which itemFormat takes as "no object", so the format stays plain text; kindOfFormat maps these
// types back to the same kinds.
int objectTypeOfKind(RvItemKind kind)
{
    switch (kind) {
    case RvItemKind::Picture:
        return rvprop::ObjectPicture;
    case RvItemKind::HotPicture:
        return rvprop::ObjectHotPicture;
    case RvItemKind::HorizontalLine:
        return rvprop::ObjectLine;
    case RvItemKind::Control:
        return rvprop::ObjectControl;
    case RvItemKind::ListMarker:
        return rvprop::ObjectMarker;
    default:
        return 0;
    }
}

// Middle and AbsMiddle both become AlignMiddle. The model's own alignment is kept apart in
// rvprop::VAlign (see writePictureProps), so the difference between the two survives a round trip.
QTextCharFormat::VerticalAlignment qtVAlign(RvVAlign align)
{
    switch (align) {
    case RvVAlign::Baseline:
        return QTextCharFormat::AlignBaseline;
    case RvVAlign::Middle:
    case RvVAlign::AbsMiddle:
        return QTextCharFormat::AlignMiddle;
    case RvVAlign::AbsTop:
        return QTextCharFormat::AlignTop;
    case RvVAlign::AbsBottom:
        return QTextCharFormat::AlignBottom;
    }
    // Reached only for a value outside the enum, such as an int read back from a format.
    return QTextCharFormat::AlignBaseline;
}

// Every picture property is written, so a change replaces the whole set. An invalid transparent
// colour clears the property, and pictureProps then leaves the default QColor.
void writePictureProps(QTextCharFormat &format, const RvPictureProps &props)
{
    format.setProperty(rvprop::VAlign, int(props.vAlign));
    format.setProperty(rvprop::VShift, props.vShift);
    format.setProperty(rvprop::VShiftRelative, props.vShiftRelative);
    format.setProperty(rvprop::DisplayWidth, props.displayWidth);
    format.setProperty(rvprop::DisplayHeight, props.displayHeight);
    format.setProperty(rvprop::Transparency, int(props.transparency));
    if (props.transparentColor.isValid())
        format.setProperty(rvprop::TransparentColor, props.transparentColor);
    else
        format.clearProperty(rvprop::TransparentColor);
}

void writeLineProps(QTextCharFormat &format, const RvLineProps &props)
{
    if (props.color.isValid())
        format.setProperty(rvprop::LineColor, props.color);
    else
        format.clearProperty(rvprop::LineColor);
    // The width is kept within 1 to 6: 0 is stored as 1 and 9 as 6. lineProps reads a missing
    // width as 1 as well.
    format.setProperty(rvprop::LineWidth, qBound(1, props.width, 6));
    format.setProperty(rvprop::LineStyle, int(props.style));
}

// Greedy subtraction along the table from the largest value down. For 1994: m (994 left), cm (94),
// xc (4), iv, which gives "mcmxciv". Zero or a negative number gives an empty string.
QString toRoman(int n, bool upper)
{
    static const std::pair<int, const char *> table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                         {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                         {5, "v"},    {4, "iv"},   {1, "i"}};
    QString out;
    for (const auto &[value, text] : table)
        while (n >= value) {
            out += QLatin1String(text);
            n -= value;
        }
    return upper ? out.toUpper() : out;
}

// Letters counted without a zero digit: 1 is a, 26 is z, 27 is aa, 28 is ab. For 28: n becomes 27,
// 27 % 26 = 1 gives b, n becomes 1; then n becomes 0 and gives a, so the result is "ab". Zero or
// less gives an empty string.
QString toAlpha(int n, bool upper)
{
    QString out;
    while (n > 0) {
        --n;
        out.prepend(QChar(char16_t((upper ? 'A' : 'a') + n % 26)));
        n /= 26;
    }
    return out;
}

} // namespace
ERichViewError::ERichViewError(QString message) : qv::Exception(std::move(message)) {}

ERichViewError::~ERichViewError() = default;

RvDocument::RvDocument(QObject *parent) : QObject(parent), m_doc(new QTextDocument(this))
{
    m_doc->setUndoRedoEnabled(true);
    // The document reports its changes (contentsChange) only while it has a layout. A null page
    // size keeps that layout idle until a view gives the document a width or reformat() runs.
    auto *painter = new RvObjectPainter(this);
    // One painter serves all five object types. The layout draws each object character of these
    // types through it.
    for (int type : {rvprop::ObjectPicture, rvprop::ObjectHotPicture, rvprop::ObjectLine, rvprop::ObjectControl,
                     rvprop::ObjectMarker})
        m_doc->documentLayout()->registerHandler(type, painter);
    m_doc->setPageSize(QSizeF(0, 0));
    // The caches must be filled before any item is made: itemFormat and styleFormat fall back to
    // the first cached entry, and rebuildFormatCache always leaves at least one.
    rebuildFormatCache();
    connect(m_doc, &QTextDocument::undoCommandAdded, this, &RvDocument::onUndoCommandAdded);
    connect(m_doc, &QTextDocument::contentsChange, this, &RvDocument::onContentsChange);
}

RvDocument::~RvDocument()
{
    // A group still open when the document goes is ended here only by deleting its cursor.
    // Deleting a null cursor does nothing.
    delete m_groupCursor;
}

// ---- style sheet ----

void RvDocument::rebuildFormatCache()
{
    noteEdit(); // the sheet's list levels start where they say
    m_styleFormats.clear();
    for (int i = 0; i < m_sheet.TextStyles.size(); ++i)
        m_styleFormats.push_back(m_sheet.charFormat(i));
    // An empty sheet still leaves one plain format, so the front() fallbacks in styleFormat and
    // itemFormat always have an entry. m_paraFormats may stay empty; deriveBlockFormat then asks
    // the sheet itself.
    if (m_styleFormats.empty())
        m_styleFormats.push_back(QTextCharFormat());
    m_paraFormats.clear();
    for (int i = 0; i < m_sheet.ParaStyles.size(); ++i)
        m_paraFormats.push_back(m_sheet.blockFormat(i));
    // With the properties in the order that setting the style number and then the id gives.
    m_itemFormats.clear();
    for (const QTextCharFormat &style : m_styleFormats) {
        QTextCharFormat format = style;
        format.setProperty(rvprop::StyleNo, style.intProperty(rvprop::StyleNo));
        format.setProperty(rvprop::ItemId, 0);
        m_itemFormats.push_back(format);
    }
}

// validTextStyle turns the number into an index the sheet has. The stored StyleNo keeps the number
// that was asked for, so a number beyond the sheet stays as given, and setTextStyle later
// rederives such fragments as well.
QTextCharFormat RvDocument::styleFormat(int styleNo) const
{
    const int n = m_sheet.validTextStyle(styleNo);
    QTextCharFormat format = n < int(m_styleFormats.size()) ? m_styleFormats[size_t(n)] : m_styleFormats.front();
    format.setProperty(rvprop::StyleNo, styleNo);
    return format;
}

// Rebuilds a format from the sheet's style and copies every user property of the old format over
// it. StyleNo is left out because styleFormat set it already, and HoverColor is dropped. A format
// without a style number takes the default style.
QTextCharFormat RvDocument::deriveFormat(const QTextCharFormat &old) const
{
    const QVariant storedStyle = old.property(rvprop::StyleNo);
    QTextCharFormat format = styleFormat(storedStyle.isValid() ? storedStyle.toInt() : m_options.DefaultStyleNo);
    const QMap<int, QVariant> props = old.properties();
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        if (it.key() >= QTextFormat::UserProperty && it.key() != rvprop::StyleNo && it.key() != rvprop::HoverColor)
            format.setProperty(it.key(), it.value());
    }
    // Objects get their type back, and Qt's vertical alignment is worked out again from the stored
    // VAlign, since the style's format knows neither.
    if (old.objectType() != QTextFormat::NoObject) {
        format.setObjectType(old.objectType());
        format.setVerticalAlignment(qtVAlign(RvVAlign(old.intProperty(rvprop::VAlign))));
    }
    // A link's target always follows its Tag property.
    if (format.isAnchor())
        format.setAnchorHref(format.stringProperty(rvprop::Tag));
    return format;
}

QTextCharFormat RvDocument::itemFormat(const RvNewItem &item, qint64 id) const
{
    // As styleFormat() and then the id, from a format that has room for the id already: one copy of
    // the properties, not a copy and then a larger one (a document read whole makes many items).
    const int n = m_sheet.validTextStyle(item.styleNo);
    QTextCharFormat format = n < int(m_itemFormats.size()) ? m_itemFormats[size_t(n)] : m_itemFormats.front();
    format.setProperty(rvprop::StyleNo, item.styleNo);
    format.setProperty(rvprop::ItemId, storedItemId(id));
    // An empty tag leaves no Tag property, so itemTag reads it back as an empty string.
    if (!item.tag.isEmpty())
        format.setProperty(rvprop::Tag, item.tag);
    if (item.checkpoint) {
        format.setProperty(rvprop::HasCheckpoint, true);
        format.setProperty(rvprop::CheckpointName, item.checkpoint->name);
        format.setProperty(rvprop::CheckpointTag, item.checkpoint->tag);
    }
    // Only the kinds that objectTypeOfKind maps become objects; text keeps the plain style format.
    if (const int type = objectTypeOfKind(item.kind)) {
        format.setObjectType(type);
        switch (item.kind) {
        case RvItemKind::Picture:
        case RvItemKind::HotPicture:
            writePictureProps(format, item.picture);
            format.setVerticalAlignment(qtVAlign(item.picture.vAlign));
            break;
        case RvItemKind::HorizontalLine:
            writeLineProps(format, item.line);
            break;
        case RvItemKind::ListMarker:
            format.setProperty(rvprop::ListNo, item.listNo);
            format.setProperty(rvprop::ListLevel, item.listLevel);
            break;
        // A control has no picture properties of its own but uses the picture alignment of the new
        // item.
        case RvItemKind::Control:
            format.setProperty(rvprop::VAlign, int(item.picture.vAlign));
            format.setVerticalAlignment(qtVAlign(item.picture.vAlign));
            break;
        default:
            break;
        }
    }
    // Whether the format is a link comes from the style; the target is the item's tag, which may
    // be empty.
    if (format.isAnchor())
        format.setAnchorHref(item.tag);
    return format;
}

// The format of a part split off an item: a new id and none of the item's identity (owner,
// checkpoint; the tag only stays on links).
QTextCharFormat RvDocument::splitFormat(const QTextCharFormat &old, qint64 id) const
{
    QTextCharFormat format = old;
    format.setProperty(rvprop::ItemId, storedItemId(id));
    format.clearProperty(rvprop::HasCheckpoint);
    format.clearProperty(rvprop::CheckpointName);
    format.clearProperty(rvprop::CheckpointTag);
    // The tag stays only on a text part whose style is a link. Objects and text that is not a link
    // lose it, and a format that is still an anchor loses its target with it.
    if (!styleFormat(old.intProperty(rvprop::StyleNo)).isAnchor() || old.objectType() != QTextFormat::NoObject) {
        format.clearProperty(rvprop::Tag);
        if (format.isAnchor())
            format.setAnchorHref(QString());
    }
    return format;
}

QTextBlockFormat RvDocument::deriveBlockFormat(const QTextBlock &block, const QTextBlockFormat &old) const
{
    // A format without a paragraph style number reads 0, the first style.
    const int paraNo = old.intProperty(rvprop::ParaNo);
    // The sheet's format of the style (made once, as every new paragraph asks for it) with the number.
    QTextBlockFormat format;
    // Only an empty sheet of paragraph styles leaves the cache empty; the sheet then builds the
    // format for the number itself.
    if (m_paraFormats.empty()) {
        format = m_sheet.blockFormat(paraNo);
    } else {
        format = m_paraFormats[size_t(m_sheet.validParaStyle(paraNo))];
        format.setProperty(rvprop::ParaNo, paraNo);
    }
    const QMap<int, QVariant> props = old.properties();
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        if (it.key() >= QTextFormat::UserProperty && it.key() != rvprop::ParaNo)
            format.setProperty(it.key(), it.value());
    // The model's own PageBreak property is turned into Qt's page break policy each time, so the
    // layout follows it.
    format.setPageBreakPolicy(old.boolProperty(rvprop::PageBreak) ? QTextFormat::PageBreak_AlwaysBefore
                                                                  : QTextFormat::PageBreak_Auto);
    RvItem marker;
    // A paragraph that starts with a marker takes its indents from the marker's list level, which
    // is kept within the list's levels. For example, LeftIndent 24 and MarkerIndent 6 give a left
    // margin of 24 and a first-line indent of -18, so the marker stands 18 further left than the
    // text.
    if (blockHasMarker(block, &marker)) {
        const QTextCharFormat mf = formatAtPosition(m_doc, marker.position);
        const int listNo = mf.intProperty(rvprop::ListNo);
        if (m_sheet.hasListStyle(listNo)) {
            const RvListStyle &list = m_sheet.ListStyles.at(listNo);
            if (!list.Levels.isEmpty()) {
                const RvListLevel &level =
                    list.Levels.at(qBound(0, mf.intProperty(rvprop::ListLevel), int(list.Levels.size()) - 1));
                format.setLeftMargin(level.LeftIndent);
                format.setTextIndent(level.MarkerIndent - level.LeftIndent);
            }
        }
    }
    return format;
}

void RvDocument::rederive(const std::function<bool(const QTextCharFormat &)> &charTest,
                          const std::function<bool(const QTextBlockFormat &)> &blockTest)
{
    // The new formats are gathered first and applied after the walk, because setting a character
    // format while walking the fragments would change the fragments being walked.
    struct Range {
        int start;
        int length;
        QTextCharFormat format;
    };
    QList<Range> ranges;
    QList<qint64> remeasure;
    const bool undo = m_doc->isUndoRedoEnabled();
    InternalEdit guard(this);
    // Restyling is not an undo step of its own. The edit block makes the whole pass a single
    // change for the layout, and the earlier undo setting is put back afterwards.
    m_doc->setUndoRedoEnabled(false);
    QTextCursor cursor(m_doc);
    cursor.beginEditBlock();
    // The blocks are walked in document order, so the paragraphs of table cells are included.
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!charTest(format))
                continue;
            ranges.append({fragment.position(), fragment.length(), deriveFormat(format)});
            // Controls are collected so that they are told to measure again only once every format
            // is in place.
            if (format.objectType() == rvprop::ObjectControl)
                remeasure.append(format.property(rvprop::ItemId).toLongLong());
        }
        if (blockTest(block.blockFormat())) {
            QTextCursor blockCursor(block);
            blockCursor.setBlockFormat(deriveBlockFormat(block, block.blockFormat()));
        }
    }
    for (const Range &range : ranges)
        setRange(range.start, range.length, range.format);
    cursor.endEditBlock();
    m_doc->setUndoRedoEnabled(undo);
    for (qint64 id : remeasure)
        if (IRvHostedControl *control = hostedControl(id))
            control->message(RV_MSG_MEASURE_AGAIN, id);
}

void RvDocument::setStyleSheet(const RvStyleSheet &sheet)
{
    m_sheet = sheet;
    rebuildFormatCache();
    // A new sheet may change any style, so every fragment and every paragraph is rederived.
    rederive([](const QTextCharFormat &) { return true; }, [](const QTextBlockFormat &) { return true; });
}

void RvDocument::setTextStyle(int styleNo, const RvTextStyle &style)
{
    // Numbers outside the sheet are ignored, and nothing is rederived for them.
    if (styleNo < 0 || styleNo >= m_sheet.TextStyles.size())
        return;
    m_sheet.TextStyles[styleNo] = style;
    rebuildFormatCache();
    // Style 0 is the base of relative sizes, and numbers beyond the sheet look like it.
    const int count = int(m_sheet.TextStyles.size());
    rederive(
        [styleNo, count](const QTextCharFormat &f) {
            if (!f.hasProperty(rvprop::StyleNo))
                return false;
            const int n = f.intProperty(rvprop::StyleNo);
            // With 5 styles, changing style 2 rederives fragments of style 2 and of numbers below
            // 0 or from 5 up; fragments without a style number are never touched. A change to
            // style 0 rederives every fragment that has a style number.
            return n == styleNo || styleNo == 0 || n < 0 || n >= count;
        },
        [](const QTextBlockFormat &) { return false; });
}

void RvDocument::setParaStyle(int paraNo, const RvParaStyle &style)
{
    if (paraNo < 0 || paraNo >= m_sheet.ParaStyles.size())
        return;
    m_sheet.ParaStyles[paraNo] = style;
    rebuildFormatCache();
    const int count = int(m_sheet.ParaStyles.size());
    rederive([](const QTextCharFormat &) { return false; },
             [paraNo, count](const QTextBlockFormat &f) {
                 const int n = f.intProperty(rvprop::ParaNo);
                 // A paragraph without a ParaNo reads 0, so it is rederived when style 0 changes
                 // or when its number lies outside the sheet.
                 return n == paraNo || n < 0 || n >= count;
             });
}

// List styles are not part of the format caches, so only the paragraphs whose marker belongs to
// this list are updated, outside the undo history.
void RvDocument::setListStyle(int listNo, const RvListStyle &style)
{
    if (!m_sheet.hasListStyle(listNo))
        return;
    m_sheet.ListStyles[listNo] = style;
    InternalEdit guard(this);
    const bool undo = m_doc->isUndoRedoEnabled();
    m_doc->setUndoRedoEnabled(false);
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        RvItem marker;
        if (blockHasMarker(block, &marker) &&
            formatAtPosition(m_doc, marker.position).intProperty(rvprop::ListNo) == listNo)
            updateListBlock(block);
    }
    m_doc->setUndoRedoEnabled(undo);
}

// ---- items ----

RvNewItem RvDocument::newItem(RvItemKind kind) const
{
    // A new item starts from the document's options; callers change the fields they need.
    RvNewItem item;
    item.kind = kind;
    item.styleNo = m_options.DefaultStyleNo;
    item.paraNo = m_options.DefaultParaNo;
    item.picture.vAlign = m_options.DefaultVAlign;
    item.line.color = m_options.DefaultBreakColor;
    item.line.width = m_options.DefaultBreakWidth;
    return item;
}

// Registers a new id as known without putting any characters into the document: the returned
// format carries it.
QTextCharFormat RvDocument::newTextFormat(int styleNo)
{
    const qint64 id = newId();
    m_known.insert(id);
    RvNewItem item = newItem(RvItemKind::Text);
    item.styleNo = styleNo;
    return itemFormat(item, id);
}

// Every object type not listed here, and no object type at all, counts as text. Tables are never
// found through a character format.
RvItemKind RvDocument::kindOfFormat(const QTextCharFormat &format)
{
    switch (format.objectType()) {
    case rvprop::ObjectPicture:
        return RvItemKind::Picture;
    case rvprop::ObjectHotPicture:
        return RvItemKind::HotPicture;
    case rvprop::ObjectLine:
        return RvItemKind::HorizontalLine;
    case rvprop::ObjectControl:
        return RvItemKind::Control;
    case rvprop::ObjectMarker:
        return RvItemKind::ListMarker;
    default:
        return RvItemKind::Text;
    }
}

// 0 for a null table and for a table without an id.
qint64 RvDocument::tableId(const QTextTable *table)
{
    return table ? table->format().property(rvprop::ItemId).toLongLong() : 0;
}

// Entries in m_extra are made only for items with an owner or a control. m_ownedCount counts the
// owned ones, and detachOwner lowers it again.
void RvDocument::registerNewItem(qint64 id, const RvNewItem &item)
{
    m_known.insert(id);
    if (item.owner || item.control) {
        m_extra.insert(id, Extra{item.owner, item.control});
        if (item.owner)
            ++m_ownedCount;
    }
    if (!item.pictureData.isEmpty())
        m_pictures.insert(id, item.pictureData);
}

// m_ownedPresent records which owned items are in the document now. deleteItem removes an item
// from it.
void RvDocument::attachOwned(const RvItem &item)
{
    IQELRVItemOwner *itemOwner = m_extra.value(item.id).owner;
    if (!itemOwner)
        return;
    m_ownedPresent.insert(item.id);
    itemOwner->AttachItem(item, dataOf(item));
}

// A table is always at least 1 by 1. Each row gets default row properties before the table
// properties are set.
QTextTable *RvDocument::insertTableItem(QTextCursor &cursor, const RvNewItem &item, qint64 id)
{
    QTextTableFormat format;
    format.setProperty(rvprop::ItemId, storedItemId(id));
    QTextTable *table = cursor.insertTable(qMax(1, item.rows), qMax(1, item.columns), format);
    rvtable::setRowProps(table, QList<RvRowProps>(table->rows()));
    rvtable::setTableProps(table, item.table);
    return table;
}

void RvDocument::dropEmptySplitParts(QTextCursor &cursor, QTextTable *table)
{
    // A table put at the caret splits the caret's paragraph in two. A part left empty (the caret stood in
    // an empty paragraph, or at its start or end) would stay beside the table as a paragraph the user
    // never typed, and be stored and exported as one. The table takes its place wherever a paragraph
    // stands on the other side of it; an empty paragraph that the layout needs (at the start or end of
    // the text or a cell, next to another table) stays. A paragraph holding only an empty text item
    // counts as empty. The frame tree is not up to date inside the edit, so the neighbours are found by
    // position: two paragraphs of one container are parted by a paragraph separator, anything else
    // (the start or end of a frame or a cell, the end of the text) is a border the layout needs a
    // paragraph beside.
    QTextDocument *doc = table->document();
    const auto empty = [](const QTextBlock &b) {
        return b.isValid() && (b.text().isEmpty() || b.text() == QString(kEmptyItemChar));
    };
    // The last character of the document is its end mark and never a separator between two
    // paragraphs.
    const auto separatorAt = [doc](int position) {
        return position >= 0 && position < doc->characterCount() - 1 &&
               doc->characterAt(position) == QChar(QChar::ParagraphSeparator);
    };
    // After the table first: the positions before it do not move.
    const QTextBlock after = doc->findBlock(table->lastPosition() + 1);
    // The empty paragraph after the table must lie outside the table (not in its last cell) and
    // end in a separator, so another paragraph of the same container follows it.
    if (empty(after) && after.position() > table->lastPosition() &&
        separatorAt(after.position() + after.length() - 1)) {
        const QTextBlock next = after.next();
        const QTextBlockFormat format = next.blockFormat();
        const QTextCharFormat charFormat = next.charFormat();
        // Removing the empty paragraph together with its separator joins it to the next paragraph,
        // and the joined paragraph would keep the empty one's formats; the next paragraph's
        // formats are put back.
        cursor.setPosition(after.position());
        cursor.setPosition(after.position() + after.length(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.setBlockFormat(format);
        cursor.setBlockCharFormat(charFormat);
    }
    const QTextBlock before = doc->findBlock(table->firstPosition() - 1);
    // The empty paragraph before the table goes together with the separator in front of it, so the
    // paragraph before it runs up to the table and keeps its own formats.
    if (empty(before) && separatorAt(before.position() - 1)) {
        cursor.setPosition(before.position() - 1);
        cursor.setPosition(before.position() + before.length() - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

RvItem RvDocument::insertItem(int position, const RvNewItem &item, RvInsertMode mode)
{
    // characterCount() - 1 is the last position a cursor can take.
    position = qBound(0, position, m_doc->characterCount() - 1);
    // A table deeper or larger than the model holds is not made: the caller learns it from the
    // invalid item.
    if (item.kind == RvItemKind::Table &&
        (tableNesting(position) >= RV_MAX_TABLE_NESTING || !rvTableSizeAllowed(qMax(1, item.rows), qMax(1, item.columns))))
        return {};
    // A checkpoint item cannot go where an item that already has a checkpoint starts.
    if (item.checkpoint && item.kind != RvItemKind::Table) {
        const RvItem there = itemAt(position);
        if (there.isValid() && there.position == position && checkpoint(there))
            throw ERichViewError(QStringLiteral("Checkpoint error"));
    }
    // The id, owner, control and picture data are recorded before the characters exist.
    const qint64 id = newId();
    registerNewItem(id, item);
    RvItem inserted;
    {
        InternalEdit guard(this);
        QTextCursor cursor(m_doc);
        // Inside an undo group the insertion is part of the group; joining the previous step there
        // would merge the whole group into the step before it.
        if (mode == RvInsertMode::UndoStep || m_groupDepth > 0)
            cursor.beginEditBlock();
        else
            cursor.joinPreviousEditBlock();
        cursor.setPosition(position);
        if (item.kind == RvItemKind::Table) {
            QTextTable *table = insertTableItem(cursor, item, id);
            if (item.takesEmptySplitParts)
                dropEmptySplitParts(cursor, table);
            const int start = table->firstPosition() - 1;
            inserted = RvItem{RvItemKind::Table, id, start, table->lastPosition() + 1 - start, table};
        } else {
            const QTextCharFormat format = itemFormat(item, id);
            // An item that does not continue the line starts a paragraph. There are three cases:
            // at the start of a paragraph with content, a new paragraph is put in front of it;
            // elsewhere in a paragraph with content, that paragraph is split; an empty paragraph
            // is used as it stands.
            if (!item.continuesLine) {
                QTextBlockFormat blockFormat;
                blockFormat.setProperty(rvprop::ParaNo, item.paraNo);
                blockFormat.setProperty(rvprop::PageBreak, item.pageBreakBefore);
                const QTextBlock block = cursor.block();
                if (block.length() > 1 && cursor.positionInBlock() == 0) {
                    // A new paragraph in front of the paragraph's content.
                    cursor.insertBlock(block.blockFormat(), block.charFormat());
                    // insertBlock leaves the cursor in the paragraph that now holds the old
                    // content. The new, empty paragraph before it is the one that gets the item's
                    // paragraph format.
                    cursor.movePosition(QTextCursor::PreviousBlock);
                    cursor.setBlockFormat(deriveBlockFormat(cursor.block(), blockFormat));
                } else if (block.length() > 1) {
                    // The new paragraph is empty or holds the end of the one split here, never a list
                    // marker (one only starts a paragraph): its format is known before it exists.
                    cursor.insertBlock(deriveBlockFormat(QTextBlock(), blockFormat));
                } else {
                    cursor.setBlockFormat(deriveBlockFormat(block, blockFormat));
                }
            }
            // The start lies after any separator just inserted, so the item's position is its own
            // first character.
            const int start = cursor.position();
            // A line break before an item within a paragraph is stored as the item's first
            // character and counts in its length. contentStart and itemText skip it.
            if (item.continuesLine && item.lineBreakBefore)
                cursor.insertText(QString(kLineBreakChar), format);
            QString content;
            if (item.kind == RvItemKind::Text)
                content = itemContent(item.text);
            else
                content = QString(kObjectChar);
            cursor.insertText(content, format);
            // A text item's length is the length of its content after itemContent, which is 1 for
            // an empty text.
            inserted = RvItem{item.kind, id, start, cursor.position() - start, nullptr};
        }
        cursor.endEditBlock();
    }
    // Marker, owner and control steps run after the edit block has ended, when the item is in the
    // document.
    if (item.kind == RvItemKind::ListMarker)
        updateListBlock(m_doc->findBlock(inserted.position));
    if (item.owner)
        attachOwned(inserted);
    if (item.control)
        item.control->message(RV_MSG_ATTACHED, id);
    return inserted;
}

RvItem RvDocument::appendItem(const RvNewItem &item, RvInsertMode mode)
{
    // The root frame's last position is the end of the text, so the item lands after everything
    // else.
    return insertItem(m_doc->rootFrame()->lastPosition(), item, mode);
}

void RvDocument::deleteItem(qint64 id)
{
    // An unknown id or id 0 deletes nothing.
    const RvItem item = findItem(id);
    if (!item.isValid())
        return;
    InternalEdit guard(this);
    QTextCursor cursor(m_doc);
    cursor.beginEditBlock();
    if (item.kind == RvItemKind::Table) {
        cursor.setPosition(item.position);
        cursor.setPosition(item.position + item.length, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else {
        const QTextBlock block = m_doc->findBlock(item.position);
        // The item fills its paragraph. The paragraph's length includes its separator, hence the
        // 1.
        const bool alone = block.length() - 1 == item.length;
        QTextFrame *frame = QTextCursor(block).currentFrame();
        const QTextBlock previous = block.previous();
        const QTextBlock next = block.next();
        // The previous paragraph counts only when it lies in the same frame and a paragraph
        // separator, not a table border, stands between the two.
        const bool previousInFrame = previous.isValid() && QTextCursor(previous).currentFrame() == frame &&
                                     m_doc->characterAt(block.position() - 1) == QChar(QChar::ParagraphSeparator);
        const bool nextInFrame = next.isValid() && QTextCursor(next).currentFrame() == frame &&
                                 next.position() == block.position() + block.length();
        if (alone && previousInFrame) {
            // The whole paragraph goes, its separator with it.
            cursor.setPosition(item.position - 1);
            cursor.setPosition(item.position + item.length, QTextCursor::KeepAnchor);
        } else if (alone && nextInFrame) {
            // The first paragraph of its container: the next one takes its place.
            const QTextBlockFormat nextFormat = next.blockFormat();
            cursor.setPosition(item.position);
            cursor.setPosition(item.position + item.length + 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            cursor.setBlockFormat(nextFormat);
        } else {
            // The item's characters go and its paragraph stays, possibly empty, because the layout
            // needs a paragraph there or other items share it.
            cursor.setPosition(item.position);
            cursor.setPosition(item.position + item.length, QTextCursor::KeepAnchor);
        }
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    m_ownedPresent.remove(id);
    // A deleted table may have held owned items in its cells, so the set of owned items present is
    // worked out again.
    if (item.kind == RvItemKind::Table && m_ownedCount > 0)
        rescanOwned();
}

void RvDocument::beginUndoGroup()
{
    // Groups nest. Only the outermost call opens the edit block, so every insertion inside becomes
    // part of one undo step.
    if (m_groupDepth++ == 0) {
        m_groupCursor = new QTextCursor(m_doc);
        m_groupCursor->beginEditBlock();
    }
}

void RvDocument::endUndoGroup()
{
    // Ends without a matching begin are ignored. Only the last end closes the block and frees the
    // group cursor.
    if (m_groupDepth > 0 && --m_groupDepth == 0) {
        InternalEdit guard(this);
        m_groupCursor->endEditBlock();
        delete m_groupCursor;
        m_groupCursor = nullptr;
    }
}

void RvDocument::undo()
{
    m_doc->undo();
}

void RvDocument::redo()
{
    m_doc->redo();
}

RvItem RvDocument::findItem(qint64 id) const
{
    // Id 0 marks an empty paragraph or a table without an id, never one findable item.
    if (id == 0)
        return {};
    if (const RvItem item = itemAtPlace(id); item.isValid())
        return item;
    ItemPlaces &places = m_itemPlaces;
    // Walked since the last change: an item not found at its place is not in the document.
    if (places.walked && places.revision == m_doc->revision() && places.characters == m_doc->characterCount() &&
        places.edits == m_edits)
        return {};
    // A full walk happens only after the document changed since the last walk; a second miss right
    // after it means the id is not in the document.
    walkItemPlaces();
    return itemAtPlace(id);
}

// The item at the place it was last seen, when it is still there.
RvItem RvDocument::itemAtPlace(qint64 id) const
{
    // The remembered block number may now point at another paragraph. A fragment with the id must
    // be there before the block's items are built.
    if (const auto block = m_itemPlaces.blocks.constFind(id); block != m_itemPlaces.blocks.cend()) {
        const QTextBlock found = m_doc->findBlockByNumber(*block);
        if (found.isValid())
            for (auto it = found.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().property(rvprop::ItemId).toLongLong() != id)
                    continue;
                for (const RvItem &item : RvData::blockItems(found))
                    if (item.id == id)
                        return item;
            }
    }
    if (const auto table = m_itemPlaces.tables.constFind(id); table != m_itemPlaces.tables.cend()) {
        QTextTable *found = table->data();
        // The pointer is null once the table is deleted. A table that has moved to another
        // document or now carries another id is not used either.
        if (found && found->document() == m_doc && tableId(found) == id) {
            const int start = found->firstPosition() - 1;
            return RvItem{RvItemKind::Table, id, start, found->lastPosition() + 1 - start, found};
        }
    }
    return {};
}

// Notes the place of every item of the document (the first place of an id seen more than once).
void RvDocument::walkItemPlaces() const
{
    // Block numbers and table pointers are remembered, and the cache is stamped with the revision,
    // character count and edit count that findItem compares.
    ItemPlaces &places = m_itemPlaces;
    places.blocks.clear();
    places.tables.clear();
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        const int number = block.blockNumber();
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const qint64 id = it.fragment().charFormat().property(rvprop::ItemId).toLongLong();
                id && !places.blocks.contains(id))
                places.blocks.insert(id, number);
    }
    // Tables are nested frames, so the search goes down every child frame, tables inside cells
    // included.
    std::function<void(QTextFrame *)> frames = [&](QTextFrame *frame) {
        for (QTextFrame *child : frame->childFrames()) {
            if (auto *table = qobject_cast<QTextTable *>(child))
                if (const qint64 id = tableId(table); id && !places.tables.contains(id))
                    places.tables.insert(id, table);
            frames(child);
        }
    };
    frames(m_doc->rootFrame());
    places.walked = true;
    places.revision = m_doc->revision();
    places.characters = m_doc->characterCount();
    places.edits = m_edits;
}

QTextTable *RvDocument::findTable(qint64 id) const
{
    // A depth-first search of the frame tree on each call, without the place cache.
    std::function<QTextTable *(QTextFrame *)> search = [&](QTextFrame *frame) -> QTextTable * {
        for (QTextFrame *child : frame->childFrames()) {
            auto *table = qobject_cast<QTextTable *>(child);
            if (table && tableId(table) == id)
                return table;
            if (QTextTable *found = search(child))
                return found;
        }
        return nullptr;
    };
    return search(m_doc->rootFrame());
}

int RvDocument::tableNesting(int position) const
{
    // Counts the table frames from the frame at the position up to the root. A position in a cell
    // of a table that is itself in a cell gives 2.
    int nesting = 0;
    for (QTextFrame *frame = m_doc->frameAt(qBound(0, position, m_doc->characterCount() - 1)); frame;
         frame = frame->parentFrame())
        if (qobject_cast<QTextTable *>(frame))
            ++nesting;
    return nesting;
}

RvItem RvDocument::itemAt(int position) const
{
    const QTextBlock block = m_doc->findBlock(position);
    if (!block.isValid())
        return {};
    // The item whose characters cover the position. A position on the paragraph separator belongs
    // to no item, and an empty paragraph's item (length 0) is never matched.
    for (const RvItem &item : RvData::blockItems(block))
        if (position >= item.position && position < item.position + item.length)
            return item;
    return {};
}

RvData RvDocument::dataOf(const RvItem &item) const
{
    QTextTable *table = nullptr;
    int position = item.position;
    // A table's container is the cell of the parent table that holds the table's start. Any other
    // item's container is the table the cursor at its position is in.
    if (item.kind == RvItemKind::Table && item.table) {
        table = qobject_cast<QTextTable *>(item.table->parentFrame());
    } else {
        QTextCursor cursor(m_doc);
        cursor.setPosition(qBound(0, position, m_doc->characterCount() - 1));
        table = cursor.currentTable();
    }
    // An item outside every table belongs to the document itself.
    if (!table)
        return root();
    const QTextTableCell cell = table->cellAt(position);
    return RvData::cell(this, table, cell.row(), cell.column());
}

QTextCharFormat RvDocument::contentFormat(const RvItem &item) const
{
    // Tables and empty paragraphs have no characters and so no content format.
    if (item.kind == RvItemKind::Table || item.length <= 0)
        return {};
    return formatAtPosition(m_doc, item.position);
}

int RvDocument::contentStart(const RvItem &item) const
{
    // The line break stored in front of an item is not part of its content.
    if (item.length > 0 && m_doc->characterAt(item.position) == kLineBreakChar)
        return item.position + 1;
    return item.position;
}

QString RvDocument::itemText(const RvItem &item) const
{
    if (item.kind != RvItemKind::Text || item.length <= 0)
        return {};
    const QTextBlock block = m_doc->findBlock(item.position);
    const int start = contentStart(item);
    QString text = block.text().mid(start - block.position(), item.position + item.length - start);
    // The placeholder character of an empty item stays when text is typed into the item.
    text.remove(kEmptyItemChar);
    return text;
}

int RvDocument::styleNo(const RvItem &item) const
{
    // An empty paragraph's item has no characters, so its style comes from the paragraph's
    // character format.
    if (item.kind == RvItemKind::Text && item.length == 0)
        return m_doc->findBlock(item.position).charFormat().intProperty(rvprop::StyleNo);
    return contentFormat(item).intProperty(rvprop::StyleNo);
}

int RvDocument::paraNo(const RvItem &item) const
{
    // Tables have no paragraph style and report 0.
    if (item.kind == RvItemKind::Table)
        return 0;
    return m_doc->findBlock(item.position).blockFormat().intProperty(rvprop::ParaNo);
}

bool RvDocument::continuesLine(const RvItem &item) const
{
    if (item.kind == RvItemKind::Table)
        return false;
    const QTextBlock block = m_doc->findBlock(item.position);
    // The item does not start its paragraph, and it is not set apart from the text before it by a
    // line break.
    return item.position > block.position() && !lineBreakBefore(item);
}

bool RvDocument::lineBreakBefore(const RvItem &item) const
{
    return item.kind != RvItemKind::Table && item.length > 0 && m_doc->characterAt(item.position) == kLineBreakChar;
}

bool RvDocument::pageBreakBefore(const RvItem &item) const
{
    // Only an item that starts its paragraph carries the paragraph's page break.
    if (item.kind == RvItemKind::Table || continuesLine(item) || lineBreakBefore(item))
        return false;
    return m_doc->findBlock(item.position).blockFormat().boolProperty(rvprop::PageBreak);
}

QString RvDocument::itemTag(const RvItem &item) const
{
    // A table keeps its tag among its table properties; every other item keeps it in its character
    // format.
    if (item.kind == RvItemKind::Table)
        return item.table ? rvtable::tableProps(item.table).Tag : QString();
    return contentFormat(item).stringProperty(rvprop::Tag);
}

std::optional<RvCheckpoint> RvDocument::checkpoint(const RvItem &item) const
{
    const QTextCharFormat format = contentFormat(item);
    if (!format.boolProperty(rvprop::HasCheckpoint))
        return std::nullopt;
    // A missing checkpoint tag reads 0.
    return RvCheckpoint{format.stringProperty(rvprop::CheckpointName), format.intProperty(rvprop::CheckpointTag)};
}

IQELRVItemOwner *RvDocument::owner(const RvItem &item) const
{
    return item.id ? m_extra.value(item.id).owner : nullptr;
}

bool RvDocument::itemHasValue(const RvItem &item) const
{
    IQELRVItemOwner *itemOwner = owner(item);
    // Items without an owner always count as having a value.
    return !itemOwner || itemOwner->HasValue();
}

RvPictureProps RvDocument::pictureProps(const RvItem &item) const
{
    const QTextCharFormat f = contentFormat(item);
    RvPictureProps p;
    p.transparency = RvTransparency(f.intProperty(rvprop::Transparency));
    if (f.hasProperty(rvprop::TransparentColor))
        p.transparentColor = f.property(rvprop::TransparentColor).value<QColor>();
    p.vAlign = RvVAlign(f.intProperty(rvprop::VAlign));
    p.vShift = f.intProperty(rvprop::VShift);
    p.vShiftRelative = f.boolProperty(rvprop::VShiftRelative);
    p.displayWidth = f.intProperty(rvprop::DisplayWidth);
    p.displayHeight = f.intProperty(rvprop::DisplayHeight);
    return p;
}

RvLineProps RvDocument::lineProps(const RvItem &item) const
{
    const QTextCharFormat f = contentFormat(item);
    RvLineProps p;
    if (f.hasProperty(rvprop::LineColor))
        p.color = f.property(rvprop::LineColor).value<QColor>();
    // A missing width reads as 1, the least that writeLineProps stores.
    p.width = f.hasProperty(rvprop::LineWidth) ? f.intProperty(rvprop::LineWidth) : 1;
    p.style = RvLineStyle(f.intProperty(rvprop::LineStyle));
    return p;
}

IRvHostedControl *RvDocument::hostedControl(qint64 id) const
{
    return m_extra.value(id).control;
}

int RvDocument::listNo(const RvItem &item) const
{
    // A format without a list number reads 0.
    return contentFormat(item).intProperty(rvprop::ListNo);
}

int RvDocument::listLevel(const RvItem &item) const
{
    return contentFormat(item).intProperty(rvprop::ListLevel);
}

QList<int> RvDocument::markerNumbers(const RvItem &item, int top) const
{
    const int list = listNo(item);
    const RvListStyle &style = m_sheet.ListStyles.at(list);
    // The number of each level up to this one: markers of the same list counted back, each level
    // from its parent marker on; a marker with a start of its own is where its level's count begins.
    QList<int> numbers;
    QList<bool> fixed;
    for (int k = 0; k <= top; ++k) {
        // Each level up to top starts from its level's StartFrom. The counting below adds the
        // markers found before this one.
        numbers.append(style.Levels.at(k).StartFrom);
        fixed.append(false);
    }
    KnownMarkerNumbers &known = m_markerNumbers;
    // Numbers found before the last change may be wrong now, so the cache is emptied.
    if (known.revision != m_doc->revision() || known.characters != m_doc->characterCount() || known.edits != m_edits) {
        known.numbers.clear();
        known.revision = m_doc->revision();
        known.characters = m_doc->characterCount();
        known.edits = m_edits;
    }
    // This marker's own start fixes its level. At level 0 no earlier marker can change anything
    // more.
    if (const auto start = listStart(item)) {
        numbers[top] = *start;
        fixed[top] = true;
        if (top == 0) {
            known.numbers.insert(item.id, numbers);
            return numbers;
        }
    }
    const QTextBlock block = m_doc->findBlock(item.position);
    // The frame a paragraph is in, as a cursor there says (QTextCursor::currentFrame).
    QTextFrame *frame = m_doc->frameAt(block.position());
    // A paragraph before the frame's start is in another frame.
    const int frameStart = frame ? frame->firstPosition() : 0;
    // The level the count back is at. It only goes down, towards parent markers.
    int current = top;
    for (QTextBlock b = block.previous(); b.isValid() && current >= 0 && b.position() >= frameStart; b = b.previous()) {
        RvItem marker;
        // Paragraphs of other frames (such as the cells of a table inside this one) hold markers
        // of other lists.
        if (m_doc->frameAt(b.position()) != frame || !blockHasMarker(b, &marker))
            continue;
        const QTextCharFormat mf = formatAtPosition(m_doc, marker.position);
        if (mf.intProperty(rvprop::ListNo) != list)
            continue;
        const int l = mf.intProperty(rvprop::ListLevel);
        // For example, with StartFrom 1 and markers A, B, C at level 0 and D at level 1 between B
        // and C, C counts +1 at B, finds B's known numbers [2] and adds 2 - 1, so C gets 3. D, at
        // the deeper level, is skipped.
        if (l == current) {
            if (fixed[current])
                continue;
            ++numbers[current];
        } else if (l < current) {
            current = l;
            if (fixed[current])
                continue;
        } else {
            continue;
        }
        // A marker whose numbers are known: the count back from here goes on as it did for that marker.
        // It starts there as that marker's own did: at its level, no level above it fixed yet (a level
        // is fixed only while the count is at it, and the count only goes up), its own level fixed by
        // its own start. So each level up to its own adds what it added there, and the levels above
        // it, counted between the two markers, are done.
        const auto found = known.numbers.constFind(marker.id);
        if (found != known.numbers.constEnd() && found->size() == current + 1) {
            for (int k = 0; k <= current; ++k)
                numbers[k] += found->at(k) - style.Levels.at(k).StartFrom;
            break;
        }
        // For example, with StartFrom 1: Z (start 5), Y, X at level 0. X counts +1 at Y, +1 at Z,
        // then adds 5 - 1 at Z and gets 7, so Z, Y and X read 5, 6 and 7.
        if (mf.hasProperty(rvprop::ListStart)) {
            // Counted from here: this marker has the start, the ones after it one more each.
            numbers[current] += mf.intProperty(rvprop::ListStart) - style.Levels.at(current).StartFrom;
            fixed[current] = true;
            // Nothing further back changes a number once every level up to this one has its start.
            if (std::all_of(fixed.cbegin(), fixed.cbegin() + current + 1, [](bool f) { return f; }))
                break;
        }
    }
    // Cached so that a later marker of the same list can stop its count back here.
    known.numbers.insert(item.id, numbers);
    return numbers;
}

int RvDocument::markerNumber(const RvItem &item) const
{
    const int list = listNo(item);
    // A list that is not in the sheet, or that has no levels, numbers nothing.
    if (!m_sheet.hasListStyle(list) || m_sheet.ListStyles.at(list).Levels.isEmpty())
        return 0;
    const RvListStyle &style = m_sheet.ListStyles.at(list);
    const int top = qBound(0, listLevel(item), int(style.Levels.size()) - 1);
    const RvListType type = style.Levels.at(top).ListType;
    // Bullets have no number.
    if (type == RvListType::Bullet || type == RvListType::UnicodeBullet)
        return 0;
    return markerNumbers(item, top).at(top);
}

QList<int> RvDocument::markerLevelNumbers(const RvItem &item) const
{
    const int list = listNo(item);
    if (!m_sheet.hasListStyle(list) || m_sheet.ListStyles.at(list).Levels.isEmpty())
        return {};
    const int level = listLevel(item);
    // Unlike markerNumber, a level outside the list gives no numbers instead of a clamped one.
    if (level < 0 || level >= m_sheet.ListStyles.at(list).Levels.size())
        return {};
    return markerNumbers(item, level);
}

std::optional<int> RvDocument::listStart(const RvItem &item) const
{
    if (item.kind != RvItemKind::ListMarker)
        return std::nullopt;
    const QTextCharFormat format = contentFormat(item);
    if (!format.hasProperty(rvprop::ListStart))
        return std::nullopt;
    return format.intProperty(rvprop::ListStart);
}

void RvDocument::setListStart(const RvItem &item, std::optional<int> start)
{
    // No marker, or an unchanged start, changes nothing, so no format is set and no paragraph is
    // marked dirty.
    if (item.kind != RvItemKind::ListMarker || listStart(item) == start)
        return;
    InternalEdit guard(this);
    QTextCharFormat format = contentFormat(item);
    if (start)
        format.setProperty(rvprop::ListStart, *start);
    else
        format.clearProperty(rvprop::ListStart);
    setRange(item.position, item.length, deriveFormat(format));
    // The later markers are marked for layout only while layout is not suspended.
    if (layoutSuspended())
        return;
    // The markers of its list after it show other numbers now: measured again.
    const int list = listNo(item);
    QTextBlock block = m_doc->findBlock(item.position);
    QTextFrame *frame = QTextCursor(block).currentFrame();
    // Only the paragraphs after this one in the same frame that start with a marker of the same
    // list can show other numbers now.
    for (block = block.next(); block.isValid(); block = block.next()) {
        RvItem marker;
        if (QTextCursor(block).currentFrame() == frame && blockHasMarker(block, &marker) &&
            formatAtPosition(m_doc, marker.position).intProperty(rvprop::ListNo) == list)
            m_doc->markContentsDirty(block.position(), block.length());
    }
}

QString RvDocument::markerText(const RvItem &item) const
{
    const int list = listNo(item);
    const int level = listLevel(item);
    if (!m_sheet.hasListStyle(list) || m_sheet.ListStyles.at(list).Levels.isEmpty())
        return {};
    const RvListStyle &style = m_sheet.ListStyles.at(list);
    const RvListLevel &lv = style.Levels.at(qBound(0, level, int(style.Levels.size()) - 1));
    if (lv.ListType == RvListType::Bullet || lv.ListType == RvListType::UnicodeBullet)
        return lv.ListType == RvListType::UnicodeBullet && !lv.FormatStringW.isEmpty() ? lv.FormatStringW
                                                                                       : lv.FormatString;
    const int top = qBound(0, level, int(style.Levels.size()) - 1);
    const QList<int> numbers = markerNumbers(item, top);
    QString text = lv.FormatString;
    for (int k = 0; k <= top; ++k) {
        const int n = numbers.at(k);
        QString numberText;
        switch (style.Levels.at(k).ListType) {
        case RvListType::LowerAlpha:
            numberText = toAlpha(n, false);
            break;
        case RvListType::UpperAlpha:
            numberText = toAlpha(n, true);
            break;
        case RvListType::LowerRoman:
            numberText = toRoman(n, false);
            break;
        case RvListType::UpperRoman:
            numberText = toRoman(n, true);
            break;
        default:
            numberText = QString::number(n);
            break;
        }
        // The placeholder of level k is "%k:s" (QString::arg fills in the %1 after the doubled %).
        // For example, "%0:s.%1:s." with numbers [2, 3] of decimal levels gives "2.3.". Each
        // level's number is written in the type of that level.
        text.replace(QStringLiteral("%%1:s").arg(k), numberText);
    }
    return text;
}

void RvDocument::setRange(int start, int length, const QTextCharFormat &format)
{
    // setCharFormat replaces the formats of the whole span; it does not merge into them.
    QTextCursor cursor(m_doc);
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
}

void RvDocument::setItemText(qint64 id, const QString &text)
{
    const RvItem item = findItem(id);
    // Only text items with characters have text to set; empty-paragraph items and unknown ids are
    // left.
    if (item.kind != RvItemKind::Text || item.length <= 0)
        return;
    InternalEdit guard(this);
    // Replacing from the content start keeps a leading line break. The new text takes the item's
    // format, and an empty text gets the placeholder.
    const int start = contentStart(item);
    const QTextCharFormat format = contentFormat(item);
    QTextCursor cursor(m_doc);
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(item.position + item.length, QTextCursor::KeepAnchor);
    cursor.insertText(itemContent(text), format);
    cursor.endEditBlock();
}

void RvDocument::setItemContinuesLine(qint64 id, bool continues)
{
    const RvItem item = findItem(id);
    if (!item.isValid() || item.kind == RvItemKind::Table || continuesLine(item) == continues)
        return;
    InternalEdit guard(this);
    QTextCursor cursor(m_doc);
    cursor.beginEditBlock();
    // Continuing the line removes the item's own line break, or else the separator before its
    // paragraph, which joins the paragraph to the previous one. That join happens only when both
    // paragraphs are in the same frame; otherwise nothing changes.
    if (continues) {
        if (lineBreakBefore(item)) {
            cursor.setPosition(item.position);
            cursor.deleteChar();
        } else {
            const QTextBlock block = m_doc->findBlock(item.position);
            const QTextBlock previous = block.previous();
            if (previous.isValid() && QTextCursor(previous).currentFrame() == QTextCursor(block).currentFrame()) {
                cursor.setPosition(item.position);
                cursor.deletePreviousChar();
            }
        }
    } else {
        // Starting a new line drops the line break and splits the paragraph at the item, with the
        // new paragraph taking the current paragraph's formats.
        const QTextBlock block = m_doc->findBlock(item.position);
        cursor.setPosition(item.position);
        if (lineBreakBefore(item))
            cursor.deleteChar();
        cursor.insertBlock(block.blockFormat(), block.charFormat());
    }
    cursor.endEditBlock();
}

void RvDocument::setItemTag(qint64 id, const QString &tag)
{
    // A table's tag lives among its table properties, so tables are handled before the
    // character-format path, which rejects them.
    if (QTextTable *table = findTable(id)) {
        InternalEdit guard(this);
        RvTableProps props = rvtable::tableProps(table);
        props.Tag = tag;
        rvtable::setTableProps(table, props);
        return;
    }
    changeItemFormat(id, {}, [&](QTextCharFormat &format) {
        if (tag.isEmpty())
            format.clearProperty(rvprop::Tag);
        else
            format.setProperty(rvprop::Tag, tag);
    });
}

void RvDocument::setItemStyleNo(qint64 id, int styleNo)
{
    changeItemFormat(id, {}, [&](QTextCharFormat &format) { format.setProperty(rvprop::StyleNo, styleNo); });
    // A control's size follows its host's text style, so it is measured again.
    if (IRvHostedControl *control = hostedControl(id))
        control->message(RV_MSG_MEASURE_AGAIN, id);
}

void RvDocument::setPictureProps(qint64 id, const RvPictureProps &props)
{
    changeItemFormat(id, {RvItemKind::Picture, RvItemKind::HotPicture},
                     [&](QTextCharFormat &format) { writePictureProps(format, props); });
}

void RvDocument::setLineProps(qint64 id, const RvLineProps &props)
{
    changeItemFormat(id, {RvItemKind::HorizontalLine}, [&](QTextCharFormat &format) { writeLineProps(format, props); });
}

bool RvDocument::changeItemFormat(qint64 id, std::initializer_list<RvItemKind> kinds,
                                  const std::function<void(QTextCharFormat &)> &change)
{
    const RvItem item = findItem(id);
    // An empty list of kinds allows every kind except tables. Given kinds restrict the change to
    // them; false means nothing was changed.
    if (!item.isValid() || item.kind == RvItemKind::Table ||
        (kinds.size() > 0 && std::find(kinds.begin(), kinds.end(), item.kind) == kinds.end()))
        return false;
    InternalEdit guard(this);
    QTextCharFormat format = contentFormat(item);
    change(format);
    // The changed format goes through deriveFormat, so the sheet's style stays under the item's
    // own properties.
    setRange(item.position, item.length, deriveFormat(format));
    return true;
}

void RvDocument::setPictureData(qint64 id, const QByteArray &data)
{
    const RvItem item = findItem(id);
    if (item.kind != RvItemKind::Picture && item.kind != RvItemKind::HotPicture)
        return;
    // Empty data removes the picture's stored data instead of storing empty bytes.
    if (data.isEmpty())
        m_pictures.remove(id);
    else
        m_pictures.insert(id, data);
    // The picture is laid out and drawn again with the new data.
    m_doc->markContentsDirty(item.position, item.length);
}

void RvDocument::detachOwner(IQELRVItemOwner *itemOwner)
{
    // Every item of this owner is cut loose. The entries stay in m_extra, so a control of the same
    // item is kept.
    for (auto it = m_extra.begin(); it != m_extra.end(); ++it) {
        if (it->owner == itemOwner) {
            it->owner = nullptr;
            m_ownedPresent.remove(it.key());
            --m_ownedCount;
        }
    }
}
