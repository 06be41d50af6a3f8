// The canonical text of a model: one line per item with every property, containers nested.

#include "platform/richview/iqelrvitemowner.h"
#include "platform/richview/rvdocument.h"

#include <QTextTable>

namespace {

QString dumpQuoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar ch : text) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\'))
            out += QLatin1Char('\\') + ch;
        else if (ch.unicode() < 0x20 || ch == QChar(QChar::LineSeparator))
            out += QStringLiteral("\\u%1").arg(int(ch.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out + QLatin1Char('"');
}

// An invalid color prints as none, which keeps an unset color apart from black. A valid one prints
// as #rrggbb, without alpha.
QString dumpColor(const QColor &color)
{
    return color.isValid() ? color.name(QColor::HexRgb) : QStringLiteral("none");
}

// These name tables are indexed by the enum's integer value. Each table's order must match its
// enum, and every enum value must have an entry here.
const char *const kVAlignNames[] = {"baseline", "middle", "abstop", "absbottom", "absmiddle"};
const char *const kCellVAlignNames[] = {"top", "middle", "bottom", "default"};
const char *const kBorderStyleNames[] = {"raised", "lowered", "color", "raisedcolor", "loweredcolor"};

// Collects the dump lines in one depth-first walk. container calls item for each item, item hands
// tables to tableItem, and tableItem calls container again for each cell's content. The result is
// that items nest by indentation.
struct DumpWriter {
    const RvDocument *doc;
    bool withIds;
    QStringList lines;

    // Each depth level indents by two spaces.
    void line(int depth, const QString &text) { lines.append(QString(depth * 2, QLatin1Char(' ')) + text); }

    // Builds the owner part of an item's line. It is empty when the item has no owner. Otherwise
    // it is owner=#N, where N is the owner's index in the document's placeholder list, or owner=?
    // when the owner is no QObject or is not in that list. It adds novalue when the owner reports
    // no value.
    QString ownerText(const RvItem &item) const
    {
        IQELRVItemOwner *owner = doc->owner(item);
        if (!owner)
            return {};
        auto *object = dynamic_cast<QObject *>(owner);
        // doc is const here, so the placeholder list is reached through a const_cast; only indexOf
        // is called on it.
        const qsizetype index = object ? const_cast<RvDocument *>(doc)->placeholders().indexOf(object) : -1;
        QString text = index >= 0 ? QStringLiteral(" owner=#%1").arg(index) : QStringLiteral(" owner=?");
        if (!owner->HasValue())
            text += QStringLiteral(" novalue");
        return text;
    }

    // Builds an item's line from its kind name plus properties. For example, a text item in style
    // 2 and paragraph style 0 that starts a paragraph gives the kind name, then " style=2 para=0
    // newpara", then its quoted text.
    void item(int depth, const RvItem &item)
    {
        QString text = rvItemKindName(item.kind);
        if (withIds)
            text += QStringLiteral(" id=%1").arg(item.id);
        // A table's line carries only its own properties and contents, so it skips the style,
        // break, tag and owner fields here.
        if (item.kind == RvItemKind::Table) {
            tableItem(depth, item, text);
            return;
        }
        text += QStringLiteral(" style=%1 para=%2").arg(doc->styleNo(item)).arg(doc->paraNo(item));
        // An item that continues the line gets no break mark. Otherwise it gets br after a line
        // break or newpara at a paragraph start.
        if (!doc->continuesLine(item))
            text += doc->lineBreakBefore(item) ? QStringLiteral(" br") : QStringLiteral(" newpara");
        if (doc->pageBreakBefore(item))
            text += QStringLiteral(" page");
        const QString tag = doc->itemTag(item);
        if (!tag.isEmpty())
            text += QStringLiteral(" tag=") + dumpQuoted(tag);
        // A checkpoint prints as cp="name":tag.
        if (const auto cp = doc->checkpoint(item))
            text += QStringLiteral(" cp=%1:%2").arg(dumpQuoted(cp->name)).arg(cp->tag);
        text += ownerText(item);
        switch (item.kind) {
        case RvItemKind::Text:
            text += QLatin1Char(' ') + dumpQuoted(doc->itemText(item));
            break;
        case RvItemKind::Picture:
        case RvItemKind::HotPicture: {
            const RvPictureProps p = doc->pictureProps(item);
            // vshift gets a trailing % when it is relative, so vShift 50 relative prints
            // vshift=50%. The size is display width x display height.
            text += QStringLiteral(" bytes=%1 valign=%2 vshift=%3%4 size=%5x%6 transparency=%7 tcolor=%8")
                        .arg(doc->pictureData(item.id).size())
                        .arg(QLatin1String(kVAlignNames[int(p.vAlign)]))
                        .arg(p.vShift)
                        .arg(p.vShiftRelative ? QStringLiteral("%") : QString())
                        .arg(p.displayWidth)
                        .arg(p.displayHeight)
                        .arg(int(p.transparency))
                        .arg(dumpColor(p.transparentColor));
            break;
        }
        case RvItemKind::HorizontalLine: {
            const RvLineProps p = doc->lineProps(item);
            text += QStringLiteral(" color=%1 width=%2 linestyle=%3")
                        .arg(dumpColor(p.color))
                        .arg(p.width)
                        .arg(int(p.style));
            break;
        }
        case RvItemKind::Control:
            // Only whether a control is hosted is printed, as hosted or empty.
            text += doc->hostedControl(item.id) ? QStringLiteral(" hosted") : QStringLiteral(" empty");
            break;
        case RvItemKind::ListMarker:
            text += QStringLiteral(" list=%1 level=%2").arg(doc->listNo(item)).arg(doc->listLevel(item));
            break;
        default:
            break;
        }
        line(depth, text);
    }

    // Writes the table line first, then one line per row at depth+1, then one line per cell at
    // depth+2, with the cell's items at depth+3. text arrives by value and already holds the kind
    // and id.
    void tableItem(int depth, const RvItem &item, QString text)
    {
        QTextTable *table = item.table;
        const RvTableProps p = rvtable::tableProps(table);
        text += QStringLiteral(" rows=%1 cols=%2").arg(table->rows()).arg(table->columns());
        if (!p.Tag.isEmpty())
            text += QStringLiteral(" tag=") + dumpQuoted(p.Tag);
        text += QStringLiteral(" spacing=%1,%2,%3,%4 border=%5:%6:%7:%8 cellborder=%9:%10:%11:%12")
                    .arg(p.CellHSpacing)
                    .arg(p.CellVSpacing)
                    .arg(p.BorderHSpacing)
                    .arg(p.BorderVSpacing)
                    .arg(p.BorderWidth)
                    .arg(QLatin1String(kBorderStyleNames[int(p.BorderStyle)]))
                    .arg(dumpColor(p.BorderColor))
                    .arg(dumpColor(p.BorderLightColor))
                    .arg(p.CellBorderWidth)
                    .arg(QLatin1String(kBorderStyleNames[int(p.CellBorderStyle)]))
                    .arg(dumpColor(p.CellBorderColor))
                    .arg(dumpColor(p.CellBorderLightColor));
        text += QStringLiteral(" color=%1 nosplit=%2 headrows=%3 width=%4")
                    .arg(dumpColor(p.Color))
                    .arg(int(p.NoSplit))
                    .arg(p.HeadingRows)
                    .arg(p.BestWidth);
        // Padding appears only when it is non-zero.
        if (p.CellPadding != 0)
            text += QStringLiteral(" padding=%1").arg(p.CellPadding);
        line(depth, text);
        // rows.at(r) is read for every table row, so the row property list must hold at least
        // table->rows() entries.
        const QList<RvRowProps> rows = rvtable::rowProps(table);
        for (int r = 0; r < table->rows(); ++r) {
            line(depth + 1, QStringLiteral("row %1 valign=%2 class=%3")
                                .arg(r)
                                .arg(QLatin1String(kCellVAlignNames[int(rows.at(r).VAlign)]))
                                .arg(dumpQuoted(rows.at(r).Class)));
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // cellAt returns a spanned cell for every grid position it covers. The cell prints
                // only at its top-left position. For example, a 2x2 cell at 0,0 prints once and is
                // skipped at 0,1, 1,0 and 1,1.
                if (cell.row() != r || cell.column() != c)
                    continue;
                const RvCellProps cp = rvtable::cellProps(cell);
                line(depth + 2, QStringLiteral("cell %1,%2 span=%3x%4 best=%5x%6 color=%7 valign=%8 sides=%9 "
                                               "bcolor=%10 lcolor=%11 class=%12")
                                    .arg(r)
                                    .arg(c)
                                    .arg(cell.rowSpan())
                                    .arg(cell.columnSpan())
                                    .arg(cp.BestWidth)
                                    .arg(cp.BestHeight)
                                    .arg(dumpColor(cp.Color))
                                    .arg(QLatin1String(kCellVAlignNames[int(cp.VAlign)]))
                                    .arg(cp.VisibleSides)
                                    .arg(dumpColor(cp.BorderColor))
                                    .arg(dumpColor(cp.BorderLightColor))
                                    .arg(dumpQuoted(cp.Class)));
                // A cell's content is dumped through the same container walk as the root, so
                // tables inside cells nest further.
                container(depth + 3, RvData::cell(doc, table, r, c));
            }
        }
    }

    void container(int depth, const RvData &data)
    {
        for (const RvItem &i : data.items())
            item(depth, i);
    }
};

} // namespace

// The output starts with a "document" line, indents the root items by two spaces, and ends with a
// newline after the last line. withIds adds id=N to every item, so two dumps can be compared with
// or without ids.
QString RvDocument::dump(bool withIds) const
{
    DumpWriter writer{this, withIds, {}};
    writer.line(0, QStringLiteral("document"));
    writer.container(1, root());
    return writer.lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
