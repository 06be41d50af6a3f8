// Stored rich text: every element, property and style kind survives write and read; equivalent
// spellings read the same; partly read documents, warnings and malformed input.

#include "platform/richview/rvxml.h"
#include "platform/richview/rvxmlnames.h"
#include "platform/xml/xmlpackageescape.h"
#include "richviewfixture.h"

#include <QBuffer>
#include <QImage>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>

using namespace rvtest;

namespace {

QByteArray pngBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

RvItem addItem(RvDocument &doc, RvItemKind kind, const std::function<void(RvNewItem &)> &set, bool continues = true)
{
    RvNewItem item = doc.newItem(kind);
    item.continuesLine = continues;
    set(item);
    return doc.appendItem(item);
}

// A placeholder that stores one text property and one number under "customdata".
class XmlPlaceholder : public QObject, public IQELRVItemOwner, public IRvXmlCustomData {
public:
    explicit XmlPlaceholder(QObject *parent = nullptr) : QObject(parent) {}
    void AttachItem(const RvItem &, const RvData &) override { ++attached; }
    void SetItemsStyle(const RvData &, int) override {}
    int GetStoredIndex(const QList<QObject *> &list, int index) override
    {
        int skipped = 0;
        for (int i = 0; i <= index; ++i) {
            auto *p = dynamic_cast<XmlPlaceholder *>(list.at(i));
            if (!p || p->xmlIsEmpty())
                ++skipped;
        }
        return index - skipped;
    }
    bool HasValue() const override { return true; }
    QString xmlClassName() const override { return QStringLiteral("TQELTestPlaceholder"); }
    bool xmlIsEmpty() const override { return caption.isEmpty() && attrId == 0; }
    QList<QPair<QString, QString>> xmlAttributes() const override
    {
        QList<QPair<QString, QString>> out;
        if (attrId)
            out.append({QStringLiteral("AttrId"), QString::number(attrId)});
        if (!caption.isEmpty())
            out.append({QStringLiteral("Caption"), qv::xml::packageEscape(caption)});
        return out;
    }
    void readXmlAttributes(const QList<QPair<QString, QString>> &attributes) override
    {
        for (const auto &a : attributes) {
            if (a.first == QLatin1String("AttrId"))
                attrId = a.second.toInt();
            else if (a.first == QLatin1String("Caption"))
                caption = qv::xml::packageUnescape(a.second);
        }
    }

    int attrId = 0;
    QString caption;
    int attached = 0;
};

RvXmlReadOptions placeholderOptions()
{
    RvXmlReadOptions options;
    options.createCustomData = [](const QString &name, QObject *owner) -> QObject * {
        return name == QLatin1String("TQELTestPlaceholder") ? new XmlPlaceholder(owner) : nullptr;
    };
    return options;
}

struct RoundTripCase {
    const char *name;
    std::function<void(RvDocument &)> build;
};

const QList<RoundTripCase> &roundTripCases()
{
    static const QList<RoundTripCase> cases = {
        {"plain text with styles",
         [](RvDocument &doc) {
             addText(doc, QStringLiteral("Обычный текст"));
             addText(doc, QStringLiteral(" и жирный"), true, 1);
             addText(doc, QStringLiteral("Второй абзац"), false, 0);
         }},
        {"exact text: tab, markup characters, blanks, characters outside the code page",
         [](RvDocument &doc) {
             addText(doc, QStringLiteral("  a\tb <c> & \"d\" 'e'  "));
             addText(doc, QStringLiteral("€ № — ≠ 😀 ĳ"), true, 1);
         }},
        {"empty paragraphs",
         [](RvDocument &doc) {
             addText(doc, QString());
             addText(doc, QStringLiteral("x"), false);
             addText(doc, QString(), false);
         }},
        {"line and page breaks, paragraph style",
         [](RvDocument &doc) {
             addText(doc, QStringLiteral("one"));
             addItem(doc, RvItemKind::Text, [](RvNewItem &i) {
                 i.text = QStringLiteral("two");
                 i.lineBreakBefore = true;
             });
             addItem(
                 doc, RvItemKind::Text,
                 [](RvNewItem &i) {
                     i.text = QStringLiteral("three");
                     i.pageBreakBefore = true;
                     i.paraNo = 1;
                 },
                 false);
         }},
        {"link tag and checkpoints",
         [](RvDocument &doc) {
             addItem(
                 doc, RvItemKind::Text,
                 [](RvNewItem &i) {
                     i.text = QStringLiteral("ссылка");
                     i.styleNo = 2;
                     i.tag = QStringLiteral("url_type=0,address=a.htm,\"title=Он сказал \"\"да\"\"\"");
                     i.checkpoint = RvCheckpoint{QStringLiteral("c1"), 7};
                 },
                 false);
             addItem(doc, RvItemKind::Text, [](RvNewItem &i) {
                 i.text = QStringLiteral("b");
                 i.checkpoint = RvCheckpoint{QString(), 0};
             });
         }},
        {"pictures with and without body",
         [](RvDocument &doc) {
             addItem(
                 doc, RvItemKind::Picture,
                 [](RvNewItem &i) {
                     i.pictureData = pngBytes();
                     i.tag = QStringLiteral("dbId=17,alt=Рисунок");
                     i.picture.displayWidth = 120;
                     i.picture.displayHeight = 40;
                     i.picture.vAlign = RvVAlign::AbsMiddle;
                     i.picture.vShift = -5;
                     i.picture.vShiftRelative = true;
                     i.picture.transparency = RvTransparency::Fixed;
                     i.picture.transparentColor = QColor(0x10, 0x20, 0x30);
                 },
                 false);
             addItem(doc, RvItemKind::HotPicture, [](RvNewItem &i) {
                 i.tag = QStringLiteral("dbId=18");
                 i.styleNo = 2;
                 i.checkpoint = RvCheckpoint{QStringLiteral("pic"), 0};
                 i.picture.transparency = RvTransparency::Automatic;
             });
         }},
        {"horizontal lines",
         [](RvDocument &doc) {
             addItem(
                 doc, RvItemKind::HorizontalLine, [](RvNewItem &) {}, false);
             addItem(
                 doc, RvItemKind::HorizontalLine,
                 [](RvNewItem &i) {
                     i.line = RvLineProps{QColor(Qt::red), 4, RvLineStyle::Dashed};
                 },
                 false);
         }},
        {"lists",
         [](RvDocument &doc) {
             addText(doc, QStringLiteral("first"));
             addText(doc, QStringLiteral("second"), false);
             addText(doc, QStringLiteral("plain"), false);
             const int end = doc.textDocument()->findBlock(0).next().position();
             doc.applyListStyle(0, end, 0, 1);
         }},
        {"tables: properties, rows, cells, spans, nested",
         [](RvDocument &doc) {
             addText(doc, QStringLiteral("before"));
             RvNewItem t = doc.newItem(RvItemKind::Table);
             t.rows = 3;
             t.columns = 3;
             t.continuesLine = false;
             t.table.Tag = QStringLiteral("class=grid,div=1");
             t.table.BorderWidth = 2;
             t.table.BorderStyle = RvTableBorderStyle::Color;
             t.table.BorderColor = Qt::green;
             t.table.CellBorderWidth = 1;
             t.table.CellHSpacing = 0;
             t.table.Color = QColor(0xee, 0xee, 0xee);
             t.table.NoSplit = true;
             t.table.HeadingRows = 1;
             t.table.BestWidth = -100;
             QTextTable *table = doc.findTable(doc.appendItem(t).id);
             table->mergeCells(0, 0, 1, 2);
             table->mergeCells(1, 2, 2, 1);
             doc.setRowProps(table, 0, RvRowProps{RvCellVAlign::Middle, QStringLiteral("head")});
             RvCellProps cell;
             cell.Color = Qt::yellow;
             cell.VAlign = RvCellVAlign::Bottom;
             cell.VisibleSides = rvsLeft | rvsTop;
             cell.BestWidth = 50;
             cell.BorderColor = Qt::blue;
             cell.Class = QStringLiteral("c");
             doc.setCellProps(table, 0, 0, cell);
             RvNewItem a = doc.newItem(RvItemKind::Text);
             a.text = QStringLiteral("A");
             doc.insertItem(table->cellAt(0, 0).firstPosition(), a);
             RvNewItem n = doc.newItem(RvItemKind::Table);
             n.rows = 1;
             n.columns = 2;
             QTextTable *inner = doc.findTable(doc.insertItem(table->cellAt(1, 1).lastPosition(), n).id);
             RvNewItem b = doc.newItem(RvItemKind::Text);
             b.text = QStringLiteral("inner");
             doc.insertItem(inner->cellAt(0, 1).firstPosition(), b);
             addText(doc, QStringLiteral("after"), false);
         }},
    };
    return cases;
}

struct Doc {
    RvDocument doc;
    Doc() { doc.setStyleSheet(sampleSheet()); }
};

TEST(RvXml, RoundTripKeepsEveryElementAndProperty)
{
    for (const RoundTripCase &c : roundTripCases()) {
        SCOPED_TRACE(c.name);
        Doc original;
        c.build(original.doc);
        const QString text = rvxmlWriteText(original.doc);
        Doc first;
        const RvXmlReadResult result = rvxmlReadText(first.doc, text);
        EXPECT_FALSE(result.partlyRead) << result.unknown.join(u',').toStdString();
        EXPECT_TRUE(result.warnings.isEmpty());
        EXPECT_EQ(first.doc.dump().toStdString(), original.doc.dump().toStdString()) << text.toStdString();
        const QString again = rvxmlWriteText(first.doc);
        EXPECT_EQ(again.toStdString(), text.toStdString());
        Doc second;
        rvxmlReadText(second.doc, again);
        EXPECT_EQ(second.doc.dump(), first.doc.dump());
        // The bytes carry the same document.
        Doc fromBytes;
        rvxmlReadBytes(fromBytes.doc, rvxmlWriteBytes(original.doc));
        EXPECT_EQ(fromBytes.doc.dump().toStdString(), original.doc.dump().toStdString());
    }
}

TEST(RvXml, BytesAreWindows1251WithReferencesForOtherCharacters)
{
    Doc d;
    addText(d.doc, QStringLiteral("Ж€😀\t"));
    const QByteArray bytes = rvxmlWriteBytes(d.doc);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?><rvxml version=\"1\">"));
    // Ж is 0xC6 and € is 0x88 in windows-1251; the emoji and TAB are references.
    EXPECT_TRUE(bytes.contains("\xC6\x88&#128512;&#9;</text>")) << bytes.toStdString();
}

TEST(RvXml, EquivalentSpellingsReadTheSame)
{
    const QString canonical = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?><rvxml version=\"1\"><document stringtags=\"1\">"
        "<p style=\"Heading\"><text style=\"Bold\" tag=\"a=1\">x &lt;y&gt;</text><br/><text style=\"Normal text\"/>"
        "</p><p style=\"Normal\"><image style=\"Normal text\">dbId=3</image></p></document></rvxml>");
    const QString variant =
        QStringLiteral("<?xml version='1.0' encoding=\"Windows-1251\" ?>\n<!-- stored -->\n<rvxml version='1'>\n"
                       "  <bullets><anything/></bullets>\n  <document stringtags='1'>\n"
                       "    <p style='Heading'>\n      <text tag='a=1' style='Bold'><![CDATA[x <y>]]></text>\n"
                       "      <br></br><text style='Normal text'></text>\n    </p>\n"
                       "    <p style='Normal'><image><![CDATA[dbId]]>=3</image></p>\n  </document>\n</rvxml>\n");
    Doc a;
    Doc b;
    EXPECT_FALSE(rvxmlReadText(a.doc, canonical).partlyRead);
    const RvXmlReadResult result = rvxmlReadText(b.doc, variant);
    EXPECT_FALSE(result.partlyRead) << result.unknown.join(u',').toStdString();
    EXPECT_EQ(b.doc.dump(), a.doc.dump());
    EXPECT_EQ(rvxmlWriteText(b.doc).toStdString(), canonical.toStdString());
    // A DOM re-serialisation of imported text declares the encoding with a capital W and a blank.
    Doc c;
    QByteArray bytes = QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>") +
                       canonical.mid(canonical.indexOf(u"<rvxml")).toLatin1();
    rvxmlReadBytes(c.doc, bytes);
    EXPECT_EQ(c.doc.dump(), a.doc.dump());
}

// What follows a table in the same paragraph element begins a paragraph of its own, with or without a
// line break between: the document reads back the same after it was written.
TEST(RvXml, ALineBreakAfterATableReadsAsTheParagraphThatFollowsIt)
{
    const QString head = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?><rvxml version=\"1\"><document stringtags=\"1\">"
        "<p><text>before</text></p><p><table rows=\"1\" cols=\"1\"><tr><td><p><text>cell</text></p></td></tr></table>");
    const QString tail = QStringLiteral("<text>after</text></p></document></rvxml>");
    Doc plain;
    rvxmlReadText(plain.doc, head + tail);
    for (const QString &between : {QStringLiteral("<br/>"), QStringLiteral("<br/><br/>")}) {
        Doc withBreak;
        rvxmlReadText(withBreak.doc, head + between + tail);
        EXPECT_EQ(withBreak.doc.dump().toStdString(), plain.doc.dump().toStdString()) << between.toStdString();
        Doc again;
        rvxmlReadText(again.doc, rvxmlWriteText(withBreak.doc));
        EXPECT_EQ(again.doc.dump().toStdString(), withBreak.doc.dump().toStdString()) << between.toStdString();
    }
}

// A text item lies in one paragraph. Characters at which the text document would start a paragraph
// or a frame, met inside one stored text item (a line feed, a carriage return as a reference, a
// paragraph separator), read as spaces: the paragraph keeps its words, and the model writes and reads
// back the same.
TEST(RvXml, ParagraphBreakingCharactersInsideATextItemReadAsSpaces)
{
    struct Case {
        const char *name;
        QString paragraph;
        QString text;
    };
    const QList<Case> cases = {
        {"line feed in a list paragraph (the fuzzer's input)", QStringLiteral("<p list=\"Numbers\"><text>\n</text></p>"),
         QStringLiteral(" ")},
        {"line feed between words", QStringLiteral("<p><text>one\ntwo</text></p>"), QStringLiteral("one two")},
        {"carriage return", QStringLiteral("<p><text>one&#13;two</text></p>"), QStringLiteral("one two")},
        {"paragraph separator", QStringLiteral("<p><text>one&#8233;two</text></p>"), QStringLiteral("one two")},
        {"frame characters", QStringLiteral("<p><text>one&#64976;two&#64977;</text></p>"), QStringLiteral("one two ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Doc d;
        rvxmlReadText(d.doc, QStringLiteral("<rvxml version=\"1\"><document>") + c.paragraph +
                                 QStringLiteral("</document></rvxml>"));
        EXPECT_EQ(d.doc.textDocument()->blockCount(), 1);
        const RvItem last = d.doc.root().lastItem();
        EXPECT_EQ(d.doc.itemText(last), c.text);
        Doc again;
        rvxmlReadText(again.doc, rvxmlWriteText(d.doc));
        EXPECT_EQ(again.doc.dump().toStdString(), d.doc.dump().toStdString());
    }
}

TEST(RvXml, PartlyReadDocumentsAreReported)
{
    struct Case {
        const char *name;
        const char *text;
        bool partly;
        QStringList unknown;
    };
    const QList<Case> cases = {
        {"version 1", "<rvxml version=\"1\"><document><p><text>a</text></p></document></rvxml>", false, {}},
        {"no version", "<rvxml><document><p><text>a</text></p></document></rvxml>", true, {}},
        {"later version", "<rvxml version=\"2\"><document><p><text>a</text></p></document></rvxml>", true, {}},
        {"unknown element",
         "<rvxml version=\"1\"><document><p><text>a</text><shape k=\"1\"/></p><extra/></document></rvxml>",
         true,
         {"shape", "extra"}},
        {"unknown attribute",
         "<rvxml version=\"1\"><document><p indent=\"3\"><text>a</text></p></document></rvxml>",
         true,
         {"p@indent"}},
        {"bad number",
         "<rvxml version=\"1\"><document><p><break width=\"wide\"/></p></document></rvxml>",
         true,
         {"break@width"}},
        {"unknown placeholder class",
         "<rvxml version=\"1\"><customdata><TOther/></customdata><document><p><text dataindex=\"0\">a</text></p>"
         "</document></rvxml>",
         true,
         {"TOther"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Doc d;
        const RvXmlReadResult result = rvxmlReadText(d.doc, QString::fromUtf8(c.text));
        EXPECT_EQ(result.partlyRead, c.partly);
        EXPECT_EQ(result.unknown, c.unknown);
        EXPECT_TRUE(d.doc.dump().contains(u"\"a\"") || QByteArray(c.name) == "bad number");
    }
}

TEST(RvXml, WarningsAndHooks)
{
    {
        SCOPED_TRACE("unknown style names map to 0");
        Doc d;
        const RvXmlReadResult r = rvxmlReadText(
            d.doc, QStringLiteral("<rvxml version=\"1\"><document><p style=\"Нет\"><text style=\"Bold\">a</text>"
                                  "<text style=\"Нет\">b</text></p></document></rvxml>"));
        EXPECT_EQ(r.warnings, QList<int>{2});
        EXPECT_FALSE(r.partlyRead);
        const QList<RvItem> items = d.doc.root().items();
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(d.doc.styleNo(items[0]), 1);
        EXPECT_EQ(d.doc.styleNo(items[1]), 0);
        EXPECT_EQ(d.doc.paraNo(items[0]), 0);
    }
    {
        SCOPED_TRACE("picture data that is no picture; a picture without body goes to the hook");
        Doc d;
        QStringList loaded;
        RvXmlReadOptions options;
        options.pictureWithoutBody = [&](RvDocument *, qint64, const QString &tag) { loaded.append(tag); };
        const RvXmlReadResult r =
            rvxmlReadText(d.doc,
                          QStringLiteral("<rvxml version=\"1\"><document><p><image data=\"!!\">dbId=1</image>"
                                         "<image data=\"aGVsbG8=\">dbId=2</image><image>dbId=3</image></p>"
                                         "</document></rvxml>"),
                          options);
        EXPECT_EQ(r.warnings, QList<int>{0});
        EXPECT_EQ(loaded, (QStringList{"dbId=1", "dbId=2", "dbId=3"}));
    }
    {
        SCOPED_TRACE("a control without hook keeps its text; with a hook the hook gets it unescaped");
        const QString text = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?><rvxml version=\"1\"><document stringtags=\"1\">"
            "<p style=\"Normal\"><control style=\"Normal text\" data=\"&lt;toc levels=&quot;2&quot;/&gt;&#10;\"/>"
            "</p></document></rvxml>");
        Doc d;
        const RvXmlReadResult r = rvxmlReadText(d.doc, text);
        EXPECT_EQ(r.warnings, QList<int>{1});
        EXPECT_EQ(rvxmlWriteText(d.doc), text);
        Doc h;
        LoggingControl control;
        QString got;
        RvXmlReadOptions options;
        options.createControl = [&](const QString &data) -> IRvHostedControl * {
            got = data;
            return &control;
        };
        EXPECT_TRUE(rvxmlReadText(h.doc, text, options).warnings.isEmpty());
        EXPECT_EQ(got, QStringLiteral("<toc levels=\"2\"/>\n"));
        RvXmlWriteOptions write;
        write.controlData = [&](IRvHostedControl *c) { return c == &control ? got : QString(); };
        EXPECT_EQ(rvxmlWriteText(h.doc, write), text);
    }
    {
        SCOPED_TRACE("unknown style properties");
        RvStyleSheet sheet;
        const RvXmlReadResult r = rvxmlReadStyles(
            sheet, QStringLiteral("<rvxml version=\"1\"><style><textstyles><textstyle name=\"A\" glow=\"1\"/>"
                                  "</textstyles></style></rvxml>"));
        EXPECT_EQ(r.warnings, QList<int>{7});
        EXPECT_EQ(r.unknown, QStringList{"textstyle@glow"});
        EXPECT_EQ(sheet.TextStyles.value(0).StyleName, QStringLiteral("A"));
    }
}

TEST(RvXml, StyleSheetRoundTrip)
{
    RvStyleSheet sheet = sampleSheet();
    sheet.DefUnicodeStyle = 1;
    RvTextStyle &t = sheet.TextStyles[1];
    t.CSSName = QStringLiteral("b");
    t.ShortCut = (Qt::CTRL | Qt::SHIFT | Qt::Key_B).toCombined();
    t.SpecialSize = 1.25;
    t.SpecialUM = fsEm;
    t.StyleEx = rvfsAllCaps;
    t.HoverColor = Qt::red;
    t.NameInherit = true;
    t.SizeInherit = true;
    t.Unicode = false;
    t.CharScale = 90;
    RvParaStyle &p = sheet.ParaStyles[1];
    p.Alignment = RvAlignment::Justify;
    p.Border.Style = RvBorderStyle::Double;
    p.Border.VisibleBorders = rvsTop | rvsBottom;
    p.Border.BorderOffsets = QMargins(1, 2, 3, 4);
    p.Background.Color = QColor(0xff, 0xff, 0xe0);
    p.Background.BorderOffsets = QMargins(2, 2, 2, 2);
    RvListLevel &l = sheet.ListStyles[0].Levels[0];
    l.Picture = pngBytes();
    l.Font = QFont(QStringLiteral("Arial"), 14);
    l.MarkerAlignment = RvMarkerAlignment::Right;
    l.FormatStringW = QStringLiteral("%0:s—");
    l.FontColor = QColor(0x80, 0, 0);
    sheet.ListStyles[0].OneLevelPreview = true;
    const QString text = rvxmlWriteStyles(sheet);
    EXPECT_TRUE(text.contains(u"shortcut=\"Ctrl+Shift+B\"")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"fontcolor=")) << text.toStdString();
    RvStyleSheet back;
    const RvXmlReadResult r = rvxmlReadStyles(back, text);
    EXPECT_FALSE(r.partlyRead) << r.unknown.join(u',').toStdString();
    EXPECT_TRUE(back == sheet);
    EXPECT_EQ(rvxmlWriteStyles(back), text);
}

TEST(RvXml, ClipboardSelectionCarriesStylesAndReplaceModeUsesThem)
{
    Doc d;
    addText(d.doc, QStringLiteral("one"));
    addText(d.doc, QStringLiteral("two"), false, 2);
    const int second = d.doc.textDocument()->findBlock(0).next().position();
    RvXmlWriteOptions write;
    write.withStyles = true;
    const QString clip = rvxmlWriteRange(d.doc, second, d.doc.textDocument()->characterCount(), write);
    EXPECT_TRUE(clip.contains(u"<style>") || clip.contains(u"<style "));
    EXPECT_FALSE(clip.contains(u">one<"));

    RvDocument target; // the default sheet: no "Link" style
    RvXmlReadOptions map;
    EXPECT_EQ(rvxmlReadText(target, clip, map).warnings, QList<int>{2});
    EXPECT_EQ(target.styleSheet().TextStyles.size(), 1);
    RvXmlReadOptions replace;
    replace.styleMode = RvStyleLoadMode::Replace;
    EXPECT_TRUE(rvxmlReadText(target, clip, replace).warnings.isEmpty());
    EXPECT_TRUE(target.styleSheet() == d.doc.styleSheet());
    EXPECT_EQ(target.styleNo(target.root().items().at(0)), 2);
}

TEST(RvXml, PlaceholdersAndDataIndex)
{
    Doc d;
    XmlPlaceholder empty;
    XmlPlaceholder full;
    full.attrId = 12;
    full.caption = QStringLiteral("Автор & <соавтор>\t");
    d.doc.placeholders() = {&empty, &full};
    addItem(
        d.doc, RvItemKind::Text,
        [&](RvNewItem &i) {
            i.text = QStringLiteral("Иванов");
            i.owner = &full;
        },
        false);
    const QString text = rvxmlWriteText(d.doc);
    EXPECT_TRUE(text.contains(u"<customdata><TQELTestPlaceholder AttrId=\"12\" "
                              u"Caption=\"Автор &amp;amp; &amp;lt;соавтор&amp;gt;&amp;#9;\"/></customdata>"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"dataindex=\"0\""));

    Doc back;
    QObject keep;
    back.doc.placeholders().append(&keep); // an entry from before: base is 1
    const RvXmlReadResult r = rvxmlReadText(back.doc, text, placeholderOptions());
    EXPECT_FALSE(r.partlyRead);
    ASSERT_EQ(back.doc.placeholders().size(), 2);
    auto *read = dynamic_cast<XmlPlaceholder *>(back.doc.placeholders().at(1));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->parent(), &back.doc);
    EXPECT_EQ(read->attrId, 12);
    EXPECT_EQ(read->caption, full.caption);
    EXPECT_EQ(read->attached, 1);
    EXPECT_EQ(back.doc.owner(back.doc.root().items().at(0)), read);

    // A position outside the list leaves the item without owner.
    Doc outside;
    rvxmlReadText(outside.doc,
                  QStringLiteral("<rvxml version=\"1\"><document><p><text dataindex=\"3\">x</text></p></document>"
                                 "</rvxml>"),
                  placeholderOptions());
    EXPECT_EQ(outside.doc.owner(outside.doc.root().items().at(0)), nullptr);
}

TEST(RvXml, MalformedInputRaisesAndLeavesTheModel)
{
    const QList<QPair<const char *, QString>> cases = {
        {"unclosed", QStringLiteral("<rvxml version=\"1\"><document><p><text>a</p></document></rvxml>")},
        {"doctype", QStringLiteral("<!DOCTYPE rvxml [<!ENTITY e \"x\">]><rvxml version=\"1\"/>")},
        {"other root", QStringLiteral("<html/>")},
        {"empty", QString()},
        {"truncated", QStringLiteral("<rvxml version=\"1\"><document><p><text>a</text>")},
        {"undefined entity",
         QStringLiteral("<rvxml version=\"1\"><document><p><text>&e;</text></p></document></rvxml>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        Doc d;
        addText(d.doc, QStringLiteral("kept"));
        const QString before = d.doc.dump();
        try {
            rvxmlReadText(d.doc, c.second);
            ADD_FAILURE() << "no error";
        } catch (const ERvXmlError &e) {
            EXPECT_GE(e.line(), 1);
            EXPECT_TRUE(e.message().contains(u"строка")) << e.message().toStdString();
        }
        EXPECT_EQ(d.doc.dump(), before);
    }
}

TEST(RvXml, FragmentInsertedAtTheCaret)
{
    Doc source;
    addText(source.doc, QStringLiteral("AB"));
    addText(source.doc, QStringLiteral("CD"), false);
    const QString fragment = rvxmlWriteText(source.doc);

    Doc d;
    addText(d.doc, QStringLiteral("xy"));
    rvxmlInsertText(d.doc, 1, fragment);
    EXPECT_EQ(d.doc.textDocument()->toPlainText(), QStringLiteral("xAB\nCDy"));
}

} // namespace
