// RTF reading and writing of rich text: round trips, hostile input, hand-made RTF and the clipboard.

#include "rvsampledocument.h"

#include "platform/richview/rvdata.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvrtf.h"
#include "platform/richview/rvsymbolfont.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace rvtest;

namespace {

RvStyleSheet rtfSheet()
{
    RvStyleSheet sheet = sampleSheet();
    RvTextStyle fancy;
    fancy.StyleName = QStringLiteral("Fancy");
    fancy.FontName = QStringLiteral("Courier New");
    fancy.SpecialSize = 14;
    fancy.Style = rvfsItalic | rvfsUnderline;
    fancy.Color = QColor(0x80, 0x10, 0x20);
    sheet.TextStyles.append(fancy);
    RvParaStyle centered;
    centered.StyleName = QStringLiteral("Centered");
    centered.Alignment = RvAlignment::Center;
    sheet.ParaStyles.append(centered);
    RvTextStyle symbol;
    symbol.StyleName = QStringLiteral("Symbol");
    symbol.FontName = QStringLiteral("Symbol");
    symbol.SpecialSize = 12;
    sheet.TextStyles.append(symbol);
    RvListStyle bullets;
    bullets.StyleName = QStringLiteral("Bullets");
    bullets.Levels = {RvListLevel(), RvListLevel()};
    bullets.Levels[1].FormatString = QStringLiteral("o");
    bullets.Levels[1].LeftIndent = 48;
    sheet.ListStyles.append(bullets);
    return sheet;
}

RvItem appendRtfItem(RvDocument &doc, RvNewItem item, bool continues)
{
    item.continuesLine = continues;
    return doc.appendItem(item);
}

RvItem appendText(RvDocument &doc, const QString &text, bool continues, int styleNo = 0, int paraNo = 0)
{
    RvNewItem item = doc.newItem(RvItemKind::Text);
    item.text = text;
    item.styleNo = styleNo;
    item.paraNo = paraNo;
    return appendRtfItem(doc, item, continues);
}

QString readBack(const QByteArray &rtf, QString *error = nullptr)
{
    RvDocument doc;
    doc.setStyleSheet(rtfSheet());
    RvRtfReader reader;
    const int end = reader.read(doc, 0, rtf);
    if (error)
        *error = reader.error();
    return end < 0 ? QStringLiteral("<failed>") : doc.dump();
}

} // namespace

TEST(RvRtf, WrittenDocumentsReadBackToTheSameDump)
{
    struct Case {
        const char *name;
        std::function<void(RvDocument &)> build;
    };
    const QList<Case> cases = {
        {"styles and Cyrillic",
         [](RvDocument &d) {
             appendText(d, QStringLiteral("Привет, {мир} \\ ёж"), true);
             appendText(d, QStringLiteral(" жирный"), true, 1);
             appendText(d, QStringLiteral("наклонный"), true, 3);
         }},
        {"paragraph styles and a line break",
         [](RvDocument &d) {
             appendText(d, QStringLiteral("first"), true, 0, 1);
             appendText(d, QStringLiteral("centered"), false, 0, 2);
             RvNewItem item = d.newItem(RvItemKind::Text);
             item.text = QStringLiteral("next line");
             item.paraNo = 2;
             item.lineBreakBefore = true;
             appendRtfItem(d, item, true);
             appendText(d, QString(), false);
             appendText(d, QStringLiteral("after empty"), false);
         }},
        {"link and checkpoint",
         [](RvDocument &d) {
             appendText(d, QStringLiteral("see "), true);
             RvNewItem link = d.newItem(RvItemKind::Text);
             link.text = QStringLiteral("site");
             link.styleNo = 2;
             link.tag = QStringLiteral("https://example.org/a?b=1");
             appendRtfItem(d, link, true);
             RvNewItem mark = d.newItem(RvItemKind::Text);
             mark.text = QStringLiteral("marked");
             mark.checkpoint = RvCheckpoint{QStringLiteral("Закладка")};
             appendRtfItem(d, mark, false);
         }},
        {"picture and page break",
         [](RvDocument &d) {
             appendText(d, QStringLiteral("before"), true);
             RvNewItem picture = d.newItem(RvItemKind::Picture);
             picture.pictureData = discPicture(12);
             appendRtfItem(d, picture, true);
             RvNewItem broken = d.newItem(RvItemKind::Text);
             broken.text = QStringLiteral("new page");
             broken.pageBreakBefore = true;
             appendRtfItem(d, broken, false);
         }},
        {"table",
         [](RvDocument &d) {
             appendText(d, QStringLiteral("above"), true);
             RvNewItem table = d.newItem(RvItemKind::Table);
             table.rows = 2;
             table.columns = 2;
             const RvItem t = appendRtfItem(d, table, false);
             QTextTable *qt = d.findTable(t.id);
             int n = 0;
             for (int r = 0; r < 2; ++r)
                 for (int c = 0; c < 2; ++c) {
                     RvNewItem cell = d.newItem(RvItemKind::Text);
                     cell.text = QStringLiteral("ячейка %1").arg(++n);
                     cell.continuesLine = true;
                     d.insertItem(qt->cellAt(r, c).firstPosition(), cell);
                 }
             // Cell borders, colours, vertical alignment and a column width.
             RvTableProps props = rvtable::tableProps(qt);
             props.CellBorderWidth = 1;
             d.setTableProps(qt, props);
             RvCellProps first;
             first.BestWidth = 120;
             first.Color = QColor(255, 240, 200);
             first.VAlign = RvCellVAlign::Middle;
             d.setCellProps(qt, 0, 0, first);
             RvCellProps sides;
             sides.VisibleSides = rvsLeft | rvsTop;
             sides.VAlign = RvCellVAlign::Bottom;
             d.setCellProps(qt, 1, 1, sides);
             appendText(d, QStringLiteral("below"), false);
         }},
        {"a list of two levels and a bullet list",
         [](RvDocument &d) {
             appendText(d, QStringLiteral("перед"), true);
             const RvItem first = appendText(d, QStringLiteral("один"), false);
             const RvItem inner = appendText(d, QStringLiteral("вложенный"), false);
             appendText(d, QStringLiteral("два"), false);
             const RvItem bullet = appendText(d, QStringLiteral("пункт"), false);
             appendText(d, QStringLiteral("после"), false);
             d.applyListStyle(first.position, bullet.position - 1, 0, 0);
             const RvItem innerNow = d.findItem(inner.id);
             d.changeListLevel(innerNow.position, innerNow.position, 1);
             const RvItem bulletNow = d.findItem(bullet.id);
             d.applyListStyle(bulletNow.position, bulletNow.position, 1, 0);
         }},
        {"table with horizontal and vertical merges",
         [](RvDocument &d) {
             RvNewItem table = d.newItem(RvItemKind::Table);
             table.rows = 3;
             table.columns = 3;
             const RvItem t = appendRtfItem(d, table, false);
             QTextTable *qt = d.findTable(t.id);
             qt->mergeCells(0, 0, 1, 2); // across
             qt->mergeCells(1, 2, 2, 1); // down
             qt->mergeCells(1, 0, 2, 2); // a block
             for (const RvData &cell : RvData::cells(&d, qt)) {
                 RvNewItem text = d.newItem(RvItemKind::Text);
                 text.text = QStringLiteral("c%1%2").arg(cell.row()).arg(cell.column());
                 text.continuesLine = true;
                 d.insertItem(qt->cellAt(cell.row(), cell.column()).firstPosition(), text);
             }
             appendText(d, QStringLiteral("after"), false);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RvDocument doc;
        doc.setStyleSheet(rtfSheet());
        c.build(doc);
        const QByteArray rtf = RvRtfWriter().write(doc);
        QString error;
        EXPECT_EQ(readBack(rtf, &error).toStdString(), doc.dump().toStdString()) << rtf.constData();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // ASCII only: Cyrillic goes as \uN with its windows-1251 byte.
        for (char ch : rtf)
            ASSERT_LT(uchar(ch), 0x80);
    }
}

TEST(RvRtf, WriterOptionsAndSelection)
{
    RvDocument doc;
    doc.setStyleSheet(rtfSheet());
    appendText(doc, QStringLiteral("Я"), true);
    appendText(doc, QStringLiteral("second paragraph"), false);
    RvRtfWriter writer;
    EXPECT_TRUE(writer.write(doc).contains("\\u1071\\'df"));
    writer.duplicateUnicode = false;
    EXPECT_TRUE(writer.write(doc).contains("\\u1071?"));
    // A selection writes only what it covers.
    const RvItem second = doc.root().items().last();
    const QString part = readBack(writer.write(doc, second.position, second.position + 6));
    EXPECT_TRUE(part.contains(QStringLiteral("second"))) << part.toStdString();
    EXPECT_FALSE(part.contains(QStringLiteral("paragraph")));
    EXPECT_FALSE(part.contains(QStringLiteral("Я")));
}

// A picture's stored size may be any int: one past what twips can say is written as the largest size
// RTF holds, never as a negative one.
TEST(RvRtf, APictureSizePastWhatTwipsHoldIsWrittenAsTheLargest)
{
    RvDocument doc;
    doc.setStyleSheet(rtfSheet());
    RvNewItem picture = doc.newItem(RvItemKind::Picture);
    picture.pictureData = discPicture(12);
    picture.picture.displayWidth = 2000000000;
    picture.picture.displayHeight = 20;
    appendRtfItem(doc, picture, false);
    const QByteArray rtf = RvRtfWriter().write(doc);
    EXPECT_TRUE(rtf.contains("\\picwgoal2147483647\\")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\pichgoal300")) << rtf.constData();
}

TEST(RvRtf, HandMadeRtfWithCodePagesFieldsAndPictures)
{
    // \uc2 skips two fallback bytes; \'hh goes through the code page; a non-HYPERLINK field keeps its
    // result text; a bookmark becomes a checkpoint.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}"
                           "\\uc2\\u1055\\'cf\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 "
                           "{\\field{\\*\\fldinst INCLUDEPICTURE \"/etc/passwd\"}{\\fldrslt result}} "
                           "{\\field{\\*\\fldinst HYPERLINK \"http://a.b/\"}{\\fldrslt link}}"
                           "\\par {\\*\\bkmkstart here}{\\*\\bkmkend here}marked"
                           "{\\*\\unknowndest hidden}}";
    RvDocument doc;
    doc.setStyleSheet(rtfSheet());
    RvRtfReader reader;
    ASSERT_GE(reader.read(doc, 0, rtf), 0) << reader.error().toStdString();
    const QString text = doc.textDocument()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Привет result link"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("hidden")));
    EXPECT_FALSE(text.contains(QStringLiteral("passwd")));
    RvItem link;
    RvItem marked;
    for (const RvItem &item : doc.root().items()) {
        if (doc.itemText(item) == QStringLiteral("link"))
            link = item;
        if (doc.itemText(item) == QStringLiteral("marked"))
            marked = item;
    }
    ASSERT_TRUE(link.isValid());
    EXPECT_EQ(doc.itemTag(link), QStringLiteral("http://a.b/"));
    EXPECT_EQ(doc.styleNo(link), 2);
    ASSERT_TRUE(marked.isValid());
    ASSERT_TRUE(doc.checkpoint(marked).has_value());
    EXPECT_EQ(doc.checkpoint(marked)->name, QStringLiteral("here"));

    // Pictures: a metafile is skipped with a warning; none are read when not allowed.
    const QByteArray png = pngOf(QImage(4, 4, QImage::Format_RGB32)).toHex();
    const QByteArray pictures = "{\\rtf1\\ansi a{\\pict\\wmetafile8 0102}b{\\pict\\pngblip " + png + "}c}";
    RvDocument withPictures;
    withPictures.setStyleSheet(rtfSheet());
    ASSERT_GE(reader.read(withPictures, 0, pictures), 0);
    EXPECT_EQ(reader.warnings(), QStringList{QStringLiteral("Неизвестный формат рисунка")});
    EXPECT_TRUE(withPictures.dump().contains(QStringLiteral("picture"))) << withPictures.dump().toStdString();
    RvDocument without;
    without.setStyleSheet(rtfSheet());
    reader.allowPictures = false;
    ASSERT_GE(reader.read(without, 0, pictures), 0);
    EXPECT_FALSE(without.dump().contains(QStringLiteral("picture")));
    EXPECT_TRUE(without.textDocument()->toPlainText().contains(QStringLiteral("abc")));
}

TEST(RvRtf, HostileInputStopsWithAnErrorAndLeavesTheDocumentAsItWas)
{
    const QList<QByteArray> inputs = {
        "{\\rtf1 text" + QByteArray(600, '{') + "deep" + QByteArray(600, '}') + "}",
        "{\\rtf1 text{\\pict\\pngblip " + QByteArray(2 * (20 * 1024 * 1024 + 16), 'a') + "}}",
    };
    for (const QByteArray &input : inputs) {
        RvDocument doc;
        doc.setStyleSheet(rtfSheet());
        appendText(doc, QStringLiteral("kept"), true);
        const QString before = doc.dump();
        RvRtfReader reader;
        EXPECT_EQ(reader.read(doc, 2, input), -1);
        EXPECT_FALSE(reader.error().isEmpty());
        EXPECT_EQ(doc.dump(), before);
    }
}

TEST(RvRtf, CopiedRtfPastesIntoAnotherEditorWithTextAndStyles)
{
    RvDocument source;
    source.setStyleSheet(rtfSheet());
    appendText(source, QStringLiteral("Обычный "), true);
    appendText(source, QStringLiteral("жирный"), true, 1);
    appendText(source, QStringLiteral("по центру"), false, 3, 2);
    RvEdit from;
    from.setRvDocument(&source);
    from.show();
    std::unique_ptr<QMimeData> mime(from.createMimeData(0, source.textDocument()->characterCount() - 1));
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("text/rtf")));
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("application/rtf")));

    RvDocument target;
    target.setStyleSheet(rtfSheet());
    RvEdit to;
    to.setRvDocument(&target);
    to.show();
    EXPECT_EQ(to.pasteFormats(mime.get()).value(0), QStringLiteral("text/rtf"));
    ASSERT_TRUE(to.pasteMime(mime.get()));
    EXPECT_EQ(target.dump(), source.dump());
}

namespace {

QByteArray rtfTestFile(const QString &name)
{
    QFile file(QStringLiteral(QV_RICHVIEW_TEST_DATA "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// RTF kept in files: one written by hand (\uc2, \'hh in a Cyrillic, a Western and a symbol font, lists
// by \pntext and by \listtext), one written by a word processor from writer-sample.odt. Each reads to
// the dump kept beside it.
TEST(RvRtf, FilesReadToTheirExpectedDumps)
{
    for (const char *name : {"handmade", "writer-sample"}) {
        SCOPED_TRACE(name);
        const QByteArray rtf = rtfTestFile(QString::fromLatin1(name) + QStringLiteral(".rtf"));
        ASSERT_FALSE(rtf.isEmpty());
        RvDocument doc;
        doc.setStyleSheet(rtfSheet());
        RvRtfReader reader;
        ASSERT_GE(reader.read(doc, 0, rtf), 0) << reader.error().toStdString();
        const QString expected = QString::fromUtf8(rtfTestFile(QString::fromLatin1(name) + QStringLiteral(".dump")));
        EXPECT_EQ(doc.dump().toStdString(), expected.toStdString());
        if (doc.dump() != expected) { // what it read, for a look (and for the file when it is right)
            QFile actual(QDir::temp().filePath(QStringLiteral("qv-rtf-%1.dump").arg(QString::fromLatin1(name))));
            if (actual.open(QIODevice::WriteOnly))
                actual.write(doc.dump().toUtf8());
        }
        // The writer's form of the same reads back to the same.
        EXPECT_EQ(readBack(RvRtfWriter().write(doc)).toStdString(), doc.dump().toStdString());
    }
}

TEST(RvRtf, SymbolFontTextKeepsItsCodesAndShowsThroughTheSymbolTable)
{
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Times New Roman;}"
                           "{\\f1\\fcharset2 Symbol;}{\\f2\\fcharset0 Arial;}}"
                           "\\f0 \\'e0{\\f1 \\'61\\'b3}{\\f2 \\'e0}}";
    RvDocument doc;
    doc.setStyleSheet(rtfSheet());
    RvRtfReader reader;
    ASSERT_GE(reader.read(doc, 0, rtf), 0);
    QStringList texts;
    for (const RvItem &item : doc.root().items())
        texts.append(doc.itemText(item));
    // а in windows-1251, the Symbol codes as they are, à in windows-1252.
    EXPECT_EQ(texts.join(u'|'), QStringLiteral("а|a\u00B3|\u00E0"));
    const RvItem symbol = doc.root().items().at(1);
    EXPECT_EQ(doc.styleSheet().TextStyles.at(doc.styleNo(symbol)).FontName, QStringLiteral("Symbol"));
    EXPECT_EQ(rvsymbol::displayText(QStringLiteral("Symbol"), doc.itemText(symbol)), QStringLiteral("\u03B1\u2265"));
    // Written back in a symbol font (charset 2) and read again, the codes stay.
    const QByteArray written = RvRtfWriter().write(doc);
    EXPECT_TRUE(written.contains("\\fcharset2 Symbol")) << written.constData();
    EXPECT_EQ(readBack(written).toStdString(), doc.dump().toStdString());
}

// Inputs the fuzz target found: each reads, and its written form reads back to the same dump.
TEST(RvRtf, ReadWriteReadIsStableForInputsTheFuzzerFound)
{
    QList<QByteArray> inputs = {
        "{\\rtf1 a\\'01\\'06;b\\'07c}",                                               // control characters
        "{\\rtf1 {\\*\\bkmkstart m}zy{\\*\\bkmkstart m}z}",                           // one name twice
        "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"a\\'0e\\'00b\"}{\\fldrslt y}}}", // control characters in a link
        "{\\rtf1 \\par\\par y}",                                                       // empty paragraphs first
        // a row of merged cells, then a row more: the merge moved the cursor's paragraph
        "{\\rtf1 \\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\pard\\intbl a\\cell s\\page q\\cell\\row\\pard\\intbl x\\cell\\row}",
        // a page break before the table went on into the cell's paragraphs
        "{\\rtf1 o\\par\\pard\\pagebb p\\par\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\pard\\intbl a\\cell s\\par y\\cell\\row}",
        // a cell's paragraph left open after its cell: two tables that met were written as one
        "{{r\\intbl}\\cell\\intbl\\{",
        // a control character before a space in a bookmark's name
        "{{\\bkmkstart\x0e q}l",
        // a page break, then a line break in the paragraph it starts
        "\\page\\line",
        // two line breaks in the paragraph after a table
        "0{{\\intbl}\\line\\line",
        // a paragraph in a link, then one whose text comes to nothing (U+FFFF in UTF-16)
        "\\fldinst HYPERLINK\"u\"\\fldrslt\\ansicpg1201\\par\xff\xff",
        "{\\ansicpg1201\\par\xff\xff" "c{\\bkmkstart\x01\x02}l",
        // the same after a table, with a bookmark or a link after the break
        "{{o{\\intbl}\\line\\bkmkstart m}z",
        "{n{\\intbl}\\line\\fldinst HYPERLINK\xff\\fldrslt i",
        // a paragraph that starts with a line break inside a link and a bookmark
        "{\\rtf1 a\\par{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt {\\*\\bkmkstart m}\\line b}}}",
        // a cell that shows none of its sides, in a table without cell borders
        "0\\clbrdrb\\cellx\\intbl\\row",
        // an empty paragraph after a table, with a page break before it
        "d\\intbl\\pagebb\\fldinst\\pard\\\n",
        // two tables with one empty paragraph between
        "{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard\\par\\trowd\\cellx2000\\pard\\intbl b\\cell\\row}",
    };
    QFile found(QStringLiteral(QV_RICHVIEW_TEST_DATA "/fuzz-table-page-break.rtf")); // the whole damaged input
    ASSERT_TRUE(found.open(QIODevice::ReadOnly));
    inputs.append(found.readAll());
    for (const QByteArray &input : inputs) {
        SCOPED_TRACE(input.constData());
        RvDocument doc;
        doc.setStyleSheet(rtfSheet());
        RvRtfReader reader;
        ASSERT_GE(reader.read(doc, 0, input), 0);
        EXPECT_FALSE(doc.dump().contains(QChar(1)));
        const QByteArray rtf = RvRtfWriter().write(doc);
        EXPECT_EQ(readBack(rtf).toStdString(), doc.dump().toStdString()) << rtf.constData();
    }
}

// \page breaks before one paragraph, \pagebb lasts until \pard; the properties of a paragraph that
// follows a table are its own (they came while the reader stood in the table's last cell), and the
// last cell keeps its own.
TEST(RvRtf, PageBreaksAndParagraphsAfterTablesKeepTheirProperties)
{
    const struct {
        const char *rtf;
        QStringList lines; // in this order in the dump
    } cases[] = {
        {"{\\rtf1 o\\page p\\par q}", {"newpara page \"p\"", "newpara \"q\""}},
        {"{\\rtf1 o\\par\\pard\\pagebb p\\par q\\par\\pard r}",
         {"newpara page \"p\"", "newpara page \"q\"", "newpara \"r\""}},
        {"{\\rtf1 o\\page p\\par\\trowd\\cellx1000\\pard\\intbl a\\par b\\cell\\row}",
         {"newpara page \"p\"", "para=0 newpara \"b\""}},
        {"{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row\\pard\\qc x\\par\\pard z}",
         {"para=0 newpara \"b\"", "para=2 newpara \"x\"", "para=0 newpara \"z\""}},
        {"{\\rtf1 \\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
         "\\pard\\sb180 x\\par\\pard z}",
         {"para=0 newpara \"a b\"", "para=1 newpara \"x\"", "para=0 newpara \"z\""}},
        // a \pard after the last row, and no paragraph after it
        {"{\\rtf1 \\trowd\\cellx1000\\pard\\intbl{\\listtext 1.\\tab}\\ls1 a\\cell\\row\\pard}",
         {"marker style=0 para=0 newpara list=0", "para=0 \"a\""}},
        // a paragraph after a table that starts with line breaks: an empty first line, then each break
        {"{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard\\line\\line b}",
         {"newpara \"a\"", "para=0 newpara \"\"", "para=0 br \"\"", "para=0 br \"b\""}},
        // ... and the line after the break keeps its bookmark, the link its target
        {"{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard{\\*\\bkmkstart m}\\line z}",
         {"newpara \"a\"", "para=0 newpara \"\"", "para=0 br cp=\"m\":0 \"z\""}},
        {"{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard"
         "{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt \\line i}}}",
         {"newpara \"a\"", "para=0 newpara \"\"", "para=0 br tag=\"u\" \"i\""}},
        // a paragraph after a table that starts a new page: empty or with text, followed by text or last
        {"{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard\\pagebb\\par\\pard b}",
         {"newpara \"a\"", "para=0 newpara page \"\"", "para=0 newpara \"b\""}},
        {"{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard\\pagebb b\\par\\pard c}",
         {"newpara \"a\"", "para=0 newpara page \"b\"", "para=0 newpara \"c\""}},
        {"{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard\\pagebb b}",
         {"newpara \"a\"", "para=0 newpara page \"b\""}},
        {"{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard\\pagebb}",
         {"newpara \"a\"", "para=0 newpara page \"\""}},
        {"{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\page}", {"newpara \"a\"", "para=0 newpara page \"\""}},
        // ... and an empty last one its other properties
        {"{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard\\qc\\par}",
         {"newpara \"a\"", "para=2 newpara \"\""}},
        {"{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard\\qc}", {"newpara \"a\"", "para=2 newpara \"\""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rtf);
        RvDocument doc;
        doc.setStyleSheet(rtfSheet());
        ASSERT_GE(RvRtfReader().read(doc, 0, c.rtf), 0);
        const QString dump = doc.dump();
        qsizetype at = 0;
        for (const QString &line : c.lines) {
            const qsizetype found = dump.indexOf(line, at);
            EXPECT_GE(found, 0) << line.toStdString() << "\n" << dump.toStdString();
            at = qMax(at, found);
        }
        EXPECT_EQ(readBack(RvRtfWriter().write(doc)).toStdString(), dump.toStdString());
    }
}

namespace {

// The dump kept beside a test file, and what was read written to the temporary folder when it
// differs (for a look, and for the file when it is right).
void expectFileDump(const QString &dump, const char *name)
{
    const QString expected = QString::fromUtf8(rtfTestFile(QString::fromLatin1(name) + QStringLiteral(".dump")));
    EXPECT_EQ(dump.toStdString(), expected.toStdString()) << name;
    if (dump != expected) {
        QFile actual(QDir::temp().filePath(QStringLiteral("qv-rtf-%1.dump").arg(QString::fromLatin1(name))));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(dump.toUtf8());
    }
}

// The dump, and the text each list marker shows (the dump leaves out where a list starts again).
QString dumpWithMarkers(const RvDocument &doc)
{
    QString out = doc.dump();
    rvWalkItems(doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind == RvItemKind::ListMarker)
            out += QStringLiteral("marker \"%1\"\n").arg(doc.markerText(item));
        return true;
    });
    return out;
}

} // namespace

// A file with a bit of everything the reader takes (runs of several looks in Cyrillic, Western and
// symbol fonts, links, bookmarks, line and page breaks, tables with merged and coloured cells and a
// cell whose \intbl comes after its text, numbered lists that start at 10 and start again, bullets
// of both kinds, text after the closing brace) reads to the same items as it always did: into an
// empty document, and opened in the middle of a word of an editor's text, where undo takes it all
// away again and redo brings it back.
TEST(RvRtf, MixedFileReadsToTheSameItemsAloneAndInsideText)
{
    const QByteArray rtf = rtfTestFile(QStringLiteral("mixed.rtf"));
    ASSERT_FALSE(rtf.isEmpty());
    {
        RvDocument doc;
        doc.setStyleSheet(rtfSheet());
        RvRtfReader reader;
        ASSERT_GE(reader.read(doc, 0, rtf), 0) << reader.error().toStdString();
        expectFileDump(dumpWithMarkers(doc), "mixed");
    }

    RvDocument doc;
    doc.setStyleSheet(rtfSheet());
    appendText(doc, QStringLiteral("Начало середина"), false);
    appendText(doc, QStringLiteral(" жирное"), true, 1);
    appendText(doc, QStringLiteral("Второй абзац"), false, 0, 2);
    RvEdit edit;
    edit.setRvDocument(&doc);
    edit.clearUndo();
    const QString before = dumpWithMarkers(doc);
    QTextCursor caret = edit.textCursor();
    caret.setPosition(QStringLiteral("Начало сере").size());
    edit.setTextCursor(caret);
    QMimeData mime;
    mime.setData(QStringLiteral("text/rtf"), rtf);
    ASSERT_TRUE(edit.pasteAs(&mime, QStringLiteral("text/rtf")));
    const QString pasted = dumpWithMarkers(doc);
    expectFileDump(pasted, "mixed-inside-text");
    edit.undo();
    EXPECT_EQ(dumpWithMarkers(doc).toStdString(), before.toStdString());
    edit.redo();
    EXPECT_EQ(dumpWithMarkers(doc).toStdString(), pasted.toStdString());
}

// A read passes over the inside of what it put in when it checks its own edit. That holds for that
// edit only and while the document holds what the read left: an edit made later over the same text
// (here one that takes the items' formats away, after a read into a document that had no view yet and
// so checked nothing), or text put in directly after the read within the same edit, is checked in full.
TEST(RvRtf, AnEditAfterAReadIsCheckedInFull)
{
    const QByteArray rtf = "{\\rtf1\\ansi one\\par two\\par {\\b three}\\par four\\par five}";
    const auto expectEveryRunAnItem = [](const RvDocument &doc, int items) {
        QSet<QString> ids;
        for (const QString &line : doc.dump(true).split(u'\n')) {
            const qsizetype at = line.indexOf(QStringLiteral(" id="));
            if (at < 0)
                continue;
            const QString id = line.mid(at + 4).section(u' ', 0, 0);
            EXPECT_NE(id, QStringLiteral("0")) << line.toStdString();
            EXPECT_FALSE(ids.contains(id)) << line.toStdString();
            ids.insert(id);
        }
        EXPECT_EQ(ids.size(), items) << doc.dump(true).toStdString();
    };
    {
        RvDocument doc;
        doc.setStyleSheet(rtfSheet());
        RvRtfReader reader;
        ASSERT_GE(reader.read(doc, 0, rtf), 0) << reader.error().toStdString();
        RvEdit edit;
        edit.setRvDocument(&doc);
        QTextCursor all(doc.textDocument());
        all.select(QTextCursor::Document);
        all.setCharFormat(QTextCharFormat());
        expectEveryRunAnItem(doc, 5);
    }
    RvDocument doc;
    doc.setStyleSheet(rtfSheet());
    RvEdit edit;
    edit.setRvDocument(&doc);
    QTextCursor cursor(doc.textDocument());
    cursor.beginEditBlock();
    RvRtfReader reader;
    ASSERT_GE(reader.read(doc, 0, rtf), 0) << reader.error().toStdString();
    // Into the middle of "three", before the document checks the edit: a character of no item.
    cursor.setPosition(doc.textDocument()->findBlockByNumber(2).position() + 2);
    cursor.insertText(QStringLiteral("x"), QTextCharFormat());
    cursor.endEditBlock();
    // "th", "x" and "ree" are items of their own.
    expectEveryRunAnItem(doc, 7);
}

// A numbered list read in keeps the numbers its writer showed: a marker that shows the number that
// follows on is counted on (no start of its own, marked * below), one that shows another starts
// there; a list goes on after a table and after a paragraph of no list. The reader counts each marker
// on from the one it read before; these are the numbers the document counts itself.
TEST(RvRtf, ReadNumberedListsKeepTheNumbersShown)
{
    RvStyleSheet sheet = rtfSheet();
    sheet.ListStyles.append(decimalList(QStringLiteral("Numbers")));
    const int list = int(sheet.ListStyles.size()) - 1;
    const QByteArray head = "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1"
                            "{\\leveltext\\'02\\'00.;}}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1"
                            "\\listoverridecount0\\ls" +
                            QByteArray::number(list + 1) + "}}";
    const auto item = [&](const QByteArray &shown, const QByteArray &text, bool inTable = false) {
        const QByteArray intbl = inTable ? "\\intbl" : "";
        const QByteArray marker = shown.isEmpty() ? QByteArray() : "{\\listtext\\pard\\plain " + shown + "\\tab}";
        return marker + "\\pard\\plain" + intbl + "\\ls" + QByteArray::number(list + 1) + "\\ilvl0 " + text +
               (inTable ? "\\cell" : "\\par") + '\n';
    };
    const QByteArray rtf = head + item("1.", "one") + item("2.", "two") + item("", "three, no marker") +
                           item("4.", "four") + "\\trowd\\cellx3000 " + item("1.", "in a cell", true) + "\\row\n" +
                           item("5.", "five") + "\\pard\\plain plain\\par\n" + item("1.", "again") + item("2.", "two again") +
                           item("10.", "ten") + item("11.", "eleven") + "}";
    RvDocument doc;
    doc.setStyleSheet(sheet);
    RvEdit edit;
    edit.setRvDocument(&doc);
    QMimeData mime;
    mime.setData(QStringLiteral("text/rtf"), rtf);
    ASSERT_TRUE(edit.pasteAs(&mime, QStringLiteral("text/rtf")));
    QStringList got;
    for (QTextBlock block = doc.textDocument()->begin(); block.isValid(); block = block.next()) {
        const RvItem marker = RvData::firstBlockItem(block);
        if (marker.kind != RvItemKind::ListMarker)
            continue;
        const std::optional<int> start = doc.listStart(marker);
        got << QString::number(doc.markerNumber(marker)) + (start ? QStringLiteral("*") : QString());
    }
    // * marks a marker with a start of its own.
    EXPECT_EQ(got.join(u' ').toStdString(), "1 2 4* 1* 5* 1* 2 10* 11") << doc.dump().toStdString();
}

// A list of three levels read in keeps the numbers its writer showed at every level, and the document
// counts them the same whether it is asked for the markers in order (each counted on from the one
// before at its level or above) or from the last one back (each counted back to where its levels
// start): restarts below a new parent, a start of its own at levels 1 and 2, levels going back up, a
// table between, a paragraph of no list, a marker without its text and a second list interleaved.
TEST(RvRtf, ReadNestedListsKeepTheNumbersShown)
{
    RvStyleSheet sheet = rtfSheet();
    RvListStyle outline;
    outline.StyleName = QStringLiteral("Outline");
    for (int k = 0; k < 3; ++k) {
        RvListLevel level;
        level.ListType = k == 2 ? RvListType::LowerAlpha : RvListType::Decimal;
        level.FormatString =
            QStringList{QStringLiteral("%0:s."), QStringLiteral("%0:s.%1:s."), QStringLiteral("%2:s)")}.at(k);
        level.StartFrom = k == 2 ? 3 : 1;
        outline.Levels.append(level);
    }
    sheet.ListStyles.append(outline);
    const int a = int(sheet.ListStyles.size()) - 1;
    sheet.ListStyles.append(decimalList(QStringLiteral("Numbers")));
    const int b = int(sheet.ListStyles.size()) - 1;
    const QByteArray la = QByteArray::number(a + 1);
    const QByteArray lb = QByteArray::number(b + 1);
    const QByteArray head =
        "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}}"
        "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;}}{\\listlevel\\levelnfc4\\levelstartat3"
        "{\\leveltext\\'02\\'02);}}\\listid1}{\\list\\listtemplateid2{\\listlevel\\levelnfc0\\levelstartat1"
        "{\\leveltext\\'02\\'00.;}}\\listid2}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls" +
        la + "}{\\listoverride\\listid2\\listoverridecount0\\ls" + lb + "}}";
    // A paragraph of list ls at a level showing `shown` (no marker text where empty).
    const auto item = [](const QByteArray &ls, int level, const QByteArray &shown, bool inTable = false) {
        const QByteArray marker = shown.isEmpty() ? QByteArray() : "{\\listtext\\pard\\plain " + shown + "\\tab}";
        return marker + "\\pard\\plain" + (inTable ? "\\intbl" : "") + "\\ls" + ls + "\\ilvl" +
               QByteArray::number(level) + " item " + shown + (inTable ? "\\cell" : "\\par") + '\n';
    };
    const QByteArray rtf =
        head + item(la, 0, "1.") + item(la, 1, "1.1.") + item(la, 1, "1.2.") + item(lb, 0, "1.") + item(la, 1, "1.3.") +
        item(la, 2, "c)") + item(la, 2, "d)") + item(lb, 0, "2.") + item(la, 2, "g)") + item(la, 2, "h)") +
        item(la, 1, "1.4.") + item(la, 2, "c)") + "\\trowd\\cellx3000\\cellx6000 " + item(la, 1, "1.1.", true) +
        item(la, 2, "c)", true) + "\\row\n" + item(la, 2, "d)") + item(la, 1, "1.5.") + item(la, 1, "1.10.") +
        item(la, 2, "c)") + item(la, 2, "") + item(la, 2, "e)") + item(la, 1, "1.11.") + "\\pard\\plain plain\\par\n" +
        item(la, 2, "c)") + item(la, 0, "2.") + item(la, 2, "c)") + item(la, 1, "2.1.") + item(la, 1, "2.7.") +
        item(la, 1, "2.8.") + item(lb, 0, "3.") + item(la, 0, "5.") + item(la, 1, "5.1.") + item(la, 2, "x)") +
        item(la, 2, "y)") + item(la, 0, "6.") + item(la, 1, "") + item(la, 1, "6.2.") + item(la, 0, "7.") + "}";
    RvDocument doc;
    doc.setStyleSheet(sheet);
    RvEdit edit;
    edit.setRvDocument(&doc);
    QMimeData mime;
    mime.setData(QStringLiteral("text/rtf"), rtf);
    ASSERT_TRUE(edit.pasteAs(&mime, QStringLiteral("text/rtf")));
    QList<RvItem> markers;
    for (QTextBlock block = doc.textDocument()->begin(); block.isValid(); block = block.next()) {
        const RvItem marker = RvData::firstBlockItem(block);
        if (marker.kind == RvItemKind::ListMarker)
            markers.append(marker);
    }
    const auto shown = [&](const RvItem &marker) {
        return doc.markerText(marker) + (doc.listStart(marker) ? QStringLiteral("*") : QString());
    };
    QStringList inOrder;
    for (const RvItem &marker : std::as_const(markers))
        inOrder << shown(marker);
    doc.noteEdit(); // nothing counted so far is taken as known
    QStringList backwards;
    for (qsizetype i = markers.size() - 1; i >= 0; --i)
        backwards.prepend(shown(markers.at(i)));
    // * marks a marker with a start of its own.
    // A paragraph without its marker text has no marker; the level-1 marker in the table's cell and
    // the one after the table show their numbers by a start of their own.
    const std::string expected = "1. 1.1. 1.2. 1. 1.3. c) d) 2. g)* h) 1.4. c) 1.1.* c) d) 1.5.* 1.10.* c) e)* 1.11. "
                                 "c) 2. c) 2.1. 2.7.* 2.8. 3. 5.* 5.1. x)* y) 6. 6.2.* 7.";
    EXPECT_EQ(inOrder.join(u' ').toStdString(), expected) << doc.dump().toStdString();
    EXPECT_EQ(backwards.join(u' ').toStdString(), expected);
}
