/*
 * Converts between RTF and the model's documents. RvRtfReader parses RTF into a scratch
 * QTextDocument and hands it to rvInsertForeign for insertion at a position. RvRtfWriter builds an
 * RvRtfOut, which walks the model's root container, its paragraphs, items, tables and list
 * markers, and writes the body first. While doing so it collects the fonts, colours and lists that
 * the header tables need. document() then puts the header before the body, so the header's indices
 * match what the body already refers to.
 */
#include "platform/richview/rvrtf.h"

#include "platform/core/codepage.h"
#include "platform/richview/rvdata.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvforeign.h"
#include "platform/richview/rvsymbolfont.h"
#include "platform/richview/rvtableprops.h"
#include "platform/richview/rvtags.h"
#include "platform/rtf/rtfdocument.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A scratch document that never loads resources from outside.
class RvRtfScratchDocument : public QTextDocument {
protected:
    // Every resource request gets an empty value, so reading RTF can never fetch an external image
    // or file.
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// Pixels (96 per inch) to twips.
int rvRtfTwips(int pixels)
{
    // A stored size may be any int: one too large for twips is written as the largest there is.
    const qint64 twips = qint64(pixels) * 15;
    // 96 pixels and 1440 twips both make an inch, so one pixel is 15 twips; for example, 20 px
    // gives 300 twips.
    return int(qBound(qint64(std::numeric_limits<int>::min()), twips, qint64(std::numeric_limits<int>::max())));
}

// The state of one export. from and to bound a range of positions; a negative from means the whole
// document. The font, colour and list collections grow while the body is written and later become
// the header tables.
struct RvRtfOut {
    const RvDocument &doc;
    const RvRtfWriter &options;
    int from;
    int to;
    QByteArray out;
    // A font's index here is its \fN number in the font table.
    QStringList fonts;
    // Entry i is colour table entry i + 1, because entry 0 is the empty automatic entry.
    QList<QRgb> colors;
    // Filled by list markers in the body; listTable() writes only these lists.
    QSet<int> usedLists;

    // Returns the font's existing index, or appends it, so each name appears once in the font
    // table.
    int fontIndex(const QString &name)
    {
        qsizetype i = fonts.indexOf(name);
        if (i < 0) {
            fonts.append(name);
            i = fonts.size() - 1;
        }
        return int(i);
    }
    // Invalid colours map to 0, the automatic colour. Equal RGB values share one entry, since the
    // lookup compares rgb() and ignores alpha.
    int colorIndex(const QColor &color)
    {
        if (!color.isValid())
            return 0;
        qsizetype i = colors.indexOf(color.rgb());
        if (i < 0) {
            colors.append(color.rgb());
            i = colors.size() - 1;
        }
        return int(i) + 1; // 0 is the automatic colour
    }

    // Escapes text for RTF output. Characters in the ASCII range are written as they stand, except
    // the three special characters, which get a backslash. Other control characters below 0x20 are
    // dropped.
    void text(const QString &text)
    {
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                out += "\\tab ";
            } else if (u == 0x2028) {
                out += "\\line ";
            } else if (u >= 0x20 && u < 0x80) {
                out += char(u);
            } else if (u < 0x20) {
                continue;
            } else {
                out += "\\u" + QByteArray::number(qint16(u));
                // The fallback is the cp1251 byte when duplicateUnicode is set and the character
                // has one, which matches the header's \ansicpg1251; otherwise it is a plain '?'.
                const QByteArray fallback = options.duplicateUnicode && qv::fitsCp1251(c) ? qv::toCp1251(QString(c))
                                                                                      : QByteArray("?");
                if (fallback == "?") {
                    out += '?';
                } else {
                    out += "\\'" + fallback.toHex();
                }
            }
        }
    }

    // Builds the character formatting of a text style. The \cs number comes after all paragraph
    // styles, matching the numbering in document()'s stylesheet. A style number out of range falls
    // back to style 0; a sheet with no text styles gives an empty format.
    QByteArray charFormat(int styleNo)
    {
        const RvStyleSheet &sheet = doc.styleSheet();
        if (styleNo < 0 || styleNo >= sheet.TextStyles.size())
            styleNo = 0;
        if (sheet.TextStyles.isEmpty())
            return {};
        const RvTextStyle &s = sheet.TextStyles.at(styleNo);
        const double pt = sheet.fontSizePt(styleNo);
        QByteArray f = "\\cs" + QByteArray::number(sheet.ParaStyles.size() + styleNo) + "\\f" +
                       QByteArray::number(fontIndex(s.FontName)) + "\\fs" + QByteArray::number(qRound(pt * 2));
        if (s.Style & rvfsBold)
            f += "\\b";
        if (s.Style & rvfsItalic)
            f += "\\i";
        if (s.Style & rvfsUnderline)
            f += "\\ul";
        if (s.Style & rvfsStrikeOut)
            f += "\\strike";
        if (s.StyleEx & rvfsAllCaps)
            f += "\\caps";
        if (s.Color.isValid())
            f += "\\cf" + QByteArray::number(colorIndex(s.Color));
        if (s.CharSpacing)
            f += "\\expndtw" + QByteArray::number(rvRtfTwips(s.CharSpacing));
        if (s.CharScale != 100 && s.CharScale > 0)
            f += "\\charscalex" + QByteArray::number(s.CharScale);
        if (s.VShift) {
            const int halfPoints = qRound(std::abs(s.VShift) * pt * 2 / 100.0);
            f += (s.VShift > 0 ? "\\up" : "\\dn") + QByteArray::number(halfPoints);
        }
        // The trailing space ends the last control word before any text follows.
        return f + ' ';
    }

    // Starts a new paragraph from a reset state (\pard\plain) and adds the table and page-break
    // flags. A paragraph style number outside the sheet gets only that reset.
    QByteArray paraFormat(int paraNo, bool inTable, bool pageBreak)
    {
        const RvStyleSheet &sheet = doc.styleSheet();
        QByteArray f = "\\pard\\plain";
        if (inTable)
            f += "\\intbl";
        if (pageBreak)
            f += "\\pagebb";
        if (paraNo < 0 || paraNo >= sheet.ParaStyles.size())
            return f + ' ';
        const RvParaStyle &p = sheet.ParaStyles.at(paraNo);
        f += "\\s" + QByteArray::number(paraNo);
        static const char *const alignments[] = {"\\ql", "\\qr", "\\qc", "\\qj"};
        const int a = int(p.Alignment);
        // The alignment value indexes left, right, centre and justify; any other value writes no
        // alignment word.
        if (a >= 0 && a < 4)
            f += alignments[a];
        f += "\\li" + QByteArray::number(rvRtfTwips(p.LeftIndent)) + "\\ri" +
             QByteArray::number(rvRtfTwips(p.RightIndent)) + "\\fi" + QByteArray::number(rvRtfTwips(p.FirstIndent)) +
             "\\sb" + QByteArray::number(rvRtfTwips(p.SpaceBefore)) + "\\sa" +
             QByteArray::number(rvRtfTwips(p.SpaceAfter));
        if (p.LineSpacing != 100 && p.LineSpacing > 0)
            f += "\\sl" + QByteArray::number(240 * p.LineSpacing / 100) + "\\slmult1";
        if (p.Border.Style != RvBorderStyle::None) {
            static const struct {
                int side;
                const char *word;
            } sides[] = {{rvsLeft, "\\brdrl"}, {rvsTop, "\\brdrt"}, {rvsRight, "\\brdrr"}, {rvsBottom, "\\brdrb"}};
            // Only the sides marked visible get a border, all with the same width and colour.
            for (const auto &side : sides)
                if (p.Border.VisibleBorders & side.side)
                    f += QByteArray(side.word) + "\\brdrs\\brdrw" + QByteArray::number(rvRtfTwips(p.Border.Width)) +
                         "\\brdrcf" + QByteArray::number(colorIndex(p.Border.Color));
        }
        if (p.Background.Color.isValid())
            f += "\\cbpat" + QByteArray::number(colorIndex(p.Background.Color));
        return f + ' ';
    }

    // Writes a picture group. Pictures that do not decode as an image are skipped entirely.
    void picture(const RvItem &item)
    {
        QByteArray data = doc.pictureData(item.id);
        // JPEG bytes are kept as JPEG only when the writer's jpegAsJpeg option asks for it.
        const bool jpeg = data.startsWith("\xFF\xD8") && options.jpegAsJpeg;
        const QImage image = QImage::fromData(data);
        if (image.isNull())
            return;
        // Anything that is not PNG and not a kept JPEG is re-encoded as PNG. The buffer writes
        // into data itself, which is cleared first.
        if (!jpeg && !data.startsWith("\x89PNG")) {
            QBuffer buffer(&data);
            data.clear();
            if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
                return;
        }
        const RvPictureProps props = doc.pictureProps(item);
        // The display size in twips falls back to the image's pixel size; \picw and \pich always
        // give the pixel size.
        const int w = props.displayWidth > 0 ? props.displayWidth : image.width();
        const int h = props.displayHeight > 0 ? props.displayHeight : image.height();
        out += "{\\pict" + QByteArray(jpeg ? "\\jpegblip" : "\\pngblip") + "\\picw" + QByteArray::number(image.width()) +
               "\\pich" + QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(rvRtfTwips(w)) +
               "\\pichgoal" + QByteArray::number(rvRtfTwips(h)) + '\n';
        const QByteArray hex = data.toHex();
        // The hex dump is split into lines of 128 characters, each holding 64 bytes.
        for (qsizetype i = 0; i < hex.size(); i += 128)
            out += hex.mid(i, 128) + '\n';
        out += '}';
    }

    // One item; a line break before it goes inside its group, so that it reads as part of the item.
    void item(const RvItem &item, bool lineBreak)
    {
        // The items of a placeholder without a value are not exported; a line break stays.
        if (!doc.itemHasValue(item)) {
            if (lineBreak)
                out += "\\line ";
            return;
        }
        // Only hot pictures, or text and control items in a jump style, become hyperlinks, and
        // only when they have a tag.
        const QString tag = doc.itemTag(item);
        const bool jumpStyle = doc.styleSheet().TextStyles.value(doc.styleNo(item)).Jump;
        const bool link = !tag.isEmpty() && (item.kind == RvItemKind::HotPicture ||
                                             ((item.kind == RvItemKind::Text || item.kind == RvItemKind::Control) &&
                                              jumpStyle));
        // A checkpoint becomes an empty bookmark (start and end together) placed before the item.
        if (const auto checkpoint = doc.checkpoint(item)) {
            const QString n = checkpoint->name;
            out += "{\\*\\bkmkstart ";
            text(n);
            out += "}{\\*\\bkmkend ";
            text(n);
            out += '}';
        }
        if (link) {
            // The address the link leads to, as readers of the format know it: a place in the text as
            // a bookmark (\\l), e-mail as a mailto address, anything else as it stands.
            const QString address = GetLinkTagValue(tag, 1);
            const int urlType = GetLinkTagValue(tag, 0).toInt();
            QString target = address;
            if (urlType == 2) {
                const QString subject = GetLinkTagValue(tag, 2);
                target = QLatin1String("mailto:") + address +
                         (subject.isEmpty() ? QString() : QLatin1String("?subject=") + subject);
            }
            out += "{\\field{\\*\\fldinst HYPERLINK ";
            if (urlType == 1)
                out += "\\\\l ";
            out += '"';
            // Quotes are removed because the target sits inside a quoted field instruction.
            text(target.remove(u'"'));
            out += "\"}{\\fldrslt ";
        }
        if (item.kind == RvItemKind::Text || item.kind == RvItemKind::Control) {
            QString content = doc.itemText(item);
            if (item.kind == RvItemKind::Control)
                content = options.controlText ? options.controlText(doc, item) : QString();
            int start = 0;
            int end = int(content.size());
            // Only text items whose length matches their text are cut to the range. For example,
            // position 10 with from 12 and to 14 gives start 2 and end 4, so two characters are
            // written.
            if (from >= 0 && item.kind == RvItemKind::Text && item.length == content.size()) {
                start = qBound(0, from - item.position, end);
                end = qBound(start, to - item.position, end);
            }
            // An empty slice is left out unless it has to carry a line break.
            if (end > start || lineBreak) {
                out += '{' + charFormat(doc.styleNo(item));
                if (lineBreak)
                    out += "\\line ";
                text(content.mid(start, end - start));
                out += '}';
            }
        } else if (item.kind == RvItemKind::Picture || item.kind == RvItemKind::HotPicture) {
            if (lineBreak)
                out += "\\line ";
            picture(item);
        }
        // Closes the \fldrslt group and the \field group.
        if (link)
            out += "}}";
    }

    // Writes the paragraphs of a container; closer ends every paragraph but the last ("\par") or
    // every one ("\cell" in a cell).
    void container(const RvData &data, bool inTable)
    {
        // open is true while a paragraph has been started and not yet closed with \par.
        bool open = false;
        for (const RvItem &it : data.items()) {
            // Only the root container is cut to the range; cells write all their contents.
            if (data.isDocument() && from >= 0) {
                // A zero-length item still counts as one position, and a table reaches to its last
                // position, so both can overlap the range.
                const int end = it.kind == RvItemKind::Table ? it.table->lastPosition() + 1
                                                              : it.position + qMax(1, it.length);
                if (end <= from || it.position >= to)
                    continue;
            }
            if (it.kind == RvItemKind::Table) {
                if (open)
                    out += "\\par\n";
                open = false;
                if (inTable)
                    nestedTable(it.table);
                else
                    table(it.table);
                continue;
            }
            if (it.kind == RvItemKind::ListMarker) {
                // The marker starts its paragraph: the list's number and level, and the marker's text
                // for readers without lists.
                if (open)
                    out += "\\par\n";
                const int list = doc.listNo(it);
                out += paraFormat(doc.paraNo(it), inTable, doc.pageBreakBefore(it));
                if (doc.styleSheet().hasListStyle(list)) {
                    usedLists.insert(list);
                    // Drops paraFormat's trailing space so that the list words continue the same
                    // run of control words.
                    out.chop(1);
                    out += "\\ls" + QByteArray::number(list + 1) + "\\ilvl" +
                           QByteArray::number(qBound(0, doc.listLevel(it), 8)) + ' ';
                    out += "{\\listtext\\pard\\plain ";
                    text(doc.markerText(it));
                    out += "\\tab}";
                }
                open = true;
                continue;
            }
            // A line break only makes sense inside an open paragraph.
            const bool lineBreak = open && doc.lineBreakBefore(it);
            // A new paragraph starts when there is no line break and either no paragraph is open
            // or the item does not continue the current line.
            if (!lineBreak && (!open || !doc.continuesLine(it))) {
                if (open)
                    out += "\\par\n";
                out += paraFormat(doc.paraNo(it), inTable, doc.pageBreakBefore(it));
                open = true;
            }
            item(it, lineBreak);
        }
        // Every cell must end with \cell; a cell with nothing in it gets a bare table paragraph
        // first.
        if (inTable) {
            if (!open)
                out += "\\pard\\plain\\intbl ";
            out += "\\cell\n";
        }
    }

    // A table inside a cell: its cells' paragraphs.
    void nestedTable(QTextTable *table)
    {
        // Nested tables are flattened: each cell's paragraphs are written one after another inside
        // the outer cell.
        for (const RvData &cell : RvData::cells(&doc, table)) {
            container(cell, true);
            // container ended the cell; a nested cell is only a paragraph
            if (out.endsWith("\\cell\n")) {
                // "\\cell\n" is six bytes.
                out.chop(6);
                out += "\\par\n";
            }
        }
    }

    // The cell's own properties: vertical alignment, background, bordered sides (when the table draws
    // cell borders), preferred width.
    void cellDefinition(const QTextTable *table, const QTextTableCell &cell)
    {
        const RvCellProps props = rvtable::cellProps(cell);
        static const char *const alignments[] = {"\\clvertalt", "\\clvertalc", "\\clvertalb", ""};
        // An alignment value beyond the three known ones, or index 3, writes no vertical alignment
        // word.
        out += alignments[qBound(0, int(props.VAlign), 3)];
        if (props.Color.isValid())
            out += "\\clcbpat" + QByteArray::number(colorIndex(props.Color));
        const RvTableProps tableProps = rvtable::tableProps(table);
        // The sides are said where the table draws cell borders, and wherever a side is hidden: a cell
        // that says none has all four.
        if (tableProps.CellBorderWidth > 0 || props.VisibleSides != rvsAll) {
            // A cell's own border colour wins over the table's cell border colour.
            const QColor color = props.BorderColor.isValid() ? props.BorderColor : tableProps.CellBorderColor;
            static const struct {
                int side;
                const char *word;
            } sides[] = {{rvsLeft, "\\clbrdrl"}, {rvsTop, "\\clbrdrt"}, {rvsRight, "\\clbrdrr"}, {rvsBottom, "\\clbrdrb"}};
            for (const auto &side : sides)
                out += QByteArray(side.word) + ((props.VisibleSides & side.side) ? "\\brdrs\\brdrw" : "\\brdrnone\\brdrw") +
                       QByteArray::number(rvRtfTwips(tableProps.CellBorderWidth)) + "\\brdrcf" +
                       QByteArray::number(colorIndex(color));
        }
        // A positive BestWidth is in pixels and written as twips (\clftsWidth3). A negative value
        // is a percentage written in fiftieths (\clftsWidth2), so -50 gives 2500.
        if (props.BestWidth > 0)
            out += "\\clftsWidth3\\clwWidth" + QByteArray::number(rvRtfTwips(props.BestWidth));
        else if (props.BestWidth < 0)
            out += "\\clftsWidth2\\clwWidth" + QByteArray::number(-props.BestWidth * 50);
        else
            out += "\\clftsWidth1"; // no preferred width: the edges below are only a layout
    }

    // Writes a top-level table row by row: first each row's cell definitions and edges, then the
    // cell contents.
    void table(QTextTable *table)
    {
        const int columns = table->columns();
        // Column edges: a column as wide as the preferred width (in pixels) of its first cell that says
        // one and spans it alone, the others share what is left of 9000 twips.
        QList<int> widths(columns, 0);
        int fixed = 0;
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < table->rows() && !widths[c]; ++r) {
                const QTextTableCell cell = table->cellAt(r, c);
                const int best = rvtable::cellProps(cell).BestWidth;
                if (cell.columnSpan() == 1 && best > 0) {
                    widths[c] = rvRtfTwips(best);
                    fixed += widths[c];
                }
            }
        const int open = int(std::count(widths.cbegin(), widths.cend(), 0));
        for (int &w : widths)
            if (!w)
                w = qMax(300, (9000 - fixed) / qMax(1, open));
        for (int r = 0; r < table->rows(); ++r) {
            out += "\\trowd\\trgaph75";
            int edge = 0;
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // \cellx positions are cumulative right edges, so the widths 3000, 3000 and 3000
                // give 3000, 6000 and 9000.
                edge += widths.at(c);
                cellDefinition(table, cell);
                // cellAt returns the spanning cell for every grid position it covers. Only the
                // cell's top-left position starts the merge; the other positions are marked as
                // merged into it, horizontally or, in the first column of the span, vertically.
                if (cell.row() == r && cell.column() == c) {
                    if (cell.columnSpan() > 1)
                        out += "\\clmgf";
                    if (cell.rowSpan() > 1)
                        out += "\\clvmgf";
                } else {
                    if (cell.column() != c)
                        out += "\\clmrg";
                    if (cell.row() != r && cell.column() == c)
                        out += "\\clvmrg";
                }
                out += "\\cellx" + QByteArray::number(edge);
            }
            out += '\n';
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // Covered positions still need their own \cell so that the number of cells matches
                // the row definition.
                if (cell.row() == r && cell.column() == c)
                    container(RvData::cell(&doc, table, r, c), true);
                else
                    out += "\\pard\\plain\\intbl\\cell\n";
            }
            out += "\\row\n";
        }
    }

    // A level's marker as RTF level text: its length, then the text with each "%N:s" as the byte N
    // (the number of level N); the positions of those bytes go to \levelnumbers.
    void listLevel(const RvListLevel &level)
    {
        static const QHash<RvListType, int> formats = {
            {RvListType::Decimal, 0},    {RvListType::UpperRoman, 1}, {RvListType::LowerRoman, 2},
            {RvListType::UpperAlpha, 3}, {RvListType::LowerAlpha, 4}, {RvListType::ImageListCounter, 0},
        };
        // Types outside the table get 23 (bullet), and their format string is written literally,
        // with no number placeholders.
        const int nfc = formats.value(level.ListType, 23);
        const QString format = level.ListType == RvListType::UnicodeBullet && !level.FormatStringW.isEmpty()
                                   ? level.FormatStringW
                                   : level.FormatString;
        QByteArray body;
        QByteArray numbers;
        // length counts characters of the level text, one per placeholder or character, however
        // many bytes text() emits for it.
        int length = 0;
        for (qsizetype i = 0; i < format.size(); ++i) {
            // For example, "%0:s." gives body \'00 followed by ".", numbers \'01, and length 2.
            if (nfc != 23 && format.at(i) == u'%' && i + 3 < format.size() && format.at(i + 1).isDigit() &&
                format.mid(i + 2, 2) == QLatin1String(":s")) {
                body += "\\'" + QByteArray::number(format.at(i + 1).digitValue(), 16).rightJustified(2, '0');
                numbers += "\\'" + QByteArray::number(length + 1, 16).rightJustified(2, '0');
                ++length;
                i += 3;
                continue;
            }
            // The swaps route text()'s escaping into body instead of the main output.
            std::swap(body, out);
            text(format.mid(i, 1));
            std::swap(body, out);
            ++length;
        }
        out += "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\leveljc0\\levelfollow0\\levelstartat" +
               QByteArray::number(level.StartFrom) + "{\\leveltext\\'" +
               QByteArray::number(qMin(length, 255), 16).rightJustified(2, '0') + body + ";}{\\levelnumbers" + numbers +
               ";}\\fi" + QByteArray::number(rvRtfTwips(level.FirstIndent - level.LeftIndent)) + "\\li" +
               QByteArray::number(rvRtfTwips(level.LeftIndent)) + '}';
    }

    // The list table of the lists the text uses (list N of the sheet is \lsN+1), with their names.
    void listTable()
    {
        if (usedLists.isEmpty())
            return;
        const RvStyleSheet &sheet = doc.styleSheet();
        QList<int> lists(usedLists.cbegin(), usedLists.cend());
        // Sorting keeps the list order stable, since a set has no defined order.
        std::sort(lists.begin(), lists.end());
        out += "{\\*\\listtable";
        for (int list : lists) {
            out += "{\\list\\listtemplateid" + QByteArray::number(list + 1);
            // At most nine levels are written per list.
            for (const RvListLevel &level : sheet.ListStyles.at(list).Levels.mid(0, 9))
                listLevel(level);
            out += "{\\listname ";
            text(sheet.ListStyles.at(list).StyleName);
            out += ";}\\listid" + QByteArray::number(list + 1) + '}';
        }
        // Each override maps \lsN+1, as used in the body, to the list with the same id.
        out += "}\n{\\*\\listoverridetable";
        for (int list : lists)
            out += "{\\listoverride\\listid" + QByteArray::number(list + 1) + "\\listoverridecount0\\ls" +
                   QByteArray::number(list + 1) + '}';
        out += "}\n";
    }

    // The body must be written before the header, because the font, colour, style and list tables
    // are filled while it is written.
    QByteArray document()
    {
        QByteArray body;
        std::swap(body, out);
        container(doc.root(), false);
        std::swap(body, out);
        const RvStyleSheet &sheet = doc.styleSheet();
        // The code page 1251 matches the cp1251 fallback bytes written by text().
        out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl";
        for (qsizetype i = 0; i < fonts.size(); ++i) {
            // Symbol fonts keep their 8-bit codes (charset 2); the others are Cyrillic.
            out += "{\\f" + QByteArray::number(i) +
                   (rvsymbol::isSymbolFont(fonts.at(i)) ? "\\fcharset2 " : "\\fcharset204 ");
            text(fonts.at(i));
            out += ";}";
        }
        out += "}\n{\\colortbl;";
        for (QRgb rgb : colors)
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue" +
                   QByteArray::number(qBlue(rgb)) + ';';
        out += "}\n{\\stylesheet";
        for (qsizetype i = 0; i < sheet.ParaStyles.size(); ++i) {
            out += "{\\s" + QByteArray::number(i) + ' ';
            text(sheet.ParaStyles.at(i).StyleName);
            out += ";}";
        }
        for (qsizetype i = 0; i < sheet.TextStyles.size(); ++i) {
            // Character styles are numbered after the paragraph styles, as charFormat() refers to
            // them.
            out += "{\\*\\cs" + QByteArray::number(sheet.ParaStyles.size() + i) + ' ';
            text(sheet.TextStyles.at(i).StyleName);
            out += ";}";
        }
        out += "}\n";
        listTable();
        out += body + "}\n";
        return out;
    }
};

} // namespace

// Returns the end position of the inserted text, or -1 with the error set when parsing fails.
// Warnings from the parser collect in m_warnings.
int RvRtfReader::read(RvDocument &doc, int position, QByteArrayView rtf)
{
    m_error.clear();
    m_warnings.clear();
    RvRtfScratchDocument scratch;
    scratch.setUndoRedoEnabled(false);
    qv::rtf::RtfReadOptions options;
    options.rich = true;
    options.pictures = allowPictures;
    options.warnings = &m_warnings;
    if (!qv::rtf::readRtf(rtf, &scratch, options, &m_error))
        return -1;
    int leftOut = 0;
    const int end = rvInsertForeign(doc, position, scratch, QString(), &leftOut);
    // Adds a warning that carries the number of pictures rvInsertForeign left out.
    if (leftOut > 0)
        m_warnings << QCoreApplication::translate("RvRtfReader", "Не вставлены изображения: %1").arg(leftOut);
    return end;
}

QByteArray RvRtfWriter::write(const RvDocument &doc, int from, int to) const
{
    // A negative to means up to the end of the document.
    RvRtfOut out{doc, *this, from, to < 0 ? INT_MAX : to, {}, {}, {}, {}};
    return out.document();
}
