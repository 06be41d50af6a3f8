// The model as HTML with CSS classes, and a style sheet as CSS.

#include "platform/richview/rvhtml.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvtags.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QMimeDatabase>
#include <QTextTable>

namespace {

// Marker lines that open each section of the CSS written by RvCssWriter::write; the list marker
// appears only when the sheet has list styles.
const QLatin1String kRvHtmlTextComment("/*----------Text Styles----------*/");
const QLatin1String kRvHtmlParaComment("/*----------Para Styles----------*/");
const QLatin1String kRvHtmlListComment("/*----------List Styles----------*/");

// Whether a sheet's CSSName can be used as a class as it stands: 1 to 200 characters of ASCII
// letters, "_", "-" or characters QChar::isDigit accepts (any Unicode decimal digit), not starting
// with a digit or "-". For example "Heading-1" passes, while "1st", "-x" and "my style" fail and
// get the numbered class instead.
bool rvHtmlPlainCssName(const QString &name)
{
    if (name.isEmpty() || name.size() > 200)
        return false;
    const QChar first = name.at(0);
    if (first.isDigit() || first == u'-')
        return false;
    for (const QChar ch : name)
        if (!((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch.isDigit() || ch == u'_' || ch == u'-'))
            return false;
    return true;
}

// A CSS string value in single quotes: quotes, backslashes, braces, semicolons, line ends and "<" (which
// could end the style element) written as CSS escapes, so a name cannot end its rule.
QString rvHtmlCssString(const QString &text)
{
    // Each escape is a backslash, the hex code and a space; the space ends the escape so a
    // following hex-digit character is not read into it. For example "A;B" becomes 'A\3b B',
    // whereas without the space "\3bB" would be read as the code 3bb.
    QString out = QStringLiteral("'");
    for (const QChar ch : text) {
        if (ch == u'\'' || ch == u'"' || ch == u'\\' || ch == u'<' || ch == u'>' || ch == u'{' || ch == u'}' ||
            ch == u';' || ch.unicode() < 0x20)
            out += QStringLiteral("\\%1 ").arg(ch.unicode(), 0, 16);
        else
            out += ch;
    }
    return out + u'\'';
}

// The shortest text that reads back as the same double, in the C locale's dot notation: 10.5 gives
// "10.5" and 12.0 gives "12".
QString rvHtmlNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The array is indexed by the enum value in the enum's order from fsPt to fsPercent; any value
// outside that range is written as "pt".
const char *rvHtmlUnit(RvFontSizeUnit unit)
{
    static const char *const names[] = {"pt", "px", "pc", "in", "cm", "mm", "em", "ex", "%"};
    return unit >= fsPt && unit <= fsPercent ? names[unit] : "pt";
}

// Left, and any value the switch does not name, is written as "left".
const char *rvHtmlAlign(RvAlignment alignment)
{
    switch (alignment) {
    case RvAlignment::Right:
        return "right";
    case RvAlignment::Center:
        return "center";
    case RvAlignment::Justify:
        return "justify";
    default:
        return "left";
    }
}

// CSS has no triple border, so Triple shares "double"; the final return covers values that no case
// names.
const char *rvHtmlBorderStyle(RvBorderStyle style)
{
    switch (style) {
    case RvBorderStyle::None:
        return "none";
    case RvBorderStyle::Single:
        return "solid";
    case RvBorderStyle::Double:
    case RvBorderStyle::Triple:
        return "double";
    case RvBorderStyle::ThickInside:
        return "inset";
    case RvBorderStyle::ThickOutside:
        return "outset";
    }
    return "none";
}


// The MIME type is sniffed from the bytes, and anything that is not an image is labelled
// application/octet-stream. Empty bytes give an empty text, which writeItem takes as "write no
// picture". PNG bytes, for example, give "data:image/png;base64,...".
QString rvHtmlDataUrl(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QString mime = QMimeDatabase().mimeTypeForData(bytes).name();
    if (!mime.startsWith(QLatin1String("image/")))
        mime = QStringLiteral("application/octet-stream");
    return QStringLiteral("data:") + mime + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace

// The document is held by reference, so it must outlive the writer.
RvHtmlWriter::RvHtmlWriter(const RvDocument &doc, RvHtmlHooks hooks) : m_doc(doc), m_hooks(std::move(hooks)) {}

// Both quote characters are escaped, so the result can go into an attribute quoted either way.
// Control characters other than tab, line feed and carriage return, and U+FFFE and U+FFFF, are
// dropped because XML allows none of them.
void RvHtmlWriter::escape(QString &out, const QString &text)
{
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            if (ch.unicode() < 0x20 && ch != u'\t' && ch != u'\n' && ch != u'\r')
                break; // no such character in XML
            if (ch.unicode() == 0xFFFE || ch.unicode() == 0xFFFF)
                break;
            out += ch;
        }
    }
}

QString RvHtmlWriter::escaped(const QString &text)
{
    QString out;
    escape(out, text);
    return out;
}

// An invalid colour gives an empty text; a valid one gives "#rrggbb" with no alpha.
QString RvHtmlWriter::colorText(const QColor &color)
{
    return color.isValid() ? color.name(QColor::HexRgb) : QString();
}

// m_out is cleared first, so one writer can write more than once. In Head and Page modes the CSS
// sits inside "<!-- -->" within the style element. Head stops after the head, and Body writes only
// the items, with no html or body element.
QString RvHtmlWriter::write(RvHtmlMode mode)
{
    m_out.clear();
    if (mode != RvHtmlMode::Body) {
        m_out += QLatin1String("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>"
                               "<title></title>\n<style type=\"text/css\"><!--\n");
        m_out += RvCssWriter::write(m_doc.styleSheet());
        m_out += QLatin1String("--></style>\n</head>");
        if (mode == RvHtmlMode::Head) {
            m_out += QLatin1String("</html>");
            return m_out;
        }
        m_out += QLatin1String("<body>\n");
    }
    writeContainer(m_doc.root());
    if (mode == RvHtmlMode::Page)
        m_out += QLatin1String("</body></html>");
    return m_out;
}

// The paragraph state of the enclosing container is saved and restored. A table cell therefore
// starts with no open paragraph and closes its own last paragraph, and the paragraph around the
// table is neither closed nor reused. The item list is copied before writing.
void RvHtmlWriter::writeContainer(const RvData &data)
{
    const QList<RvItem> items = data.items();
    const RvHtmlParaForm outer = m_para;
    const bool outerOpen = m_paraOpen;
    m_paraOpen = false;
    writeItems(data, items);
    closeParagraph();
    m_para = outer;
    m_paraOpen = outerOpen;
}

// Any open paragraph is closed first, so paragraphs never nest. The form is asked for each
// paragraph style number. Element writes the hook's name without escaping, and NoElement writes no
// tag, so its close is only a line end.
void RvHtmlWriter::openParagraph(int paraNo)
{
    closeParagraph();
    m_para = m_hooks.paragraphForm ? m_hooks.paragraphForm(paraNo) : RvHtmlParaForm{};
    m_paraOpen = true;
    switch (m_para.kind) {
    case RvHtmlParaForm::Class:
        m_out += QLatin1String("<p class=\"");
        escape(m_out, RvCssWriter::paraClass(m_doc.styleSheet(), paraNo));
        m_out += QLatin1String("\">");
        break;
    case RvHtmlParaForm::Element:
        m_out += u'<' + m_para.element + u'>';
        break;
    case RvHtmlParaForm::NoElement:
        break;
    }
}

// This does nothing when no paragraph is open, so callers may call it whenever they need one
// closed.
void RvHtmlWriter::closeParagraph()
{
    if (!m_paraOpen)
        return;
    m_paraOpen = false;
    switch (m_para.kind) {
    case RvHtmlParaForm::Class:
        m_out += QLatin1String("</p>\n");
        break;
    case RvHtmlParaForm::Element:
        m_out += QLatin1String("</") + m_para.element + QLatin1String(">\n");
        break;
    case RvHtmlParaForm::NoElement:
        m_out += u'\n';
        break;
    }
}

// A table first closes the open paragraph because a table cannot sit inside <p>. Unless the
// paragraph form is NoElement, it is wrapped in a div of its paragraph's class, even when the form
// is Element. tableForm may write the table itself; otherwise writeTable does.
void RvHtmlWriter::writeItems(const RvData &data, const QList<RvItem> &items)
{
    for (const RvItem &item : items) {
        if (item.kind == RvItemKind::Table) {
            closeParagraph();
            if (m_hooks.beforeItem && !m_hooks.beforeItem(data, item, m_out))
                continue;
            const RvHtmlParaForm form =
                m_hooks.paragraphForm ? m_hooks.paragraphForm(m_doc.paraNo(item)) : RvHtmlParaForm{};
            const bool wrap = form.kind != RvHtmlParaForm::NoElement;
            if (wrap) {
                m_out += QLatin1String("<div class=\"");
                escape(m_out, RvCssWriter::paraClass(m_doc.styleSheet(), m_doc.paraNo(item)));
                m_out += QLatin1String("\">");
            }
            if (!m_hooks.tableForm || !m_hooks.tableForm(*this, item))
                writeTable(item);
            if (wrap)
                m_out += QLatin1String("</div>");
            m_out += u'\n';
            continue;
        }
        // A list marker always starts a paragraph, and so does an item with no paragraph open or
        // one that neither continues the line nor follows a line break. A line break inside the
        // paragraph becomes <br/>. For example, items A (start), B (continues) and C (line break)
        // give <p>A B<br/>C</p>.
        const bool lineBreak = m_doc.lineBreakBefore(item);
        const bool newParagraph = item.kind == RvItemKind::ListMarker || !m_paraOpen ||
                                  (!m_doc.continuesLine(item) && !lineBreak);
        if (!newParagraph && lineBreak)
            m_out += QLatin1String("<br/>");
        if (newParagraph)
            openParagraph(m_doc.paraNo(item));
        // The hook runs after the paragraph is opened and after any <br/>, so what it writes lands
        // inside the paragraph.
        if (m_hooks.beforeItem && !m_hooks.beforeItem(data, item, m_out))
            continue;
        // Items with no value are skipped after the hook has seen them.
        if (!m_doc.itemHasValue(item))
            continue;
        writeItem(data, item);
    }
}

// The link state is read from the Jump flag of the item's text style after validTextStyle, or is
// implied by the HotPicture kind. The default href is the escaped tag in double quotes. A hook
// result beginning with "!" loses the "!" and is wrapped in <noindex>; for example !"page2" gives
// <noindex><a href="page2">.
RvHtmlWriter::LinkOpened RvHtmlWriter::openLink(const RvItem &item)
{
    const RvStyleSheet &sheet = m_doc.styleSheet();
    const QString tag = m_doc.itemTag(item);
    // A hot picture is a link by its kind (its tag is the address), a text or a panel by its style.
    const bool link = item.kind == RvItemKind::HotPicture ||
                      sheet.TextStyles.value(sheet.validTextStyle(m_doc.styleNo(item))).Jump;
    if (tag.isEmpty() || !link)
        return LinkOpened::None;
    QString url = m_hooks.anchorUrl ? m_hooks.anchorUrl(tag) : u'"' + escaped(tag) + u'"';
    const bool noindex = url.startsWith(u'!');
    if (noindex) {
        url.remove(0, 1);
        m_out += QLatin1String("<noindex>");
    }
    m_out += QLatin1String("<a href=") + url + u'>';
    return noindex ? LinkOpened::NoIndex : LinkOpened::Link;
}

// Closes in the reverse order of openLink: the anchor first, then any <noindex>.
void RvHtmlWriter::closeLink(LinkOpened link)
{
    if (link == LinkOpened::None)
        return;
    m_out += QLatin1String("</a>");
    if (link == LinkOpened::NoIndex)
        m_out += QLatin1String("</noindex>");
}

void RvHtmlWriter::writeItem(const RvData &, const RvItem &item)
{
    // A checkpoint's named anchor is written before the item's content, whatever the item's kind.
    if (const auto cp = m_doc.checkpoint(item)) {
        m_out += QLatin1String("<a name=\"");
        escape(m_out, cp->name);
        m_out += QLatin1String("\"></a>");
    }
    const RvStyleSheet &sheet = m_doc.styleSheet();
    switch (item.kind) {
    case RvItemKind::Text: {
        const QString text = m_doc.itemText(item);
        // An empty text item with id 0 stands for an empty line and is written as <br/> with no
        // span.
        if (text.isEmpty() && item.id == 0) {
            m_out += QLatin1String("<br/>");
            break;
        }
        const int styleNo = sheet.validTextStyle(m_doc.styleNo(item));
        const LinkOpened link = openLink(item);
        m_out += QLatin1String("<span class=\"");
        escape(m_out, RvCssWriter::textClass(sheet, styleNo));
        m_out += QLatin1String("\">");
        escape(m_out, text);
        m_out += QLatin1String("</span>");
        closeLink(link);
        break;
    }
    // The picture is skipped when its src is empty. A display size of 0 or below is taken from the
    // decoded picture, dimension by dimension, and not scaled. For example, a display size of
    // 200×0 on a 400×300 picture writes width="200" height="300". If decoding fails, the missing
    // attribute is left out.
    case RvItemKind::Picture:
    case RvItemKind::HotPicture: {
        const QString src = m_hooks.pictureLocation ? m_hooks.pictureLocation(m_doc, item)
                                                    : rvHtmlDataUrl(m_doc.pictureData(item.id));
        if (src.isEmpty())
            break;
        const RvPictureProps p = m_doc.pictureProps(item);
        int width = p.displayWidth;
        int height = p.displayHeight;
        if (width <= 0 || height <= 0) {
            QImage image = QImage::fromData(m_doc.pictureData(item.id));
            if (width <= 0)
                width = image.width();
            if (height <= 0)
                height = image.height();
        }
        const LinkOpened link = openLink(item);
        m_out += QLatin1String("<img src=\"");
        escape(m_out, src);
        m_out += u'"';
        if (width > 0)
            m_out += QStringLiteral(" width=\"%1\"").arg(width);
        if (height > 0)
            m_out += QStringLiteral(" height=\"%1\"").arg(height);
        m_out += QLatin1String(" alt=\"");
        escape(m_out, GetTagValue(m_doc.itemTag(item), 6));
        m_out += QLatin1String("\"/>");
        closeLink(link);
        break;
    }
    case RvItemKind::HorizontalLine:
        m_out += QLatin1String("<hr/>");
        break;
    // A control is written only when the controlText hook is set and the document finds a hosted
    // control for the item's id.
    case RvItemKind::Control:
        if (m_hooks.controlText)
            if (IRvHostedControl *control = m_doc.hostedControl(item.id)) {
                // A panel given a link (the link's style and address, as a text item has them) is
                // wrapped in it like a linked text.
                const LinkOpened link = openLink(item);
                m_out += m_hooks.controlText(control);
                closeLink(link);
            }
        break;
    case RvItemKind::ListMarker: {
        // The class "<list class>_<level>" matches the rule that RvCssWriter::write emits for that
        // list level.
        const int listNo = m_doc.listNo(item);
        m_out += QLatin1String("<span class=\"");
        escape(m_out, RvCssWriter::listClass(sheet, listNo));
        m_out += QStringLiteral("_%1\">").arg(m_doc.listLevel(item));
        escape(m_out, m_doc.markerText(item));
        m_out += QLatin1String("</span>");
        break;
    }
    default:
        break;
    }
}

// cellAt returns a merged cell at every position it covers, and row() and column() give its
// top-left corner. Positions other than that corner are skipped, so each cell is written once. For
// example, a cell spanning columns 0 and 1 is written at (0,0) with colspan="2" and skipped at
// (0,1). Each cell's content is written through writeContainer, so tables inside cells recurse.
void RvHtmlWriter::writeTable(const RvItem &item)
{
    QTextTable *t = item.table;
    const RvTableProps props = rvtable::tableProps(t);
    m_out += QLatin1String("<table");
    if (props.BorderWidth > 0)
        m_out += QStringLiteral(" border=\"%1\"").arg(props.BorderWidth);
    if (props.Color.isValid())
        m_out += QStringLiteral(" bgcolor=\"%1\"").arg(colorText(props.Color));
    m_out += u'>';
    for (int r = 0; r < t->rows(); ++r) {
        m_out += QLatin1String("<tr>");
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            m_out += QLatin1String("<td");
            if (cell.columnSpan() != 1)
                m_out += QStringLiteral(" colspan=\"%1\"").arg(cell.columnSpan());
            if (cell.rowSpan() != 1)
                m_out += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan());
            m_out += u'>';
            writeContainer(RvData::cell(&m_doc, t, r, c));
            m_out += QLatin1String("</td>");
        }
        m_out += QLatin1String("</tr>");
    }
    m_out += QLatin1String("</table>");
}

// ---- CSS ----

QString RvCssWriter::textClass(const RvStyleSheet &sheet, int styleNo)
{
    // QList::value returns a default style for a number out of range, whose empty CSSName falls
    // back to the numbered class. For example, style 3 named "my style" gives "rvts3".
    const QString css = sheet.TextStyles.value(styleNo).CSSName;
    return rvHtmlPlainCssName(css) ? css : QStringLiteral("rvts%1").arg(styleNo);
}

QString RvCssWriter::paraClass(const RvStyleSheet &sheet, int paraNo)
{
    const QString css = sheet.ParaStyles.value(paraNo).CSSName;
    return rvHtmlPlainCssName(css) ? css : QStringLiteral("rvps%1").arg(paraNo);
}

QString RvCssWriter::listClass(const RvStyleSheet &sheet, int listNo)
{
    const QString css = sheet.ListStyles.value(listNo).CSSName;
    return rvHtmlPlainCssName(css) ? css : QStringLiteral("rvls%1").arg(listNo);
}

// Rules follow the sheet's order, so the numbered class of index i is the one the HTML writes for
// style i.
QString RvCssWriter::write(const RvStyleSheet &sheet)
{
    QString out = kRvHtmlTextComment + u'\n';
    for (int i = 0; i < sheet.TextStyles.size(); ++i) {
        const RvTextStyle &s = sheet.TextStyles.at(i);
        out += u'.' + textClass(sheet, i) + QLatin1String("\n{\n");
        // Size and family are written only when the style does not inherit them. Style, weight and
        // colour are always written, so a class overrides what it would inherit; an invalid colour
        // is written as black.
        if (!s.SizeInherit)
            out += QLatin1String(" font-size: ") + rvHtmlNumber(s.SpecialSize) + QLatin1String(rvHtmlUnit(s.SpecialUM)) +
                   QLatin1String(";\n");
        if (!s.NameInherit)
            out += QLatin1String(" font-family: ") + rvHtmlCssString(s.FontName) + QLatin1String(";\n");
        out += QLatin1String(" font-style: ") + QLatin1String(s.Style & rvfsItalic ? "italic" : "normal") +
               QLatin1String(";\n");
        out += QLatin1String(" font-weight: ") + QLatin1String(s.Style & rvfsBold ? "bold" : "normal") +
               QLatin1String(";\n");
        QStringList decoration;
        if (s.Style & rvfsUnderline)
            decoration << QStringLiteral("underline");
        if (s.Style & rvfsStrikeOut)
            decoration << QStringLiteral("line-through");
        if (s.StyleEx & rvfsOverline)
            decoration << QStringLiteral("overline");
        if (!decoration.isEmpty())
            out += QLatin1String(" text-decoration: ") + decoration.join(u' ') + QLatin1String(";\n");
        if (s.StyleEx & rvfsAllCaps)
            out += QLatin1String(" text-transform: uppercase;\n");
        out += QLatin1String(" color: ") + RvHtmlWriter::colorText(s.Color.isValid() ? s.Color : QColor(Qt::black)) +
               QLatin1String(";\n");
        // VShift is written as a percentage for vertical-align, and CharSpacing as pixels of
        // letter-spacing.
        if (s.VShift != 0)
            out += QStringLiteral(" vertical-align: %1%;\n").arg(s.VShift);
        if (s.CharSpacing != 0)
            out += QStringLiteral(" letter-spacing: %1px;\n").arg(s.CharSpacing);
        out += QLatin1String("}\n");
    }
    out += kRvHtmlParaComment + u'\n';
    for (int i = 0; i < sheet.ParaStyles.size(); ++i) {
        const RvParaStyle &s = sheet.ParaStyles.at(i);
        out += u'.' + paraClass(sheet, i) + QLatin1String("\n{\n");
        // Indents and spacing are written only when they are non-zero. Line spacing is written
        // only when it is not 100; for example, 150 gives "line-height: 150%".
        out += QLatin1String(" text-align: ") + QLatin1String(rvHtmlAlign(s.Alignment)) + QLatin1String(";\n");
        if (s.LeftIndent)
            out += QStringLiteral(" margin-left: %1px;\n").arg(s.LeftIndent);
        if (s.RightIndent)
            out += QStringLiteral(" margin-right: %1px;\n").arg(s.RightIndent);
        if (s.FirstIndent)
            out += QStringLiteral(" text-indent: %1px;\n").arg(s.FirstIndent);
        if (s.SpaceBefore)
            out += QStringLiteral(" margin-top: %1px;\n").arg(s.SpaceBefore);
        if (s.SpaceAfter)
            out += QStringLiteral(" margin-bottom: %1px;\n").arg(s.SpaceAfter);
        if (s.LineSpacing != 100)
            out += QStringLiteral(" line-height: %1%;\n").arg(s.LineSpacing);
        // Border properties are written only for a border style other than None, and the
        // background only for a valid colour.
        if (s.Border.Style != RvBorderStyle::None) {
            out += QLatin1String(" border-color: ") + RvHtmlWriter::colorText(s.Border.Color) + QLatin1String(";\n");
            out += QLatin1String(" border-style: ") + QLatin1String(rvHtmlBorderStyle(s.Border.Style)) +
                   QLatin1String(";\n");
            out += QStringLiteral(" border-width: %1px;\n").arg(s.Border.Width);
        }
        if (s.Background.Color.isValid())
            out += QLatin1String(" background-color: ") + RvHtmlWriter::colorText(s.Background.Color) +
                   QLatin1String(";\n");
        out += QLatin1String("}\n");
    }
    // A list marker is written as a span of the class "<list class>_<level>": its font, its colour and
    // the room up to the text, as the editor lays the marker out before its text.
    if (!sheet.ListStyles.isEmpty())
        out += kRvHtmlListComment + u'\n';
    for (int i = 0; i < sheet.ListStyles.size(); ++i) {
        const RvListStyle &s = sheet.ListStyles.at(i);
        for (int level = 0; level < s.Levels.size(); ++level) {
            const RvListLevel &l = s.Levels.at(level);
            out += u'.' + listClass(sheet, i) + QStringLiteral("_%1\n{\n").arg(level);
            if (!l.Font.family().isEmpty())
                out += QLatin1String(" font-family: ") + rvHtmlCssString(l.Font.family()) + QLatin1String(";\n");
            // pointSizeF is not positive for a font sized in pixels, and then no font-size is
            // written.
            if (l.Font.pointSizeF() > 0)
                out += QLatin1String(" font-size: ") + rvHtmlNumber(l.Font.pointSizeF()) + QLatin1String("pt;\n");
            out += QLatin1String(" font-style: ") + QLatin1String(l.Font.italic() ? "italic" : "normal") +
                   QLatin1String(";\n");
            out += QLatin1String(" font-weight: ") + QLatin1String(l.Font.bold() ? "bold" : "normal") +
                   QLatin1String(";\n");
            if (l.FontColor.isValid())
                out += QLatin1String(" color: ") + RvHtmlWriter::colorText(l.FontColor) + QLatin1String(";\n");
            out += QLatin1String(" display: inline-block;\n");
            // The room before the text is the level's LeftIndent minus its MarkerIndent, never
            // below 0. For example, 24 and 6 give 18px, while a MarkerIndent above the LeftIndent
            // gives 0px.
            out += QStringLiteral(" min-width: %1px;\n").arg(qMax(0, l.LeftIndent - l.MarkerIndent));
            out += QLatin1String(" padding-right: 0.3em;\n");
            out += QLatin1String("}\n");
        }
    }
    return out;
}
