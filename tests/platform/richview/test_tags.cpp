// Item tags of rich text: the tag helpers of both tag kinds, the table lookups, the anchor attributes
// written to HTML (with an attempt to add attributes through a tag), the checkpoint list over nested
// tables, the load warning texts and the storage settings.

#include "richviewfixture.h"

#include "platform/richview/rvtags.h"
#include "platform/richview/rvxmlsettings.h"
#include "platform/richview/tqelcheckpointdata.h"

#include <QTextTable>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace rvtest;

// Each lookup maps a position to a fixed text, and the other tests pass these positions as their
// index arguments: link index 1 is "address", 3 "target", 4 "title" and 6 "noindex"; item index 0
// is "dbId", 6 "alt" and 9 "div".
TEST(RichViewTags, TableLookups)
{
    const QStringList linkKeys = {"url_type", "address", "subject", "target", "title", "class", "noindex"};
    for (int i = 0; i < linkKeys.size(); ++i)
        EXPECT_EQ(LinkTagKey(i), linkKeys.at(i));
    const QStringList itemKeys = {"dbId",          "align", "left-margin", "right-margin", "top-margin",
                                  "bottom-margin", "alt",   "height",      "class",        "div"};
    for (int i = 0; i < itemKeys.size(); ++i)
        EXPECT_EQ(ItemTagKey(i), itemKeys.at(i));
    // Target index 0 yields an empty attribute, which is the value BuildLinkAttributes leaves out
    // (its last loop checks that target=0 writes nothing). Indexes 1 to 4 name the four frame
    // targets.
    const QStringList attributes = {"", "target=\"_self\"", "target=\"_top\"", "target=\"_blank\"",
                                    "target=\"_parent\""};
    const QStringList captions = {"Страница по умолчанию (ничего)", "Та же рамка", "Страница целиком", "Новое окно",
                                  "Родительская рамка"};
    // Only indexes 0 to 4 are checked, which are the five entries both target tables are expected
    // to hold.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(LinkTargetAttribute(i), attributes.at(i));
        EXPECT_EQ(LinkTargetCaption(i), captions.at(i));
    }
}

// Tags such as "page.htm" or "my page.htm" are bare addresses: index 1 returns the whole text and
// every other key is empty, even when the text holds "url_type=" after a question mark. Structured
// tags are comma-separated key=value items. An item wrapped in double quotes may hold commas and
// blanks, keys match in any letter case, and a value keeps any further equals signs. A quote left
// open runs to the end of the text, and a doubled quote inside a quoted item reads as one quote.
// Item tags have no bare rule.
TEST(RichViewTags, GetReadsBothTagKindsAndTheBareAddress)
{
    struct Case { const char *name; bool link; const char *tag; int index; const char *expected; };
    const Case cases[] = {
        {"bare address is the address", true, "page.htm", 1, "page.htm"},
        {"bare address has no url_type", true, "page.htm", 0, ""},
        {"bare address has no title", true, "page.htm", 4, ""},
        {"bare address naming url_type", true, "page.htm?url_type=1", 1, "page.htm?url_type=1"},
        {"bare address naming url_type, type", true, "page.htm?url_type=1", 0, ""},
        {"bare address with a blank", true, "my page.htm", 1, "my page.htm"},
        {"empty link tag", true, "", 1, ""},
        {"structured address", true, "url_type=0,address=a.htm,target=3", 1, "a.htm"},
        {"structured target", true, "url_type=0,address=a.htm,target=3", 3, "3"},
        {"structured missing key", true, "url_type=0,address=a.htm,target=3", 4, ""},
        {"quoted value with comma", true, "url_type=2,\"address=a b@x.ru\",\"subject=Hi, there\"", 2, "Hi, there"},
        {"address holding equals signs", true, "url_type=0,address=a.htm?x=1&y=2", 1, "a.htm?x=1&y=2"},
        {"keys in other letter case", true, "URL_TYPE=1,Address=top", 1, "top"},
        {"unclosed quote read as far as it goes", true, "url_type=0,address=a.htm,\"title=Ho, me", 4, "Ho, me"},
        {"item tag picture id", false, "dbId=12,\"alt=a, b\",class=pic", 0, "12"},
        {"item tag quoted alt", false, "dbId=12,\"alt=a, b\",class=pic", 6, "a, b"},
        {"item tag missing key", false, "dbId=12,\"alt=a, b\",class=pic", 9, ""},
        {"item tag has no bare rule", false, "page.htm", 0, ""},
        {"item tag of invalid text", false, "dbId=5,\"alt=x\"\"", 6, "x\""},
    };
    // Each case runs through the getter of its kind, and the case name goes into the failure
    // message so that a failing row can be found.
    for (const Case &c : cases) {
        const QString tag = QString::fromUtf8(c.tag);
        const QString value = c.link ? GetLinkTagValue(tag, c.index) : GetTagValue(tag, c.index);
        EXPECT_EQ(value, QString::fromUtf8(c.expected)) << c.name;
    }
}

// Setting a value replaces the key where it stands or appends it at the end. An empty value
// deletes the key and keeps the others in order, deleting an absent key changes nothing, and an
// empty value on an empty tag gives an empty tag. A value with blanks makes the setter quote the
// whole key=value item, and a replaced key is written in the table's spelling, so "DBID" becomes
// "dbId".
TEST(RichViewTags, SetAppendsReplacesAndDeletesInOrder)
{
    struct Case { const char *name; bool link; const char *tag; int index; const char *value; const char *expected; };
    const Case cases[] = {
        {"empty value on an empty tag", true, "", 6, "", ""},
        {"noindex on an empty tag", true, "", 6, "!", "noindex=!"},
        {"append at the end", true, "url_type=0,address=a.htm", 5, "ext", "url_type=0,address=a.htm,class=ext"},
        {"replace in place", true, "url_type=0,address=a.htm,target=3", 3, "1", "url_type=0,address=a.htm,target=1"},
        {"delete keeps the order", true, "url_type=0,address=a.htm,target=3,class=x", 1, "",
         "url_type=0,target=3,class=x"},
        {"delete a missing key", true, "url_type=0", 4, "", "url_type=0"},
        {"value with blanks is quoted", true, "url_type=0", 4, "My page", "url_type=0,\"title=My page\""},
        {"item tag delete", false, "dbId=7,alt=x", 0, "", "alt=x"},
        {"item tag append", false, "", 9, "1", "div=1"},
        {"item tag replace keeps the key's spelling", false, "DBID=1,alt=x", 0, "2", "dbId=2,alt=x"},
    };
    // Link cases use the link setter and item cases the plain setter, mirroring the getter test.
    for (const Case &c : cases) {
        const QString tag = QString::fromUtf8(c.tag);
        const QString value = QString::fromUtf8(c.value);
        const QString result = c.link ? SetLinkTagValue(tag, c.index, value) : SetTagValue(tag, c.index, value);
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.name;
    }
}

// Each value holds a character the tag syntax gives meaning to (blank, comma, quote, equals sign,
// line break) or has a leading or trailing blank. A value survives only if the setter quotes or
// escapes it and the getter undoes that exactly.
TEST(RichViewTags, AwkwardValuesRoundTripThroughEveryKey)
{
    const QStringList values = {"a b", "a,b", "say \"hi\"", "\"", ",", " lead", "trail ", "x=y", "Привет, мир",
                                "line\nbreak"};
    // url_type is set first so that the tag is structured from the start, and the second check in
    // the loop shows that no later set disturbs it.
    QString link = SetLinkTagValue(QString(), 0, "0");
    QString item;
    for (int i = 0; i < values.size(); ++i) {
        // 1 + i % 6 cycles through keys 1 to 6: i = 0 sets the address, i = 5 sets noindex, and i
        // = 6 sets the address again, so keys 1 to 4 are overwritten once. Each value is therefore
        // read back right after it is set.
        link = SetLinkTagValue(link, 1 + i % 6, values.at(i));
        EXPECT_EQ(GetLinkTagValue(link, 1 + i % 6), values.at(i)) << link.toStdString();
        EXPECT_EQ(GetLinkTagValue(link, 0), "0") << "other keys untouched: " << link.toStdString();
        // The ten values fill the ten item keys one each, for i = 0 to 9. All of them are read
        // back after the loop, which shows that later sets leave earlier quoted values as they
        // were.
        item = SetTagValue(item, i, values.at(i));
    }
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(GetTagValue(item, i), values.at(i)) << item.toStdString();
}

namespace {

// The attributes of an anchor written as <a href=...>, as an XML reader sees them.
QList<QPair<QString, QString>> tagsAnchorAttributes(const QString &attributes)
{
    // The built text is placed after "href=" in a self-closed element, just as it would follow
    // href in written HTML. A quote or bracket that escaped its value would either break the parse
    // or surface as an extra attribute.
    QXmlStreamReader reader(QStringLiteral("<a href=") + attributes + QStringLiteral("/>"));
    QList<QPair<QString, QString>> out;
    // Attributes of every start element are gathered in document order; only the one element is
    // expected.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            for (const QXmlStreamAttribute &a : reader.attributes())
                out.append({a.name().toString(), a.value().toString()});
        }
    }
    // A parse error fails the calling test, but the attributes read so far are still returned for
    // the comparison.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " in " << attributes.toStdString();
    return out;
}

} // namespace

// The result begins with the quoted href value, followed by target, class and title in that order,
// whatever the order in the tag. url_type 1 puts "#" before the address. url_type 2 writes
// "mailto:" with the address's blanks as %20, adds "?subject=" and drops the target. A url_type
// that is no number counts as 0, and an unknown one writes no href, which leaves a leading blank
// before the target. A target that is no number or lies outside 0 to 4 is left out, as is noindex.
// The characters &, quote and angle brackets become entities.
TEST(RichViewTags, BuildLinkAttributes)
{
    struct Case { const char *name; const char *tag; const char *expected; };
    const Case cases[] = {
        {"empty tag", "", ""},
        {"bare address", "page.htm", "\"page.htm\""},
        {"bare address naming url_type", "page.htm?url_type=1", "\"page.htm?url_type=1\""},
        {"address with target and class", "url_type=0,address=page.htm,target=3,class=ext",
         "\"page.htm\" target=\"_blank\" class=\"ext\""},
        {"class before title", "url_type=0,title=Home,address=a.htm,class=c", "\"a.htm\" class=\"c\" title=\"Home\""},
        {"title with blanks", "url_type=0,address=a.htm,\"title=Home page\"", "\"a.htm\" title=\"Home page\""},
        {"top of the document", "url_type=1,address=_top", "\"#_top\""},
        {"checkpoint with target", "url_type=1,address=part2,target=2", "\"#part2\" target=\"_top\""},
        {"e-mail: blanks, subject, no target", "url_type=2,\"address=my box@x.ru\",\"subject=Hi there\",target=3",
         "\"mailto:my%20box@x.ru?subject=Hi there\""},
        {"url_type that is no number reads as 0", "url_type=x,address=a.htm", "\"a.htm\""},
        {"unknown url_type writes no address", "url_type=7,address=a.htm,target=1", " target=\"_self\""},
        {"target that is no number", "url_type=0,address=a.htm,target=zz", "\"a.htm\""},
        {"target outside the table", "url_type=0,address=a.htm,target=9", "\"a.htm\""},
        {"noindex is left out", "url_type=0,address=a.htm,noindex=!", "\"a.htm\""},
        {"ampersand in the address", "url_type=0,address=a.htm?x=1&y=2", "\"a.htm?x=1&amp;y=2\""},
        {"markup in a bare address", "a\"b<c>.htm", "\"a&quot;b&lt;c&gt;.htm\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BuildLinkAttributes(QString::fromUtf8(c.tag)), QString::fromUtf8(c.expected)) << c.name;

    // Target 0 adds nothing, and targets 1 to 4 append the table's attribute after one blank;
    // target 3, for instance, gives "\"a.htm\" target=\"_blank\"".
    for (int target = 0; target <= 4; ++target) {
        const QString tag = QStringLiteral("url_type=0,address=a.htm,target=%1").arg(target);
        const QString expected = target == 0 ? QStringLiteral("\"a.htm\"") : "\"a.htm\" " + LinkTargetAttribute(target);
        EXPECT_EQ(BuildLinkAttributes(tag), expected) << target;
    }
}

// The shared text closes a quote and then reads like another attribute. Each value must come back
// whole as the single attribute it was set for, which holds only if every quote inside a value is
// escaped.
TEST(RichViewTags, TagTextCannotAddAttributesToAnAnchor)
{
    const QString attack = QStringLiteral("x\" onmouseover=\"alert(1)");
    // Indexes follow the link key table: 0 url_type, 1 address, 3 target, 5 class, 4 title. Class
    // is set before title yet is expected first, because the builder orders the attributes itself.
    QString tag = SetLinkTagValue(QString(), 0, "0");
    tag = SetLinkTagValue(tag, 1, "a.htm?q=<b>&\"" + attack);
    tag = SetLinkTagValue(tag, 3, "3");
    tag = SetLinkTagValue(tag, 5, attack);
    tag = SetLinkTagValue(tag, 4, attack);
    const QList<QPair<QString, QString>> expected = {
        {"href", "a.htm?q=<b>&\"" + attack}, {"target", "_blank"}, {"class", attack}, {"title", attack}};
    EXPECT_EQ(tagsAnchorAttributes(BuildLinkAttributes(tag)), expected);

    // In this mail link both the subject and the title carry the shared text. The address has no
    // blanks, so the href is "mailto:" plus the address and the raw subject, as the XML reader
    // returns it unescaped.
    const QString mail = SetLinkTagValue(SetLinkTagValue("url_type=2,address=a@b.ru", 2, attack), 4, attack);
    const QList<QPair<QString, QString>> mailExpected = {{"href", "mailto:a@b.ru?subject=" + attack},
                                                         {"title", attack}};
    EXPECT_EQ(tagsAnchorAttributes(BuildLinkAttributes(mail)), mailExpected);

    // Text that is no key=value list is a bare address, so all of it ends up in href and nothing
    // else is written.
    const QList<QPair<QString, QString>> bareExpected = {{"href", attack}};
    EXPECT_EQ(tagsAnchorAttributes(BuildLinkAttributes(attack)), bareExpected);
}

TEST(RichViewTags, StyleAliasAndWarningTexts)
{
    // The alias property name is matched exactly: another letter case, a trailing blank, a prefix
    // and an empty name are all rejected.
    EXPECT_TRUE(IsStyleAliasProperty("RVF_STYLE_ALIAS"));
    for (const char *other : {"rvf_style_alias", "RVF_STYLE_ALIAS ", "RVF_STYLE", ""})
        EXPECT_FALSE(IsStyleAliasProperty(QString::fromUtf8(other))) << other;

    const QStringList texts = {"Неизвестный формат рисунка", "Неизвестный элемент управления", "Неизвестный стиль",
                               "Неверный индекс картинки",   "Конвертация в Unicode",          "Конвертация из unicode",
                               "Неверный рисунок",           "Неизвестные свойства стиля"};
    // Warning kinds 0 to 7 each have a text, while -1 and 8, just outside that range, give an
    // empty string.
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(RVXMLWarningText(i), texts.at(i));
    EXPECT_EQ(RVXMLWarningText(-1), QString());
    EXPECT_EQ(RVXMLWarningText(8), QString());
}

// Only StyleLoadMode is taken from the argument. Every other field ends at a fixed value: the
// element names and encoding, four flags true and the rest false, an invalid break colour, width
// 1, paragraph and style 0, and baseline alignment.
TEST(RichViewTags, StorageSettingsAreSetTheOneWay)
{
    for (const RvStyleLoadMode mode : {RvStyleLoadMode::Map, RvStyleLoadMode::Replace}) {
        // Start from the opposite of every setting, so that each one must be set.
        RvXmlSettings s;
        s.RootElement = s.DocumentElement = s.Encoding = QStringLiteral("x");
        s.SaveStyles = s.SaveBackground = s.SavePrint = s.SaveImgToFiles = true;
        s.SaveSelectionBackground = s.SaveSelectionPrint = s.SaveSelectionImgToFiles = true;
        s.LoadBackground = s.LoadPrint = s.InsertBackground = s.InsertPrint = s.WantTabs = true;
        s.SaveSelectionStyles = s.SaveStyleNames = s.UseStyleNames = s.LoadTagMode = false;
        // The start mode is the opposite of the one passed, so the check after the call shows that
        // the mode follows the argument and is not a fixed value.
        s.StyleLoadMode = mode == RvStyleLoadMode::Map ? RvStyleLoadMode::Replace : RvStyleLoadMode::Map;
        s.Defaults.DefaultBreakColor = Qt::red;
        s.Defaults.DefaultBreakWidth = 5;
        s.Defaults.DefaultParaNo = s.Defaults.DefaultStyleNo = 3;
        s.Defaults.DefaultVAlign = RvVAlign::AbsTop;

        RVXMLDocumentSettings(s, mode);
        EXPECT_EQ(s.RootElement, "rvxml");
        EXPECT_EQ(s.DocumentElement, "document");
        EXPECT_EQ(s.Encoding, "windows-1251");
        EXPECT_FALSE(s.SaveStyles || s.SaveBackground || s.SavePrint || s.SaveImgToFiles);
        EXPECT_FALSE(s.SaveSelectionBackground || s.SaveSelectionPrint || s.SaveSelectionImgToFiles);
        EXPECT_FALSE(s.LoadBackground || s.LoadPrint || s.InsertBackground || s.InsertPrint || s.WantTabs);
        EXPECT_TRUE(s.SaveSelectionStyles && s.SaveStyleNames && s.UseStyleNames && s.LoadTagMode);
        EXPECT_EQ(s.StyleLoadMode, mode);
        EXPECT_FALSE(s.Defaults.DefaultBreakColor.isValid());
        EXPECT_EQ(s.Defaults.DefaultBreakWidth, 1);
        EXPECT_EQ(s.Defaults.DefaultParaNo, 0);
        EXPECT_EQ(s.Defaults.DefaultStyleNo, 0);
        EXPECT_EQ(s.Defaults.DefaultVAlign, RvVAlign::Baseline);
    }
}

namespace {

// Checkpoints "before" and "after" in the document around a 3 x 3 table whose first row's first two
// cells are merged; in the merged cell, in cell 2,2, and in cell 1,1 before and after a nested 2 x 2
// table whose second row is one merged cell; in both existing cells of the nested table.
struct TagsCheckpointFixture {
    RvDocument doc;
    QTextTable *outer = nullptr;
    QTextTable *inner = nullptr;

    // Each checkpoint is named after its item's text and carries that text's length as its tag,
    // which the listing test compares with the name; "o11 after", for instance, gets tag 9.
    RvItem put(int position, const QString &text, bool continues = false)
    {
        RvNewItem item = doc.newItem(RvItemKind::Text);
        item.text = text;
        item.continuesLine = continues;
        item.checkpoint = RvCheckpoint{text, int(text.size())};
        return doc.insertItem(position, item);
    }

    TagsCheckpointFixture()
    {
        RvNewItem before = doc.newItem(RvItemKind::Text);
        before.text = QStringLiteral("before");
        before.checkpoint = RvCheckpoint{QStringLiteral("before"), 6};
        doc.appendItem(before);
        // This item between "before" and the table has no listed checkpoint, so the listing must
        // skip it.
        addText(doc, QStringLiteral("plain"));
        RvNewItem t = doc.newItem(RvItemKind::Table);
        t.rows = 3;
        t.columns = 3;
        outer = doc.findTable(doc.appendItem(t).id);
        // mergeCells takes row, column, rows and columns, so cell 0,0 absorbs cell 0,1 and row 0
        // keeps two cells.
        outer->mergeCells(0, 0, 1, 2);
        // Cells are filled out of document order (2,2, then 1,1, then 0,0), so the listing must
        // order entries by position and not by insertion.
        put(outer->cellAt(2, 2).firstPosition(), QStringLiteral("o22"));
        put(outer->cellAt(1, 1).firstPosition(), QStringLiteral("o11"));
        put(outer->cellAt(0, 0).firstPosition(), QStringLiteral("o00"));
        RvNewItem n = doc.newItem(RvItemKind::Table);
        n.rows = 2;
        n.columns = 2;
        // The nested table goes at the end of cell 1,1, after "o11", which was placed at the
        // cell's start.
        inner = doc.findTable(doc.insertItem(outer->cellAt(1, 1).lastPosition(), n).id);
        // The inner table's second row becomes one cell; of the three remaining cells, 0,0 stays
        // without a checkpoint.
        inner->mergeCells(1, 0, 1, 2);
        put(inner->cellAt(1, 0).firstPosition(), QStringLiteral("i10"));
        put(inner->cellAt(0, 1).firstPosition(), QStringLiteral("i01"));
        // The cell's last position now lies after the nested table, so "o11 after" follows it.
        put(outer->cellAt(1, 1).lastPosition(), QStringLiteral("o11 after"));
        RvNewItem after = doc.newItem(RvItemKind::Text);
        after.text = QStringLiteral("after");
        after.checkpoint = RvCheckpoint{QStringLiteral("after"), 5};
        doc.appendItem(after);
    }
};

} // namespace

// ListCheckpoints walks the given data item by item, descending into table cells and nested
// tables, and appends one line per checkpoint. Each line's Data records the name, the tag, the
// cell or root data holding the item, and the item itself.
TEST(RichViewTags, CheckpointsAreListedInDocumentOrderPointingAtTheirCells)
{
    TagsCheckpointFixture f;
    const RvData root = f.doc.root();
    const auto cell = [&](QTextTable *table, int row, int column) { return RvData::cell(&f.doc, table, row, column); };
    const QList<QPair<QString, RvData>> expected = {
        {"before", root},
        {"o00", cell(f.outer, 0, 0)},
        {"o11", cell(f.outer, 1, 1)},
        {"i01", cell(f.inner, 0, 1)},
        {"i10", cell(f.inner, 1, 0)},
        {"o11 after", cell(f.outer, 1, 1)},
        {"o22", cell(f.outer, 2, 2)},
        {"after", root},
    };

    QList<TQELCheckPointLine> lines;
    // This line is already in the list and has no Data; it shows that the call appends to the list
    // instead of clearing it.
    lines.append({QStringLiteral("kept"), nullptr});
    ListCheckpoints(root, lines);
    // Asserting the count first keeps the indexed reads below in range, and the document dump
    // helps when reading a failure.
    ASSERT_EQ(lines.size(), expected.size() + 1) << f.doc.dump().toStdString();
    EXPECT_EQ(lines.first().Name, "kept") << "the list is appended to";
    // Entry i of the expectation sits at position i + 1, after the kept line.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const TQELCheckPointLine &line = lines.at(i + 1);
        ASSERT_TRUE(line.Data);
        EXPECT_EQ(line.Name, expected.at(i).first);
        EXPECT_EQ(line.Data->Name, expected.at(i).first);
        EXPECT_EQ(line.Data->Tag, expected.at(i).first.size());
        EXPECT_TRUE(line.Data->RVData == expected.at(i).second) << line.Name.toStdString();
        EXPECT_EQ(f.doc.itemText(line.Data->Item), expected.at(i).first) << "the entry points at its item";
        // The data stored in the line and the data that owns the item must agree.
        EXPECT_TRUE(f.doc.dataOf(line.Data->Item) == line.Data->RVData) << line.Name.toStdString();
    }
    // The list must be empty again before the next call, so that the names gathered below are
    // exactly those of the cell.
    FreeCheckpointList(lines);
    EXPECT_TRUE(lines.isEmpty());

    // Listing one cell lists what it holds, nested tables included.
    ListCheckpoints(cell(f.outer, 1, 1), lines);
    QStringList names;
    for (const TQELCheckPointLine &line : lines)
        names.append(line.Name);
    // The order is the outer cell's start, then the nested table's cells row by row, then the item
    // after the nested table.
    EXPECT_EQ(names, QStringList({"o11", "i01", "i10", "o11 after"}));
    FreeCheckpointList(lines);
}
