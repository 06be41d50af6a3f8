// Tables nested deeper, or larger, than the model holds: every way that brings tables into the model
// (HTML and RTF pasted, the editor's own fragments, the stored form read, a table inserted into a
// cell) keeps within the limits, keeps all the text of the tables it cannot take as tables, and
// leaves a model whose stored text reads back the same.

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvforeign.h"
#include "platform/richview/rvrtf.h"
#include "platform/richview/rvxml.h"
#include "qstringprint.h"
#include "richviewfixture.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace rvtest;

// Named: the test files are compiled as one unit.
namespace tablenesting {

// How deep the tables under a frame nest.
int tableDepth(const QTextFrame *frame)
{
    int deepest = 0;
    for (QTextFrame *child : frame->childFrames())
        deepest = qMax(deepest, (qobject_cast<QTextTable *>(child) ? 1 : 0) + tableDepth(child));
    return deepest;
}

int tableDepth(const RvDocument &doc)
{
    return tableDepth(doc.textDocument()->rootFrame());
}

// How many tables hold a position.
int nestingAt(const RvDocument &doc, int position)
{
    int nesting = 0;
    for (QTextFrame *frame = doc.textDocument()->frameAt(position); frame; frame = frame->parentFrame())
        nesting += qobject_cast<QTextTable *>(frame) ? 1 : 0;
    return nesting;
}

// The first cell of the deepest table.
int deepestCellPosition(const RvDocument &doc)
{
    const QTextFrame *frame = doc.textDocument()->rootFrame();
    const QTextTable *deepest = nullptr;
    while (!frame->childFrames().isEmpty()) {
        frame = frame->childFrames().first();
        if (auto *table = qobject_cast<const QTextTable *>(frame))
            deepest = table;
    }
    return deepest ? deepest->cellAt(0, 0).firstPosition() : -1;
}

// Tables nested levels deep, each with a left cell ("L<level>", a link at every tenth level) that
// holds the next table, and a right cell ("R<level>"); the deepest holds "deep" in bold.
QString nestedHtml(int levels, const QString &prefix = QStringLiteral("L"))
{
    QString html = QStringLiteral("<b>deep</b>");
    for (int level = levels; level >= 1; --level) {
        const QString word = prefix + QString::number(level);
        const QString left =
            level % 10 == 0 ? QStringLiteral("<a href=\"http://example.org/%1\">%2</a>").arg(level).arg(word) : word;
        html = QStringLiteral("<table border=\"1\"><tr><td>%1<br>%2</td><td>R%3</td></tr></table>")
                   .arg(left, html)
                   .arg(level);
    }
    return html;
}

// The words of nestedHtml, in the order they stand.
QStringList nestedWords(int levels, const QString &prefix = QStringLiteral("L"))
{
    QStringList words;
    for (int level = 1; level <= levels; ++level)
        words.append(prefix + QString::number(level));
    words.append(QStringLiteral("deep"));
    for (int level = levels; level >= 1; --level)
        words.append(QStringLiteral("R%1").arg(level));
    return words;
}

QStringList wordsOf(const RvDocument &doc)
{
    static const QRegularExpression separators(QStringLiteral("[^\\w]+"));
    return doc.textDocument()->toPlainText().split(separators, Qt::SkipEmptyParts);
}

QStringList linksOf(const RvDocument &doc)
{
    QStringList links;
    rvWalkItems(doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind == RvItemKind::Text && !doc.itemTag(item).isEmpty())
            links.append(doc.itemTag(item));
        return true;
    });
    return links;
}

// The model stored and read back: no refusal, the same model.
void expectReadsBack(const RvDocument &doc)
{
    RvXmlWriteOptions options;
    options.withStyles = true;
    const QString text = rvxmlWriteText(doc, options);
    RvDocument again;
    again.setStyleSheet(doc.styleSheet());
    try {
        rvxmlReadText(again, text);
    } catch (const ERvXmlError &e) {
        ADD_FAILURE() << "the stored text was refused: " << e.message().toStdString();
        return;
    }
    EXPECT_EQ(again.dump(), doc.dump());
}

struct PastedInto {
    RvDocument doc;
    PastedInto()
    {
        doc.setStyleSheet(sampleSheet());
        addText(doc, QStringLiteral("before"));
        addText(doc, QStringLiteral("after"));
    }
    // The end of the first paragraph.
    int at() const { return doc.textDocument()->firstBlock().length() - 1; }
};

} // namespace tablenesting

using namespace tablenesting;

// A stored text nested to the limit reads as it is; deeper (written before the model held to the
// limit), the deeper tables give their text to the deepest cell allowed; four times as deep is
// hostile input and refused.
TEST(RvTableNesting, TheReaderTakesTablesToTheLimitFlattensDeeperOnesAndRefusesFarDeeper)
{
    for (const int levels : {RV_MAX_TABLE_NESTING, RV_MAX_TABLE_NESTING + 1, 4 * RV_MAX_TABLE_NESTING,
                             4 * RV_MAX_TABLE_NESTING + 1}) {
        SCOPED_TRACE(levels);
        QString text = QStringLiteral("<p><text>deep</text></p>");
        QStringList expected = {QStringLiteral("deep")};
        for (int level = levels; level >= 1; --level) {
            text = QStringLiteral("<p><table rows=\"1\" cols=\"2\"><tr><td><p><text>L%1</text></p>%2</td>"
                                  "<td><p><text>R%1</text></p></td></tr></table></p>")
                       .arg(level)
                       .arg(text);
            expected.prepend(QStringLiteral("L%1").arg(level));
            expected.append(QStringLiteral("R%1").arg(level));
        }
        text = QStringLiteral("<rvxml version=\"1\"><document>%1</document></rvxml>").arg(text);
        RvDocument doc;
        if (levels <= 4 * RV_MAX_TABLE_NESTING) {
            EXPECT_NO_THROW(rvxmlReadText(doc, text));
            EXPECT_EQ(tableDepth(doc), qMin(levels, RV_MAX_TABLE_NESTING));
            EXPECT_EQ(wordsOf(doc), expected);
            expectReadsBack(doc);
        } else {
            EXPECT_THROW(rvxmlReadText(doc, text), ERvXmlError);
        }
    }
}

// HTML pasted into the document or into a cell: tables up to the limit stay tables; deeper ones give
// their cells' text, in order, to the deepest cell allowed; the links stay; the stored text reads
// back the same.
TEST(RvTableNesting, PastedHtmlKeepsAllTextOfTablesNestedTooDeepAndReadsBack)
{
    struct Case {
        const char *name;
        int around; // tables already holding the place of the paste
        int levels; // tables nested in the pasted HTML
    };
    const Case cases[] = {
        {"at the limit", 0, RV_MAX_TABLE_NESTING},
        {"one deeper", 0, RV_MAX_TABLE_NESTING + 1},
        {"far deeper", 0, 5 * RV_MAX_TABLE_NESTING},
        {"into a cell, to the limit", RV_MAX_TABLE_NESTING - 10, 10},
        {"into a cell, deeper", RV_MAX_TABLE_NESTING - 10, 12},
        {"into the deepest cell", RV_MAX_TABLE_NESTING, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PastedInto d;
        QStringList expected = {QStringLiteral("before")};
        int at = d.at();
        if (c.around > 0) {
            rvInsertHtml(d.doc, at, nestedHtml(c.around, QStringLiteral("A")), QString());
            ASSERT_EQ(tableDepth(d.doc), c.around);
            at = deepestCellPosition(d.doc);
            ASSERT_EQ(nestingAt(d.doc, at), c.around);
            const QStringList around = nestedWords(c.around, QStringLiteral("A"));
            const qsizetype deep = around.indexOf(QStringLiteral("deep"));
            // The paste goes in at the start of the deepest cell, before its own words.
            expected += around.mid(0, deep - 1);
            expected += nestedWords(c.levels);
            expected += around.mid(deep - 1);
        } else {
            expected += nestedWords(c.levels);
        }
        expected.append(QStringLiteral("after"));
        const int end = rvInsertHtml(d.doc, at, nestedHtml(c.levels), QString());
        EXPECT_GE(end, at);
        EXPECT_EQ(tableDepth(d.doc), qMin(c.around + c.levels, RV_MAX_TABLE_NESTING));
        EXPECT_EQ(wordsOf(d.doc), expected);
        QStringList links;
        for (int level = 10; level <= c.levels; level += 10)
            links.append(QStringLiteral("http://example.org/%1").arg(level));
        for (int level = 10; level <= c.around; level += 10)
            links.append(QStringLiteral("http://example.org/%1").arg(level));
        std::sort(links.begin(), links.end());
        QStringList found = linksOf(d.doc);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, links);
        expectReadsBack(d.doc);
    }
}

// A pasted table wider or with more cells than the stored form's reader takes (it would drop it)
// gives its cells' text as paragraphs; one just within the size stays a table.
TEST(RvTableNesting, PastedHtmlTablesLargerThanTheModelHoldsKeepTheirTextAndReadBack)
{
    struct Case {
        const char *name;
        int rows;
        int span; // the columns of each row's one cell
        bool table;
    };
    const Case cases[] = {
        {"widest", 2, RV_MAX_TABLE_COLUMNS, true},
        {"one column wider", 2, RV_MAX_TABLE_COLUMNS + 1, false},
        {"more cells", RV_MAX_TABLE_CELLS / 400 + 1, 400, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString html = QStringLiteral("<table>");
        QStringList expected = {QStringLiteral("before")};
        for (int r = 0; r < c.rows; ++r) {
            html += QStringLiteral("<tr><td colspan=\"%1\">row%2</td></tr>").arg(c.span).arg(r);
            expected.append(QStringLiteral("row%1").arg(r));
        }
        html += QStringLiteral("</table>");
        expected.append(QStringLiteral("after"));
        PastedInto d;
        rvInsertHtml(d.doc, d.at(), html, QString());
        EXPECT_EQ(tableDepth(d.doc), c.table ? 1 : 0);
        EXPECT_EQ(wordsOf(d.doc), expected);
        expectReadsBack(d.doc);
    }
}

// RTF nests tables with \nestcell and \nestrow; its reader lays the nested rows out as paragraphs of
// the outer cell, so nothing comes deeper than one table, however deep the source nests.
TEST(RvTableNesting, PastedRtfWithNestedTablesKeepsItsTextAndReadsBack)
{
    for (const int levels : {2, RV_MAX_TABLE_NESTING + 1, 4 * RV_MAX_TABLE_NESTING}) {
        SCOPED_TRACE(levels);
        // The rows of a nested table stand before the \nestcell of the cell that holds them.
        QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx4000\\cellx8000\\pard\\intbl L1\\par";
        QStringList expected = {QStringLiteral("before"), QStringLiteral("L1"), QStringLiteral("R1"),
                                QStringLiteral("after")};
        for (int level = 2; level <= levels; ++level) {
            rtf += "\\pard\\intbl\\itap" + QByteArray::number(level) + " L" + QByteArray::number(level) + "\\par";
            expected.append(QStringLiteral("L%1").arg(level));
        }
        for (int level = levels; level >= 2; --level)
            rtf += "\\pard\\intbl\\itap" + QByteArray::number(level) +
                   "\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}";
        rtf += "\\pard\\intbl\\itap1\\cell R1\\cell\\row}";
        PastedInto d;
        RvRtfReader reader;
        ASSERT_GE(reader.read(d.doc, d.at(), rtf), 1) << reader.error().toStdString();
        EXPECT_LE(tableDepth(d.doc), RV_MAX_TABLE_NESTING);
        QStringList words = wordsOf(d.doc);
        std::sort(words.begin(), words.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(words, expected);
        expectReadsBack(d.doc);
    }
}

// The editor's own fragment (copied from the model, pasted or dragged into a cell) brings tables as
// deep as the place it leaves: pasted deeper in, those past the limit give their text.
TEST(RvTableNesting, AFragmentOfTheEditorPastedIntoADeepCellKeepsItsTextAndReadsBack)
{
    struct Case {
        const char *name;
        int around;
        int levels;
    };
    const Case cases[] = {
        {"to the limit", RV_MAX_TABLE_NESTING - 5, 5},
        {"one deeper", RV_MAX_TABLE_NESTING - 5, 6},
        {"into the deepest cell", RV_MAX_TABLE_NESTING, RV_MAX_TABLE_NESTING},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RvDocument source;
        source.setStyleSheet(sampleSheet());
        rvInsertHtml(source, 0, nestedHtml(c.levels), QString());
        ASSERT_EQ(tableDepth(source), c.levels);
        const QString fragment = rvxmlWriteText(source);

        PastedInto d;
        rvInsertHtml(d.doc, d.at(), nestedHtml(c.around, QStringLiteral("A")), QString());
        const int at = deepestCellPosition(d.doc);
        rvxmlInsertText(d.doc, at, fragment);
        EXPECT_EQ(tableDepth(d.doc), qMin(c.around + c.levels, RV_MAX_TABLE_NESTING));
        QStringList words = wordsOf(d.doc);
        QStringList expected = nestedWords(c.around, QStringLiteral("A")) + nestedWords(c.levels);
        expected << QStringLiteral("before") << QStringLiteral("after");
        std::sort(words.begin(), words.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(words, expected);
        expectReadsBack(d.doc);
    }
}

// A table is not made where the model holds as many tables around the place as it may: the model
// says so with an invalid item and stays as it was; one level less takes it.
TEST(RvTableNesting, NoTableIsInsertedIntoACellAtTheLimit)
{
    for (const int around : {RV_MAX_TABLE_NESTING - 1, RV_MAX_TABLE_NESTING}) {
        SCOPED_TRACE(around);
        PastedInto d;
        rvInsertHtml(d.doc, d.at(), nestedHtml(around), QString());
        const int at = deepestCellPosition(d.doc);
        const QString before = d.doc.dump();
        RvNewItem table = d.doc.newItem(RvItemKind::Table);
        table.rows = 2;
        table.columns = 2;
        const RvItem inserted = d.doc.insertItem(at, table);
        if (around < RV_MAX_TABLE_NESTING) {
            EXPECT_TRUE(inserted.isValid());
            EXPECT_EQ(tableDepth(d.doc), RV_MAX_TABLE_NESTING);
        } else {
            EXPECT_FALSE(inserted.isValid());
            EXPECT_EQ(d.doc.dump(), before);
        }
        expectReadsBack(d.doc);

        // The same through the editor, at its caret.
        RvDocument doc;
        doc.setStyleSheet(sampleSheet());
        RvEdit edit;
        edit.setRvDocument(&doc);
        rvInsertHtml(doc, 0, nestedHtml(around), QString());
        QTextCursor caret(doc.textDocument());
        caret.setPosition(deepestCellPosition(doc));
        edit.setTextCursor(caret);
        const QString edited = doc.dump();
        EXPECT_EQ(edit.insertItem(table).isValid(), around < RV_MAX_TABLE_NESTING);
        if (around == RV_MAX_TABLE_NESTING) {
            EXPECT_EQ(doc.dump(), edited);
        }
        EXPECT_LE(tableDepth(doc), RV_MAX_TABLE_NESTING);
    }
}
