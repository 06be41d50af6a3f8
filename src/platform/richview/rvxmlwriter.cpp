// The rvxml writer: builds the text directly, with its own escaping, in a fixed attribute order.

#include "platform/richview/iqelrvitemowner.h"
#include "platform/richview/rvdocumentinternal.h"
#include "platform/richview/rvxml.h"
#include "platform/richview/rvxmlnames.h"
#include "platform/xml/xmlencoding.h"

#include <QKeySequence>
#include <QLocale>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

QSizeF RvXmlKeptControl::measure(const QTextCharFormat &)
{
    return QSizeF(16, 16);
}

void RvXmlKeptControl::paint(QPainter *painter, const QRectF &rect, const QTextCharFormat &)
{
    painter->save();
    painter->setPen(QPen(Qt::gray, 1, Qt::DashLine));
    painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
}

ERvXmlError::ERvXmlError(QString message, qint64 line, qint64 column)
    : ERichViewError(std::move(message)), m_line(line), m_column(column)
{
}

ERvXmlError::~ERvXmlError() = default;

namespace {

const QString kRvxmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>");

// Characters that windows-1251 has: ASCII and the code points of its upper half.
class RvxwCharset {
public:
    RvxwCharset()
    {
        const qv::xml::XmlEncoding enc(qv::xml::XmlEncoding::Windows1251);
        for (char32_t cp = 0x80; cp < 0x2200; ++cp)
            if (enc.canEncode(cp))
                m_upper.insert(cp);
    }
    bool has(char32_t cp) const { return cp < 0x80 || m_upper.contains(cp); }

private:
    QSet<char32_t> m_upper;
};

const RvxwCharset &rvxwCharset()
{
    static const RvxwCharset charset;
    return charset;
}

void rvxwEscape(QString &out, const QString &text, bool attribute)
{
    const RvxwCharset &charset = rvxwCharset();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        const char16_t u = ch.unicode();
        if (u >= 0x20 && u < 0x80 && u != '&' && u != '<' && u != '>' && u != '"') {
            out += ch;
            continue;
        }
        switch (u) {
        case '&':
            out += QLatin1String("&amp;");
            continue;
        case '<':
            out += QLatin1String("&lt;");
            continue;
        case '>':
            out += QLatin1String("&gt;");
            continue;
        case '"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            continue;
        case '\t':
            out += QLatin1String("&#9;");
            continue;
        case '\n':
        case '\r':
            if (attribute)
                out += QStringLiteral("&#%1;").arg(int(u));
            else
                out += ch;
            continue;
        default:
            break;
        }
        if (u < 0x20 || u == 0xFFFE || u == 0xFFFF)
            continue; // not representable in XML; the model holds no such characters
        char32_t cp = u;
        if (ch.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(ch, text.at(i + 1));
            ++i;
        } else if (ch.isSurrogate()) {
            continue; // a lone surrogate is no character
        }
        if (charset.has(cp))
            out += ch;
        else
            out += QStringLiteral("&#%1;").arg(uint(cp));
    }
}

QString rvxwColor(const QColor &color)
{
    return color.isValid() ? color.name(QColor::HexRgb) : QStringLiteral("none");
}

template <std::size_t N> QString rvxwEnum(const std::array<const char *, N> &names, int value)
{
    return value >= 0 && std::size_t(value) < N ? QLatin1String(names[value]) : QLatin1String(names[0]);
}

QString rvxwMargins(const QMargins &m)
{
    return QStringLiteral("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
}

struct RvxwWriter {
    const RvDocument *doc = nullptr;
    RvXmlWriteOptions options;
    QString out;
    // Writing a range: the placeholders met so far (in the order met, which is the order of
    // "customdata") and the items whose start (and so whose checkpoint) lies before the range.
    bool range = false;
    QList<QObject *> rangeOwners;
    QSet<qint64> cutAtStart;

    void attr(const char *name, const QString &value)
    {
        out += QLatin1Char(' ');
        out += QLatin1String(name);
        out += QLatin1String("=\"");
        rvxwEscape(out, value, true);
        out += QLatin1Char('"');
    }
    void attrIf(const char *name, const QString &value, const QString &def)
    {
        if (value != def)
            attr(name, value);
    }
    void intIf(const char *name, int value, int def)
    {
        if (value != def)
            attr(name, QString::number(value));
    }
    void boolIf(const char *name, bool value)
    {
        if (value)
            attr(name, QStringLiteral("1"));
    }
    void colorIf(const char *name, const QColor &value, const QColor &def)
    {
        if (rvxwColor(value) != rvxwColor(def))
            attr(name, rvxwColor(value));
    }

    // ---- styles ----

    static QString keyText(int shortCut)
    {
        return shortCut ? QKeySequence(shortCut).toString(QKeySequence::PortableText) : QString();
    }

    void styles(const RvStyleSheet &sheet)
    {
        out += QLatin1String("<style");
        intIf("defunicodestyle", sheet.DefUnicodeStyle, -1);
        out += QLatin1String("><textstyles>");
        const RvTextStyle dt;
        for (const RvTextStyle &s : sheet.TextStyles) {
            out += QLatin1String("<textstyle");
            attr("name", s.StyleName);
            attrIf("cssname", s.CSSName, dt.CSSName);
            attrIf("shortcut", keyText(s.ShortCut), QString());
            attrIf("fontname", s.FontName, dt.FontName);
            attrIf("size", QString::number(s.SpecialSize, 'g', QLocale::FloatingPointShortest),
                   QString::number(dt.SpecialSize));
            attrIf("unit", rvxwEnum(rvxmlnames::kUnit, s.SpecialUM), rvxwEnum(rvxmlnames::kUnit, dt.SpecialUM));
            intIf("charset", s.Charset, dt.Charset);
            intIf("fontstyle", s.Style, dt.Style);
            intIf("styleex", s.StyleEx, dt.StyleEx);
            colorIf("color", s.Color, dt.Color);
            colorIf("hovercolor", s.HoverColor, dt.HoverColor);
            intIf("vshift", s.VShift, dt.VShift);
            intIf("charspacing", s.CharSpacing, dt.CharSpacing);
            intIf("charscale", s.CharScale, dt.CharScale);
            boolIf("jump", s.Jump);
            boolIf("nameinherit", s.NameInherit);
            boolIf("sizeinherit", s.SizeInherit);
            if (!s.Unicode)
                attr("unicode", QStringLiteral("0"));
            out += QLatin1String("/>");
        }
        out += QLatin1String("</textstyles><parastyles>");
        const RvParaStyle dp;
        for (const RvParaStyle &s : sheet.ParaStyles) {
            out += QLatin1String("<parastyle");
            attr("name", s.StyleName);
            attrIf("cssname", s.CSSName, dp.CSSName);
            attrIf("shortcut", keyText(s.ShortCut), QString());
            intIf("leftindent", s.LeftIndent, 0);
            intIf("rightindent", s.RightIndent, 0);
            intIf("firstindent", s.FirstIndent, 0);
            intIf("spacebefore", s.SpaceBefore, 0);
            intIf("spaceafter", s.SpaceAfter, 0);
            attrIf("align", rvxwEnum(rvxmlnames::kAlign, int(s.Alignment)), QStringLiteral("left"));
            intIf("linespacing", s.LineSpacing, dp.LineSpacing);
            const bool border = !(s.Border == dp.Border);
            const bool background = !(s.Background == dp.Background);
            if (!border && !background) {
                out += QLatin1String("/>");
                continue;
            }
            out += QLatin1Char('>');
            if (border) {
                out += QLatin1String("<border");
                attrIf("style", rvxwEnum(rvxmlnames::kBorderStyle, int(s.Border.Style)), QStringLiteral("none"));
                colorIf("color", s.Border.Color, dp.Border.Color);
                intIf("width", s.Border.Width, dp.Border.Width);
                intIf("internalwidth", s.Border.InternalWidth, dp.Border.InternalWidth);
                intIf("sides", s.Border.VisibleBorders, dp.Border.VisibleBorders);
                attrIf("offsets", rvxwMargins(s.Border.BorderOffsets), rvxwMargins({}));
                out += QLatin1String("/>");
            }
            if (background) {
                out += QLatin1String("<background");
                colorIf("color", s.Background.Color, dp.Background.Color);
                attrIf("offsets", rvxwMargins(s.Background.BorderOffsets), rvxwMargins({}));
                out += QLatin1String("/>");
            }
            out += QLatin1String("</parastyle>");
        }
        out += QLatin1String("</parastyles><liststyles>");
        const RvListStyle dl;
        const RvListLevel dv;
        for (const RvListStyle &s : sheet.ListStyles) {
            out += QLatin1String("<liststyle");
            attr("name", s.StyleName);
            attrIf("cssname", s.CSSName, dl.CSSName);
            attrIf("shortcut", keyText(s.ShortCut), QString());
            boolIf("onelevelpreview", s.OneLevelPreview);
            out += QLatin1Char('>');
            for (const RvListLevel &l : s.Levels) {
                out += QLatin1String("<level");
                attrIf("type", rvxwEnum(rvxmlnames::kListType, int(l.ListType)), QStringLiteral("bullet"));
                attrIf("format", l.FormatString, dv.FormatString);
                attrIf("formatw", l.FormatStringW, dv.FormatStringW);
                if (!(l.Font == dv.Font))
                    attr("font", l.Font.toString());
                colorIf("fontcolor", l.FontColor, dv.FontColor);
                if (!l.Picture.isEmpty())
                    attr("picture", QString::fromLatin1(l.Picture.toBase64()));
                intIf("startfrom", l.StartFrom, dv.StartFrom);
                intIf("leftindent", l.LeftIndent, dv.LeftIndent);
                intIf("firstindent", l.FirstIndent, dv.FirstIndent);
                intIf("markerindent", l.MarkerIndent, dv.MarkerIndent);
                attrIf("markeralign", rvxwEnum(rvxmlnames::kMarkerAlign, int(l.MarkerAlignment)),
                       QStringLiteral("left"));
                out += QLatin1String("/>");
            }
            out += QLatin1String("</liststyle>");
        }
        out += QLatin1String("</liststyles></style>");
    }

    // ---- placeholders ----

    QList<QObject *> &placeholders() const { return const_cast<RvDocument *>(doc)->placeholders(); }

    void customData(const QList<QObject *> &list)
    {
        QString elements;
        for (QObject *object : list) {
            auto *custom = dynamic_cast<IRvXmlCustomData *>(object);
            if (!custom || custom->xmlIsEmpty())
                continue;
            elements += QLatin1Char('<') + custom->xmlClassName();
            QString saved;
            std::swap(saved, out);
            for (const auto &pair : custom->xmlAttributes()) {
                out += QLatin1Char(' ') + pair.first + QLatin1String("=\"");
                rvxwEscape(out, pair.second, true);
                out += QLatin1Char('"');
            }
            std::swap(saved, out);
            elements += saved + QLatin1String("/>");
        }
        if (!elements.isEmpty())
            out += QLatin1String("<customdata>") + elements + QLatin1String("</customdata>");
    }

    // ---- items ----

    QString textStyleName(int no) const
    {
        const RvStyleSheet &sheet = doc->styleSheet();
        return sheet.TextStyles.value(sheet.validTextStyle(no)).StyleName;
    }
    QString paraStyleName(int no) const
    {
        const RvStyleSheet &sheet = doc->styleSheet();
        return sheet.ParaStyles.value(sheet.validParaStyle(no)).StyleName;
    }

    void commonAttributes(const RvItem &item, bool withTag)
    {
        attr("style", textStyleName(doc->styleNo(item)));
        if (withTag) {
            const QString tag = doc->itemTag(item);
            if (!tag.isEmpty())
                attr("tag", tag);
        }
        if (const auto cp = doc->checkpoint(item); cp && !cutAtStart.contains(item.id)) {
            attr("checkpoint", cp->name);
            intIf("cptag", cp->tag, 0);
        }
        if (IQELRVItemOwner *owner = doc->owner(item); owner && range) {
            auto *object = dynamic_cast<QObject *>(owner);
            auto *custom = dynamic_cast<IRvXmlCustomData *>(object);
            if (custom && !custom->xmlIsEmpty() && placeholders().contains(object)) {
                qsizetype index = rangeOwners.indexOf(object);
                if (index < 0) {
                    rangeOwners.append(object);
                    index = rangeOwners.size() - 1;
                }
                attr("dataindex", QString::number(index));
            }
        } else if (owner) {
            auto *object = dynamic_cast<QObject *>(owner);
            const qsizetype index = object ? placeholders().indexOf(object) : -1;
            if (index >= 0) {
                const int stored = owner->GetStoredIndex(placeholders(), int(index));
                if (stored >= 0)
                    attr("dataindex", QString::number(stored));
            }
        }
    }

    void item(const RvItem &item)
    {
        switch (item.kind) {
        case RvItemKind::Text:
            out += QLatin1String("<text");
            commonAttributes(item, true);
            if (const QString text = doc->itemText(item); text.isEmpty()) {
                out += QLatin1String("/>");
            } else {
                out += QLatin1Char('>');
                rvxwEscape(out, text, false);
                out += QLatin1String("</text>");
            }
            break;
        case RvItemKind::Picture:
        case RvItemKind::HotPicture: {
            const char *name = item.kind == RvItemKind::Picture ? "image" : "hotimage";
            out += QLatin1Char('<') + QLatin1String(name);
            commonAttributes(item, false);
            const RvPictureProps p = doc->pictureProps(item);
            intIf("width", p.displayWidth, 0);
            intIf("height", p.displayHeight, 0);
            attrIf("valign", rvxwEnum(rvxmlnames::kVAlign, int(p.vAlign)), QStringLiteral("baseline"));
            intIf("vshift", p.vShift, 0);
            boolIf("vshiftrel", p.vShiftRelative);
            attrIf("transparency", rvxwEnum(rvxmlnames::kTransparency, int(p.transparency)), QStringLiteral("none"));
            colorIf("tcolor", p.transparentColor, QColor());
            const QByteArray data = doc->pictureData(item.id);
            if (options.withPictureData && !data.isEmpty())
                attr("data", QString::fromLatin1(data.toBase64()));
            out += QLatin1Char('>');
            rvxwEscape(out, doc->itemTag(item), false);
            out += QLatin1String("</") + QLatin1String(name) + QLatin1Char('>');
            break;
        }
        case RvItemKind::HorizontalLine: {
            out += QLatin1String("<break");
            commonAttributes(item, true);
            const RvLineProps p = doc->lineProps(item);
            colorIf("color", p.color, QColor());
            intIf("width", p.width, 1);
            attrIf("linestyle", rvxwEnum(rvxmlnames::kLineStyle, int(p.style)), QStringLiteral("normal"));
            out += QLatin1String("/>");
            break;
        }
        case RvItemKind::Control: {
            out += QLatin1String("<control");
            commonAttributes(item, true);
            QString data;
            IRvHostedControl *control = doc->hostedControl(item.id);
            if (auto *kept = dynamic_cast<RvXmlKeptControl *>(control))
                data = kept->data();
            else if (control && options.controlData)
                data = options.controlData(control);
            attr("data", data);
            out += QLatin1String("/>");
            break;
        }
        default:
            break;
        }
    }

    void table(const RvItem &item) { table(item.table, 0, item.table->rows(), 0, item.table->columns()); }

    // The cells of rows [r0, r1) and columns [c0, c1) as a table of their own; a merged cell that
    // reaches past the block is cut at its edge.
    void table(QTextTable *t, int r0, int r1, int c0, int c1)
    {
        const RvTableProps p = rvtable::tableProps(t);
        const RvTableProps d;
        out += QLatin1String("<table");
        attr("rows", QString::number(r1 - r0));
        attr("cols", QString::number(c1 - c0));
        attrIf("tag", p.Tag, QString());
        intIf("cellhspacing", p.CellHSpacing, d.CellHSpacing);
        intIf("cellvspacing", p.CellVSpacing, d.CellVSpacing);
        intIf("cellpadding", p.CellPadding, d.CellPadding);
        intIf("borderhspacing", p.BorderHSpacing, d.BorderHSpacing);
        intIf("bordervspacing", p.BorderVSpacing, d.BorderVSpacing);
        intIf("borderwidth", p.BorderWidth, d.BorderWidth);
        attrIf("borderstyle", rvxwEnum(rvxmlnames::kTableBorder, int(p.BorderStyle)),
               rvxwEnum(rvxmlnames::kTableBorder, int(d.BorderStyle)));
        colorIf("bordercolor", p.BorderColor, d.BorderColor);
        colorIf("borderlightcolor", p.BorderLightColor, d.BorderLightColor);
        intIf("cellborderwidth", p.CellBorderWidth, d.CellBorderWidth);
        attrIf("cellborderstyle", rvxwEnum(rvxmlnames::kTableBorder, int(p.CellBorderStyle)),
               rvxwEnum(rvxmlnames::kTableBorder, int(d.CellBorderStyle)));
        colorIf("cellbordercolor", p.CellBorderColor, d.CellBorderColor);
        colorIf("cellborderlightcolor", p.CellBorderLightColor, d.CellBorderLightColor);
        colorIf("color", p.Color, d.Color);
        boolIf("nosplit", p.NoSplit);
        intIf("headingrows", p.HeadingRows, d.HeadingRows);
        intIf("width", p.BestWidth, d.BestWidth);
        out += QLatin1Char('>');
        const QList<RvRowProps> rows = rvtable::rowProps(t);
        const RvCellProps dc;
        for (int r = r0; r < r1; ++r) {
            out += QLatin1String("<tr");
            const RvRowProps rp = rows.value(r);
            attrIf("valign", rvxwEnum(rvxmlnames::kRowVAlign, int(rp.VAlign)), QStringLiteral("top"));
            attrIf("class", rp.Class, QString());
            out += QLatin1Char('>');
            for (int c = c0; c < c1; ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                if (qMax(cell.row(), r0) != r || qMax(cell.column(), c0) != c)
                    continue;
                const RvCellProps cp = rvtable::cellProps(cell);
                out += QLatin1String("<td");
                intIf("colspan", qMin(cell.column() + cell.columnSpan(), c1) - c, 1);
                intIf("rowspan", qMin(cell.row() + cell.rowSpan(), r1) - r, 1);
                intIf("width", cp.BestWidth, dc.BestWidth);
                intIf("height", cp.BestHeight, dc.BestHeight);
                colorIf("color", cp.Color, dc.Color);
                attrIf("valign", rvxwEnum(rvxmlnames::kCellVAlign, int(cp.VAlign)), QStringLiteral("default"));
                intIf("sides", cp.VisibleSides, dc.VisibleSides);
                colorIf("bordercolor", cp.BorderColor, dc.BorderColor);
                colorIf("borderlightcolor", cp.BorderLightColor, dc.BorderLightColor);
                attrIf("class", cp.Class, QString());
                out += QLatin1Char('>');
                container(RvData::cell(doc, t, cell.row(), cell.column()).items());
                out += QLatin1String("</td>");
            }
            out += QLatin1String("</tr>");
        }
        out += QLatin1String("</table>");
    }

    void openParagraph(const RvItem &item, bool withList)
    {
        out += QLatin1String("<p");
        attr("style", paraStyleName(doc->paraNo(item)));
        if (withList) {
            const RvStyleSheet &sheet = doc->styleSheet();
            const int listNo = doc->listNo(item);
            attr("list", sheet.hasListStyle(listNo) ? sheet.ListStyles.at(listNo).StyleName : QString());
            intIf("level", doc->listLevel(item), 0);
            if (const auto start = doc->listStart(item))
                attr("start", QString::number(*start));
        }
        boolIf("pagebreak", doc->pageBreakBefore(item));
        out += QLatin1Char('>');
    }

    void container(const QList<RvItem> &items)
    {
        bool open = false;
        for (const RvItem &i : items) {
            if (i.kind == RvItemKind::Table) {
                if (open)
                    out += QLatin1String("</p>");
                open = false;
                out += QLatin1String("<p>");
                table(i);
                out += QLatin1String("</p>");
                continue;
            }
            if (i.kind == RvItemKind::ListMarker) {
                if (open)
                    out += QLatin1String("</p>");
                openParagraph(i, true);
                open = true;
                continue;
            }
            // Items of a placeholder without value are stored all the same: they are where the
            // placeholder is, and it comes back with them (only printing and exports leave them out).
            const bool continues = doc->continuesLine(i);
            const bool lineBreak = !continues && doc->lineBreakBefore(i);
            if (!open || (!continues && !lineBreak)) {
                if (open)
                    out += QLatin1String("</p>");
                openParagraph(i, false);
                open = true;
            } else if (lineBreak) {
                out += QLatin1String("<br/>");
            }
            item(i);
        }
        if (open)
            out += QLatin1String("</p>");
    }

    void header(bool withStyles, const QList<QObject *> &owners)
    {
        out += kRvxmlDeclaration;
        out += QStringLiteral("<rvxml version=\"%1\">").arg(RVXML_VERSION);
        if (withStyles)
            styles(doc->styleSheet());
        customData(owners);
        out += QLatin1String("<document stringtags=\"1\">");
    }

    void document(const QList<RvItem> &items, bool withStyles)
    {
        header(withStyles, placeholders());
        container(items);
        out += QLatin1String("</document></rvxml>");
    }

    // ---- a range of positions ----

    // The table cells that hold a position, outermost first.
    struct Level {
        QTextTable *table;
        int row;
        int column;
        bool operator==(const Level &) const = default;
    };
    QList<Level> levels(int position) const
    {
        QList<Level> result;
        QTextCursor cursor(doc->textDocument());
        cursor.setPosition(position);
        for (QTextFrame *frame = cursor.currentFrame(); frame; frame = frame->parentFrame())
            if (auto *t = qobject_cast<QTextTable *>(frame)) {
                const QTextTableCell cell = t->cellAt(position);
                result.prepend({t, cell.row(), cell.column()});
            }
        return result;
    }

    // The paragraph of a block as far as it lies in [from, to): parts of text items, objects whose
    // character lies in the range, and the list when its marker does. A block whose characters all
    // lie outside (the range only takes its paragraph break) is an empty paragraph.
    void rangeParagraph(const QTextBlock &block, int from, int to)
    {
        QTextDocument *q = doc->textDocument();
        QList<RvItem> items;
        for (const RvItem &i : RvData::blockItems(block)) {
            const int end = i.position + i.length;
            const int content = q->characterAt(i.position) == kLineBreakChar ? i.position + 1 : i.position;
            int s = qMax(i.position, from);
            const int e = qMin(end, to);
            if (s >= e)
                continue;
            if (i.kind != RvItemKind::Text) {
                // An object is its one character: taken whole or not at all.
                if (content < s || content >= e)
                    continue;
                s = qMin(s, content);
            }
            if (s > content)
                cutAtStart.insert(i.id);
            items.append(RvItem{i.kind, i.id, s, e - s, nullptr});
        }
        if (items.isEmpty()) {
            const int at = qBound(block.position(), from, block.position() + block.length() - 1);
            items.append(RvItem{RvItemKind::Text, 0, at, 0, nullptr});
        }
        bool open = false;
        for (const RvItem &i : std::as_const(items)) {
            if (i.kind == RvItemKind::ListMarker) {
                openParagraph(i, true);
                open = true;
                continue;
            }
            if (!open) {
                openParagraph(i, false);
                open = true;
            } else if (doc->lineBreakBefore(i)) {
                out += QLatin1String("<br/>");
            }
            item(i);
        }
        out += QLatin1String("</p>");
    }

    // The paragraphs and tables of a container that lie in [from, to), paragraphs cut at the ends; a
    // table the range reaches into is taken whole.
    void rangeContainer(const RvData &data, int from, int to)
    {
        QTextFrame::iterator it = data.isCell() ? data.table()->cellAt(data.row(), data.column()).begin()
                                                : doc->textDocument()->rootFrame()->begin();
        for (; !it.atEnd(); ++it) {
            if (QTextFrame *frame = it.currentFrame()) {
                auto *t = qobject_cast<QTextTable *>(frame);
                if (!t || t->lastPosition() + 1 <= from || t->firstPosition() - 1 >= to)
                    continue;
                out += QLatin1String("<p>");
                table(t, 0, t->rows(), 0, t->columns());
                out += QLatin1String("</p>");
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (block.position() + block.length() - 1 < from || block.position() > to)
                continue;
            rangeParagraph(block, from, to);
        }
    }

    // Exactly what lies in [from, to): the range's ends decide whether it lies in one container (the
    // document or a cell) or spans cells of one table, which then go as a table of those cells.
    void rangeDocument(int from, int to, bool withStyles)
    {
        range = true;
        const int last = doc->textDocument()->characterCount() - 1;
        from = qBound(0, from, last);
        to = qBound(0, to, last);
        if (from < to) {
            const QList<Level> a = levels(from);
            const QList<Level> b = levels(to);
            qsizetype k = 0;
            while (k < a.size() && k < b.size() && a.at(k) == b.at(k))
                ++k;
            if (k < a.size() && k < b.size() && a.at(k).table == b.at(k).table) {
                QTextTable *t = a.at(k).table;
                const QTextTableCell ca = t->cellAt(a.at(k).row, a.at(k).column);
                const QTextTableCell cb = t->cellAt(b.at(k).row, b.at(k).column);
                out += QLatin1String("<p>");
                table(t, qMin(ca.row(), cb.row()), qMax(ca.row() + ca.rowSpan(), cb.row() + cb.rowSpan()),
                      qMin(ca.column(), cb.column()),
                      qMax(ca.column() + ca.columnSpan(), cb.column() + cb.columnSpan()));
                out += QLatin1String("</p>");
            } else {
                rangeContainer(k == 0 ? doc->root() : RvData::cell(doc, a.at(k - 1).table, a.at(k - 1).row, a.at(k - 1).column),
                               from, to);
            }
        }
        QString body;
        std::swap(body, out);
        header(withStyles, rangeOwners);
        out += body;
        out += QLatin1String("</document></rvxml>");
    }
};

} // namespace

QString rvxmlWriteText(const RvDocument &doc, const RvXmlWriteOptions &options)
{
    RvxwWriter writer;
    writer.doc = &doc;
    writer.options = options;
    writer.document(doc.root().items(), options.withStyles);
    return writer.out;
}

QByteArray rvxmlWriteBytes(const RvDocument &doc, const RvXmlWriteOptions &options)
{
    return qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251).encode(rvxmlWriteText(doc, options));
}

QString rvxmlWriteRange(const RvDocument &doc, int from, int to, const RvXmlWriteOptions &options)
{
    RvxwWriter writer;
    writer.doc = &doc;
    writer.options = options;
    writer.rangeDocument(from, to, options.withStyles);
    return writer.out;
}

QString rvxmlWriteStyles(const RvStyleSheet &sheet)
{
    RvxwWriter writer;
    writer.out += kRvxmlDeclaration;
    writer.out += QStringLiteral("<rvxml version=\"%1\">").arg(RVXML_VERSION);
    writer.styles(sheet);
    writer.out += QLatin1String("</rvxml>");
    return writer.out;
}
