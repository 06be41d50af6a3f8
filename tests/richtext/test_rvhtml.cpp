// Rich text as HTML and CSS: the converter settings' templates, links, paragraph forms, tables, page
// breaks, placeholder templates, panels, the CSS of style texts and the cutting of wrapper tags. Every
// HTML output is parsed back as XML and compared as a tree (names, nesting, every attribute's value);
// CSS is parsed rule by rule.

#include "richtext/rvhtmlconverter.h"
#include "../platform/richview/richviewfixture.h"

#include "platform/component/classregistry.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvtags.h"
#include "platform/richview/rvxml.h"
#include "qel_common/util/tinifile.h"
#include "richtext/rvfpanelcontrol.h"
#include "richtext/rvfstandardpanels.h"
#include "richtext/tqelrvattribute.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextTable>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The HTML as a tree: name(attr="value",...)[children], texts in single quotes; blank texts left out.
QString htmlTree(const QString &html)
{
    // A fragment can have several top-level elements; wrapping it in root makes it one XML
    // document for QXmlStreamReader.
    QXmlStreamReader reader(QStringLiteral("<root>") + html + QStringLiteral("</root>"));
    QString out;
    // One entry per open element, telling whether it already has a child. Every child after the
    // first gets a comma in front of it.
    QList<bool> hasChildren;
    // The first token is the start of the document, which adds nothing to the tree.
    reader.readNext();
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (!hasChildren.isEmpty()) {
                if (hasChildren.last())
                    out += u',';
                hasChildren.last() = true;
            }
            // The root pushes an entry but writes no name. Its end pops the stack to empty, so no
            // closing bracket is written for it either. Worked: "<p>a<br/></p>" gives p['a',br[]].
            if (reader.name() == QLatin1String("root") && hasChildren.isEmpty()) {
                hasChildren.append(false);
                continue;
            }
            out += reader.name().toString();
            QStringList attributes;
            for (const QXmlStreamAttribute &a : reader.attributes())
                attributes << a.name().toString() + QStringLiteral("=\"") + a.value().toString() + u'"';
            if (!attributes.isEmpty())
                out += u'(' + attributes.join(u',') + u')';
            out += u'[';
            hasChildren.append(false);
        } else if (reader.isEndElement()) {
            hasChildren.removeLast();
            if (!hasChildren.isEmpty())
                out += u']';
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            if (hasChildren.last())
                out += u',';
            hasChildren.last() = true;
            out += u'\'' + reader.text().toString() + u'\'';
        }
    }
    // Marks the result so a comparison fails with the reader's error and the raw HTML.
    if (reader.hasError())
        return QStringLiteral("NOT WELL-FORMED: ") + reader.errorString() + QStringLiteral(" in ") + html;
    return out;
}

struct CssRule {
    QString selector;
    QList<QPair<QString, QString>> declarations;
};

// CSS read rule by rule: comments kept in order as rules with the comment as selector and no body.
QList<CssRule> cssRules(const QString &css, QString *error)
{
    QList<CssRule> rules;
    qsizetype i = 0;
    while (i < css.size()) {
        if (css.at(i).isSpace()) {
            ++i;
            continue;
        }
        // A comment becomes a rule whose selector is the whole comment and which has no
        // declarations. A comment that never closes is an error.
        if (css.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = css.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) {
                *error = QStringLiteral("open comment");
                return rules;
            }
            rules.append({css.mid(i, end + 2 - i), {}});
            i = end + 2;
            continue;
        }
        // A rule needs a "{" and then a "}". A "{" inside the body (a nested block) is reported as
        // a bad rule rather than misread.
        const qsizetype open = css.indexOf(u'{', i);
        const qsizetype close = css.indexOf(u'}', i);
        if (open < 0 || close < open || css.mid(open + 1, close - open - 1).contains(u'{')) {
            *error = QStringLiteral("bad rule at ") + css.mid(i, 40);
            return rules;
        }
        CssRule rule{css.mid(i, open - i).trimmed(), {}};
        // A declaration ends at a ";" outside a quoted text.
        QString body = css.mid(open + 1, close - open - 1);
        // Collects one declaration until a ";" ends it.
        QString current;
        bool quoted = false;
        for (qsizetype k = 0; k < body.size(); ++k) {
            const QChar ch = body.at(k);
            // A backslash and the character after it are copied as a pair, so an escaped quote or
            // ";" neither toggles quoting nor ends the declaration.
            if (ch == u'\\' && k + 1 < body.size()) {
                current += ch;
                current += body.at(++k);
                continue;
            }
            // Only single quotes are tracked; double quotes do not protect a ";".
            if (ch == u'\'')
                quoted = !quoted;
            if (ch == u';' && !quoted) {
                // The split is at the first colon, so a value that itself has colons stays whole.
                const qsizetype colon = current.indexOf(u':');
                if (colon < 0) {
                    *error = QStringLiteral("bad declaration ") + current;
                    return rules;
                }
                rule.declarations.append({current.left(colon).trimmed(), current.mid(colon + 1).trimmed()});
                current.clear();
                continue;
            }
            current += ch;
        }
        // Text left after the last ";", or an open quote, is an error, so every declaration in the
        // CSS under test must end with ";".
        if (!current.trimmed().isEmpty() || quoted) {
            *error = QStringLiteral("declaration without end: ") + current;
            return rules;
        }
        rules.append(rule);
        i = close + 1;
    }
    return rules;
}

QString cssValue(const CssRule &rule, const QString &name)
{
    for (const auto &d : rule.declarations)
        if (d.first == name)
            return d.second;
    return QStringLiteral("<none>");
}

// A solid image of the given size. The data URL check compares against these same bytes, which
// relies on the PNG encoding being repeatable.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Settings given as INI lines. Location is the picture path template, and each %key% in it is
// filled from the same-named key of [Image], whose %Value% takes the picture's value. [Items]
// holds the page-break markup and a template keyed by the test placeholder's class name.
const QStringList kSettings = {
    QStringLiteral("[Image]"),
    QStringLiteral("Location=/img/%IdInstance%%ImageWidth%%alt%.png"),
    QStringLiteral("ImageWidth=_w%Value%"),
    QStringLiteral("alt=-%VALUE%"),
    QStringLiteral("[Items]"),
    QStringLiteral("Pagebreak=<hr class=\"page\"/>"),
    QStringLiteral("TTestHtmlAttribute=<var name=\"%attribalias%\"/>"),
};

// Appends a text item; continues keeps it in the current paragraph, and tag may hold link data.
RvItem appendText(RvDocument &doc, const QString &text, bool continues = false, int styleNo = 0,
                  const QString &tag = {})
{
    RvNewItem item = doc.newItem(RvItemKind::Text);
    item.text = text;
    item.continuesLine = continues;
    item.styleNo = styleNo;
    item.tag = tag;
    return doc.appendItem(item);
}

// Its class name matches the [Items] key in kSettings, which selects the var template for its
// placeholders.
class TTestHtmlAttribute : public TQELRVAttribute {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTestHtmlAttribute(QObject *view = nullptr) : TQELRVAttribute(view) {}
    QString GetKindCaption() const override { return QStringLiteral("test"); }
};

// Gives each text its own item in the current line. The value is assigned to the field, not
// through SetValueText, so the given item texts stay as they are.
TTestHtmlAttribute *placeholderAt(RvDocument &doc, const QString &alias, const QStringList &texts,
                                  const QString &value)
{
    auto *attribute = new TTestHtmlAttribute(&doc);
    attribute->SetAttribAlias(alias);
    for (const QString &text : texts) {
        RvNewItem item = doc.newItem(RvItemKind::Text);
        item.text = text;
        item.continuesLine = true;
        item.owner = attribute;
        doc.appendItem(item, RvInsertMode::Direct);
    }
    attribute->ValueText = value;
    return attribute;
}

// The body written with the given settings, as a tree for comparing.
QString body(const RvDocument &doc, const QStringList &settings = kSettings)
{
    return htmlTree(RvHtmlBody(doc, settings));
}

// ---- pictures ----

TEST(RvHtml, PictureLocationTemplates)
{
    struct Case {
        const char *name;
        QStringList settings;
        QString tag;
        int width;
        int height;
        QString expected;
    };
    // A tag holding two values; SetTagValue on an empty tag starts a new one.
    const QString tag = SetTagValue(SetTagValue({}, 0, QStringLiteral("77")), 6, QStringLiteral("Фото"));
    const QList<Case> cases = {
        {"id and width", kSettings, tag, 120, 0, QStringLiteral("/img/77_w120-Фото.png")},
        {"no width: prefix and width gone", kSettings, tag, 0, 0, QStringLiteral("/img/77-Фото.png")},
        {"no alt in the tag: key gone", kSettings, SetTagValue({}, 0, QStringLiteral("5")), 0, 0,
         QStringLiteral("/img/5.png")},
        {"any case, every occurrence",
         {QStringLiteral("[Image]"), QStringLiteral("Location=%idinstance%/%IDINSTANCE%%imageheight%"),
          QStringLiteral("ImageHeight=h%value%")},
         tag, 10, 20, QStringLiteral("77/77h20")},
        {"tag key with empty template",
         {QStringLiteral("[Image]"), QStringLiteral("Location=a%alt%b")}, tag, 0, 0, QStringLiteral("ab")},
        {"empty location", {QStringLiteral("[Image]"), QStringLiteral("ImageWidth=%Value%")}, tag, 10, 10, {}},
    };
    // Worked: with kSettings, width 120 gives ImageWidth "_w120" and alt gives "-Фото", so the
    // path becomes /img/77_w120-Фото.png. With width 0 the whole ImageWidth part is dropped,
    // prefix included. Keys match in any case and every occurrence is filled.
    for (const Case &c : cases) {
        // RvHtmlSettings gives an object that tests false when there are no lines (see
        // IniFileFromText), so the ASSERT stops on that.
        const auto settings = RvHtmlSettings(c.settings);
        ASSERT_TRUE(settings) << c.name;
        EXPECT_EQ(RvHtmlPictureLocation(*settings, c.tag, c.width, c.height), c.expected) << c.name;
    }
}

TEST(RvHtml, PicturesInTheBody)
{
    RvDocument doc;
    RvNewItem picture = doc.newItem(RvItemKind::Picture);
    picture.pictureData = pngBytes(4, 3);
    // The alt text has a quote and a "<"; the expected tree shows both back unchanged in the
    // parsed src and alt. width follows displayWidth (40) while height stays the picture's own 3.
    picture.tag = SetTagValue(SetTagValue({}, 0, QStringLiteral("9")), 6, QStringLiteral("a\"b<c"));
    picture.picture.displayWidth = 40;
    doc.appendItem(picture);
    EXPECT_EQ(body(doc), QStringLiteral("p(class=\"rvps0\")[img(src=\"/img/9_w40-a\"b<c.png\",width=\"40\","
                                        "height=\"3\",alt=\"a\"b<c\")[]]"));
    // No location: no picture.
    EXPECT_EQ(body(doc, {QStringLiteral("[Image]"), QStringLiteral("ImageWidth=x")}),
              QStringLiteral("p(class=\"rvps0\")[]"));
    // Without settings ("Сохранить как..."): a data: URL of the bytes.
    RvHtmlWriter writer(doc, RvHtmlConverterHooks(doc, nullptr));
    const QString html = htmlTree(writer.write(RvHtmlMode::Body));
    EXPECT_TRUE(html.contains(QStringLiteral("img(src=\"data:image/png;base64,") +
                              QString::fromLatin1(pngBytes(4, 3).toBase64()) + u'"'))
        << html.toStdString();
    // Without settings the editor keeps no HTML body.
    EXPECT_EQ(RvHtmlBody(doc, {}), QString());

    // A hot picture (a picture in a link, its tag the address) is wrapped in its link, in the body the
    // editor keeps and without settings.
    RvDocument linked;
    RvNewItem hot = linked.newItem(RvItemKind::HotPicture);
    hot.pictureData = pngBytes(4, 3);
    hot.tag = QStringLiteral("https://example.org/photo");
    // A hot picture's tag is used whole as the link address.
    linked.appendItem(hot);
    EXPECT_TRUE(body(linked).startsWith(QStringLiteral("p(class=\"rvps0\")[a(href=\"https://example.org/photo\")[img(")))
        << body(linked).toStdString();
    RvHtmlWriter plain(linked, RvHtmlConverterHooks(linked, nullptr));
    const QString plainHtml = htmlTree(plain.write(RvHtmlMode::Body));
    EXPECT_TRUE(plainHtml.contains(QStringLiteral("a(href=\"https://example.org/photo\")[img(src=\"data:image/png;base64,")))
        << plainHtml.toStdString();
}

// ---- links, checkpoints ----

TEST(RvHtml, LinksAndCheckpoints)
{
    RvStyleSheet sheet;
    RvTextStyle link;
    link.StyleName = QStringLiteral("Link");
    // Jump marks style 1 as a link style, so its items with a tag are written inside an a element.
    link.Jump = true;
    sheet.TextStyles.append(link);
    struct Case {
        const char *name;
        QString tag;
        QString expected;
    };
    // A link tag built from three field values. The expected tree shows its address as href with
    // target _blank.
    QString plain = SetLinkTagValue(SetLinkTagValue({}, 0, QStringLiteral("0")), 1, QStringLiteral("page.htm"));
    plain = SetLinkTagValue(plain, 3, QStringLiteral("3"));
    // noindex wraps the link only when its field is exactly "!"; any other value is dropped
    // without adding attributes. A tag not in field form is used whole as href, with no target.
    // The title case parses to one title attribute holding the injected text, with no onclick or
    // script element.
    const QList<Case> cases = {
        {"plain", plain, QStringLiteral("a(href=\"page.htm\",target=\"_blank\")[span(class=\"rvts1\")['go']]")},
        {"noindex", SetLinkTagValue(plain, 6, QStringLiteral("!")),
         QStringLiteral("noindex[a(href=\"page.htm\",target=\"_blank\")[span(class=\"rvts1\")['go']]]")},
        {"noindex other than !", SetLinkTagValue(plain, 6, QStringLiteral("x onclick=\"alert(1)\" ")),
         QStringLiteral("a(href=\"page.htm\",target=\"_blank\")[span(class=\"rvts1\")['go']]")},
        {"bare address", QStringLiteral("http://x/?a=1&b=2"),
         QStringLiteral("a(href=\"http://x/?a=1&b=2\")[span(class=\"rvts1\")['go']]")},
        {"title injection",
         SetLinkTagValue(plain, 4, QStringLiteral("t\" onclick=\"alert(1)\"><script>x</script>")),
         QStringLiteral("a(href=\"page.htm\",target=\"_blank\",title=\"t\" onclick=\"alert(1)\"><script>x"
                        "</script>\")[span(class=\"rvts1\")['go']]")},
    };
    for (const Case &c : cases) {
        RvDocument doc;
        doc.setStyleSheet(sheet);
        appendText(doc, QStringLiteral("go"), false, 1, c.tag);
        EXPECT_EQ(body(doc), QStringLiteral("p(class=\"rvps0\")[") + c.expected + u']') << c.name;
    }
    RvDocument doc;
    const RvItem item = appendText(doc, QStringLiteral("here"));
    // The checkpoint becomes an empty named anchor before the item's span; its quote comes back
    // through the parser.
    doc.setCheckpoint(item.id, QStringLiteral("part\"1"));
    EXPECT_EQ(body(doc), QStringLiteral("p(class=\"rvps0\")[a(name=\"part\"1\")[],span(class=\"rvts0\")['here']]"));
}

// ---- paragraphs ----

TEST(RvHtml, ParagraphForms)
{
    struct Case {
        QString styleName;
        QString expected;
    };
    const QString span = QStringLiteral("span(class=\"rvts0\")['t']");
    // The name "empty", in any case, writes no paragraph element. A name of the form x/.../x with
    // the same plain element name at both ends writes that element. Everything else, including
    // script, style, names with spaces or attributes, mismatched or empty ends, falls back to p
    // with the style's class.
    const QList<Case> cases = {
        {QStringLiteral("Normal"), QStringLiteral("p(class=\"rvps1\")[") + span + u']'},
        {QStringLiteral("empty"), span},
        {QStringLiteral("EmPtY"), span},
        {QStringLiteral("h1/heading/h1"), QStringLiteral("h1[") + span + u']'},
        {QStringLiteral("h2/h2"), QStringLiteral("h2[") + span + u']'},
        // No "/": a plain style, not an element named after itself.
        {QStringLiteral("blockquote"), QStringLiteral("p(class=\"rvps1\")[") + span + u']'},
        {QStringLiteral("h1/x/h2"), QStringLiteral("p(class=\"rvps1\")[") + span + u']'},
        // Names that would change the markup.
        {QStringLiteral("script/x/script"), QStringLiteral("p(class=\"rvps1\")[") + span + u']'},
        {QStringLiteral("STYLE/x/STYLE"), QStringLiteral("p(class=\"rvps1\")[") + span + u']'},
        {QStringLiteral("a b/x/a b"), QStringLiteral("p(class=\"rvps1\")[") + span + u']'},
        {QStringLiteral("p onclick=\"y\"/p onclick=\"y\""), QStringLiteral("p(class=\"rvps1\")[") + span + u']'},
        {QStringLiteral("/x/"), QStringLiteral("p(class=\"rvps1\")[") + span + u']'},
    };
    for (const Case &c : cases) {
        RvStyleSheet sheet;
        RvParaStyle para;
        para.StyleName = c.styleName;
        sheet.ParaStyles.append(para);
        RvDocument doc;
        doc.setStyleSheet(sheet);
        RvNewItem item = doc.newItem(RvItemKind::Text);
        item.text = QStringLiteral("t");
        // The appended paragraph style follows the default at index 0, hence rvps1.
        item.paraNo = 1;
        doc.appendItem(item);
        EXPECT_EQ(body(doc), c.expected) << c.styleName.toStdString();
    }
}

TEST(RvHtml, ClassNamesFollowCssNames)
{
    RvStyleSheet sheet;
    // A CSS name replaces the generated rvts0 class name.
    sheet.TextStyles[0].CSSName = QStringLiteral("body-text");
    RvTextStyle bad;
    bad.StyleName = QStringLiteral("Bad");
    // A CSS name holding a quote is not used; the class falls back to rvts1.
    bad.CSSName = QStringLiteral("x\" onclick=\"y");
    sheet.TextStyles.append(bad);
    // A name starting with a digit is not used either; the paragraph keeps rvps0.
    sheet.ParaStyles[0].CSSName = QStringLiteral("1st");
    RvDocument doc;
    doc.setStyleSheet(sheet);
    appendText(doc, QStringLiteral("a"));
    appendText(doc, QStringLiteral("b"), true, 1);
    // Starts a new paragraph; < and & come back as text, so they were escaped in the HTML.
    appendText(doc, QStringLiteral("<c&d>"), false, 0);
    EXPECT_EQ(body(doc), QStringLiteral("p(class=\"rvps0\")[span(class=\"body-text\")['a'],span(class=\"rvts1\")['b']],"
                                        "p(class=\"rvps0\")[span(class=\"body-text\")['<c&d>']]"));
    // The CSS names the same classes.
    QString error;
    // The CSS selectors use the same names and fallbacks as the class attributes, in the order
    // text styles, then paragraph styles.
    const QList<CssRule> rules = cssRules(RvCssWriter::write(sheet), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList selectors;
    for (const CssRule &r : rules)
        selectors << r.selector;
    EXPECT_EQ(selectors, QStringList({QStringLiteral("/*----------Text Styles----------*/"), QStringLiteral(".body-text"),
                                      QStringLiteral(".rvts1"), QStringLiteral("/*----------Para Styles----------*/"),
                                      QStringLiteral(".rvps0")}));
}

TEST(RvHtml, LineBreaksListsAndOwnersWithoutValue)
{
    RvStyleSheet sheet;
    // The list style comes from the test fixture; it is list 0 in the sheet.
    sheet.ListStyles.append(rvtest::decimalList(QStringLiteral("Numbers")));
    RvDocument doc;
    doc.setStyleSheet(sheet);
    appendText(doc, QStringLiteral("one"));
    RvNewItem second = doc.newItem(RvItemKind::Text);
    second.text = QStringLiteral("two");
    // A line break before an item that continues the line is written as br within the same
    // paragraph.
    second.lineBreakBefore = true;
    second.continuesLine = true;
    doc.appendItem(second);
    // A placeholder with no value writes nothing; its caption item is missing from the expected
    // tree.
    placeholderAt(doc, QStringLiteral("Empty"), {QStringLiteral("caption")}, QString());
    appendText(doc, QStringLiteral("item"));
    // Makes the last paragraph list level 0. It gains a marker span of class rvls0_0 with the text
    // "1.".
    doc.applyListStyle(doc.textDocument()->lastBlock().position(), doc.textDocument()->lastBlock().position(), 0, 0);
    const QString tree = body(doc, {QStringLiteral("[Items]")});
    EXPECT_EQ(tree, QStringLiteral("p(class=\"rvps0\")[span(class=\"rvts0\")['one'],br[],span(class=\"rvts0\")['two']],"
                                   "p(class=\"rvps0\")[span(class=\"rvls0_0\")['1.'],span(class=\"rvts0\")['item']]"));
}

// ---- tables ----

QTextTable *appendTable(RvDocument &doc, int rows, int columns, const RvTableProps &props)
{
    RvNewItem item = doc.newItem(RvItemKind::Table);
    item.rows = rows;
    item.columns = columns;
    item.table = props;
    // The new table item's QTextTable, used to merge cells and fill them.
    return doc.appendItem(item).table;
}

void cellText(RvDocument &doc, QTextTable *table, int row, int column, const QString &text)
{
    RvNewItem item = doc.newItem(RvItemKind::Text);
    item.text = text;
    // Puts the text at the start of the given cell.
    doc.insertItem(table->cellAt(row, column).firstPosition(), item);
}

TEST(RvHtml, Tables)
{
    RvTableProps props;
    props.BorderWidth = 1;
    props.CellHSpacing = 0;
    props.CellVSpacing = 0;
    props.Color = QColor(0xff, 0xff, 0xcc);
    // A negative width is a percentage: -50 is written as width="50%".
    props.BestWidth = -50;
    // The three tag values reappear as align="center", class="grid" and the height in the style.
    props.Tag = SetTagValue(SetTagValue(SetTagValue({}, 1, QStringLiteral("center")), 8, QStringLiteral("grid")), 7,
                            QStringLiteral("90"));
    RvDocument doc;
    QTextTable *t = appendTable(doc, 2, 3, props);
    // Merges row 0, columns 0-1, written as colspan="2" with no td for the covered cell.
    t->mergeCells(0, 0, 1, 2);
    RvCellProps same;
    // Its colour equals the table's, so no bgcolor is written for the cell; the class with a quote
    // comes back unchanged.
    same.Color = props.Color;
    same.Class = QStringLiteral("head\"x");
    doc.setCellProps(t, 0, 0, same);
    RvCellProps own;
    own.Color = QColor(Qt::red);
    own.VAlign = RvCellVAlign::Bottom;
    own.BestWidth = 30;
    // With only the left and top sides visible, the style turns off the right and bottom borders.
    own.VisibleSides = rvsLeft | rvsTop;
    doc.setCellProps(t, 1, 1, own);
    RvRowProps row;
    row.Class = QStringLiteral("r");
    row.VAlign = RvCellVAlign::Middle;
    // Row 1 gets its own class and valign on the tr.
    doc.setRowProps(t, 1, row);
    cellText(doc, t, 0, 0, QStringLiteral("A"));
    cellText(doc, t, 1, 1, QStringLiteral("B"));
    // Every empty cell is written as a td holding one br.
    EXPECT_EQ(body(doc, {QStringLiteral("[Items]")}),
              QStringLiteral(
                  "div(class=\"rvps0\")[table(width=\"50%\",bgcolor=\"#ffffcc\",border=\"1\",cellpadding=\"0\","
                  "cellspacing=\"0\",align=\"center\",class=\"grid\",style=\"border-width: 1px; border-style: outset; "
                  "border-color: #000000; background-color: #ffffcc; border-collapse: collapse; empty-cells: show; "
                  "height: 90px;\")["
                  "tr[td(class=\"head\"x\",colspan=\"2\")[p(class=\"rvps0\")[span(class=\"rvts0\")['A']]],td[br[]]],"
                  "tr(class=\"r\",valign=\"middle\")[td[br[]],td(width=\"30\",bgcolor=\"#ff0000\",valign=\"bottom\","
                  "style=\"border-right: none; border-bottom: none;\")[p(class=\"rvps0\")[span(class=\"rvts0\")['B']]],"
                  "td[br[]]]]]"));

    // The div form: nested divs, no rows or cells; in an "empty" paragraph no wrapper.
    RvStyleSheet sheet;
    // The default paragraph style is named "empty", so the table gets no wrapping div and cell
    // texts get no p.
    sheet.ParaStyles[0].StyleName = QStringLiteral("empty");
    RvDocument divs;
    divs.setStyleSheet(sheet);
    RvTableProps divProps;
    // These tag values select the div form with class "box"; cells become divs and the cell class
    // carries over.
    divProps.Tag = SetTagValue(SetTagValue({}, 9, QStringLiteral("1")), 8, QStringLiteral("box"));
    QTextTable *d = appendTable(divs, 1, 2, divProps);
    RvCellProps left;
    left.Class = QStringLiteral("left");
    divs.setCellProps(d, 0, 0, left);
    cellText(divs, d, 0, 0, QStringLiteral("L"));
    cellText(divs, d, 0, 1, QStringLiteral("R"));
    EXPECT_EQ(body(divs, {QStringLiteral("[Items]")}),
              QStringLiteral("div(class=\"box\")[div(class=\"left\")[span(class=\"rvts0\")['L']],"
                             "div[span(class=\"rvts0\")['R']]]"));
}

// ---- item hook ----

TEST(RvHtml, PageBreaksAndPlaceholderTemplates)
{
    RvDocument doc;
    appendText(doc, QStringLiteral("first"));
    RvNewItem page = doc.newItem(RvItemKind::Text);
    page.text = QStringLiteral("second");
    // A page break is written as the Pagebreak markup at the start of that paragraph, before its
    // first span.
    page.pageBreakBefore = true;
    doc.appendItem(page);
    // With a value and a template, the placeholder's items give way to one var element. The
    // expected name is the alias in lower case, with its quotes and angle brackets escaped.
    placeholderAt(doc, QStringLiteral("Title<\"x\">"), {QStringLiteral("Line 1"), QStringLiteral("Line 2")},
                  QStringLiteral("v"));
    // No value: left out completely.
    placeholderAt(doc, QStringLiteral("NoValue"), {QStringLiteral("Hidden")}, QString());
    EXPECT_EQ(body(doc), QStringLiteral("p(class=\"rvps0\")[span(class=\"rvts0\")['first']],"
                                        "p(class=\"rvps0\")[hr(class=\"page\")[],span(class=\"rvts0\")['second'],"
                                        "var(name=\"title<\"x\">\")[]]"));
    // Without a template the placeholder's items are written as they are.
    const QStringList noTemplate = {QStringLiteral("[Items]"), QStringLiteral("Pagebreak=")};
    // An empty Pagebreak writes nothing, and without a key for the class the valued placeholder's
    // items come out as spans.
    EXPECT_EQ(body(doc, noTemplate),
              QStringLiteral("p(class=\"rvps0\")[span(class=\"rvts0\")['first']],"
                             "p(class=\"rvps0\")[span(class=\"rvts0\")['second'],span(class=\"rvts0\")['Line 1'],"
                             "span(class=\"rvts0\")['Line 2']]"));
}

TEST(RvHtml, PanelControlsInMode0)
{
    RvDocument doc;
    auto *text = new qv::TRVFTextControl(&doc);
    // A text control's text goes into the HTML as markup, not escaped: the b element shows up in
    // the tree.
    text->setObjText(QStringLiteral("<b class=\"x\">code</b>"));
    RvNewItem item = doc.newItem(RvItemKind::Control);
    item.control = text;
    doc.appendItem(item);
    EXPECT_EQ(body(doc, {QStringLiteral("[Items]")}), QStringLiteral("p(class=\"rvps0\")[b(class=\"x\")['code']]"));
}

// ---- CSS of style texts ----

TEST(RvHtml, ConvertStyleTextToCss)
{
    QString css = QStringLiteral("old");
    // Empty style text gives 0 and clears whatever the output string held.
    EXPECT_EQ(ConvertRvXmlToHtml(QString(), css), 0);
    EXPECT_EQ(css, QString());

    RvStyleSheet sheet;
    sheet.TextStyles[0].FontName = QStringLiteral("Times New Roman");
    RvTextStyle heading;
    heading.StyleName = QStringLiteral("Heading");
    heading.CSSName = QStringLiteral("hd");
    // A font name with a quote, a brace and style/script tags; the expected font-family holds them
    // only as CSS escapes, with no raw quote, brace or <.
    heading.FontName = QStringLiteral("Evil'}</style><script>");
    // A special size in em is written with that unit: 1.5em.
    heading.SpecialSize = 1.5;
    heading.SpecialUM = fsEm;
    heading.Style = rvfsBold | rvfsUnderline;
    heading.Color = QColor(Qt::blue);
    sheet.TextStyles.append(heading);
    sheet.ParaStyles[0].Alignment = RvAlignment::Center;
    sheet.ParaStyles[0].SpaceBefore = 6;
    const QString text = rvxmlWriteStyles(sheet);
    // The return value is the length of the CSS written.
    const int length = ConvertRvXmlToHtml(text, css);
    EXPECT_EQ(length, css.size());
    EXPECT_TRUE(css.startsWith(QLatin1String("/*----------Text Styles----------*/"))) << css.toStdString();
    EXPECT_FALSE(css.contains(QLatin1String("</style>")));
    EXPECT_FALSE(css.contains(u'<'));
    QString error;
    const QList<CssRule> rules = cssRules(css, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString() << css.toStdString();
    // Five entries: the two section comments plus .rvts0, .hd and .rvps0.
    ASSERT_EQ(rules.size(), 5);
    EXPECT_EQ(rules.at(1).selector, QStringLiteral(".rvts0"));
    EXPECT_EQ(cssValue(rules.at(1), QStringLiteral("font-family")), QStringLiteral("'Times New Roman'"));
    EXPECT_EQ(cssValue(rules.at(1), QStringLiteral("font-size")), QStringLiteral("10pt"));
    EXPECT_EQ(rules.at(2).selector, QStringLiteral(".hd"));
    EXPECT_EQ(cssValue(rules.at(2), QStringLiteral("font-family")), QStringLiteral("'Evil\\27 \\7d \\3c /style\\3e \\3c script\\3e '"));
    EXPECT_EQ(cssValue(rules.at(2), QStringLiteral("font-size")), QStringLiteral("1.5em"));
    EXPECT_EQ(cssValue(rules.at(2), QStringLiteral("font-weight")), QStringLiteral("bold"));
    EXPECT_EQ(cssValue(rules.at(2), QStringLiteral("text-decoration")), QStringLiteral("underline"));
    EXPECT_EQ(cssValue(rules.at(2), QStringLiteral("color")), QStringLiteral("#0000ff"));
    EXPECT_EQ(rules.at(3).selector, QStringLiteral("/*----------Para Styles----------*/"));
    EXPECT_EQ(rules.at(4).selector, QStringLiteral(".rvps0"));
    EXPECT_EQ(cssValue(rules.at(4), QStringLiteral("text-align")), QStringLiteral("center"));
    EXPECT_EQ(cssValue(rules.at(4), QStringLiteral("margin-top")), QStringLiteral("6px"));

    // A stored document with its styles gives the same CSS as the style text alone.
    RvDocument stored;
    stored.setStyleSheet(sheet);
    appendText(stored, QStringLiteral("text"));
    RvXmlWriteOptions withStyles;
    withStyles.withStyles = true;
    QString storedCss;
    // A whole document written with its styles converts to the same CSS as its style text alone.
    EXPECT_EQ(ConvertRvXmlToHtml(rvxmlWriteText(stored, withStyles), storedCss), length);
    EXPECT_EQ(storedCss, css);

    // Invalid input: -1 and the message, nothing kept.
    EXPECT_EQ(ConvertRvXmlToHtml(QStringLiteral("<rvxml><style><textstyles>"), css), -1);
    EXPECT_EQ(css, QString());
    EXPECT_FALSE(ConverterLastError().isEmpty());
    EXPECT_EQ(ConvertRvXmlToHtml(text, css), length);
    EXPECT_TRUE(ConverterLastError().isEmpty());

    // Created with no parent, the converter is parented to the application, and creating it
    // registers "TRVHandler".
    std::unique_ptr<TRvHtmlConverter> converter(CreateRvHtmlConverter(nullptr));
    EXPECT_TRUE(qv::ClassRegistry::isRegistered(QStringLiteral("TRVHandler")));
    EXPECT_EQ(converter->parent(), QCoreApplication::instance());
}

TEST(RvHtml, StripWrapperTags)
{
    struct Case {
        bool cssMode;
        QString in;
        QString out;
    };
    // Without CSS mode, html, head, title, body (attributes included) and font tags go in any
    // case, and their texts stay. Tags that only start with those names, like header, and an
    // unclosed "<body" stay. In CSS mode only the style content is kept, without its comment
    // markers, and font stays.
    const QList<Case> cases = {
        {false, QStringLiteral("<HTML><head><TiTle>t</title></HEAD><Body bgcolor=\"#fff\" class='x'>a</BODY></html>"),
         QStringLiteral("ta")},
        {false, QStringLiteral("<font color=red>x</FONT><b>y</b>"), QStringLiteral("x<b>y</b>")},
        {false, QStringLiteral("<header>keep</header><body"), QStringLiteral("<header>keep</header><body")},
        {true, QStringLiteral("<html><head><title></title><style><!--\n/*----------Text Styles----------*/\n.a{}\n--></style>"
                              "</head></html>"),
         QStringLiteral("/*----------Text Styles----------*/\n.a{}\n")},
        {true, QStringLiteral("<font>x</font>"), QStringLiteral("<font>x</font>")},
    };
    for (const Case &c : cases) {
        QString text = c.in;
        StripHtmlWrapperTags(c.cssMode, text);
        EXPECT_EQ(text, c.out) << c.in.toStdString();
    }
}

// The stored documents of the fuzz corpus (items, tables, panels): the system's HTML is well-formed
// once each panel's own code (written raw, for the page generator) stands in as one element, and the
// page with the panels' code and the CSS are written too.
TEST(RvHtml, CorpusDocuments)
{
    // The corpus is found relative to this source file through __FILE__, not the working
    // directory.
    const QDir corpus(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../platform/richview/fuzz/corpus")));
    const QStringList files = corpus.entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << corpus.path().toStdString();
    for (const QString &name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        RvDocument doc;
        RvXmlReadOptions options;
        qv::setPanelControlReadHook(options, nullptr);
        rvxmlReadBytes(doc, file.readAll(), options);
        const auto settings = RvHtmlSettings(kSettings);
        RvHtmlHooks hooks = RvHtmlConverterHooks(doc, settings.get());
        // Each panel writes one empty element instead of its raw code, so the body parses as XML.
        hooks.controlText = [](IRvHostedControl *) { return QStringLiteral("<panel/>"); };
        const QString html = htmlTree(RvHtmlWriter(doc, hooks).write(RvHtmlMode::Body));
        EXPECT_FALSE(html.startsWith(QLatin1String("NOT WELL-FORMED"))) << html.toStdString();
        // The full page must not be empty.
        EXPECT_FALSE(RvHtmlPage(doc).isEmpty()) << name.toStdString();
        QString error;
        // Only the error matters: the style sheet's CSS must parse with no open comment, nested
        // block or unended declaration.
        cssRules(RvCssWriter::write(doc.styleSheet()), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

TEST(RvHtml, IniFileFromText)
{
    // Location keeps everything after the first "=", so "a=b" stays whole. Sections and keys match
    // in any case, and a second [image] section adds to [Image].
    const auto settings = RvHtmlSettings({QStringLiteral("[Image]"), QStringLiteral("Location=a=b"),
                                          QStringLiteral("[Items]"), QStringLiteral("Pagebreak=<br/>"),
                                          QStringLiteral("[image]"), QStringLiteral("alt=%Value%")});
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->readString(QStringLiteral("IMAGE"), QStringLiteral("location")), QStringLiteral("a=b"));
    EXPECT_EQ(settings->readString(QStringLiteral("Image"), QStringLiteral("alt")), QStringLiteral("%Value%"));
    EXPECT_EQ(settings->readString(QStringLiteral("Items"), QStringLiteral("Pagebreak")), QStringLiteral("<br/>"));
    // An empty list gives no settings object.
    EXPECT_FALSE(RvHtmlSettings({}));
}

} // namespace

#include "test_rvhtml.moc"
#include "qstringprint.h"
