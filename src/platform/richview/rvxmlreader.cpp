// The rvxml reader: parses the whole input into a plain tree (nothing of the model is touched until the
// input has proved well-formed), then builds the items.

#include "platform/richview/iqelrvitemowner.h"
#include "platform/richview/rvxml.h"
#include "platform/richview/rvxmlnames.h"
#include "platform/xml/xmlencoding.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeySequence>
#include <QSet>
#include <QTextDocument>
#include <QTextTable>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

namespace {

// Forward declaration so that an item can hold a nested table before the table's layout is known.
struct RvxrTable;

// One parsed item of a paragraph; which fields matter depends on kind: text for text items,
// picture and data for pictures, line for breaks, control for controls, table for tables.
struct RvxrItem {
    RvItemKind kind = RvItemKind::Text;
    QString text;
    QString style;
    // Tells an absent style attribute from one naming an empty string: without it the item takes
    // text style 0, with it the name is looked up.
    bool hasStyle = false;
    QString tag;
    std::optional<RvCheckpoint> checkpoint;
    // Index into the placeholders of customdata in file order; -1 means no owner.
    int dataIndex = -1;
    // Set when a br came between this item and the one before it in the same paragraph.
    bool lineBreakBefore = false;
    RvPictureProps picture;
    QByteArray data;
    RvLineProps line;
    QString control;
    // Shared so that items can be copied cheaply; the flattening step makes its own copy of the
    // table before changing cells.
    std::shared_ptr<RvxrTable> table;
};

struct RvxrPara {
    QString style;
    bool hasStyle = false;
    QString list;
    bool hasList = false;
    int level = 0;
    // Set only when the p element has a start attribute; it then restarts the numbering of the
    // list marker at the paragraph's start.
    std::optional<int> start;
    bool pageBreak = false;
    // An empty list still builds as one empty text item.
    QList<RvxrItem> items;
};

struct RvxrCell {
    // Row and column of the cell's top-left grid slot, found while reading so that slots taken by
    // earlier spans are skipped.
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    RvCellProps props;
    QList<RvxrPara> paras;
};

struct RvxrTable {
    int rows = 1;
    int columns = 1;
    RvTableProps props;
    // Sized to rows after the size check, one entry per row even when fewer tr elements appear.
    QList<RvRowProps> rowProps;
    // Only the cells that fitted the grid; slots no td covered get no entry.
    QList<RvxrCell> cells;
};

struct RvxrCustom {
    // The element name of the customdata child, handed to the createCustomData hook as is.
    QString className;
    // Every attribute of that child as name and value text, in file order, with no checks.
    QList<QPair<QString, QString>> attributes;
};

struct RvxrParsed {
    // 0 when the root has no version attribute or its value is not an integer.
    int version = 0;
    // True once a style element was read; the sheet is applied or returned only then.
    bool hasStyles = false;
    RvStyleSheet sheet;
    QList<RvxrCustom> custom;
    QList<RvxrPara> paras;
};

// Collects what a read reports.
struct RvxrReport {
    // A set, so each warning code appears once however often it is raised.
    QSet<int> warnings;
    // First-seen order of unknown content names; unknownSeen keeps the duplicates out.
    QStringList unknown;
    QSet<QString> unknownSeen;
    // Set by any unknown content and by a missing or different version; it becomes partlyRead of
    // the result.
    bool partly = false;

    // Raises a warning code without marking the read as partial.
    void warn(int n) { warnings.insert(n); }
    void unknownContent(const QString &what)
    {
        // Partial even for content already reported, so every call counts.
        partly = true;
        if (!unknownSeen.contains(what)) {
            unknownSeen.insert(what);
            unknown.append(what);
        }
    }
};

// Linear search of a name table: the index of the exact, case-sensitive match, or -1. For example
// "middle" in kVAlign gives 1.
template <std::size_t N> int rvxrEnumIndex(const std::array<const char *, N> &names, QStringView text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (text == QLatin1String(names[i]))
            return int(i);
    return -1;
}

// The attributes of one element: values are taken by name; what is left is unknown content.
class RvxrAttrs {
public:
    // The attributes are copied, so the reader may move on while this object is alive.
    // styleElement makes every bad value also raise warning 7.
    RvxrAttrs(const QXmlStreamReader &xml, QString element, RvxrReport &report, bool styleElement = false)
        : m_attrs(xml.attributes()), m_element(std::move(element)), m_report(report), m_style(styleElement)
    {
        // One used flag per attribute; text() sets it, has() does not.
        m_used.resize(m_attrs.size());
    }
    // Every attribute no getter took through text() is reported as element@name when the object
    // goes out of scope; the braced blocks around each use decide when that happens.
    ~RvxrAttrs()
    {
        for (qsizetype i = 0; i < m_attrs.size(); ++i)
            if (!m_used.at(i))
                bad(m_attrs.at(i).qualifiedName().toString());
    }

    // Only looks: an attribute tested with has() and never read is still reported as unknown.
    bool has(const char *name) const { return index(name) >= 0; }
    // def is returned only when the attribute is absent; a present but empty attribute gives an
    // empty string.
    QString text(const char *name, const QString &def = QString())
    {
        const qsizetype i = index(name);
        if (i < 0)
            return def;
        m_used[i] = true;
        return m_attrs.at(i).value().toString();
    }
    // Absent gives def, but a value that is not an integer gives 0, not def, and is reported as
    // element@name. Leading and trailing spaces are allowed: " 12 " gives 12.
    int integer(const char *name, int def)
    {
        if (!has(name))
            return def;
        bool ok = false;
        const int value = text(name).trimmed().toInt(&ok);
        if (!ok) {
            bad(QLatin1String(name));
            return 0;
        }
        return value;
    }
    // Like integer: absent gives def, unparsable, infinite or NaN values give 0 and are reported.
    double number(const char *name, double def)
    {
        if (!has(name))
            return def;
        bool ok = false;
        const double value = text(name).trimmed().toDouble(&ok);
        if (!ok || !qIsFinite(value)) {
            bad(QLatin1String(name));
            return 0;
        }
        return value;
    }
    // Any non-zero integer is true; "yes" is not an integer, so it reads as false and is reported.
    bool flag(const char *name, bool def = false) { return integer(name, def ? 1 : 0) != 0; }
    // Accepts only "none" (an invalid QColor) or exactly "#" with six hex digits; "#abc" or "red"
    // keep def and are reported.
    QColor color(const char *name, const QColor &def)
    {
        if (!has(name))
            return def;
        const QString value = text(name).trimmed();
        if (value == QLatin1String("none"))
            return QColor();
        if (value.size() == 7 && value.startsWith(QLatin1Char('#'))) {
            const QColor color = QColor::fromString(value);
            if (color.isValid())
                return color;
        }
        bad(QLatin1String(name));
        return def;
    }
    // Missing gives def; a name not in the table also gives def and is reported.
    template <std::size_t N> int choice(const char *name, const std::array<const char *, N> &names, int def)
    {
        if (!has(name))
            return def;
        const int i = rvxrEnumIndex(names, text(name).trimmed());
        if (i < 0) {
            bad(QLatin1String(name));
            return def;
        }
        return i;
    }
    // Expects exactly four comma-separated integers, in the order of the QMargins constructor
    // (left, top, right, bottom); any bad part or a count other than four gives empty margins and
    // a report. "1,2,3,4" gives QMargins(1,2,3,4); "1,2,x,4" gives no margins.
    QMargins margins(const char *name)
    {
        if (!has(name))
            return {};
        const QStringList parts = text(name).split(QLatin1Char(','));
        QList<int> v;
        for (const QString &part : parts) {
            bool ok = false;
            // On failure the collected values are cleared and the loop stops, so the size check
            // below rejects the value.
            v.append(part.trimmed().toInt(&ok));
            if (!ok)
                v.clear();
            if (!ok)
                break;
        }
        if (v.size() != 4) {
            bad(QLatin1String(name));
            return {};
        }
        return QMargins(v[0], v[1], v[2], v[3]);
    }
    // Absent or empty gives 0 with no report; otherwise the portable text of a key sequence, of
    // which only the first key combination is kept, so "Ctrl+B, Ctrl+I" gives Ctrl+B.
    int key(const char *name)
    {
        const QString value = text(name);
        if (value.isEmpty())
            return 0;
        const QKeySequence seq = QKeySequence::fromString(value, QKeySequence::PortableText);
        if (seq.isEmpty()) {
            bad(QLatin1String(name));
            return 0;
        }
        return seq[0].toCombined();
    }

private:
    // Matches the qualified name, so a prefixed attribute must be asked for with its prefix.
    qsizetype index(const char *name) const
    {
        for (qsizetype i = 0; i < m_attrs.size(); ++i)
            if (m_attrs.at(i).qualifiedName() == QLatin1String(name))
                return i;
        return -1;
    }
    void bad(const QString &name)
    {
        if (m_style)
            m_report.warn(7);
        // The same name reported twice is kept once by RvxrReport, but the read is marked partial
        // each time.
        m_report.unknownContent(m_element + QLatin1Char('@') + name);
    }

    QXmlStreamAttributes m_attrs;
    QString m_element;
    RvxrReport &m_report;
    bool m_style;
    QList<bool> m_used;
};

class RvxrParser {
public:
    // Holds the whole text; parse() makes one pass and throws ERvXmlError at the first error,
    // before any model code runs.
    RvxrParser(const QString &text, RvxrReport &report) : m_xml(text), m_report(report) {}

    // Reads the root rvxml element, its style, customdata and document children, and returns the
    // parsed tree. Any XML error, DOCTYPE or wrong root throws.
    RvxrParsed parse()
    {
        // The prolog: a DOCTYPE is refused (no entity declarations reach the reader).
        while (!m_xml.atEnd()) {
            // Tokens before the root (declaration, comments, processing instructions) are passed
            // over.
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD)
                fail(QCoreApplication::translate("RvXml", "Объявление DOCTYPE не допускается"));
            if (token == QXmlStreamReader::StartElement)
                break;
        }
        // An XML error in the prolog ends the loop; reporting it first gives that message instead
        // of the missing-root one.
        check();
        if (!m_xml.isStartElement())
            fail(QCoreApplication::translate("RvXml", "Нет корневого элемента"));
        if (m_xml.name() != u"rvxml")
            fail(QCoreApplication::translate("RvXml", "Корневой элемент должен называться rvxml"));
        {
            // The scope ends before the children are read, so unknown root attributes are reported
            // first.
            RvxrAttrs attrs(m_xml, QStringLiteral("rvxml"), m_report);
            if (!attrs.has("version")) {
                m_report.partly = true;
            } else {
                // A bad version value gives 0 here, which differs from RVXML_VERSION and so marks
                // the read partial.
                m_out.version = attrs.integer("version", 0);
                if (m_out.version != RVXML_VERSION)
                    m_report.partly = true;
            }
        }
        // Style and customdata count only before the document; after it they, and any second
        // document, go to unknownElement.
        bool seenDocument = false;
        while (nextChild()) {
            const QStringView name = m_xml.name();
            if (name == u"style" && !seenDocument) {
                m_out.hasStyles = true;
                readStyles(m_out.sheet);
            } else if (name == u"customdata" && !seenDocument) {
                readCustomData();
            } else if (name == u"bullets") {
                // Skipped with no report, wherever it appears under the root.
                m_xml.skipCurrentElement();
            } else if (name == u"document" && !seenDocument) {
                seenDocument = true;
                {
                    RvxrAttrs attrs(m_xml, QStringLiteral("document"), m_report);
                    // Read only so that the attribute is not reported as unknown; its value is not
                    // used.
                    attrs.integer("stringtags", 1);
                }
                readParagraphs(m_out.paras, 0);
            } else {
                unknownElement();
            }
        }
        // Nothing but comments and processing instructions may follow the root.
        while (!m_xml.atEnd())
            m_xml.readNext();
        // Catches errors in what follows the root, such as a second root element.
        check();
        // m_out is not used again, so it is moved out.
        return std::move(m_out);
    }

private:
    // Never returns: the message carries the reader's current line and column, which are also
    // passed as numbers.
    [[noreturn]] void fail(const QString &message)
    {
        throw ERvXmlError(QCoreApplication::translate("RvXml", "Ошибка в тексте rvxml (строка %1, позиция %2): %3")
                              .arg(m_xml.lineNumber())
                              .arg(m_xml.columnNumber())
                              .arg(message),
                          m_xml.lineNumber(), m_xml.columnNumber());
    }
    // Called after skipping and at ends of loops, where QXmlStreamReader stops silently on an
    // error instead of returning a token.
    void check()
    {
        if (m_xml.hasError())
            fail(m_xml.errorString());
    }

    // The next child element of the current element: false at its end. Text between structural
    // elements is ignored when it is whitespace, unknown content otherwise.
    bool nextChild()
    {
        // Leaves the reader on the StartElement it returns, so callers read its name and
        // attributes next.
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            // The end of the current element, the only way this returns false.
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::Characters:
                // CDATA also arrives as Characters, so non-blank CDATA between structural elements
                // is reported the same way.
                if (!m_xml.isWhitespace())
                    m_report.unknownContent(QStringLiteral("#text"));
                break;
            default:
                break;
            }
        }
        // Reaching the end of input without the closing tag: an XML error is reported if there is
        // one, otherwise an unexpected end.
        check();
        fail(QCoreApplication::translate("RvXml", "Неожиданный конец текста"));
    }

    // Reports by element name only, so every unknown element of one name appears once in the
    // unknown list; its whole subtree is skipped.
    void unknownElement()
    {
        m_report.unknownContent(m_xml.name().toString());
        m_xml.skipCurrentElement();
        check();
    }

    // The text content of the current element (text and CDATA); child elements are unknown content.
    QString elementText()
    {
        // Text and CDATA pieces are joined; for <text>a<b/>c</text> the result is "ac", with b
        // reported and skipped.
        QString text;
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters:
                // The first piece is assigned, so a single piece needs no concatenation.
                if (text.isEmpty())
                    text = m_xml.text().toString();
                else
                    text += m_xml.text();
                break;
            case QXmlStreamReader::StartElement:
                unknownElement();
                break;
            case QXmlStreamReader::EndElement:
                // The EndElement of the element itself; child end tags are consumed by
                // unknownElement.
                return text;
            default:
                break;
            }
        }
        // Same end-of-input handling as nextChild.
        check();
        fail(QCoreApplication::translate("RvXml", "Неожиданный конец текста"));
    }

    // ---- styles ----

    void readStyles(RvStyleSheet &sheet)
    {
        {
            // Created with styleElement true, so bad values here raise warning 7 as well.
            RvxrAttrs attrs(m_xml, QStringLiteral("style"), m_report, true);
            // -1 when absent; a bad value gives 0.
            sheet.DefUnicodeStyle = attrs.integer("defunicodestyle", -1);
        }
        // The lists are emptied before reading, so the result holds only the styles of this
        // element and never merges with the sheet passed in.
        sheet.TextStyles.clear();
        sheet.ParaStyles.clear();
        sheet.ListStyles.clear();
        while (nextChild()) {
            const QStringView name = m_xml.name();
            if (name == u"textstyles") {
                // Each list element may hold any number of entries; they are appended in file
                // order, so their positions become the style numbers.
                readStyleList(u"textstyle", [&] { sheet.TextStyles.append(readTextStyle()); });
            } else if (name == u"parastyles") {
                readStyleList(u"parastyle", [&] { sheet.ParaStyles.append(readParaStyle()); });
            } else if (name == u"liststyles") {
                readStyleList(u"liststyle", [&] { sheet.ListStyles.append(readListStyle()); });
            } else {
                // Unknown children of a style element raise warning 7 besides the unknown content
                // report.
                m_report.warn(7);
                unknownElement();
            }
        }
        // A sheet always has a text and a paragraph style 0.
        if (sheet.TextStyles.isEmpty())
            sheet.TextStyles.append(RvTextStyle());
        if (sheet.ParaStyles.isEmpty())
            sheet.ParaStyles.append(RvParaStyle());
    }

    // The children of a style list: elements of the one name read, others unknown content.
    void readStyleList(QStringView element, const std::function<void()> &read)
    {
        // The read callback must consume the whole element, up to its end tag, before returning.
        while (nextChild()) {
            if (m_xml.name() == element)
                read();
            else
                unknownElement();
        }
    }

    // Starts from the default style, so an absent attribute keeps its default value, while
    // cssname, shortcut and the flags default to empty, 0 and false.
    RvTextStyle readTextStyle()
    {
        RvTextStyle s;
        {
            RvxrAttrs a(m_xml, QStringLiteral("textstyle"), m_report, true);
            s.StyleName = a.text("name", s.StyleName);
            s.CSSName = a.text("cssname");
            s.ShortCut = a.key("shortcut");
            s.FontName = a.text("fontname", s.FontName);
            s.SpecialSize = a.number("size", s.SpecialSize);
            // The default is the style's own unit; the choice index is cast straight to the enum,
            // following the order of kUnit.
            s.SpecialUM = RvFontSizeUnit(a.choice("unit", rvxmlnames::kUnit, s.SpecialUM));
            s.Charset = a.integer("charset", s.Charset);
            s.Style = a.integer("fontstyle", s.Style);
            s.StyleEx = a.integer("styleex", s.StyleEx);
            s.Color = a.color("color", s.Color);
            s.HoverColor = a.color("hovercolor", s.HoverColor);
            s.VShift = a.integer("vshift", s.VShift);
            s.CharSpacing = a.integer("charspacing", s.CharSpacing);
            s.CharScale = a.integer("charscale", s.CharScale);
            s.Jump = a.flag("jump");
            s.NameInherit = a.flag("nameinherit");
            s.SizeInherit = a.flag("sizeinherit");
            // Unicode is the one flag that is true when absent.
            s.Unicode = a.flag("unicode", true);
        }
        // A text style has no children; any it has are reported with warning 7.
        skipStyleChildren();
        return s;
    }

    RvParaStyle readParaStyle()
    {
        RvParaStyle s;
        {
            RvxrAttrs a(m_xml, QStringLiteral("parastyle"), m_report, true);
            s.StyleName = a.text("name", s.StyleName);
            s.CSSName = a.text("cssname");
            s.ShortCut = a.key("shortcut");
            // Indents and spacings default to 0 here, not to the style's defaults, while line
            // spacing keeps its default.
            s.LeftIndent = a.integer("leftindent", 0);
            s.RightIndent = a.integer("rightindent", 0);
            s.FirstIndent = a.integer("firstindent", 0);
            s.SpaceBefore = a.integer("spacebefore", 0);
            s.SpaceAfter = a.integer("spaceafter", 0);
            // Missing or unknown align gives 0, the first name in kAlign.
            s.Alignment = RvAlignment(a.choice("align", rvxmlnames::kAlign, 0));
            s.LineSpacing = a.integer("linespacing", s.LineSpacing);
        }
        while (nextChild()) {
            if (m_xml.name() == u"border") {
                {
                    RvxrAttrs a(m_xml, QStringLiteral("border"), m_report, true);
                    // Unknown style names give 0, the first name of kBorderStyle, not the border's
                    // default.
                    s.Border.Style = RvBorderStyle(a.choice("style", rvxmlnames::kBorderStyle, 0));
                    s.Border.Color = a.color("color", s.Border.Color);
                    s.Border.Width = a.integer("width", s.Border.Width);
                    s.Border.InternalWidth = a.integer("internalwidth", s.Border.InternalWidth);
                    s.Border.VisibleBorders = a.integer("sides", s.Border.VisibleBorders);
                    // Absent or bad offsets give empty margins.
                    s.Border.BorderOffsets = a.margins("offsets");
                }
                skipStyleChildren();
            } else if (m_xml.name() == u"background") {
                {
                    RvxrAttrs a(m_xml, QStringLiteral("background"), m_report, true);
                    s.Background.Color = a.color("color", s.Background.Color);
                    s.Background.BorderOffsets = a.margins("offsets");
                }
                skipStyleChildren();
            } else {
                m_report.warn(7);
                unknownElement();
            }
        }
        return s;
    }

    // Each level child adds one level in file order; a list style with no level children gets
    // none.
    RvListStyle readListStyle()
    {
        RvListStyle s;
        {
            RvxrAttrs a(m_xml, QStringLiteral("liststyle"), m_report, true);
            s.StyleName = a.text("name", s.StyleName);
            s.CSSName = a.text("cssname");
            s.ShortCut = a.key("shortcut");
            s.OneLevelPreview = a.flag("onelevelpreview");
        }
        while (nextChild()) {
            if (m_xml.name() != u"level") {
                m_report.warn(7);
                unknownElement();
                continue;
            }
            RvListLevel l;
            {
                RvxrAttrs a(m_xml, QStringLiteral("level"), m_report, true);
                l.ListType = RvListType(a.choice("type", rvxmlnames::kListType, 0));
                l.FormatString = a.text("format", l.FormatString);
                l.FormatStringW = a.text("formatw", l.FormatStringW);
                l.FontColor = a.color("fontcolor", l.FontColor);
                // A font attribute is marked used by text(), so a value QFont cannot parse is
                // reported here under level@font.
                if (a.has("font") && !l.Font.fromString(a.text("font"))) {
                    m_report.warn(7);
                    m_report.unknownContent(QStringLiteral("level@font"));
                }
                if (a.has("picture")) {
                    // Decoding stops at the first invalid base64 character; a failed decode leaves
                    // the default picture and raises warning 6 with no unknown content report.
                    const auto decoded = QByteArray::fromBase64Encoding(a.text("picture").toLatin1(),
                                                                        QByteArray::AbortOnBase64DecodingErrors);
                    if (decoded)
                        l.Picture = *decoded;
                    else
                        m_report.warn(6);
                }
                // Every level attribute defaults to the level's own value except type and
                // markeralign, whose default is index 0.
                l.StartFrom = a.integer("startfrom", l.StartFrom);
                l.LeftIndent = a.integer("leftindent", l.LeftIndent);
                l.FirstIndent = a.integer("firstindent", l.FirstIndent);
                l.MarkerIndent = a.integer("markerindent", l.MarkerIndent);
                l.MarkerAlignment = RvMarkerAlignment(a.choice("markeralign", rvxmlnames::kMarkerAlign, 0));
            }
            skipStyleChildren();
            s.Levels.append(l);
        }
        return s;
    }

    // For elements whose children are never content: each child raises warning 7 and is skipped
    // whole.
    void skipStyleChildren()
    {
        while (nextChild()) {
            m_report.warn(7);
            unknownElement();
        }
    }

    // ---- placeholders ----

    void readCustomData()
    {
        {
            // The object is queried for nothing, so every attribute of customdata itself is
            // reported as unknown.
            RvxrAttrs attrs(m_xml, QStringLiteral("customdata"), m_report);
        }
        while (nextChild()) {
            // Each child, whatever its name, becomes one placeholder entry; its position in
            // m_out.custom is the dataindex items use.
            RvxrCustom custom;
            custom.className = m_xml.name().toString();
            for (const QXmlStreamAttribute &a : m_xml.attributes())
                custom.attributes.append({a.qualifiedName().toString(), a.value().toString()});
            m_out.custom.append(std::move(custom));
            // Children of a placeholder element are reported and skipped.
            while (nextChild())
                unknownElement();
        }
    }

    // ---- document ----

    void readParagraphs(QList<RvxrPara> &paras, int depth)
    {
        // Only p elements make paragraphs; everything else under a document or cell is reported
        // and skipped.
        while (nextChild()) {
            if (m_xml.name() != u"p") {
                unknownElement();
                continue;
            }
            RvxrPara para;
            {
                RvxrAttrs a(m_xml, QStringLiteral("p"), m_report);
                // has() before text() keeps an empty style name apart from a missing one.
                para.hasStyle = a.has("style");
                para.style = a.text("style");
                para.hasList = a.has("list");
                para.list = a.text("list");
                // Levels are clamped to 0..8, so level 12 reads as 8 and -1 as 0, with no report.
                para.level = qBound(0, a.integer("level", 0), 8);
                if (a.has("start"))
                    para.start = a.integer("start", 1);
                para.pageBreak = a.flag("pagebreak");
            }
            readItems(para, depth);
            paras.append(std::move(para));
        }
    }

    // Attributes shared by every inline item; images pass withTag false because their tag is their
    // element text.
    void commonAttributes(RvxrAttrs &a, RvxrItem &item, bool withTag)
    {
        item.hasStyle = a.has("style");
        item.style = a.text("style");
        if (withTag)
            item.tag = a.text("tag");
        if (a.has("checkpoint"))
            item.checkpoint = RvCheckpoint{a.text("checkpoint"), a.integer("cptag", 0)};
        if (a.has("dataindex")) {
            // Negative indices become -1, meaning no placeholder owner.
            item.dataIndex = a.integer("dataindex", -1);
            if (item.dataIndex < 0)
                item.dataIndex = -1;
        }
    }

    void readItems(RvxrPara &para, int depth)
    {
        // Set by a br and consumed by the next item that is appended, so several br in a row give
        // one line break.
        bool lineBreak = false;
        while (nextChild()) {
            const QStringView name = m_xml.name();
            RvxrItem item;
            if (name == u"br") {
                {
                    RvxrAttrs a(m_xml, QStringLiteral("br"), m_report);
                }
                while (nextChild())
                    unknownElement();
                // What follows a table starts a paragraph of its own: a break there is no line break.
                lineBreak = !para.items.isEmpty() && para.items.last().kind != RvItemKind::Table;
                // The br itself is no item.
                continue;
            }
            if (name == u"text") {
                {
                    RvxrAttrs a(m_xml, QStringLiteral("text"), m_report);
                    commonAttributes(a, item, true);
                }
                // Text is read after the attributes' scope ends, so unknown attributes are
                // reported before unknown children.
                item.text = elementText();
            } else if (name == u"image" || name == u"hotimage") {
                item.kind = name == u"image" ? RvItemKind::Picture : RvItemKind::HotPicture;
                const QString element = name.toString();
                {
                    RvxrAttrs a(m_xml, element, m_report);
                    commonAttributes(a, item, false);
                    RvPictureProps &p = item.picture;
                    p.displayWidth = a.integer("width", 0);
                    p.displayHeight = a.integer("height", 0);
                    p.vAlign = RvVAlign(a.choice("valign", rvxmlnames::kVAlign, 0));
                    p.vShift = a.integer("vshift", 0);
                    p.vShiftRelative = a.flag("vshiftrel");
                    p.transparency = RvTransparency(a.choice("transparency", rvxmlnames::kTransparency, 0));
                    p.transparentColor = a.color("tcolor", QColor());
                    // A body is kept only if it decodes, is non-empty and QImage can load it;
                    // otherwise warning 0 is raised and the item stays without data, which later
                    // calls pictureWithoutBody.
                    if (a.has("data")) {
                        const auto decoded = QByteArray::fromBase64Encoding(a.text("data").toLatin1(),
                                                                            QByteArray::AbortOnBase64DecodingErrors);
                        if (decoded && !decoded.decoded.isEmpty() && !QImage::fromData(decoded.decoded).isNull())
                            item.data = *decoded;
                        else
                            m_report.warn(0);
                    }
                }
                // The element text of an image is its tag.
                item.tag = elementText();
            } else if (name == u"break") {
                item.kind = RvItemKind::HorizontalLine;
                {
                    RvxrAttrs a(m_xml, QStringLiteral("break"), m_report);
                    commonAttributes(a, item, true);
                    item.line.color = a.color("color", QColor());
                    // Widths are clamped to 1..6; absent gives 1, a bad value gives 0 and then 1.
                    item.line.width = qBound(1, a.integer("width", 1), 6);
                    item.line.style = RvLineStyle(a.choice("linestyle", rvxmlnames::kLineStyle, 0));
                }
                while (nextChild())
                    unknownElement();
            } else if (name == u"control") {
                item.kind = RvItemKind::Control;
                {
                    RvxrAttrs a(m_xml, QStringLiteral("control"), m_report);
                    commonAttributes(a, item, true);
                    // The raw data text is kept as is and handed to createControl at build time.
                    item.control = a.text("data");
                }
                while (nextChild())
                    unknownElement();
            } else if (name == u"table") {
                // depth tables hold this one. Tables deeper than the model holds are read (and
                // flattened when built); much deeper ones are hostile input, each level a step of
                // this recursion.
                if (depth >= 4 * RV_MAX_TABLE_NESTING)
                    fail(QCoreApplication::translate("RvXml", "Слишком глубокая вложенность таблиц"));
                // depth counts the tables around this one; the limit is four times the model's
                // nesting, and anything beyond it throws.
                item.kind = RvItemKind::Table;
                // readTable consumes the whole table element, up to its end tag, including nested
                // cells.
                item.table = readTable(depth + 1);
                if (!item.table)
                    continue;
            } else {
                // Unknown inline elements are skipped without touching the pending line break.
                unknownElement();
                continue;
            }
            // The flag is copied only into items actually appended, then cleared.
            item.lineBreakBefore = lineBreak;
            lineBreak = false;
            para.items.append(std::move(item));
        }
    }

    // Reads the attributes, checks the size, then places each td on a rows by columns grid of
    // taken slots; returns null when the size is refused.
    std::shared_ptr<RvxrTable> readTable(int depth)
    {
        auto table = std::make_shared<RvxrTable>();
        // Defaults of a fresh RvTableProps; absent attributes keep them.
        const RvTableProps d;
        bool sizeOk = true;
        {
            RvxrAttrs a(m_xml, QStringLiteral("table"), m_report);
            // Absent sizes give 0, which the check below refuses unless rvTableSizeAllowed allows
            // it.
            table->rows = a.integer("rows", 0);
            table->columns = a.integer("cols", 0);
            // A table is at least one cell; sizes beyond any real document are refused.
            sizeOk = rvTableSizeAllowed(table->rows, table->columns);
            RvTableProps &p = table->props;
            p.Tag = a.text("tag");
            p.CellHSpacing = a.integer("cellhspacing", d.CellHSpacing);
            p.CellVSpacing = a.integer("cellvspacing", d.CellVSpacing);
            // Padding is clamped to 0..1000; other sizes are taken as read.
            p.CellPadding = qBound(0, a.integer("cellpadding", d.CellPadding), 1000);
            p.BorderHSpacing = a.integer("borderhspacing", d.BorderHSpacing);
            p.BorderVSpacing = a.integer("bordervspacing", d.BorderVSpacing);
            p.BorderWidth = a.integer("borderwidth", d.BorderWidth);
            p.BorderStyle = RvTableBorderStyle(a.choice("borderstyle", rvxmlnames::kTableBorder, int(d.BorderStyle)));
            p.BorderColor = a.color("bordercolor", d.BorderColor);
            p.BorderLightColor = a.color("borderlightcolor", d.BorderLightColor);
            p.CellBorderWidth = a.integer("cellborderwidth", d.CellBorderWidth);
            p.CellBorderStyle =
                RvTableBorderStyle(a.choice("cellborderstyle", rvxmlnames::kTableBorder, int(d.CellBorderStyle)));
            p.CellBorderColor = a.color("cellbordercolor", d.CellBorderColor);
            p.CellBorderLightColor = a.color("cellborderlightcolor", d.CellBorderLightColor);
            p.Color = a.color("color", d.Color);
            p.NoSplit = a.flag("nosplit");
            p.HeadingRows = a.integer("headingrows", d.HeadingRows);
            p.BestWidth = a.integer("width", d.BestWidth);
        }
        // A refused table is skipped whole, children included, after its attributes were read and
        // their unknown ones reported.
        if (!sizeOk) {
            m_report.unknownContent(QStringLiteral("table@rows"));
            m_xml.skipCurrentElement();
            check();
            return nullptr;
        }
        // One row entry per declared row, so rows with no tr keep default properties.
        table->rowProps.resize(table->rows);
        // The product is formed in qsizetype so that rows times columns cannot overflow int.
        QList<bool> taken(qsizetype(table->rows) * table->columns, false);
        int row = 0;
        while (nextChild()) {
            // tr elements beyond the declared row count, and non-tr children, are reported and
            // skipped.
            if (m_xml.name() != u"tr" || row >= table->rows) {
                unknownElement();
                continue;
            }
            {
                RvxrAttrs a(m_xml, QStringLiteral("tr"), m_report);
                // A missing or unknown valign gives 0, the first name of kRowVAlign.
                table->rowProps[row].VAlign = RvCellVAlign(a.choice("valign", rvxmlnames::kRowVAlign, 0));
                table->rowProps[row].Class = a.text("class");
            }
            int column = 0;
            while (nextChild()) {
                if (m_xml.name() != u"td") {
                    unknownElement();
                    continue;
                }
                // Slots taken by rowspans from rows above are passed over. In a 2x2 table whose
                // first row starts with rowspan="2", the first td of row 1 lands in column 1.
                while (column < table->columns && taken.at(row * table->columns + column))
                    ++column;
                RvxrCell cell;
                cell.row = row;
                cell.column = column;
                const RvCellProps dc;
                {
                    RvxrAttrs a(m_xml, QStringLiteral("td"), m_report);
                    // Spans are not clamped here; the fit check below rejects values that do not
                    // fit.
                    cell.columnSpan = a.integer("colspan", 1);
                    cell.rowSpan = a.integer("rowspan", 1);
                    cell.props.BestWidth = a.integer("width", dc.BestWidth);
                    cell.props.BestHeight = a.integer("height", dc.BestHeight);
                    cell.props.Color = a.color("color", dc.Color);
                    cell.props.VAlign = RvCellVAlign(a.choice("valign", rvxmlnames::kCellVAlign, int(dc.VAlign)));
                    // Bits outside rvsAll are dropped.
                    cell.props.VisibleSides = a.integer("sides", dc.VisibleSides) & rvsAll;
                    cell.props.BorderColor = a.color("bordercolor", dc.BorderColor);
                    cell.props.BorderLightColor = a.color("borderlightcolor", dc.BorderLightColor);
                    cell.props.Class = a.text("class");
                }
                // The cell must start inside the row, have spans of at least 1, stay inside the
                // grid and, by the loops below, cover no taken slot. In a 3-column table, a td at
                // column 2 with colspan="2" does not fit.
                bool fits = column < table->columns && cell.columnSpan >= 1 && cell.rowSpan >= 1 &&
                            cell.columnSpan <= table->columns - column && cell.rowSpan <= table->rows - row;
                for (int r = row; fits && r < row + cell.rowSpan; ++r)
                    for (int c = column; fits && c < column + cell.columnSpan; ++c)
                        fits = !taken.at(r * table->columns + c);
                // A cell that does not fit is skipped whole, paragraphs included, and reported as
                // td; the column does not advance.
                if (!fits) {
                    m_report.unknownContent(QStringLiteral("td"));
                    m_xml.skipCurrentElement();
                    check();
                    continue;
                }
                // The slots are marked before the cell content is read, so later cells of this and
                // lower rows skip them.
                for (int r = row; r < row + cell.rowSpan; ++r)
                    for (int c = column; c < column + cell.columnSpan; ++c)
                        taken[r * table->columns + c] = true;
                // Cell paragraphs are read at the table's depth, so tables inside them count one
                // level deeper.
                readParagraphs(cell.paras, depth);
                table->cells.append(std::move(cell));
                // The column moves past the whole span, so the next td starts after it.
                column += cell.columnSpan;
            }
            // Rows with fewer cells than columns leave their remaining slots untaken.
            ++row;
        }
        return table;
    }

    QXmlStreamReader m_xml;
    RvxrReport &m_report;
    RvxrParsed m_out;
};

// Builds the items of a parsed document into the model.
class RvxrBuilder {
public:
    // The builder changes doc; the parser has already finished, so any throw from reading happened
    // before this point.
    RvxrBuilder(RvDocument &doc, const RvXmlReadOptions &options, RvxrReport &report)
        : m_doc(doc), m_options(options), m_report(report)
    {
    }

    void prepare(const RvxrParsed &parsed)
    {
        // The parsed sheet replaces the document's only in Replace mode and only when the input
        // had a style element; otherwise names resolve against the existing sheet.
        if (parsed.hasStyles && m_options.styleMode == RvStyleLoadMode::Replace)
            m_doc.setStyleSheet(parsed.sheet);
        const RvStyleSheet &sheet = m_doc.styleSheet();
        // Filled from the last style to the first, so with duplicate names the lowest number wins:
        // "A" at 0 and 3 maps to 0.
        for (qsizetype i = sheet.TextStyles.size() - 1; i >= 0; --i)
            m_textNames.insert(sheet.TextStyles.at(i).StyleName, int(i));
        for (qsizetype i = sheet.ParaStyles.size() - 1; i >= 0; --i)
            m_paraNames.insert(sheet.ParaStyles.at(i).StyleName, int(i));
        for (qsizetype i = sheet.ListStyles.size() - 1; i >= 0; --i)
            m_listNames.insert(sheet.ListStyles.at(i).StyleName, int(i));
        // Placeholders: created in order and appended to the model's list.
        QObject *owner = m_options.customDataOwner ? m_options.customDataOwner : &m_doc;
        for (const RvxrCustom &custom : parsed.custom) {
            // Without a createCustomData hook no placeholder is created, and each is reported as
            // unknown.
            QObject *object =
                m_options.createCustomData ? m_options.createCustomData(custom.className, owner) : nullptr;
            // An object that is not an IRvXmlCustomData is still kept but gets no attributes.
            auto *data = dynamic_cast<IRvXmlCustomData *>(object);
            if (!object) {
                m_report.unknownContent(custom.className);
            } else {
                if (data)
                    data->readXmlAttributes(custom.attributes);
                // A placeholder may have joined the list itself when it was created.
                if (!m_doc.placeholders().contains(object))
                    m_doc.placeholders().append(object);
            }
            // One entry per customdata child, null for failures, so dataindex keeps pointing at
            // the child of that number in the file: dataindex 2 is the third child even if the
            // first could not be created.
            m_owners.append(object ? dynamic_cast<IQELRVItemOwner *>(object) : nullptr);
        }
    }

    // Appends paragraphs at the end of a container (the document or a cell).
    void appendParagraphs(const QList<RvxrPara> &paras, const std::function<int()> &end)
    {
        // end() is called again for each paragraph because every insert moves the end of the
        // container.
        for (const RvxrPara &para : paras)
            paragraph(para, end(), false, end);
    }

    // Inserts a fragment's paragraphs at a position; returns the position after them. The first joins
    // the paragraph there, each later one follows a paragraph break (or the table before it), and the
    // rest of the paragraph at the position follows the last one. A table goes in at the position,
    // which splits the paragraph there. An empty paragraph brings its break and nothing else.
    int insertParagraphs(const QList<RvxrPara> &paras, int position)
    {
        // True after a paragraph of text; the next paragraph then needs a split to start its own
        // block.
        bool afterText = false;
        for (qsizetype i = 0; i < paras.size(); ++i) {
            const RvxrPara &para = paras.at(i);
            const bool hasTable = std::any_of(para.items.cbegin(), para.items.cend(),
                                              [](const RvxrItem &x) { return x.kind == RvItemKind::Table; });
            if (hasTable) {
                // A paragraph holding a table goes in whole at the position; the table insert
                // splits the paragraph there itself, so no split follows.
                position = paragraph(para, position, true, nullptr);
                afterText = false;
                continue;
            }
            const bool empty = isEmptyParagraph(para);
            if (afterText) {
                // The split leaves the new block starting right after the break, so position moves
                // past it.
                m_doc.splitParagraph(position);
                ++position;
            }
            // The first paragraph joins the paragraph at the position and keeps its style; a last
            // empty paragraph only ends the inserted text, so the rest of the old paragraph keeps
            // its style too.
            if (i > 0 && !(empty && i == paras.size() - 1)) {
                m_doc.applyParaStyle(position, position, styleNumber(m_paraNames, para.hasStyle, para.style));
                if (para.pageBreak)
                    m_doc.setPageBreakBefore(position, true);
            }
            // Empty paragraphs insert no item; the split already gave them their block.
            if (!empty)
                position = paragraph(para, position, true, nullptr);
            // List styles for the first paragraph are not applied, since it joins the paragraph at
            // the position.
            if (i > 0 && para.hasList) {
                const auto it = m_listNames.constFind(para.list);
                if (it == m_listNames.constEnd()) {
                    m_report.warn(2);
                } else {
                    // applyListStyle may add a marker at the block start, so the position moves by
                    // the change in document length to stay after the inserted text.
                    const int before = m_doc.textDocument()->characterCount();
                    m_doc.applyListStyle(position, position, *it, para.level);
                    position += m_doc.textDocument()->characterCount() - before;
                    // The marker sits at the block start, not at the position.
                    listStart(m_doc.textDocument()->findBlock(position).position(), para);
                }
            }
            // Example: inserting paragraphs "a" and "b" into "XY" at 1 gives "Xa", a split, then
            // "b" before "Y"; the position returned is after "b".
            afterText = true;
        }
        return position;
    }

    // A paragraph of one empty text item with nothing of its own.
    static bool isEmptyParagraph(const RvxrPara &para)
    {
        // Style and list attributes do not count: a paragraph of only those is empty.
        if (para.items.isEmpty())
            return true;
        if (para.items.size() > 1)
            return false;
        const RvxrItem &x = para.items.first();
        // A text item with a tag, checkpoint or owner is content even with no text.
        return x.kind == RvItemKind::Text && x.text.isEmpty() && x.tag.isEmpty() && !x.checkpoint && x.dataIndex < 0;
    }

private:

    // No attribute gives style 0 without a warning; an unknown name gives 0 and raises warning 2.
    int styleNumber(const QHash<QString, int> &names, bool has, const QString &name)
    {
        if (!has)
            return 0;
        const auto it = names.constFind(name);
        if (it != names.constEnd())
            return *it;
        m_report.warn(2);
        return 0;
    }

    // Inserts one paragraph's items in order and returns the position after them. continues means
    // the first item joins the line at the position; end, when given, supplies a new position
    // before each item.
    int paragraph(const RvxrPara &para, int position, bool continues, const std::function<int()> &end)
    {
        // An empty paragraph still gets one default text item, so it makes a block.
        static const QList<RvxrItem> kEmptyParagraph{RvxrItem()};
        const QList<RvxrItem> &items = para.items.isEmpty() ? kEmptyParagraph : para.items;
        const int paraNo = styleNumber(m_paraNames, para.hasStyle, para.style);
        int blockStart = -1;
        bool first = true;
        // The paragraph's style number is looked up once and set on every item.
        for (const RvxrItem &x : items) {
            if (end)
                position = end();
            RvNewItem n = m_doc.newItem(x.kind);
            n.paraNo = paraNo;
            // Every item but the first continues the line; the first does only when joining an
            // existing paragraph.
            n.continuesLine = !first || continues;
            n.lineBreakBefore = x.lineBreakBefore && !first;
            n.pageBreakBefore = first && para.pageBreak;
            n.styleNo = styleNumber(m_textNames, x.hasStyle, x.style);
            n.tag = x.tag;
            if (x.kind == RvItemKind::Table) {
                n.rows = x.table->rows;
                n.columns = x.table->columns;
                n.table = x.table->props;
                // A table never continues a line; it is inserted as a block of its own.
                n.continuesLine = false;
                const RvItem item = m_doc.insertItem(position, n, RvInsertMode::Direct);
                // Some inserts return the table directly; otherwise it is looked up by the item
                // id. A table that cannot be found gets no cells and leaves the position
                // unchanged.
                QTextTable *t = item.table ? item.table : m_doc.findTable(item.id);
                table(*x.table, t);
                if (t)
                    position = t->lastPosition() + 1;
                // A table first in a paragraph leaves blockStart at -1, so no list style is
                // applied to that paragraph.
                first = false;
                continue;
            }
            n.checkpoint = x.checkpoint;
            n.text = x.text;
            // Out-of-range indices leave no owner; a null owner entry from a failed placeholder is
            // set as null.
            if (x.dataIndex >= 0 && x.dataIndex < m_owners.size())
                n.owner = m_owners.at(x.dataIndex);
            n.pictureData = x.data;
            n.picture = x.picture;
            n.line = x.line;
            if (x.kind == RvItemKind::Control) {
                // Without a control from the hook the item keeps its text in an RvXmlKeptControl
                // owned by the document and raises warning 1; a control the hook marks as unknown
                // also raises warning 1.
                n.control = m_options.createControl ? m_options.createControl(x.control) : nullptr;
                if (!n.control) {
                    m_report.warn(1);
                    n.control = new RvXmlKeptControl(x.control, &m_doc);
                } else if (n.control->isUnknownControl())
                    m_report.warn(1);
            }
            const RvItem item = m_doc.insertItem(position, n, RvInsertMode::Direct);
            // The block start of the first item, needed for the list marker below.
            if (first)
                blockStart = m_doc.textDocument()->findBlock(item.position).position();
            // Only when the read kept no body; the hook gets the item id and its tag.
            if ((x.kind == RvItemKind::Picture || x.kind == RvItemKind::HotPicture) && x.data.isEmpty() &&
                m_options.pictureWithoutBody)
                m_options.pictureWithoutBody(&m_doc, item.id, x.tag);
            // The position after the inserted item, where the next goes when no end function is
            // given.
            position = item.position + item.length;
            first = false;
        }
        // When continuing a paragraph, the caller decides lists itself.
        if (para.hasList && blockStart >= 0 && !continues) {
            const auto it = m_listNames.constFind(para.list);
            if (it == m_listNames.constEnd()) {
                m_report.warn(2);
            } else {
                const int before = m_doc.textDocument()->characterCount();
                m_doc.applyListStyle(blockStart, blockStart, *it, para.level);
                // As in insertParagraphs, the position moves by the length the marker added.
                position += m_doc.textDocument()->characterCount() - before;
                listStart(blockStart, para);
            }
        }
        return position;
    }

    // The start of its own of the marker at a paragraph's start.
    void listStart(int blockStart, const RvxrPara &para)
    {
        // Only paragraphs read with a start attribute set one.
        if (!para.start)
            return;
        const RvItem marker = m_doc.itemAt(blockStart);
        // Nothing happens unless the item at the block start is a list marker.
        if (marker.kind == RvItemKind::ListMarker)
            m_doc.setListStart(marker, para.start);
    }

    // Merges spans first so that cellAt below finds each merged cell by its top-left slot, then
    // sets row and cell properties, then fills the cells.
    void table(const RvxrTable &x, QTextTable *t)
    {
        if (!t)
            return;
        for (const RvxrCell &cell : x.cells)
            if (cell.rowSpan > 1 || cell.columnSpan > 1)
                t->mergeCells(cell.row, cell.column, cell.rowSpan, cell.columnSpan);
        const RvRowProps defaultRow;
        // Only rows that differ from the default are set.
        for (int r = 0; r < x.rowProps.size(); ++r)
            if (!(x.rowProps.at(r) == defaultRow))
                m_doc.setRowProps(t, r, x.rowProps.at(r));
        const RvCellProps defaultCell;
        for (const RvxrCell &cell : x.cells) {
            // Only cells that differ from the default are set.
            if (!(cell.props == defaultCell))
                m_doc.setCellProps(t, cell.row, cell.column, cell.props);
            const int r = cell.row;
            const int c = cell.column;
            // The lambda asks for the cell's end on every call, since content inserted into it,
            // such as a nested table, moves that end.
            appendParagraphs(cell.paras, [t, r, c] { return t->cellAt(r, c).lastPosition(); });
        }
    }

    RvDocument &m_doc;
    const RvXmlReadOptions &m_options;
    RvxrReport &m_report;
    QHash<QString, int> m_textNames;
    QHash<QString, int> m_paraNames;
    QHash<QString, int> m_listNames;
    QList<IQELRVItemOwner *> m_owners;
};

// How deep the tables of paragraphs nest (0 without tables).
int rvxrTableNesting(const QList<RvxrPara> &paras)
{
    // Example: a table whose cell holds a table gives 2; paragraphs with no tables give 0.
    int deepest = 0;
    for (const RvxrPara &para : paras)
        for (const RvxrItem &x : para.items)
            if (x.kind == RvItemKind::Table && x.table)
                for (const RvxrCell &cell : x.table->cells)
                    deepest = qMax(deepest, 1 + rvxrTableNesting(cell.paras));
    return deepest;
}

// Paragraphs going in where nesting tables hold the position, with every table that would be deeper
// than the model holds replaced by its cells' paragraphs, cell after cell (the grid is lost, nothing
// of the content); what followed such a table in its paragraph goes on in a paragraph of its own.
QList<RvxrPara> rvxrFlattenDeepTables(const QList<RvxrPara> &paras, int nesting)
{
    // nesting is the number of tables around the paragraphs where they go in; a table here would
    // be at depth nesting + 1.
    QList<RvxrPara> out;
    for (const RvxrPara &para : paras) {
        // The copy keeps the paragraph's style, list and page break; only its items are rebuilt.
        RvxrPara current = para;
        current.items.clear();
        bool flattened = false;
        for (const RvxrItem &x : para.items) {
            if (x.kind != RvItemKind::Table || !x.table) {
                current.items.append(x);
                continue;
            }
            // A table still within the model's limit stays, its cells flattened one level deeper.
            if (nesting < RV_MAX_TABLE_NESTING) {
                RvxrItem copy = x;
                // A fresh table, since the copy of the item would otherwise share the one in the
                // input and rewriting its cells would change the input.
                copy.table = std::make_shared<RvxrTable>(*x.table);
                for (RvxrCell &cell : copy.table->cells)
                    cell.paras = rvxrFlattenDeepTables(cell.paras, nesting + 1);
                current.items.append(copy);
                continue;
            }
            // Items before the dropped table become a paragraph of their own.
            if (!current.items.isEmpty())
                out.append(current);
            for (const RvxrCell &cell : x.table->cells)
                out.append(rvxrFlattenDeepTables(cell.paras, nesting));
            current.items.clear();
            // What follows the dropped table keeps only the style: no list, numbering start or
            // page break a second time.
            current.hasList = false;
            current.start.reset();
            current.pageBreak = false;
            flattened = true;
        }
        // A paragraph that held just a dropped table leaves nothing of its own; one with no table
        // is kept even if empty.
        if (!current.items.isEmpty() || !flattened)
            out.append(current);
    }
    return out;
}

// Turns the report into the result; the warning set becomes a sorted list.
RvXmlReadResult rvxrResult(const RvxrParsed &parsed, const RvxrReport &report)
{
    RvXmlReadResult result;
    result.version = parsed.version;
    result.partlyRead = report.partly;
    result.warnings = QList<int>(report.warnings.cbegin(), report.warnings.cend());
    std::sort(result.warnings.begin(), result.warnings.end());
    result.unknown = report.unknown;
    return result;
}

// Deletes every item of the root except those with id 0.
void rvxrClear(RvDocument &doc)
{
    // Deleting from the end keeps the positions of the items still to delete.
    const QList<RvItem> items = doc.root().items();
    // Deleting from the last item to the first keeps the positions of the items still to delete.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (it->id != 0)
            doc.deleteItem(it->id);
}

} // namespace

// Parsing comes first: malformed input throws and leaves the document as it was. The clear and the
// build form one undo group.
RvXmlReadResult rvxmlReadText(RvDocument &doc, const QString &text, const RvXmlReadOptions &options)
{
    RvxrReport report;
    RvxrParsed parsed = RvxrParser(text, report).parse();
    // A text stored with tables deeper than the model holds keeps their content, not their grid.
    if (rvxrTableNesting(parsed.paras) > RV_MAX_TABLE_NESTING)
        parsed.paras = rvxrFlattenDeepTables(parsed.paras, 0);
    // The whole content is replaced: laid out once afterwards, lazily, not after every paragraph.
    const RvLayoutSuspension suspension(doc);
    doc.beginUndoGroup();
    rvxrClear(doc);
    RvxrBuilder builder(doc, options, report);
    builder.prepare(parsed);
    QTextDocument *qdoc = doc.textDocument();
    // Each paragraph goes at the end of the root frame, asked again for each item.
    builder.appendParagraphs(parsed.paras, [qdoc] { return qdoc->rootFrame()->lastPosition(); });
    doc.endUndoGroup();
    return rvxrResult(parsed, report);
}

RvXmlReadResult rvxmlReadBytes(RvDocument &doc, const QByteArray &bytes, const RvXmlReadOptions &options)
{
    QString declared;
    // detect also returns the declared encoding name, used in the error text when it is not known.
    const qv::xml::XmlEncoding encoding = qv::xml::XmlEncoding::detect(bytes, &declared);
    if (!encoding.isValid())
        throw ERvXmlError(QCoreApplication::translate("RvXml", "Неизвестная кодировка: %1").arg(declared), 1, 1);
    QString text;
    qsizetype offset = 0;
    // The byte offset of the first bad byte is given in the message.
    if (!encoding.decode(bytes, text, &offset))
        throw ERvXmlError(
            QCoreApplication::translate("RvXml", "Неверный байт в позиции %1 для кодировки текста").arg(offset), 1, 1);
    return rvxmlReadText(doc, text, options);
}

// Inserts a fragment at position without clearing the document; the sheet may still be replaced,
// by options.styleMode.
RvXmlReadResult rvxmlInsertText(RvDocument &doc, int position, const QString &text, const RvXmlReadOptions &options)
{
    RvxrReport report;
    RvxrParsed parsed = RvxrParser(text, report).parse();
    // Tables of the fragment that would nest deeper than the model holds where it goes in give their
    // content instead.
    const int nesting = doc.tableNesting(position);
    if (nesting + rvxrTableNesting(parsed.paras) > RV_MAX_TABLE_NESTING)
        parsed.paras = rvxrFlattenDeepTables(parsed.paras, nesting);
    doc.beginUndoGroup();
    RvxrBuilder builder(doc, options, report);
    builder.prepare(parsed);
    // The position after the inserted text is not passed on to the caller.
    builder.insertParagraphs(parsed.paras, position);
    doc.endUndoGroup();
    return rvxrResult(parsed, report);
}

// Parses without building; malformed input throws as in the reads.
bool rvxmlFragmentHasContent(const QString &text)
{
    RvxrReport report;
    const RvxrParsed parsed = RvxrParser(text, report).parse();
    // More than one paragraph counts as content, even if every paragraph is empty, since the
    // breaks themselves go in.
    return parsed.paras.size() > 1 || (parsed.paras.size() == 1 && !RvxrBuilder::isEmptyParagraph(parsed.paras.first()));
}

// Only the style element is used; the rest of the input is parsed and checked but not built.
RvXmlReadResult rvxmlReadStyles(RvStyleSheet &sheet, const QString &text)
{
    RvxrReport report;
    const RvxrParsed parsed = RvxrParser(text, report).parse();
    // Without a style element the sheet passed in is left as it was.
    if (parsed.hasStyles)
        sheet = parsed.sheet;
    return rvxrResult(parsed, report);
}
