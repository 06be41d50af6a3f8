// The system's rules of rich text written as HTML, as hooks on the engine's writer.

#include "richtext/rvhtmlconverter.h"

#include "platform/component/classregistry.h"
#include "platform/component/component.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvtags.h"
#include "platform/richview/rvxml.h"
#include "platform/xml/xmlpackageescape.h"
#include "qel_common/util/tinifile.h"
#include "richtext/rvfpanelcontrol.h"
#include "richtext/tqelrvattribute.h"

#include <QCoreApplication>
#include <QImage>
#include <QTextTable>

namespace {

// Shared by every converter: convert clears it at each call and stores any caught exception text
// in it for ConverterLastError.
QString g_rvHtmlConverterLastError;

// An empty component class that stored forms may name.
class TRVHandler : public qv::Component {
    Q_OBJECT
public:
    explicit TRVHandler(qv::Component *owner = nullptr) : qv::Component(owner) {}
};

// Case-insensitive. For example, the template "w=%Value%" with "120" gives "w=120".
QString rvHtmlConvValue(const QString &templ, const QString &value)
{
    QString out = templ;
    return out.replace(QLatin1String("%Value%"), value, Qt::CaseInsensitive);
}

QString rvHtmlConvAttr(const char *name, const QString &value)
{
    // An empty value drops the attribute entirely, so callers pass empty strings to leave
    // attributes out. For example, ("class", "x") gives ` class="x"`.
    if (value.isEmpty())
        return {};
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), RvHtmlWriter::escaped(value));
}

QString rvHtmlConvSize(int size)
{
    // 0 means unset; negative values are percentages. For example, -50 gives "50%" and 300 gives
    // "300".
    if (size == 0)
        return {};
    return size < 0 ? QStringLiteral("%1%").arg(-size) : QString::number(size);
}

QString rvHtmlConvValign(RvCellVAlign align)
{
    switch (align) {
    case RvCellVAlign::Top:
        return QStringLiteral("top");
    case RvCellVAlign::Middle:
        return QStringLiteral("middle");
    case RvCellVAlign::Bottom:
        return QStringLiteral("bottom");
    default:
        // Any other alignment gives empty text and so no valign attribute.
        return {};
    }
}

bool rvHtmlConvElementName(const QString &name)
{
    // Accepts only ASCII letters and digits, not starting with a digit, and never script or style.
    // For example, "h2" is accepted, while "2h", "my-tag" and "Script" are refused.
    if (name.isEmpty())
        return false;
    for (const QChar ch : name)
        if (!((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9')))
            return false;
    if (name.at(0).isDigit())
        return false;
    return name.compare(QLatin1String("script"), Qt::CaseInsensitive) != 0 &&
           name.compare(QLatin1String("style"), Qt::CaseInsensitive) != 0;
}

// The table's style attribute: borders, background, collapsing, hidden sides and the tag's height.
QString rvHtmlConvTableStyle(const RvTableProps &props, const QList<RvCellProps> &cells)
{
    QString style;
    // Raised and RaisedColor map to outset, Color to solid, and every other style to inset.
    if (props.BorderWidth > 0)
        style += QStringLiteral("border-width: %1px; border-style: %2; border-color: %3; ")
                     .arg(props.BorderWidth)
                     .arg(props.BorderStyle == RvTableBorderStyle::Raised ||
                                  props.BorderStyle == RvTableBorderStyle::RaisedColor
                              ? QStringLiteral("outset")
                              : props.BorderStyle == RvTableBorderStyle::Color ? QStringLiteral("solid")
                                                                               : QStringLiteral("inset"))
                     .arg(RvHtmlWriter::colorText(props.BorderColor));
    if (props.Color.isValid())
        style += QStringLiteral("background-color: %1; ").arg(RvHtmlWriter::colorText(props.Color));
    // Borders collapse only when both spacings are 0.
    if (props.CellHSpacing == 0 && props.CellVSpacing == 0)
        style += QStringLiteral("border-collapse: collapse; ");
    // One cell with a hidden side is enough to add the declaration, and it is added once.
    for (const RvCellProps &c : cells)
        if (c.VisibleSides != rvsAll) {
            style += QStringLiteral("empty-cells: show; ");
            break;
        }
    // Tag field 7 is used as a height in pixels and written only when present.
    const QString height = GetTagValue(props.Tag, 7);
    if (!height.isEmpty())
        style += QStringLiteral("height: %1px;").arg(height);
    return style.trimmed();
}

QString rvHtmlConvCellStyle(const RvCellProps &cell, int borderWidth)
{
    // No style when all sides show or there is no border to hide. Otherwise each hidden side gets
    // "none"; for example, only left and top visible gives "border-right: none; border-bottom:
    // none;".
    if (cell.VisibleSides == rvsAll || borderWidth <= 0)
        return {};
    QString style;
    const std::pair<int, const char *> sides[] = {
        {rvsLeft, "left"}, {rvsTop, "top"}, {rvsRight, "right"}, {rvsBottom, "bottom"}};
    for (const auto &[bit, name] : sides)
        if (!(cell.VisibleSides & bit))
            style += QStringLiteral("border-%1: none; ").arg(QLatin1String(name));
    return style.trimmed();
}

// The item hook of an export with converter settings: page breaks and placeholder templates.
bool rvHtmlConvBeforeItem(const TIniFile &settings, const RvData &data, const RvItem &item, QString &out)
{
    const RvDocument *doc = data.rvDocument();
    // The page-break template is written before any item that starts a new page, tables and
    // attributes included.
    if (doc->pageBreakBefore(item))
        out += settings.readString(QStringLiteral("Items"), QStringLiteral("Pagebreak"));
    // true leaves the item to the writer; false means the hook has written or dropped it.
    if (item.kind == RvItemKind::Table)
        return true;
    auto *attribute = dynamic_cast<TQELRVAttribute *>(doc->owner(item));
    if (!attribute)
        return true;
    // An attribute without a value writes nothing at all.
    if (!attribute->HasValue())
        return false;
    QString templ = settings.readString(QStringLiteral("Items"), attribute->xmlClassName());
    // With no template under [Items] for the attribute's XML class, the attribute is written
    // normally.
    if (templ.isEmpty())
        return true;
    // An attribute spans several items. The template is written once, at its first item, and the
    // later items return false so only the template stands for the value.
    if (!attribute->Items.isEmpty() && attribute->Items.first() == item.id) {
        for (const QString &line : attribute->GetPropertyLines()) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0)
                continue;
            // Each "Name=value" line replaces %Name% with the unescaped, lower-cased and
            // HTML-escaped value. Lines without '=' or starting with it are skipped; for example,
            // "Code=ABC" turns %code% into "abc".
            templ.replace(u'%' + line.left(eq) + u'%', RvHtmlWriter::escaped(qv::xml::packageUnescape(line.mid(eq + 1)).toLower()),
                          Qt::CaseInsensitive);
        }
        out += templ;
    }
    return false;
}

} // namespace

std::unique_ptr<TIniFile> RvHtmlSettings(const QStringList &lines)
{
    // No lines means no settings; RvHtmlBody then returns empty text.
    if (lines.isEmpty())
        return nullptr;
    // The lines are joined back and parsed as INI text.
    return std::make_unique<TIniFile>(TIniFile::FromText{}, lines.join(u'\n'));
}

QString RvHtmlPictureLocation(const TIniFile &settings, const QString &tag, int width, int height)
{
    const QString image = QStringLiteral("Image");
    // Without [Image] Location, the picture gets no location from the settings.
    QString location = settings.readString(image, QStringLiteral("Location"));
    if (location.isEmpty())
        return {};
    location.replace(QLatin1String("%IdInstance%"), GetTagValue(tag, 0), Qt::CaseInsensitive);
    // Width and height go through their [Image] templates only when positive; otherwise the
    // placeholder is removed. For example, ImageWidth "&w=%Value%" with width 200 gives "&w=200".
    location.replace(QLatin1String("%ImageWidth%"),
                     width > 0 ? rvHtmlConvValue(settings.readString(image, QStringLiteral("ImageWidth")),
                                                 QString::number(width))
                               : QString(),
                     Qt::CaseInsensitive);
    location.replace(QLatin1String("%ImageHeight%"),
                     height > 0 ? rvHtmlConvValue(settings.readString(image, QStringLiteral("ImageHeight")),
                                                  QString::number(height))
                                : QString(),
                     Qt::CaseInsensitive);
    // Tag fields 0 to 9 each fill their own placeholder through their [Image] template; an empty
    // field removes its placeholder.
    for (int k = 0; k < 10; ++k) {
        const QString key = ItemTagKey(k);
        const QString value = GetTagValue(tag, k);
        const QString text = value.isEmpty() ? QString() : rvHtmlConvValue(settings.readString(image, key), value);
        location.replace(u'%' + key + u'%', text, Qt::CaseInsensitive);
    }
    return location;
}

QString RvHtmlAnchorUrl(const QString &tag)
{
    if (tag.isEmpty())
        return tag;
    // The "noindex" value goes in front of the quoted address unquoted, so only its one meaningful
    // value "!" is taken: any other text could add attributes to the anchor.
    const QString noindex = GetLinkTagValue(tag, 6) == QLatin1String("!") ? QStringLiteral("!") : QString();
    return noindex + BuildLinkAttributes(tag);
}

RvHtmlParaForm RvHtmlParagraphForm(const QString &styleName)
{
    // "empty" in any case gives no element.
    if (styleName.compare(QLatin1String("empty"), Qt::CaseInsensitive) == 0)
        return {RvHtmlParaForm::NoElement, {}};
    const qsizetype first = styleName.indexOf(u'/');
    if (first >= 0) {
        const QString head = styleName.left(first);
        // The name must start and end with the same valid element name. For example,
        // "h1/Heading/h1" gives h1, while "h1/x/h2" or a name without a slash falls back to the
        // default form.
        if (head == styleName.mid(styleName.lastIndexOf(u'/') + 1) && rvHtmlConvElementName(head))
            return {RvHtmlParaForm::Element, head};
    }
    return {};
}

void RvHtmlWriteTable(RvHtmlWriter &writer, const RvItem &item, bool css)
{
    QString &out = writer.out();
    const RvDocument &doc = writer.document();
    QTextTable *t = item.table;
    const RvTableProps props = rvtable::tableProps(t);
    // Tag field 9 equal to "1" writes the table as nested divs: an outer div with the class from
    // tag field 8, then one div per cell with the cell's class. No table attributes are written in
    // this form.
    if (GetTagValue(props.Tag, 9) == QLatin1String("1")) {
        out += QLatin1String("<div") + rvHtmlConvAttr("class", GetTagValue(props.Tag, 8)) + u'>';
        for (const RvData &cell : RvData::cells(&doc, t)) {
            const RvCellProps cp = rvtable::cellProps(t->cellAt(cell.row(), cell.column()));
            out += QLatin1String("<div") + rvHtmlConvAttr("class", cp.Class) + u'>';
            writer.writeContainer(cell);
            out += QLatin1String("</div>");
        }
        out += QLatin1String("</div>");
        return;
    }
    QList<RvCellProps> cells;
    for (const RvData &cell : RvData::cells(&doc, t))
        cells.append(rvtable::cellProps(t->cellAt(cell.row(), cell.column())));
    const QString tableColor = RvHtmlWriter::colorText(props.Color);
    // The table border width is used, or the cell border width when the table has none.
    const int border = props.BorderWidth > 0 ? props.BorderWidth : props.CellBorderWidth;
    out += QLatin1String("<table");
    out += rvHtmlConvAttr("width", rvHtmlConvSize(props.BestWidth));
    out += rvHtmlConvAttr("bgcolor", tableColor);
    out += QStringLiteral(" border=\"%1\"").arg(border);
    out += rvHtmlConvAttr("cellpadding", QString::number(props.CellPadding));
    // Only the horizontal spacing reaches cellspacing.
    out += rvHtmlConvAttr("cellspacing", QString::number(props.CellHSpacing));
    out += rvHtmlConvAttr("rules", QString());
    out += rvHtmlConvAttr("align", GetTagValue(props.Tag, 1));
    out += rvHtmlConvAttr("class", GetTagValue(props.Tag, 8));
    if (css)
        out += rvHtmlConvAttr("style", rvHtmlConvTableStyle(props, cells));
    out += u'>';
    const QList<RvRowProps> rows = rvtable::rowProps(t);
    for (int r = 0; r < t->rows(); ++r) {
        // value() gives default row props when there are fewer props than rows; Top alignment is
        // left out.
        const RvRowProps rp = rows.value(r);
        out += QLatin1String("<tr") + rvHtmlConvAttr("class", rp.Class) +
               rvHtmlConvAttr("valign", rp.VAlign == RvCellVAlign::Top ? QString() : rvHtmlConvValign(rp.VAlign)) +
               u'>';
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            // A merged cell is returned for every position it covers, so it is written only at its
            // own top-left position, with its spans.
            if (cell.row() != r || cell.column() != c)
                continue;
            const RvCellProps cp = rvtable::cellProps(cell);
            const QString color = RvHtmlWriter::colorText(cp.Color);
            out += QLatin1String("<td");
            out += rvHtmlConvAttr("class", cp.Class);
            out += rvHtmlConvAttr("colspan", cell.columnSpan() == 1 ? QString() : QString::number(cell.columnSpan()));
            out += rvHtmlConvAttr("rowspan", cell.rowSpan() == 1 ? QString() : QString::number(cell.rowSpan()));
            out += rvHtmlConvAttr("width", rvHtmlConvSize(cp.BestWidth));
            out += rvHtmlConvAttr("height", rvHtmlConvSize(cp.BestHeight));
            // A cell colour equal to the table's is left out.
            out += rvHtmlConvAttr("bgcolor", color == tableColor ? QString() : color);
            out += rvHtmlConvAttr("valign", rvHtmlConvValign(cp.VAlign));
            if (css)
                out += rvHtmlConvAttr("style", rvHtmlConvCellStyle(cp, border));
            out += u'>';
            const RvData data = RvData::cell(&doc, t, r, c);
            // An empty cell gets a line break so that it keeps its height.
            if (data.items().isEmpty())
                out += QLatin1String("<br/>");
            else
                writer.writeContainer(data);
            out += QLatin1String("</td>");
        }
        out += QLatin1String("</tr>");
    }
    out += QLatin1String("</table>");
}

RvHtmlHooks RvHtmlConverterHooks(const RvDocument &doc, const TIniFile *settings)
{
    RvHtmlHooks hooks;
    // doc is captured by reference, so the hooks must not outlive the document. validParaStyle
    // turns the paragraph number into a valid index before the lookup.
    hooks.paragraphForm = [&doc](int paraNo) {
        const RvStyleSheet &sheet = doc.styleSheet();
        return RvHtmlParagraphForm(sheet.ParaStyles.value(sheet.validParaStyle(paraNo)).StyleName);
    };
    // Picture locations and item templates exist only with settings; RvHtmlPage passes null and
    // gets neither.
    if (settings) {
        hooks.pictureLocation = [settings](const RvDocument &doc, const RvItem &item) {
            const RvPictureProps p = doc.pictureProps(item);
            return RvHtmlPictureLocation(*settings, doc.itemTag(item), p.displayWidth, p.displayHeight);
        };
        hooks.beforeItem = [settings](const RvData &data, const RvItem &item, QString &out) {
            return rvHtmlConvBeforeItem(*settings, data, item, out);
        };
    }
    // Panel controls write their mode-0 text (for the text panel, its HTML code); other hosted
    // controls write nothing.
    hooks.controlText = [](IRvHostedControl *control) {
        auto *panel = dynamic_cast<qv::TRVFPanelControl *>(control);
        return panel ? panel->GetXMLText(0) : QString();
    };
    hooks.anchorUrl = RvHtmlAnchorUrl;
    // Every table goes through RvHtmlWriteTable with CSS styles.
    hooks.tableForm = [](RvHtmlWriter &writer, const RvItem &table) {
        RvHtmlWriteTable(writer, table, true);
        return true;
    };
    return hooks;
}

QString RvHtmlBody(const RvDocument &doc, const QStringList &converterSettings)
{
    const std::unique_ptr<TIniFile> settings = RvHtmlSettings(converterSettings);
    // Without converter settings the body is empty, whatever the document holds.
    if (!settings)
        return {};
    return RvHtmlWriter(doc, RvHtmlConverterHooks(doc, settings.get())).write(RvHtmlMode::Body);
}

QString RvHtmlPage(const RvDocument &doc)
{
    return RvHtmlWriter(doc, RvHtmlConverterHooks(doc, nullptr)).write(RvHtmlMode::Page);
}

// ---- converter of style texts ----

TRvHtmlConverter::TRvHtmlConverter(QObject *owner) : QObject(owner), m_doc(new RvDocument(this)) {}

TRvHtmlConverter::~TRvHtmlConverter() = default;

int TRvHtmlConverter::convert(const QString &xmlText, QString &cssText)
{
    g_rvHtmlConverterLastError.clear();
    cssText.clear();
    try {
        if (xmlText.isEmpty())
            return 0;
        RvStyleSheet sheet;
        // The sheet's default styles are removed so only the XML's styles are used, but one plain
        // text style and one plain paragraph style are added when the XML has none.
        sheet.TextStyles.clear();
        sheet.ParaStyles.clear();
        sheet.ListStyles.clear();
        rvxmlReadStyles(sheet, xmlText);
        if (sheet.TextStyles.isEmpty())
            sheet.TextStyles.append(RvTextStyle());
        if (sheet.ParaStyles.isEmpty())
            sheet.ParaStyles.append(RvParaStyle());
        m_doc->setStyleSheet(sheet);
        // Only the head is written, and then stripped down to the style text in CSS mode.
        QString text = RvHtmlWriter(*m_doc).write(RvHtmlMode::Head);
        StripHtmlWrapperTags(true, text);
        cssText = text;
        return int(cssText.size());
    } catch (const qv::Exception &e) {
        g_rvHtmlConverterLastError = e.message();
    } catch (const std::exception &e) {
        g_rvHtmlConverterLastError = QString::fromLocal8Bit(e.what());
    } catch (...) {
        g_rvHtmlConverterLastError = QStringLiteral("Unknown error");
    }
    cssText.clear();
    return -1;
}

TRvHtmlConverter *CreateRvHtmlConverter(QObject *owner)
{
    // TRVHandler is registered under its name once, so stored forms naming it can be created.
    // Without an owner, the converter is parented to the application instance.
    if (!qv::ClassRegistry::isRegistered(QStringLiteral("TRVHandler")))
        qv::ClassRegistry::registerClass<TRVHandler>(QStringLiteral("TRVHandler"));
    return new TRvHtmlConverter(owner ? owner : QCoreApplication::instance());
}

int ConvertRvXmlToHtml(const QString &xmlText, QString &cssText)
{
    // A converter on the stack does the same work without the class registration and is deleted on
    // return.
    TRvHtmlConverter converter(nullptr);
    return converter.convert(xmlText, cssText);
}

QString ConverterLastError()
{
    return g_rvHtmlConverterLastError;
}

void StripHtmlWrapperTags(bool cssMode, QString &text)
{
    QStringList names = {QStringLiteral("HTML"), QStringLiteral("/HTML"), QStringLiteral("HEAD"),
                         QStringLiteral("/HEAD"), QStringLiteral("TITLE"), QStringLiteral("/TITLE"),
                         QStringLiteral("BODY"), QStringLiteral("/BODY")};
    if (cssMode) {
        // In CSS mode, the text before the "Text Styles" marker is cut (only when the marker is
        // not already first), and the first "--></style>", 11 characters long, is removed.
        const qsizetype start = text.indexOf(QLatin1String("/*----------Text Styles----------*/"));
        if (start > 0)
            text.remove(0, start);
        const qsizetype end = text.indexOf(QLatin1String("--></style>"));
        if (end >= 0)
            text.remove(end, 11);
    } else {
        // Outside CSS mode, FONT tags are stripped as well.
        names << QStringLiteral("FONT") << QStringLiteral("/FONT");
    }
    for (const QString &name : names) {
        const QString open = u'<' + name;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = text.indexOf(open, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            // Only the tag itself: "<HTML" must not match "<HTMLX" (nor "<B" "<BODY").
            const qsizetype after = at + open.size();
            if (after < text.size() && (text.at(after).isLetterOrNumber())) {
                from = after;
                continue;
            }
            // Each match is removed through its closing '>', attributes included, and the search
            // resumes at the same spot. An unclosed tag ends the search for that name.
            const qsizetype close = text.indexOf(u'>', after);
            if (close < 0)
                break;
            text.remove(at, close - at + 1);
            from = at;
        }
    }
}

#include "rvhtmlconverter.moc"
