// The editor's command set: table commands, search and replace, files, export and hyperlinks.

#include "richtext/rvfcommands.h"

#include "../platform/richview/richviewfixture.h"
#include "editortestsupport.h"

#include "qel_common/codeeditor/ttestprintpreviewdlg.h"

#include "platform/richview/rvdata.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvforeign.h"
#include "platform/richview/rvrtf.h"
#include "platform/richview/rvtableprops.h"
#include "platform/richview/rvxml.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The model tests' sheet: text styles 0 plain, 1 bold, 2 link (Jump); one list style.
RvStyleSheet commandsSheet()
{
    return rvtest::sampleSheet();
}

struct CommandsFixture {
    RvDocument doc;
    RvEdit edit;
    RvfCommands commands{&edit};
    QStringList messages;

    CommandsFixture()
    {
        doc.setStyleSheet(commandsSheet());
        edit.setRvDocument(&doc);
        edit.resize(600, 400);
        commands.inform = [this](const QString &m) { messages << m; };
        commands.ask = [](const QString &) { return true; };
    }

    RvItem text(const QString &text, bool continues = false, int style = 0)
    {
        RvNewItem item = doc.newItem(RvItemKind::Text);
        item.text = text;
        item.styleNo = style;
        item.continuesLine = continues;
        return doc.appendItem(item);
    }

    // A 3 x 3 table with the texts rRcC and the block (1,1)-(2,2) merged.
    QTextTable *table()
    {
        text(QStringLiteral("before"));
        RvNewItem item = doc.newItem(RvItemKind::Table);
        item.rows = 3;
        item.columns = 3;
        const RvItem t = doc.appendItem(item);
        QTextTable *table = doc.findTable(t.id);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                RvNewItem cell = doc.newItem(RvItemKind::Text);
                cell.text = QStringLiteral("r%1c%2").arg(r).arg(c);
                cell.continuesLine = true;
                doc.insertItem(table->cellAt(r, c).firstPosition(), cell);
            }
        table->mergeCells(1, 1, 2, 2);
        text(QStringLiteral("after"));
        edit.clearUndo();
        return table;
    }

    void caret(int position, int anchor = -1)
    {
        QTextCursor c = edit.textCursor();
        c.setPosition(anchor < 0 ? position : anchor);
        if (anchor >= 0)
            c.setPosition(position, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
        commands.updateActions();
    }
};

// The table part of the canonical dump, one line: its size, then each cell with its span, alignment,
// sides and text.
QString tableShape(const RvDocument &doc)
{
    QStringList out;
    for (const QString &line : doc.dump().split(u'\n')) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("table ")))
            out << t.section(u' ', 1, 2);
        else if (t.startsWith(QLatin1String("cell ")))
            out << QStringLiteral("|") + t.section(u' ', 1, 2) + u' ' + t.section(u' ', 5, 6);
        else if (t.startsWith(QLatin1String("text")) && t.contains(u'"'))
            out << t.section(u'"', 1, 1);
    }
    return out.join(u' ');
}

} // namespace

TEST(RvfCommands, TableCommandsOnATableWithAMergedBlockAndTheirUndo)
{
    struct Case {
        const char *name;
        QPair<int, int> from; // cell of the caret (and of the selection's anchor)
        QPair<int, int> to;   // the selection's other cell; (-1,-1): none
        std::function<bool(RvfCommands &)> run;
        const char *expected;
    };
    const QString base = QStringLiteral(
        "before rows=3 cols=3 |0,0 span=1x1 valign=default sides=15 r0c0 |0,1 span=1x1 valign=default sides=15 r0c1 "
        "|0,2 span=1x1 valign=default sides=15 r0c2 |1,0 span=1x1 valign=default sides=15 r1c0 |1,1 span=2x2 "
        "valign=default sides=15 r1c1  r1c2 r2c1  r2c2 |2,0 span=1x1 valign=default sides=15 r2c0 after");
    const QList<Case> cases = {
        {"rows above", {1, 1}, {-1, -1}, [](RvfCommands &c) { return c.insertRows(false); }, 
         "before rows=5 cols=3 |0,0 span=1x1 valign=default sides=15 r0c0 |0,1 span=1x1 valign=default sides=15 r0c1 |0,2 span=1x1 valign=default sides=15 r0c2 |1,0 span=1x1 valign=default sides=15 |1,1 span=1x1 valign=default sides=15 |1,2 span=1x1 valign=default sides=15 |2,0 span=1x1 valign=default sides=15 |2,1 span=1x1 valign=default sides=15 |2,2 span=1x1 valign=default sides=15 |3,0 span=1x1 valign=default sides=15 r1c0 |3,1 span=2x2 valign=default sides=15 r1c1  r1c2 r2c1  r2c2 |4,0 span=1x1 valign=default sides=15 r2c0 after"},
        {"rows below", {0, 0}, {-1, -1}, [](RvfCommands &c) { return c.insertRows(true); }, 
         "before rows=4 cols=3 |0,0 span=1x1 valign=default sides=15 r0c0 |0,1 span=1x1 valign=default sides=15 r0c1 |0,2 span=1x1 valign=default sides=15 r0c2 |1,0 span=1x1 valign=default sides=15 |1,1 span=1x1 valign=default sides=15 |1,2 span=1x1 valign=default sides=15 |2,0 span=1x1 valign=default sides=15 r1c0 |2,1 span=2x2 valign=default sides=15 r1c1  r1c2 r2c1  r2c2 |3,0 span=1x1 valign=default sides=15 r2c0 after"},
        {"columns left", {0, 1}, {-1, -1}, [](RvfCommands &c) { return c.insertColumns(false); }, 
         "before rows=3 cols=4 |0,0 span=1x1 valign=default sides=15 r0c0 |0,1 span=1x1 valign=default sides=15 |0,2 span=1x1 valign=default sides=15 r0c1 |0,3 span=1x1 valign=default sides=15 r0c2 |1,0 span=1x1 valign=default sides=15 r1c0 |1,1 span=1x1 valign=default sides=15 |1,2 span=2x2 valign=default sides=15 r1c1  r1c2 r2c1  r2c2 |2,0 span=1x1 valign=default sides=15 r2c0 |2,1 span=1x1 valign=default sides=15 after"},
        {"columns right", {0, 2}, {-1, -1}, [](RvfCommands &c) { return c.insertColumns(true); }, 
         "before rows=3 cols=4 |0,0 span=1x1 valign=default sides=15 r0c0 |0,1 span=1x1 valign=default sides=15 r0c1 |0,2 span=1x1 valign=default sides=15 r0c2 |0,3 span=1x1 valign=default sides=15 |1,0 span=1x1 valign=default sides=15 r1c0 |1,1 span=2x2 valign=default sides=15 r1c1  r1c2 r2c1  r2c2 |1,3 span=1x1 valign=default sides=15 |2,0 span=1x1 valign=default sides=15 r2c0 |2,3 span=1x1 valign=default sides=15 after"},
        {"delete rows", {0, 0}, {-1, -1}, [](RvfCommands &c) { return c.deleteRows(); }, 
         "before rows=2 cols=3 |0,0 span=1x1 valign=default sides=15 r1c0 |0,1 span=2x2 valign=default sides=15 r1c1  r1c2 r2c1  r2c2 |1,0 span=1x1 valign=default sides=15 r2c0 after"},
        {"delete columns", {0, 0}, {-1, -1}, [](RvfCommands &c) { return c.deleteColumns(); }, 
         "before rows=3 cols=2 |0,0 span=1x1 valign=default sides=15 r0c1 |0,1 span=1x1 valign=default sides=15 r0c2 |1,0 span=2x2 valign=default sides=15 r1c1  r1c2 r2c1  r2c2 after"},
        {"delete table", {0, 0}, {-1, -1}, [](RvfCommands &c) { return c.deleteTable(); }, 
         "before after"},
        {"merge", {0, 0}, {0, 2}, [](RvfCommands &c) { return c.mergeCells(); }, 
         "before rows=3 cols=3 |0,0 span=1x3 valign=default sides=15 r0c0  r0c1  r0c2 |1,0 span=1x1 valign=default sides=15 r1c0 |1,1 span=2x2 valign=default sides=15 r1c1  r1c2 r2c1  r2c2 |2,0 span=1x1 valign=default sides=15 r2c0 after"},
        {"split", {1, 1}, {-1, -1}, [](RvfCommands &c) { return c.splitCell(2, 2); }, 
         "before rows=3 cols=3 |0,0 span=1x1 valign=default sides=15 r0c0 |0,1 span=1x1 valign=default sides=15 r0c1 |0,2 span=1x1 valign=default sides=15 r0c2 |1,0 span=1x1 valign=default sides=15 r1c0 |1,1 span=1x1 valign=default sides=15 r1c1  r1c2 r2c1  r2c2 |1,2 span=1x1 valign=default sides=15 |2,0 span=1x1 valign=default sides=15 r2c0 |2,1 span=1x1 valign=default sides=15 |2,2 span=1x1 valign=default sides=15 after"},
        {"split a plain cell into two columns: its column is doubled, the others span it", {0, 0}, {-1, -1},
         [](RvfCommands &c) { return c.splitCell(1, 2); },
         "before rows=3 cols=4 |0,0 span=1x1 valign=default sides=15 r0c0 |0,1 span=1x1 valign=default sides=15 |0,2 span=1x1 valign=default sides=15 r0c1 |0,3 span=1x1 valign=default sides=15 r0c2 |1,0 span=1x2 valign=default sides=15 r1c0 |1,2 span=2x2 valign=default sides=15 r1c1  r1c2 r2c1  r2c2 |2,0 span=1x2 valign=default sides=15 r2c0 after"},
        {"split a plain cell into two rows", {0, 2}, {-1, -1}, [](RvfCommands &c) { return c.splitCell(2, 1); },
         "before rows=4 cols=3 |0,0 span=2x1 valign=default sides=15 r0c0 |0,1 span=2x1 valign=default sides=15 r0c1 |0,2 span=1x1 valign=default sides=15 r0c2 |1,2 span=1x1 valign=default sides=15 |2,0 span=1x1 valign=default sides=15 r1c0 |2,1 span=2x2 valign=default sides=15 r1c1  r1c2 r2c1  r2c2 |3,0 span=1x1 valign=default sides=15 r2c0 after"},
        {"split a 2x2 cell into three columns", {1, 1}, {-1, -1}, [](RvfCommands &c) { return c.splitCell(1, 3); },
         "before rows=3 cols=4 |0,0 span=1x1 valign=default sides=15 r0c0 |0,1 span=1x1 valign=default sides=15 r0c1 |0,2 span=1x2 valign=default sides=15 r0c2 |1,0 span=1x1 valign=default sides=15 r1c0 |1,1 span=2x1 valign=default sides=15 r1c1  r1c2 r2c1  r2c2 |1,2 span=2x1 valign=default sides=15 |1,3 span=2x1 valign=default sides=15 |2,0 span=1x1 valign=default sides=15 r2c0 after"},
        {"vertical alignment", {0, 0}, {0, 1}, [](RvfCommands &c) { return c.setCellVAlign(RvCellVAlign::Middle); }, 
         "before rows=3 cols=3 |0,0 span=1x1 valign=middle sides=15 r0c0 |0,1 span=1x1 valign=middle sides=15 r0c1 |0,2 span=1x1 valign=default sides=15 r0c2 |1,0 span=1x1 valign=default sides=15 r1c0 |1,1 span=2x2 valign=default sides=15 r1c1  r1c2 r2c1  r2c2 |2,0 span=1x1 valign=default sides=15 r2c0 after"},
        {"border side", {1, 1}, {-1, -1}, [](RvfCommands &c) { return c.setCellBorders(rvsLeft); }, 
         "before rows=3 cols=3 |0,0 span=1x1 valign=default sides=15 r0c0 |0,1 span=1x1 valign=default sides=15 r0c1 |0,2 span=1x1 valign=default sides=15 r0c2 |1,0 span=1x1 valign=default sides=15 r1c0 |1,1 span=2x2 valign=default sides=14 r1c1  r1c2 r2c1  r2c2 |2,0 span=1x1 valign=default sides=15 r2c0 after"},
        {"no borders", {0, 0}, {-1, -1}, [](RvfCommands &c) { return c.setCellBorders(0); }, 
         "before rows=3 cols=3 |0,0 span=1x1 valign=default sides=0 r0c0 |0,1 span=1x1 valign=default sides=15 r0c1 |0,2 span=1x1 valign=default sides=15 r0c2 |1,0 span=1x1 valign=default sides=15 r1c0 |1,1 span=2x2 valign=default sides=15 r1c1  r1c2 r2c1  r2c2 |2,0 span=1x1 valign=default sides=15 r2c0 after"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        CommandsFixture f;
        QTextTable *table = f.table();
        ASSERT_EQ(tableShape(f.doc).toStdString(), base.toStdString());
        const QString before = f.doc.dump();
        if (k.to.first >= 0)
            f.caret(table->cellAt(k.to.first, k.to.second).firstPosition(),
                    table->cellAt(k.from.first, k.from.second).firstPosition());
        else
            f.caret(table->cellAt(k.from.first, k.from.second).firstPosition());
        ASSERT_TRUE(k.run(f.commands));
        EXPECT_EQ(tableShape(f.doc).toStdString(), std::string(k.expected));
        EXPECT_EQ(f.edit.undoKinds().size(), 1);
        f.edit.undo();
        EXPECT_EQ(f.doc.dump().toStdString(), before.toStdString());
    }
}

TEST(RvfCommands, TableSelectionAndEnabling)
{
    CommandsFixture f;
    f.edit.show();
    EXPECT_FALSE(f.commands.action(RvfCommands::RowsAbove)->isEnabled());
    EXPECT_FALSE(f.commands.action(RvfCommands::FillColor)->isEnabled());
    QTextTable *table = f.table();
    f.caret(table->cellAt(1, 1).firstPosition());
    EXPECT_TRUE(f.commands.action(RvfCommands::RowsAbove)->isEnabled());
    EXPECT_TRUE(f.commands.action(RvfCommands::SplitCells)->isEnabled());
    EXPECT_FALSE(f.commands.action(RvfCommands::MergeCells)->isEnabled());
    EXPECT_TRUE(f.commands.action(RvfCommands::FillColor)->isEnabled());
    EXPECT_FALSE(f.commands.action(RvfCommands::BackgroundColor)->isVisible());
    ASSERT_TRUE(f.commands.selectTable());
    EXPECT_EQ(f.edit.selectedCells().size(), 6);
    EXPECT_TRUE(f.commands.action(RvfCommands::MergeCells)->isEnabled());
    f.caret(table->cellAt(0, 1).firstPosition());
    ASSERT_TRUE(f.commands.selectColumn());
    EXPECT_EQ(f.edit.selectedCells().size(), 3);
    f.edit.setEditorReadOnly(true);
    f.commands.updateActions();
    EXPECT_FALSE(f.commands.action(RvfCommands::RowsAbove)->isEnabled());
    EXPECT_TRUE(f.commands.action(RvfCommands::SelectRow)->isEnabled());
}

TEST(RvfCommands, FindAndReplace)
{
    CommandsFixture f;
    f.text(QStringLiteral("Кот и кот. Котик"));
    RvNewItem table = f.doc.newItem(RvItemKind::Table);
    table.rows = 1;
    table.columns = 2;
    QTextTable *t = f.doc.findTable(f.doc.appendItem(table).id);
    for (int c = 0; c < 2; ++c) {
        RvNewItem cell = f.doc.newItem(RvItemKind::Text);
        cell.text = c == 0 ? QStringLiteral("кот в ячейке") : QStringLiteral("КОТ");
        cell.continuesLine = true;
        f.doc.insertItem(t->cellAt(0, c).firstPosition(), cell);
    }
    RvNewItem guarded = f.doc.newItem(RvItemKind::Text);
    guarded.text = QStringLiteral("кот под защитой");
    guarded.tag = QStringLiteral("protected");
    const RvItem protectedItem = f.doc.appendItem(guarded);
    f.edit.setItemQuery([&](const RvItem &item, int query) {
        return query == rvqProtected && f.doc.itemTag(item) == QStringLiteral("protected");
    });
    f.edit.clearUndo();

    struct Case {
        const char *name;
        RvfCommands::SearchOptions options;
        QStringList expected; // what successive searches select, from the start
    };
    const QList<Case> cases = {
        {"any case", {}, {QStringLiteral("Кот"), QStringLiteral("кот"), QStringLiteral("Кот"), QStringLiteral("кот"),
                          QStringLiteral("КОТ"), QStringLiteral("кот")}},
        {"case", {true, false, false}, {QStringLiteral("кот"), QStringLiteral("кот"), QStringLiteral("кот")}},
        {"whole word", {false, true, false}, {QStringLiteral("Кот"), QStringLiteral("кот"), QStringLiteral("кот"),
                                              QStringLiteral("КОТ"), QStringLiteral("кот")}},
        {"upwards", {false, true, true}, {QStringLiteral("кот"), QStringLiteral("КОТ"), QStringLiteral("кот"),
                                          QStringLiteral("кот"), QStringLiteral("Кот")}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        f.caret(k.options.backward ? f.doc.textDocument()->characterCount() - 1 : 0);
        QStringList found;
        QList<int> positions;
        bool asked = false;
        f.commands.ask = [&](const QString &) {
            asked = true;
            return false;
        };
        while (f.commands.findNext(QStringLiteral("кот"), k.options)) {
            found << f.edit.textCursor().selectedText();
            positions << f.edit.textCursor().selectionStart();
        }
        EXPECT_EQ(found, k.expected);
        EXPECT_TRUE(asked);
    }
    // Wrapping round with a yes finds the first occurrence again.
    f.commands.ask = [](const QString &) { return true; };
    f.caret(f.doc.textDocument()->characterCount() - 1);
    EXPECT_TRUE(f.commands.findNext(QStringLiteral("кот"), {}));
    EXPECT_EQ(f.edit.textCursor().selectionStart(), 0);

    const QString before = f.doc.dump();
    EXPECT_EQ(f.commands.replaceAll(QStringLiteral("кот"), QStringLiteral("пёс"), {false, true, false}), 4);
    const QString text = f.commands.plainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("пёс и пёс. Котик"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("пёс в ячейке")));
    EXPECT_TRUE(text.contains(QStringLiteral("пёс\n"))) << text.toStdString();
    EXPECT_EQ(f.doc.itemText(f.doc.findItem(protectedItem.id)), QStringLiteral("кот под защитой"));
    EXPECT_EQ(f.edit.undoKinds().size(), 1);
    f.edit.undo();
    EXPECT_EQ(f.doc.dump().toStdString(), before.toStdString());
}

TEST(RvfCommands, InsertingFilesOfEachFormat)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // Sources made with the writers of the engine.
    RvDocument source;
    source.setStyleSheet(commandsSheet());
    RvNewItem item = source.newItem(RvItemKind::Text);
    item.text = QStringLiteral("жирный текст");
    item.styleNo = 1;
    source.appendItem(item);
    const QByteArray png = rttest::png(8, 6);
    write(QStringLiteral("dot.png"), png);

    struct Case {
        const char *name;
        QString file;
        QString expectedText;
        bool picture;
    };
    const QList<Case> cases = {
        {"storage format", write(QStringLiteral("a.xml"), rvxmlWriteBytes(source)), QStringLiteral("жирный текст"), false},
        {"RTF", write(QStringLiteral("a.rtf"), RvRtfWriter().write(source)), QStringLiteral("жирный текст"), false},
        {"HTML with a picture",
         write(QStringLiteral("a.html"),
               QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><p>картинка <img src=\"dot.png\"></p></body></html>")
                   .toUtf8()),
         QStringLiteral("картинка"), true},
        {"text", write(QStringLiteral("a.txt"), QStringLiteral("строка один\r\nстрока два").toUtf8()),
         QStringLiteral("строка один\nстрока два"), false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        CommandsFixture f;
        ASSERT_TRUE(f.commands.insertFile(k.file)) << f.commands.lastError().toStdString();
        EXPECT_TRUE(f.commands.plainText().contains(k.expectedText)) << f.commands.plainText().toStdString();
        EXPECT_EQ(f.doc.dump().contains(QStringLiteral("picture")), k.picture) << f.doc.dump().toStdString();
        EXPECT_EQ(f.edit.undoKinds().size(), 1);
    }
    CommandsFixture f;
    EXPECT_FALSE(f.commands.insertFile(write(QStringLiteral("a.rvf"), "RVF")));
    EXPECT_EQ(f.commands.lastError(), QStringLiteral("Формат RVF в этой системе не поддерживается"));
    EXPECT_FALSE(f.commands.exportFile(dir.filePath(QStringLiteral("b.rvf"))));
    EXPECT_EQ(f.commands.lastError(), QStringLiteral("Формат RVF в этой системе не поддерживается"));
}

TEST(RvfCommands, ExportRoundTrips)
{
    QTemporaryDir dir;
    CommandsFixture f;
    f.text(QStringLiteral("первый"));
    f.text(QStringLiteral(" жирный"), true, 1);
    f.text(QStringLiteral("второй абзац"));
    for (const char *name : {"out.xml", "out.rtf"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(f.commands.exportFile(path));
        CommandsFixture back;
        ASSERT_TRUE(back.commands.insertFile(path)) << back.commands.lastError().toStdString();
        EXPECT_EQ(back.doc.dump().toStdString(), f.doc.dump().toStdString());
    }
    const QString text = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(f.commands.exportFile(text));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("первый жирный\nвторой абзац"));

    // HTML: a whole page in UTF-8 with the style classes; read back, it gives the same text.
    const QString html = dir.filePath(QStringLiteral("out.htm"));
    ASSERT_TRUE(f.commands.exportFile(html));
    QFile page(html);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(written.startsWith(QLatin1String("<html><head>"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("<span class=\"rvts1\"> жирный</span>"))) << written.toStdString();
    EXPECT_TRUE(written.endsWith(QLatin1String("</body></html>")));
    CommandsFixture back;
    ASSERT_TRUE(back.commands.insertFile(html)) << back.commands.lastError().toStdString();
    EXPECT_EQ(back.doc.textDocument()->toPlainText().trimmed(), QStringLiteral("первый жирный\nвторой абзац"));
}

TEST(RvfCommands, HyperlinkThroughTheHostHandler)
{
    CommandsFixture f;
    f.text(QStringLiteral("текст "));
    f.caret(f.doc.textDocument()->characterCount() - 1);
    QList<bool> newFlags;
    QString nextTag = QStringLiteral("http://a.example/");
    f.commands.hyperlinkHandler = [&](bool insertNew, bool &proceed, QString &tag, QString &text) {
        newFlags << insertNew;
        if (insertNew)
            text = QStringLiteral("ссылка");
        tag = nextTag;
        proceed = true;
    };
    // A new link at the caret.
    ASSERT_TRUE(f.commands.editHyperlink());
    RvItem link = f.doc.root().items().last();
    EXPECT_EQ(f.doc.itemText(link), QStringLiteral("ссылка"));
    EXPECT_EQ(f.doc.itemTag(link), QStringLiteral("http://a.example/"));
    EXPECT_EQ(f.doc.styleNo(link), 2);
    EXPECT_EQ(f.edit.nextUndoKind(), RvUndoKind::LinkChange);
    // The caret in the link changes it.
    f.caret(link.position + 2);
    nextTag = QStringLiteral("http://b.example/");
    ASSERT_TRUE(f.commands.editHyperlink());
    link = f.doc.root().items().last();
    EXPECT_EQ(f.doc.itemTag(link), QStringLiteral("http://b.example/"));
    EXPECT_EQ(f.doc.itemText(link), QStringLiteral("ссылка"));
    // An empty tag removes it: the first text style without Jump.
    f.caret(link.position + 2);
    nextTag.clear();
    ASSERT_TRUE(f.commands.editHyperlink());
    link = f.doc.root().items().last();
    EXPECT_TRUE(f.doc.itemTag(link).isEmpty());
    EXPECT_EQ(f.doc.styleNo(link), 0);
    EXPECT_EQ(newFlags, (QList<bool>{true, false, false}));
    EXPECT_EQ(f.edit.nextUndoKind(), RvUndoKind::LinkChange);
}

// The insert-table, split-cells, find and replace dialogs, saved for a look.
TEST(RvfCommands, DialogScreenshots)
{
    const QString folder = qEnvironmentVariable("QV_SCREENSHOTS", QDir::temp().filePath(QStringLiteral("qv-screenshots")));
    QDir().mkpath(folder);
    std::unique_ptr<QDialog> table(RvfCommands::createTableDialog(nullptr));
    std::unique_ptr<QDialog> split(RvfCommands::createSplitDialog(nullptr));
    CommandsFixture f;
    f.edit.show();
    f.commands.action(RvfCommands::Find)->trigger();
    f.commands.action(RvfCommands::Replace)->trigger();
    QList<QWidget *> shown = {table.get(), split.get()};
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("TFindDialog") && w->isVisible())
            shown << w;
    ASSERT_EQ(shown.size(), 4);
    int n = 0;
    for (QWidget *w : shown) {
        w->show();
        w->adjustSize();
        const QImage shot = w->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        shot.save(QDir(folder).filePath(QStringLiteral("rvfcommands-%1.png").arg(++n)));
    }
    EXPECT_EQ(table->findChild<QSpinBox *>(QStringLiteral("columns"))->value(), 2);
    EXPECT_TRUE(split->findChild<QSpinBox *>(QStringLiteral("rows")) != nullptr);
}

TEST(RvfCommands, LinesBreaksPicturesColoursAndPreview)
{
    QTemporaryDir dir;
    CommandsFixture f;
    f.edit.show();
    f.text(QStringLiteral("первый"));
    f.text(QStringLiteral("второй"));
    QList<qint64> inserted;
    QObject::connect(&f.edit, &RvEdit::itemInserted, [&](qint64 id) { inserted << id; });
    f.caret(f.doc.textDocument()->characterCount() - 1);

    // A horizontal line with the defaults: no colour, width 1.
    ASSERT_TRUE(f.commands.insertHorizontalLine());
    const RvItem line = f.doc.findItem(inserted.last());
    ASSERT_EQ(line.kind, RvItemKind::HorizontalLine);
    EXPECT_FALSE(f.doc.lineProps(line).color.isValid());
    EXPECT_EQ(f.doc.lineProps(line).width, 1);

    // A picture from a file of any format the image readers know; the host hears of the new item.
    QImage image(5, 5, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString bmp = dir.filePath(QStringLiteral("p.bmp"));
    ASSERT_TRUE(image.save(bmp, "BMP"));
    inserted.clear();
    ASSERT_TRUE(f.commands.insertPictureFile(bmp));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(f.doc.findItem(inserted.first()).kind, RvItemKind::Picture);
    EXPECT_EQ(f.edit.nextUndoKind(), RvUndoKind::Insert);
    const QString notPicture = dir.filePath(QStringLiteral("a.png"));
    QFile bad(notPicture);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no picture");
    bad.close();
    EXPECT_FALSE(f.commands.insertPictureFile(notPicture));
    EXPECT_FALSE(f.commands.lastError().isEmpty());

    // Page breaks through the actions.
    f.caret(f.doc.root().items().at(1).position);
    f.commands.action(RvfCommands::InsertPageBreak)->trigger();
    EXPECT_TRUE(f.doc.pageBreakBefore(f.doc.root().items().at(1)));
    EXPECT_EQ(f.edit.nextUndoKind(), RvUndoKind::PageBreak);
    f.commands.action(RvfCommands::RemovePageBreak)->trigger();
    EXPECT_FALSE(f.doc.pageBreakBefore(f.doc.root().items().at(1)));

    // Fill colour: only in tables.
    EXPECT_FALSE(f.commands.action(RvfCommands::FillColor)->isEnabled());
    EXPECT_FALSE(f.commands.setFillColor(Qt::yellow));
    QTextTable *table = f.table();
    f.caret(table->cellAt(0, 1).firstPosition(), table->cellAt(0, 0).firstPosition());
    f.commands.colorDialog = [](const QColor &) { return QColor(Qt::yellow); };
    f.commands.action(RvfCommands::FillColor)->trigger();
    EXPECT_EQ(rvtable::cellProps(table->cellAt(0, 0)).Color, QColor(Qt::yellow));
    EXPECT_EQ(rvtable::cellProps(table->cellAt(0, 1)).Color, QColor(Qt::yellow));
    EXPECT_FALSE(rvtable::cellProps(table->cellAt(0, 2)).Color.isValid());

    // The preview shows the document's pages in the common preview dialog.
    int pages = 0;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<TTestPrintPreviewDlg *>(w); preview && preview->isVisible()) {
                pages = preview->PageCount();
                preview->reject();
            }
    });
    f.commands.action(RvfCommands::PrintPreview)->trigger();
    EXPECT_GE(pages, 1);
}

TEST(RvfCommands, GridOfBorderlessTablesShowsOnlyWhenAsked)
{
    CommandsFixture f;
    f.table();
    f.edit.show();
    const QImage without = f.edit.viewport()->grab().toImage();
    f.commands.action(RvfCommands::ShowGrid)->trigger();
    EXPECT_TRUE(f.edit.showTableGrid());
    EXPECT_TRUE(f.commands.action(RvfCommands::ShowGrid)->isChecked());
    const QImage with = f.edit.viewport()->grab().toImage();
    EXPECT_NE(with, without);
    f.commands.action(RvfCommands::ShowGrid)->trigger();
    EXPECT_EQ(f.edit.viewport()->grab().toImage(), without);
}

TEST(RvfCommands, InsertTableThroughItsDialogHook)
{
    CommandsFixture f;
    f.text(QStringLiteral("текст"));
    f.caret(f.doc.textDocument()->characterCount() - 1);
    const QString before = f.doc.dump();
    f.commands.tableDialog = [](int &columns, int &rows, int &width) {
        columns = 3;
        rows = 2;
        width = -50; // half the width
        return true;
    };
    f.commands.action(RvfCommands::TableInsert)->trigger();
    const QString after = f.doc.dump();
    EXPECT_TRUE(after.contains(QStringLiteral("table rows=2 cols=3"))) << after.toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("width=-50"))) << after.toStdString();
    EXPECT_EQ(f.edit.nextUndoKind(), RvUndoKind::Insert);
    f.edit.undo();
    EXPECT_EQ(f.doc.dump().toStdString(), before.toStdString());
}

// "Вставить таблицу" where the caret splits a paragraph into an empty part: the table takes the empty
// part's place when a paragraph stands on that side, and the empty paragraph the layout needs stays (the
// end of the text). Each insertion is one undo step that gives the text back as it was.
TEST(RvfCommands, AnInsertedTableTakesThePlaceOfTheEmptyPartsItSplitsOff)
{
    struct Case {
        const char *name;
        QStringList paragraphs;
        int paragraph; // the caret's paragraph
        bool atEnd;    // the caret at its end, else at its start
        QStringList expected;
    } cases[] = {
        {"an empty line between two paragraphs", {"до", "", "после"}, 1, false, {"до", "[table]", "после"}},
        {"the end of a paragraph followed by one", {"до", "после"}, 0, true, {"до", "[table]", "после"}},
        {"the start of a paragraph after one", {"до", "после"}, 1, false, {"до", "[table]", "после"}},
        {"the end of the last paragraph", {"до"}, 0, true, {"до", "[table]", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CommandsFixture f;
        for (const QString &p : c.paragraphs)
            f.text(p);
        const QTextBlock block = f.doc.textDocument()->findBlockByNumber(c.paragraph);
        f.caret(c.atEnd ? block.position() + block.length() - 1 : block.position());
        const QString before = f.doc.dump();
        f.commands.tableDialog = [](int &columns, int &rows, int &) {
            columns = 2;
            rows = 1;
            return true;
        };
        f.commands.action(RvfCommands::TableInsert)->trigger();
        QStringList shape;
        QTextFrame *root = f.doc.textDocument()->rootFrame();
        for (auto it = root->begin(); !it.atEnd(); ++it)
            shape << (it.currentFrame() ? QStringLiteral("[table]") : it.currentBlock().text());
        EXPECT_EQ(shape, c.expected);
        f.edit.undo();
        EXPECT_EQ(f.doc.dump().toStdString(), before.toStdString());
    }
}

// "Вставить таблицу" in a cell as deep as tables nest: the user is told, nothing changes; one level up
// the table goes in.
TEST(RvfCommands, InsertTableRefusesACellAtTheDeepestNesting)
{
    for (const int around : {RV_MAX_TABLE_NESTING - 1, RV_MAX_TABLE_NESTING}) {
        SCOPED_TRACE(around);
        CommandsFixture f;
        QString html = QStringLiteral("x");
        for (int level = 0; level < around; ++level)
            html = QStringLiteral("<table><tr><td>%1</td></tr></table>").arg(html);
        rvInsertHtml(f.doc, 0, html, QString());
        const QTextFrame *frame = f.doc.textDocument()->rootFrame();
        while (!frame->childFrames().isEmpty())
            frame = frame->childFrames().first();
        f.caret(qobject_cast<const QTextTable *>(frame)->cellAt(0, 0).firstPosition());
        const QString before = f.doc.dump();
        f.commands.tableDialog = [](int &columns, int &rows, int &) {
            columns = 2;
            rows = 2;
            return true;
        };
        f.commands.action(RvfCommands::TableInsert)->trigger();
        if (around < RV_MAX_TABLE_NESTING) {
            EXPECT_NE(f.doc.dump(), before);
            EXPECT_TRUE(f.messages.isEmpty());
        } else {
            EXPECT_EQ(f.doc.dump(), before);
            EXPECT_EQ(f.messages, QStringList{QStringLiteral("Слишком глубокая вложенность таблиц")});
        }
    }
}

// Rows or columns added to a table as large as the model holds: the user is told, nothing changes;
// one short of the limit they are added.
TEST(RvfCommands, RowsAndColumnsAreNotAddedPastTheLargestTable)
{
    struct Case {
        const char *name;
        int rows;
        int columns;
        RvfCommands::Command command;
        bool added;
    };
    const Case cases[] = {
        {"a column to the widest", 1, RV_MAX_TABLE_COLUMNS, RvfCommands::ColumnsRight, false},
        {"a column to one short of it", 1, RV_MAX_TABLE_COLUMNS - 1, RvfCommands::ColumnsLeft, true},
        {"a row to the longest", RV_MAX_TABLE_ROWS, 1, RvfCommands::RowsBelow, false},
        {"a row past the most cells", RV_MAX_TABLE_CELLS / RV_MAX_TABLE_COLUMNS, RV_MAX_TABLE_COLUMNS,
         RvfCommands::RowsAbove, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CommandsFixture f;
        RvNewItem item = f.doc.newItem(RvItemKind::Table);
        item.rows = c.rows;
        item.columns = c.columns;
        const RvItem table = f.doc.appendItem(item);
        ASSERT_TRUE(table.isValid());
        f.caret(f.doc.findTable(table.id)->cellAt(0, 0).firstPosition());
        f.commands.action(c.command)->trigger();
        QTextTable *after = f.doc.findTable(table.id);
        EXPECT_EQ(qint64(after->rows()) * after->columns(), qint64(c.rows) * c.columns + (c.added ? 1 : 0));
        EXPECT_EQ(f.messages, c.added ? QStringList() : QStringList{QStringLiteral("Слишком большая таблица")});
    }
}
