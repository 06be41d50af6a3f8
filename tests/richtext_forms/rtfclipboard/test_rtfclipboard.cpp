// RTF through the content editor of the demo article's text, opened as a user opens it: "Статьи" from the
// menu, the article's card, a double click on its text. A document with a table and, after it, a paragraph
// that starts with line breaks or on a new page is brought in (pasted as another program offers RTF, or
// inserted from a file), copied with Ctrl+C, pasted back as RTF into the emptied editor, saved, and read
// again from the reopened card and from the database: every line break, every page break and every line's
// text is still there.

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvxml.h"
#include "richtext/rvfcommands.h"
#include "richtext/rvfpanelcontrol.h"
#include "richtext/tqelrvattribute.h"

#include "articleeditorfixture.h"
#include "filedialog.h"
#include "qstringprint.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTextTable>

namespace {

// The lines of the text after the last table at the document's top level: "¶" where a paragraph starts
// ("⇟" where it starts on a new page), "↵" where a line break starts a line, then what the line holds:
// its items' texts, each after its bookmark as "#name" and its link as "→target".
QStringList linesAfterTable(const RvDocument &doc)
{
    QStringList lines;
    bool afterTable = false;
    for (const RvItem &item : doc.root().items()) {
        if (item.kind == RvItemKind::Table) {
            afterTable = true;
            lines.clear();
            continue;
        }
        if (!afterTable)
            continue;
        if (!doc.continuesLine(item))
            lines << (doc.lineBreakBefore(item)   ? QStringLiteral("↵")
                      : doc.pageBreakBefore(item) ? QStringLiteral("⇟")
                                                  : QStringLiteral("¶"));
        else if (lines.isEmpty())
            lines << QStringLiteral("?"); // an item that goes on the table's line
        if (const auto cp = doc.checkpoint(item))
            lines.last() += QLatin1Char('#') + cp->name;
        const QString tag = doc.itemTag(item);
        if (!tag.isEmpty())
            lines.last() += QStringLiteral("→") + tag;
        if (item.kind == RvItemKind::Text)
            lines.last() += doc.itemText(item);
    }
    return lines;
}

// The texts of the last table at the document's top level, cell by cell.
QString tableText(const RvDocument &doc)
{
    QStringList texts;
    for (const RvItem &item : doc.root().items()) {
        if (item.kind != RvItemKind::Table)
            continue;
        texts.clear();
        for (int r = 0; r < item.table->rows(); ++r)
            for (int c = 0; c < item.table->columns(); ++c)
                for (const RvItem &inCell : RvData::cell(&doc, item.table, r, c).items())
                    if (inCell.kind == RvItemKind::Text)
                        texts << doc.itemText(inCell);
    }
    return texts.join(u' ');
}

// A document brought into the emptied editor, and what the text after its table must show at each stage.
struct RtfCase {
    const char *name;
    QByteArray rtf;
    bool fromFile; // inserted with "Открыть файл..." instead of pasted
    QString cell;  // the table's text
    QStringList lines;
};

class RtfClipboard : public ArticleEditorTest {
protected:
    // The document brought into the emptied editor, copied, deleted, pasted back as RTF and saved; the text
    // after its table checked in the editor at each stage, on the card opened again and as stored.
    static void bringInCopyPasteAndSave(const RtfCase &c)
    {
        QTemporaryDir files;
        TfrmInstanceCard *card = openArticleCard();
        ASSERT_NE(card, nullptr);
        TZRRVXMLControl *control = body(card);
        ASSERT_NE(control, nullptr);
        QStringList pasted, copied;
        const bool ran = inEditor(control, [&](TfmQELRVXMLEdit *editor) {
            RvEdit *edit = editor->Editor();
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            EXPECT_EQ(tableText(*edit->rvDocument()), QString()) << "the article's text deleted";
            if (c.fromFile) {
                const QString path = files.filePath(QStringLiteral("document.rtf"));
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.rtf) == c.rtf.size());
                file.close();
                qvtest::whenModalShown([&](QWidget *modal) { qvtest::chooseFile(modal, path); });
                QTest::keyClick(edit, Qt::Key_O, Qt::ControlModifier);
                activate(editor);
            } else {
                // As another program offers a copy: RTF only.
                auto *mime = new QMimeData;
                mime->setData(QStringLiteral("text/rtf"), c.rtf);
                QGuiApplication::clipboard()->setMimeData(mime);
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            }
            settle();
            pasted = linesAfterTable(*edit->rvDocument());
            EXPECT_EQ(tableText(*edit->rvDocument()), c.cell) << "as brought in";

            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
            const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
            ASSERT_NE(clip, nullptr);
            EXPECT_TRUE(clip->hasFormat(QStringLiteral("text/rtf")));
            QTest::keyClick(edit, Qt::Key_Delete);
            EXPECT_TRUE(linesAfterTable(*edit->rvDocument()).isEmpty() && tableText(*edit->rvDocument()).isEmpty()) << "deleted";
            bool chosen = false;
            qvtest::whenModalShown([&](QWidget *modal) {
                auto *list = modal->findChild<QListWidget *>();
                auto *buttons = modal->findChild<QDialogButtonBox *>();
                ASSERT_NE(list, nullptr);
                ASSERT_NE(buttons, nullptr);
                const QList<QListWidgetItem *> rtf = list->findItems(QStringLiteral("Текст в формате RTF"), Qt::MatchExactly);
                ASSERT_EQ(rtf.size(), 1);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rtf.first()).center());
                EXPECT_EQ(list->currentItem(), rtf.first());
                chosen = true;
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
            activate(editor);
            EXPECT_TRUE(chosen) << "no paste special dialog";
            copied = linesAfterTable(*edit->rvDocument());
            EXPECT_EQ(tableText(*edit->rvDocument()), c.cell) << "copied and pasted back as RTF";
            editor->showNormal();
            editor->resize(900, 600);
            edit->moveCursor(QTextCursor::End);
            settle();
            qvtest::saveScreenshot(editor, QStringLiteral("rtfclipboard-%1").arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
            activate(editor);
            QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
            settle();
            EXPECT_FALSE(edit->document()->isModified()) << "not saved";
        });
        ASSERT_TRUE(ran) << "the editor did not open";
        EXPECT_EQ(pasted, c.lines) << "as brought in";
        EXPECT_EQ(copied, c.lines) << "copied and pasted back as RTF";
        card->aOk->trigger();
        settle();

        // The card opened again shows what the database holds.
        card = openArticleCard();
        ASSERT_NE(card, nullptr);
        control = body(card);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(linesAfterTable(*control->View()->rvDocument()), c.lines) << "on the card opened again";
        EXPECT_EQ(tableText(*control->View()->rvDocument()), c.cell) << "on the card opened again";
        RvEdit view;
        QString stored;
        const RvXmlReadResult result = readStoredBody(view, control->StyleSheet(), stored);
        const RvDocument *doc = view.rvDocument();
        EXPECT_TRUE(result.warnings.isEmpty() && !result.partlyRead);
        EXPECT_EQ(linesAfterTable(*doc), c.lines) << "stored: " << stored.toStdString();
        EXPECT_EQ(tableText(*doc), c.cell) << "stored";
        card->aCancel->trigger();
        settle();
    }

};

} // namespace

// Each document goes in, out through the clipboard as RTF (Ctrl+A, Ctrl+C, Delete, "Специальная вставка..."
// with "Текст в формате RTF": the editor's own format, which Ctrl+V would take, is left aside as another
// program that receives the copy leaves it), then into the database with "Сохранить" and the card's "OK".
TEST_F(RtfClipboard, LineBreaksAfterATableSurviveCopyingAndPastingTheEditorsRtfAndSaving)
{
    const RtfCase cases[] = {
        {"minimal", "0{{\\intbl}\\line\\line", false, "0", {"¶", "↵", "↵"}},
        {"text",
         "{\\rtf1\\ansi\\ansicpg1251 \\trowd\\cellx3000\\pard\\intbl \\'d2\\'e0\\'e1\\'eb\\'e8\\'f6\\'e0\\cell\\row"
         "\\pard\\line\\line \\'cf\\'ee\\'f1\\'eb\\'e5 \\'f2\\'e0\\'e1\\'eb\\'e8\\'f6\\'fb}",
         false,
         "Таблица",
         {"¶", "↵", "↵После таблицы"}},
        {"text from a file",
         "{\\rtf1\\ansi\\ansicpg1251 \\trowd\\cellx3000\\pard\\intbl \\'d2\\'e0\\'e1\\'eb\\'e8\\'f6\\'e0\\cell\\row"
         "\\pard\\line\\line \\'c8\\'e7 \\'f4\\'e0\\'e9\\'eb\\'e0}",
         true,
         "Таблица",
         {"¶", "↵", "↵Из файла"}},
        {"bookmark",
         "{\\rtf1\\ansi\\ansicpg1251 \\trowd\\cellx3000\\pard\\intbl a\\cell\\row"
         "\\pard{\\*\\bkmkstart m}\\line \\'c7\\'e0\\'ea\\'eb\\'e0\\'e4\\'ea\\'e0}",
         false,
         "a",
         {"¶", "↵#mЗакладка"}},
        {"link",
         "{\\rtf1\\ansi\\ansicpg1251 \\trowd\\cellx3000\\pard\\intbl a\\cell\\row"
         "\\pard{\\field{\\*\\fldinst HYPERLINK \"http://example.org/\"}{\\fldrslt \\line \\'d1\\'f1\\'fb\\'eb\\'ea\\'e0}}}",
         false,
         "a",
         {"¶", "↵→http://example.org/Ссылка"}},
    };
    for (const RtfCase &c : cases) {
        SCOPED_TRACE(c.name);
        bringInCopyPasteAndSave(c);
    }
}

// A paragraph after a table that starts on a new page, empty or with text, followed by text or last in
// the document: its page break stays through the same copy, paste and save.
TEST_F(RtfClipboard, PageBreaksAfterATableSurviveCopyingAndPastingTheEditorsRtfAndSaving)
{
    const QByteArray table =
        "{\\rtf1\\ansi\\ansicpg1251 \\trowd\\cellx3000\\pard\\intbl \\'d2\\'e0\\'e1\\'eb\\'e8\\'f6\\'e0\\cell\\row";
    const QByteArray after = "\\par\\pard \\'cf\\'ee\\'f1\\'eb\\'e5 \\'f2\\'e0\\'e1\\'eb\\'e8\\'f6\\'fb}";
    const RtfCase cases[] = {
        {"empty page", table + "\\pard\\pagebb" + after, false, "Таблица", {"⇟", "¶После таблицы"}},
        {"page with text",
         table + "\\pard\\pagebb \\'cd\\'ee\\'e2\\'e0\\'ff \\'f1\\'f2\\'f0\\'e0\\'ed\\'e8\\'f6\\'e0" + after,
         false,
         "Таблица",
         {"⇟Новая страница", "¶После таблицы"}},
        {"empty page last", table + "\\pard\\pagebb\\par}", false, "Таблица", {"⇟"}},
    };
    for (const RtfCase &c : cases) {
        SCOPED_TRACE(c.name);
        bringInCopyPasteAndSave(c);
    }
}
