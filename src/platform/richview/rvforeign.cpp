#include "platform/richview/rvforeign.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvtableprops.h"
#include "platform/rtf/rtfdocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <optional>

namespace {

QString rvForeignFontName(const QTextCharFormat &format)
{
    QString name = format.fontFamilies().toStringList().value(0).trimmed();
    const bool fixed = format.fontFixedPitch() || name.compare(QLatin1String("monospace"), Qt::CaseInsensitive) == 0 ||
                       name.compare(QLatin1String("courier"), Qt::CaseInsensitive) == 0;
    if (fixed && (name.isEmpty() || name.compare(QLatin1String("monospace"), Qt::CaseInsensitive) == 0))
        return QStringLiteral("Courier New");
    return name.isEmpty() ? QStringLiteral("Times New Roman") : name;
}

// A length the source gives in pixels, rounded; a source may say any number, and one past what an
// int holds is taken as the largest that one does.
int rvForeignRound(double value)
{
    return qRound(qBound(-1.0e9, value, 1.0e9));
}

// The size a picture is shown at, as the source gives it: a size past what any screen shows is no
// size (the picture's own is used).
int rvForeignPictureSize(double size)
{
    return size > 0 && size <= 32767 ? qRound(size) : 0;
}

double rvForeignFontSize(const QTextCharFormat &format)
{
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        return format.fontPointSize();
    if (format.hasProperty(QTextFormat::FontPixelSize) && format.intProperty(QTextFormat::FontPixelSize) > 0)
        return format.intProperty(QTextFormat::FontPixelSize) * 0.75;
    return 12;
}

RvAlignment rvForeignAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignJustify)
        return RvAlignment::Justify;
    if (alignment & Qt::AlignHCenter)
        return RvAlignment::Center;
    if (alignment & Qt::AlignRight)
        return RvAlignment::Right;
    return RvAlignment::Left;
}

// A document that loads no resources: Qt's HTML parser would otherwise read the local files that
// pictures name (to size them) past the rules of rvReadForeignPicture.
class RvForeignNoResources : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// A fragment's text without what the model holds none of and the stored form cannot spell: object
// marks, control characters but tab and line break, U+FFFE, U+FFFF and lone surrogates.
QString rvForeignText(const QString &text)
{
    const qsizetype size = text.size();
    const QChar *in = text.constData();
    // The length of the part from i on that is kept as it stands; i itself when nothing is.
    const auto kept = [&](qsizetype i) {
        const qsizetype start = i;
        while (i < size) {
            const QChar ch = in[i];
            const char16_t u = ch.unicode();
            if (ch.isHighSurrogate() && i + 1 < size && in[i + 1].isLowSurrogate()) {
                i += 2;
                continue;
            }
            if ((u < 0x20 && u != u'\t') || u == 0xFFFE || u == 0xFFFF || ch.isSurrogate() ||
                ch == QChar::ObjectReplacementCharacter)
                break;
            ++i;
        }
        return i - start;
    };
    qsizetype i = kept(0);
    if (i == size)
        return text; // most text has nothing to take out
    QString out(in, i);
    out.reserve(size);
    while (i < size) {
        ++i; // a character the model does not hold
        const qsizetype n = kept(i);
        out.append(in + i, n);
        i += n;
    }
    return out;
}

// The number that a marker text shows last ("10." gives 10, "1.2)" gives 2, "iv." 4 for a roman
// level); 0 when it shows none of the level's kind.
int rvForeignMarkerNumber(const QString &text, RvListType type)
{
    qsizetype end = text.size();
    while (end > 0 && !text.at(end - 1).isLetterOrNumber())
        --end;
    qsizetype start = end;
    while (start > 0 && text.at(start - 1).isLetterOrNumber())
        --start;
    const QString word = text.mid(start, end - start).toLower();
    if (word.isEmpty() || word.size() > 9)
        return 0;
    switch (type) {
    case RvListType::Decimal:
    case RvListType::ImageListCounter: {
        bool ok = false;
        const int n = word.toInt(&ok);
        return ok ? n : 0;
    }
    case RvListType::LowerAlpha:
    case RvListType::UpperAlpha: {
        int n = 0;
        for (QChar c : word) {
            if (c < u'a' || c > u'z')
                return 0;
            n = n * 26 + (c.unicode() - u'a' + 1);
        }
        return n;
    }
    case RvListType::LowerRoman:
    case RvListType::UpperRoman: {
        static const QHash<QChar, int> values{{u'i', 1},   {u'v', 5},   {u'x', 10},  {u'l', 50},
                                              {u'c', 100}, {u'd', 500}, {u'm', 1000}};
        int n = 0;
        for (qsizetype i = 0; i < word.size(); ++i) {
            const int v = values.value(word.at(i));
            if (!v)
                return 0;
            const int next = i + 1 < word.size() ? values.value(word.at(i + 1)) : 0;
            n += v < next ? -v : v;
        }
        return n;
    }
    default:
        return 0;
    }
}

struct RvForeignInserter {
    RvDocument &doc;
    QString baseFolder;
    int position = 0;
    bool firstParagraph = true;
    QSet<QString> *bookmarks = nullptr; // the names placed so far (shared with the inserters of cells)
    bool moreFollow = false; // the block being inserted is not the last of its container
    // The sheet's styles of the source's formats, by the source's format index: a source has few
    // formats and many runs (shared with the inserters of cells).
    QHash<int, int> *textStyles = nullptr;
    QHash<int, int> *paraStyles = nullptr;
    // The numbers of the levels of the markers of each list that this reading made last in each frame,
    // one entry a level: the marker made last at that level, or none since a marker of a level above it
    // came. The next marker there counts on from them, since nothing but what the reading made lies
    // between (a count back through the whole list for each marker would grow with the square of its
    // length).
    QHash<QPair<int, QTextFrame *>, QList<QList<int>>> *lastNumbers = nullptr;

    int textStyle(const QTextFragment &fragment, const QTextCharFormat &format)
    {
        const auto found = textStyles->constFind(fragment.charFormatIndex());
        if (found != textStyles->constEnd())
            return *found;
        const int styleNo = rvMatchTextStyle(doc.styleSheet(), format);
        textStyles->insert(fragment.charFormatIndex(), styleNo);
        return styleNo;
    }

    int paraStyle(const QTextBlock &block)
    {
        const auto found = paraStyles->constFind(block.blockFormatIndex());
        if (found != paraStyles->constEnd())
            return *found;
        const int paraNo = rvMatchParaStyle(doc.styleSheet(), block.blockFormat());
        paraStyles->insert(block.blockFormatIndex(), paraNo);
        return paraNo;
    }

    // A text item waiting for the next piece of its paragraph: pieces of one style and link are one
    // item (a source splits text for reasons the sheet does not show).
    std::optional<RvNewItem> pendingText;
    bool pendingStarts = false;
    // How many tables hold the container inserted into (0 in the document itself).
    int nesting = 0;
    // The pictures left out (refused or unreadable), counted for all the inserters of one reading.
    int *picturesLeftOut = nullptr;

    void flushText()
    {
        if (!pendingText)
            return;
        RvNewItem item = std::move(*pendingText);
        pendingText.reset();
        add(item, pendingStarts);
    }

    void addText(const RvNewItem &item, bool startsParagraph)
    {
        if (pendingText && !startsParagraph && !item.lineBreakBefore && !item.checkpoint &&
            pendingText->styleNo == item.styleNo && pendingText->tag == item.tag) {
            pendingText->text += item.text;
            return;
        }
        flushText();
        pendingText = item;
        pendingStarts = startsParagraph;
    }

    void add(RvNewItem item, bool startsParagraph)
    {
        if (pendingText && item.kind != RvItemKind::Text)
            flushText();
        item.continuesLine = !startsParagraph;
        // A line break where a paragraph begins (a paste that starts with one, at the start of a
        // paragraph) breaks after an empty first line: the paragraph's first item is never a break.
        if (item.continuesLine && item.lineBreakBefore &&
            doc.textDocument()->findBlock(position).position() == position) {
            RvNewItem empty = doc.newItem(RvItemKind::Text);
            empty.styleNo = item.styleNo;
            empty.paraNo = item.paraNo;
            empty.continuesLine = true;
            const RvItem line = doc.insertItem(position, empty);
            position = line.position + line.length;
        }
        const RvItem inserted = doc.insertItem(position, item);
        position = inserted.kind == RvItemKind::Table ? inserted.table->lastPosition() + 1
                                                      : inserted.position + inserted.length;
    }

    void block(const QTextBlock &block)
    {
        const bool first = firstParagraph;
        bool starts = !firstParagraph;
        firstParagraph = false;
        const int paraNo = paraStyle(block);
        const bool pageBreak = block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        bool any = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                // Pictures read from RTF carry their bytes as resources of the source document.
                const QByteArray data =
                    image.name().startsWith(QLatin1String(qv::rtf::RtfPictureScheme))
                        ? block.document()->resource(QTextDocument::UserResource, QUrl(image.name())).toByteArray()
                        : rvReadForeignPicture(image.name(), baseFolder);
                if (data.isEmpty()) {
                    ++*picturesLeftOut;
                    continue;
                }
                RvNewItem item = doc.newItem(RvItemKind::Picture);
                item.pictureData = data;
                item.paraNo = paraNo;
                item.picture.displayWidth = rvForeignPictureSize(image.width());
                item.picture.displayHeight = rvForeignPictureSize(image.height());
                if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                    item.kind = RvItemKind::HotPicture;
                    item.tag = rvForeignText(format.anchorHref());
                }
                item.pageBreakBefore = starts && pageBreak;
                add(item, starts);
                starts = false;
                any = true;
                continue;
            }
            const QStringList lines = rvForeignText(fragment.text()).split(QChar::LineSeparator);
            // The fragment's bookmark goes to its first item with a line of its own text (the line
            // after a break where the fragment starts with one).
            bool bookmarkDue = format.hasProperty(qv::rtf::RtfBookmarkProperty);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (lines.at(i).isEmpty() && i == 0) {
                    // A paragraph that starts with a line break starts with an empty line, as one
                    // the model already holds does (see add): an empty item in the fragment's style,
                    // without its link or bookmark, which the written RTF could not give back (it
                    // writes nothing for an empty item).
                    if (starts && lines.size() > 1) {
                        RvNewItem empty = doc.newItem(RvItemKind::Text);
                        empty.styleNo = textStyle(fragment, format);
                        empty.paraNo = paraNo;
                        empty.pageBreakBefore = pageBreak;
                        addText(empty, true);
                        starts = false;
                        any = true;
                    }
                    continue;
                }
                RvNewItem item = doc.newItem(RvItemKind::Text);
                item.text = lines.at(i);
                item.styleNo = textStyle(fragment, format);
                item.paraNo = paraNo;
                item.lineBreakBefore = i > 0 && !starts;
                if (format.isAnchor() && !format.anchorHref().isEmpty())
                    item.tag = rvForeignText(format.anchorHref());
                // A bookmark name is one place: a second bookmark of a name already placed is dropped.
                if (bookmarkDue) {
                    bookmarkDue = false;
                    const QString name = format.stringProperty(qv::rtf::RtfBookmarkProperty);
                    if (!bookmarks->contains(name)) {
                        bookmarks->insert(name);
                        item.checkpoint = RvCheckpoint{name};
                    }
                }
                item.pageBreakBefore = starts && pageBreak;
                addText(item, starts);
                starts = false;
                any = true;
            }
        }
        flushText();
        // An empty paragraph is an empty item; the first one only where it lands in an empty paragraph
        // and more follow (it does not shorten the paragraph it continues).
        const bool emptyFirst = first && moreFollow && doc.textDocument()->findBlock(position).length() <= 1;
        if (!any && (starts || emptyFirst)) {
            RvNewItem item = doc.newItem(RvItemKind::Text);
            item.paraNo = paraNo;
            item.pageBreakBefore = pageBreak;
            add(item, starts);
            any = true;
        }
        if (any && block.blockFormat().hasProperty(qv::rtf::RtfListLevelProperty))
            listParagraph(block.blockFormat());
    }

    // The paragraph just inserted (it ends at position) becomes a paragraph of a list of the sheet.
    void listParagraph(const QTextBlockFormat &format)
    {
        const int list = rvMatchListStyle(doc.styleSheet(), format.intProperty(qv::rtf::RtfListNumberProperty) - 1,
                                          format.intProperty(qv::rtf::RtfListLevelProperty),
                                          format.boolProperty(qv::rtf::RtfListNumberedProperty));
        if (list < 0)
            return;
        const int before = doc.textDocument()->characterCount();
        doc.applyListStyle(position - 1, position - 1, list, format.intProperty(qv::rtf::RtfListLevelProperty));
        position += doc.textDocument()->characterCount() - before;
        // The number the source showed (a list that starts at 10, or starts again) is the marker's.
        const RvItem marker = doc.itemAt(doc.textDocument()->findBlock(position - 1).position());
        if (marker.kind != RvItemKind::ListMarker)
            return;
        const QList<int> numbers = markerNumbers(marker);
        const int top = int(numbers.size()) - 1;
        const auto remember = [&](const QList<int> &numbers) {
            if (numbers.isEmpty())
                return;
            QList<QList<int>> &last = (*lastNumbers)[markerKey(marker)];
            last.resize(top + 1);
            last[top] = numbers;
        };
        if (!format.hasProperty(qv::rtf::RtfListTextProperty)) {
            remember(numbers);
            return;
        }
        const RvListStyle &style = doc.styleSheet().ListStyles.at(list);
        if (style.Levels.isEmpty()) {
            remember(numbers);
            return;
        }
        const RvListType type = style.Levels.at(qBound(0, doc.listLevel(marker), int(style.Levels.size()) - 1)).ListType;
        const int shown = rvForeignMarkerNumber(format.stringProperty(qv::rtf::RtfListTextProperty), type);
        if (shown <= 0) {
            remember(numbers);
            return;
        }
        // The number the document shows (none for a bullet).
        int number = 0;
        if (numbers.isEmpty()) {
            number = doc.markerNumber(marker);
        } else {
            const RvListType ownType = doc.styleSheet().ListStyles.at(doc.listNo(marker)).Levels.at(top).ListType;
            if (ownType != RvListType::Bullet && ownType != RvListType::UnicodeBullet)
                number = numbers.at(top);
        }
        if (shown != number) {
            doc.setListStart(marker, shown);
            // A start of its own changes its own level only: the levels above it are counted from the
            // marker before it above its level either way.
            QList<int> started = numbers;
            if (!started.isEmpty())
                started[top] = shown;
            remember(started);
            return;
        }
        remember(numbers);
    }

    QPair<int, QTextFrame *> markerKey(const RvItem &marker) const
    {
        return {doc.listNo(marker), doc.textDocument()->frameAt(marker.position)};
    }

    // The numbers of the levels 0..its own of a marker just made, as the document counts them: from the
    // marker made last at its level (one more at its level) or, where none or where it has a start of
    // its own (the count back skips the markers of its level then), from the one made last above it
    // (the levels between start over). Without such a marker the document counts them.
    QList<int> markerNumbers(const RvItem &marker) const
    {
        const int markerList = doc.listNo(marker);
        if (!doc.styleSheet().hasListStyle(markerList))
            return {};
        const RvListStyle &style = doc.styleSheet().ListStyles.at(markerList);
        if (style.Levels.isEmpty())
            return {};
        const int level = doc.listLevel(marker);
        const int top = qBound(0, level, int(style.Levels.size()) - 1);
        // A marker of a level the list has not is counted at the list's deepest level but skipped by the
        // count back of the others: it is none of the markers made last.
        if (level != top)
            return {};
        const auto found = lastNumbers->constFind(markerKey(marker));
        const std::optional<int> start = doc.listStart(marker);
        if (found != lastNumbers->constEnd()) {
            int k = qMin(start ? top - 1 : top, int(found->size()) - 1);
            while (k >= 0 && found->at(k).isEmpty())
                --k;
            if (k >= 0) {
                const QList<int> &before = found->at(k);
                QList<int> numbers;
                for (int i = 0; i <= top; ++i)
                    numbers.append(i <= k ? before.at(i) : style.Levels.at(i).StartFrom);
                if (start)
                    numbers[top] = *start;
                else if (k == top)
                    ++numbers[top];
                return numbers;
            }
        }
        return doc.markerLevelNumbers(marker);
    }
    void frame(QTextFrame *source)
    {
        bool afterTable = false;
        for (auto it = source->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(child))
                    this->table(table);
                else
                    frame(child);
                afterTable = true;
            } else {
                // The text layout keeps an empty paragraph before a table: it is no content, but
                // between two tables it is what keeps them two (rows that meet are one table).
                auto next = it;
                ++next;
                const bool between = afterTable;
                afterTable = false;
                if (!between && it.currentBlock().length() <= 1 && !next.atEnd() &&
                    qobject_cast<QTextTable *>(next.currentFrame()))
                    continue;
                moreFollow = !next.atEnd();
                block(it.currentBlock());
            }
        }
    }

    // What the source says of a cell: background, vertical alignment, bordered sides, preferred width.
    void cellProps(QTextTable *target, int row, int column, const QTextCharFormat &format)
    {
        RvCellProps props = rvtable::cellProps(target->cellAt(row, column));
        const RvCellProps before = props;
        if (format.background().style() != Qt::NoBrush)
            props.Color = format.background().color();
        static const RvCellVAlign alignments[] = {RvCellVAlign::Default, RvCellVAlign::Top, RvCellVAlign::Middle,
                                                  RvCellVAlign::Bottom};
        if (format.hasProperty(qv::rtf::RtfCellVAlignProperty))
            props.VAlign = alignments[qBound(0, format.intProperty(qv::rtf::RtfCellVAlignProperty), 3)];
        if (format.hasProperty(qv::rtf::RtfCellSidesProperty))
            props.VisibleSides = format.intProperty(qv::rtf::RtfCellSidesProperty) & rvsAll;
        if (format.hasProperty(qv::rtf::RtfCellWidthProperty))
            props.BestWidth = format.intProperty(qv::rtf::RtfCellWidthProperty);
        if (props != before)
            doc.setCellProps(target, row, column, props);
        // Cells drawn with borders: the table draws cell borders as wide as the first that says so.
        const int borderWidth = format.intProperty(qv::rtf::RtfCellBorderWidthProperty);
        if (borderWidth > 0) {
            RvTableProps table = rvtable::tableProps(target);
            if (table.CellBorderWidth == 0) {
                table.CellBorderWidth = borderWidth;
                doc.setTableProps(target, table);
            }
        }
    }

    // A table deeper (RV_MAX_TABLE_NESTING) or larger (rvTableSizeAllowed) than the model holds is no
    // table: its cells' content, cell after cell in row order, goes into the container here (for a
    // deep one the deepest cell allowed) as paragraphs of their own. The grid is lost, no text,
    // picture, link or bookmark.
    void flatten(QTextTable *source)
    {
        // Its content starts a paragraph, as the table would have.
        firstParagraph = false;
        for (int r = 0; r < source->rows(); ++r)
            for (int c = 0; c < source->columns(); ++c) {
                const QTextTableCell cell = source->cellAt(r, c);
                if (!cell.isValid() || cell.row() != r || cell.column() != c)
                    continue;
                // Empty paragraphs at a cell's start and end are the layout's (around a table, or
                // an empty cell), not content: left out, so that the cell's content follows the
                // last without a blank line for each level.
                auto first = cell.begin();
                while (!first.atEnd() && !first.currentFrame() && first.currentBlock().length() <= 1)
                    ++first;
                if (first.atEnd())
                    continue;
                auto last = first;
                for (auto it = first; !it.atEnd(); ++it)
                    if (it.currentFrame() || it.currentBlock().length() > 1)
                        last = it;
                for (auto it = first;; ++it) {
                    if (QTextFrame *child = it.currentFrame()) {
                        if (auto *nested = qobject_cast<QTextTable *>(child))
                            table(nested);
                        else
                            frame(child);
                    } else {
                        moreFollow = it != last;
                        block(it.currentBlock());
                    }
                    if (it == last)
                        break;
                }
            }
    }

    void table(QTextTable *source)
    {
        if (nesting >= RV_MAX_TABLE_NESTING || !rvTableSizeAllowed(source->rows(), source->columns())) {
            flatten(source);
            return;
        }
        RvNewItem item = doc.newItem(RvItemKind::Table);
        item.rows = source->rows();
        item.columns = source->columns();
        const RvItem inserted = doc.insertItem(position, item);
        const qint64 id = inserted.id;
        // Inside the undo group the document's frame list may lag behind: the inserted table itself
        // is used while it lives, the search by id only after.
        const QPointer<QTextTable> insertedTable(inserted.table);
        const auto findTarget = [&]() -> QTextTable * {
            return insertedTable ? insertedTable.data() : doc.findTable(id);
        };
        // Merged cells first, while the cells are empty.
        if (QTextTable *target = findTarget())
            for (int r = 0; r < source->rows(); ++r)
                for (int c = 0; c < source->columns(); ++c) {
                    const QTextTableCell cell = source->cellAt(r, c);
                    if (cell.row() == r && cell.column() == c && (cell.rowSpan() > 1 || cell.columnSpan() > 1))
                        target->mergeCells(r, c, cell.rowSpan(), cell.columnSpan());
                }
        for (int r = 0; r < source->rows(); ++r)
            for (int c = 0; c < source->columns(); ++c) {
                const QTextTableCell cell = source->cellAt(r, c);
                if (!cell.isValid() || cell.row() != r || cell.column() != c)
                    continue;
                QTextTable *target = findTarget();
                if (!target)
                    return;
                cellProps(target, r, c, cell.format());
                RvForeignInserter inner{doc, baseFolder, target->cellAt(r, c).firstPosition(), true, bookmarks, false,
                                        textStyles, paraStyles, lastNumbers, {}, false, nesting + 1,
                                        picturesLeftOut};
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (auto *nested = qobject_cast<QTextTable *>(it.currentFrame()))
                        inner.table(nested);
                    else if (!it.currentFrame()) {
                        auto next = it;
                        ++next;
                        inner.moreFollow = !next.atEnd();
                        inner.block(it.currentBlock());
                    }
                }
            }
        if (QTextTable *target = findTarget()) {
            fitToCellWidths(target);
            position = target->lastPosition() + 1;
        }
        firstParagraph = false;
    }

    // A table that says nothing of its own width but gives a width in pixels (RTF's cell edges) to a
    // cell of one column in every column is as wide as those columns together: the cells then stand
    // where the source put them instead of shrinking to their texts.
    void fitToCellWidths(QTextTable *target)
    {
        RvTableProps props = rvtable::tableProps(target);
        if (props.BestWidth != 0)
            return;
        int width = 0;
        for (int c = 0; c < target->columns(); ++c) {
            int columnWidth = 0;
            for (int r = 0; r < target->rows() && columnWidth <= 0; ++r) {
                const QTextTableCell cell = target->cellAt(r, c);
                if (cell.column() == c && cell.columnSpan() == 1)
                    columnWidth = rvtable::cellProps(cell).BestWidth;
            }
            if (columnWidth <= 0)
                return;
            width += columnWidth;
        }
        if (width <= 0)
            return;
        props.BestWidth = width;
        doc.setTableProps(target, props);
    }
};

} // namespace

int rvMatchTextStyle(const RvStyleSheet &sheet, const QTextCharFormat &format)
{
    const QString name = rvForeignFontName(format);
    const double size = rvForeignFontSize(format);
    const bool bold = format.fontWeight() >= QFont::DemiBold;
    const bool italic = format.fontItalic();
    const bool underline = format.fontUnderline() || format.underlineStyle() != QTextCharFormat::NoUnderline;
    const QColor color =
        format.foreground().style() != Qt::NoBrush ? format.foreground().color() : QColor(Qt::black);
    const bool link = format.isAnchor() && !format.anchorHref().isEmpty();
    // The style that shows the run most alike: what a reader sees first (bold, italic, the colour, an
    // underline that is not a link's) counts most, the font and its size least, since every program
    // has fonts of its own. A link takes a link style, other text one that is not.
    int best = -1;
    double bestScore = 0;
    const auto colorDistance = [](const QColor &a, const QColor &b) {
        return (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())) /
               (3.0 * 255);
    };
    bool anyOfKind = false;
    for (int i = 0; i < sheet.TextStyles.size(); ++i)
        anyOfKind = anyOfKind || sheet.TextStyles.at(i).Jump == link;
    for (int i = 0; i < sheet.TextStyles.size(); ++i) {
        const RvTextStyle &style = sheet.TextStyles.at(i);
        if (anyOfKind && style.Jump != link)
            continue;
        const QColor styleColor = style.Color.isValid() ? style.Color : QColor(Qt::black);
        double score = 0;
        if (bool(style.Style & rvfsBold) != bold)
            score += 8;
        if (bool(style.Style & rvfsItalic) != italic)
            score += 8;
        if (!link && bool(style.Style & rvfsUnderline) != underline)
            score += 4;
        if (styleColor.rgb() != color.rgb())
            score += 2 + 4 * colorDistance(styleColor, color);
        if (style.FontName.compare(name, Qt::CaseInsensitive) != 0)
            score += 0.5;
        score += qMin(1.0, std::abs(sheet.fontSizePt(i) - size) / 8.0);
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return qMax(0, best);
}

int rvMatchParaStyle(const RvStyleSheet &sheet, const QTextBlockFormat &format)
{
    const RvAlignment alignment = rvForeignAlignment(format.alignment());
    // Where the source says its indents and spacing (RTF does), a style that also has them wins.
    if (format.hasProperty(QTextFormat::BlockLeftMargin) || format.hasProperty(QTextFormat::BlockTopMargin)) {
        for (int i = 0; i < sheet.ParaStyles.size(); ++i) {
            const RvParaStyle &p = sheet.ParaStyles.at(i);
            if (p.Alignment == alignment && p.LeftIndent == rvForeignRound(format.leftMargin()) &&
                p.RightIndent == rvForeignRound(format.rightMargin()) &&
                p.FirstIndent == rvForeignRound(format.textIndent()) &&
                p.SpaceBefore == rvForeignRound(format.topMargin()) &&
                p.SpaceAfter == rvForeignRound(format.bottomMargin()))
                return i;
        }
    }
    for (int i = 0; i < sheet.ParaStyles.size(); ++i)
        if (sheet.ParaStyles.at(i).Alignment == alignment)
            return i;
    return 0;
}

int rvMatchListStyle(const RvStyleSheet &sheet, int hint, int level, bool numbered)
{
    const auto fits = [&](int listNo) {
        const RvListStyle &list = sheet.ListStyles.at(listNo);
        if (list.Levels.isEmpty())
            return false;
        const RvListType type = list.Levels.at(qBound(0, level, int(list.Levels.size()) - 1)).ListType;
        const bool isNumber = type == RvListType::Decimal || type == RvListType::LowerAlpha ||
                              type == RvListType::UpperAlpha || type == RvListType::LowerRoman ||
                              type == RvListType::UpperRoman || type == RvListType::ImageListCounter;
        return isNumber == numbered;
    };
    if (sheet.hasListStyle(hint) && fits(hint))
        return hint;
    for (int i = 0; i < sheet.ListStyles.size(); ++i)
        if (fits(i))
            return i;
    return sheet.ListStyles.isEmpty() ? -1 : 0;
}

QByteArray rvReadForeignPicture(const QString &source, const QString &baseFolder)
{
    const QUrl url(source.trimmed());
    if (!url.isValid())
        return {};
    QString path;
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) {
        if (!url.host().isEmpty() && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            return {}; // a file on another machine is a network fetch
        path = url.toLocalFile();
    } else if (url.scheme().isEmpty() && url.host().isEmpty()) {
        const QString relative = url.path(QUrl::FullyDecoded);
        if (baseFolder.isEmpty() || relative.isEmpty() || QDir::isAbsolutePath(relative))
            return {};
        path = QDir(baseFolder).filePath(relative);
    } else {
        return {};
    }
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > RV_FOREIGN_PICTURE_LIMIT)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Room for what the file held when asked and one byte more, which tells of a file that grew since
    // (QIODevice::read(n) would set aside n bytes, that is the whole limit, for each picture).
    QByteArray data(qsizetype(info.size() + 1), Qt::Uninitialized);
    qint64 got = 0;
    while (got < data.size()) {
        const qint64 n = file.read(data.data() + got, data.size() - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got > info.size())
        return {};
    data.truncate(qsizetype(got));
    if (QImage::fromData(data).isNull())
        return {};
    return data;
}

int rvInsertForeign(RvDocument &doc, int position, const QTextDocument &source, const QString &baseFolder,
                    int *picturesLeftOut)
{
    QSet<QString> bookmarks;
    QHash<int, int> textStyles;
    QHash<int, int> paraStyles;
    QHash<QPair<int, QTextFrame *>, QList<QList<int>>> lastNumbers;
    int leftOut = 0;
    RvForeignInserter inserter{doc, baseFolder, position, true, &bookmarks, false, &textStyles, &paraStyles,
                               &lastNumbers, {}, false, doc.tableNesting(position), &leftOut};
    if (picturesLeftOut)
        *picturesLeftOut = 0;
    const auto counted = qScopeGuard([&] {
        if (picturesLeftOut)
            *picturesLeftOut = leftOut;
    });
    const qint64 since = doc.lastItemId();
    doc.beginUndoGroup();
    try {
        inserter.frame(source.rootFrame());
    } catch (...) {
        doc.endUndoGroup();
        throw;
    }
    // Every item from position on was made here, one after another.
    doc.markInserted(position, inserter.position, since);
    doc.endUndoGroup();
    return inserter.position;
}

namespace {

// The end of the tag that begins at '<' at `at` (the index after its '>'), quoted attribute values
// skipped; the text's end when it has none.
qsizetype rvHtmlTagEnd(QStringView html, qsizetype at)
{
    QChar quote;
    for (qsizetype i = at + 1; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return html.size();
}

// The lower-case name of the tag that begins at `at` ("/p" for an end tag), and whether it ends itself.
QString rvHtmlTagName(QStringView html, qsizetype at, qsizetype end, bool &selfClosing)
{
    qsizetype i = at + 1;
    QString name;
    if (i < end && html[i] == u'/') {
        name += u'/';
        ++i;
    }
    while (i < end && (html[i].isLetterOrNumber() || html[i] == u'-' || html[i] == u':'))
        name += html[i++].toLower();
    selfClosing = end - at >= 2 && html[end - 2] == u'/';
    return name;
}

bool rvHtmlAddsNoDepth(const QString &name)
{
    static const QSet<QString> names = {
        // Void elements.
        QStringLiteral("area"),
        QStringLiteral("base"),
        QStringLiteral("br"),
        QStringLiteral("col"),
        QStringLiteral("embed"),
        QStringLiteral("hr"),
        QStringLiteral("img"),
        QStringLiteral("input"),
        QStringLiteral("link"),
        QStringLiteral("meta"),
        QStringLiteral("param"),
        QStringLiteral("source"),
        QStringLiteral("track"),
        QStringLiteral("wbr"),
        // Closed by the next of their kind or by their parent's end.
        QStringLiteral("p"),
        QStringLiteral("li"),
        QStringLiteral("dt"),
        QStringLiteral("dd"),
        QStringLiteral("tr"),
        QStringLiteral("td"),
        QStringLiteral("th"),
        QStringLiteral("option"),
        QStringLiteral("thead"),
        QStringLiteral("tbody"),
        QStringLiteral("tfoot"),
        QStringLiteral("colgroup"),
    };
    return names.contains(name);
}

bool rvHtmlIsBlock(const QString &name)
{
    static const QSet<QString> names = {
        QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("br"),  QStringLiteral("li"),
        QStringLiteral("tr"), QStringLiteral("h1"),  QStringLiteral("h2"),  QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"),  QStringLiteral("h6"),  QStringLiteral("table"),
        QStringLiteral("ul"), QStringLiteral("ol"),  QStringLiteral("pre"), QStringLiteral("blockquote"),
        QStringLiteral("dt"), QStringLiteral("dd"),  QStringLiteral("hr"),  QStringLiteral("title"),
    };
    return names.contains(name);
}

// The index after "</name" ... ">" from `from` on (letter case aside); the text's end when there is none.
qsizetype rvHtmlSkipRawText(QStringView html, qsizetype from, QStringView name)
{
    const QString close = QStringLiteral("</") + name.toString();
    const qsizetype at = html.indexOf(close, from, Qt::CaseInsensitive);
    return at < 0 ? html.size() : rvHtmlTagEnd(html, at);
}

QString rvHtmlEntity(QStringView name)
{
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X') ? name.mid(2).toUInt(&ok, 16)
                                                                                  : name.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString();
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    static const QHash<QString, QString> names = {
        {QStringLiteral("amp"), QStringLiteral("&")},      {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},       {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},     {QStringLiteral("nbsp"), QString(QChar(0xA0))},
        {QStringLiteral("laquo"), QString(QChar(0xAB))},   {QStringLiteral("raquo"), QString(QChar(0xBB))},
        {QStringLiteral("mdash"), QString(QChar(0x2014))}, {QStringLiteral("ndash"), QString(QChar(0x2013))},
    };
    return names.value(name.toString().toLower());
}

} // namespace

bool rvHtmlWithinLimits(const QString &html)
{
    if (html.size() > RV_HTML_MAX_CHARS)
        return false;
    const QStringView text(html);
    int depth = 0;
    qsizetype i = 0;
    while ((i = text.indexOf(u'<', i)) >= 0) {
        if (text.mid(i).startsWith(u"<!--")) {
            const qsizetype end = text.indexOf(u"-->", i + 4);
            if (end < 0)
                break;
            i = end + 3;
            continue;
        }
        const qsizetype end = rvHtmlTagEnd(text, i);
        bool selfClosing = false;
        const QString name = rvHtmlTagName(text, i, end, selfClosing);
        i = end;
        if (name.isEmpty() || name == u"/")
            continue;
        if (name.startsWith(u'/')) {
            if (!rvHtmlAddsNoDepth(name.mid(1)))
                depth = qMax(0, depth - 1);
            continue;
        }
        if (name == u"script" || name == u"style") {
            i = rvHtmlSkipRawText(text, i, name);
            continue;
        }
        if (selfClosing || rvHtmlAddsNoDepth(name))
            continue;
        if (++depth > RV_HTML_MAX_DEPTH)
            return false;
    }
    return true;
}

QString rvHtmlPlainText(const QString &html)
{
    const QStringView text(html);
    QString out;
    out.reserve(qMin<qsizetype>(html.size(), 1 << 20));
    bool blank = false; // a blank is owed before the next word
    const auto breakLine = [&] {
        blank = false;
        if (!out.isEmpty() && !out.endsWith(u'\n'))
            out += u'\n';
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'<') {
            if (text.mid(i).startsWith(u"<!--")) {
                const qsizetype end = text.indexOf(u"-->", i + 4);
                i = end < 0 ? text.size() : end + 3;
                continue;
            }
            const qsizetype end = rvHtmlTagEnd(text, i);
            bool selfClosing = false;
            QString name = rvHtmlTagName(text, i, end, selfClosing);
            i = end;
            if (name == u"script" || name == u"style") {
                i = rvHtmlSkipRawText(text, i, name);
                continue;
            }
            if (name.startsWith(u'/'))
                name.remove(0, 1);
            if (rvHtmlIsBlock(name))
                breakLine();
            else if (name == u"td" || name == u"th")
                blank = !out.isEmpty() && !out.endsWith(u'\n');
            continue;
        }
        if (c.isSpace()) {
            blank = !out.isEmpty() && !out.endsWith(u'\n');
            ++i;
            continue;
        }
        QString piece(c);
        ++i;
        if (c == u'&') {
            // An entity name is at most 10 characters: the ';' is looked for no further, so that a long
            // run of '&' without one costs time in proportion to its length.
            const qsizetype semicolon = text.mid(i, 11).indexOf(u';');
            if (semicolon > 0) {
                const QString decoded = rvHtmlEntity(text.mid(i, semicolon));
                if (!decoded.isEmpty()) {
                    piece = decoded;
                    i += semicolon + 1;
                }
            }
        }
        if (blank)
            out += u' ';
        blank = false;
        out += piece;
    }
    while (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

int rvInsertHtml(RvDocument &doc, int position, const QString &html, const QString &baseFolder,
                 int *picturesLeftOut)
{
    RvForeignNoResources source;
    if (rvHtmlWithinLimits(html))
        QTextCursor(&source).insertFragment(QTextDocumentFragment::fromHtml(html, &source));
    else
        source.setPlainText(rvHtmlPlainText(html));
    return rvInsertForeign(doc, position, source, baseFolder, picturesLeftOut);
}
