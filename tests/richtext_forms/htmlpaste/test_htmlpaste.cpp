// HTML through the content editor of the demo article's text, opened as a user opens it: "Статьи" from
// the menu, the article's card, a double click on its text. HTML with tables nested as deep as the editor
// keeps them and deeper is pasted from the clipboard as a browser offers it, saved, and the card opened
// again: the text opens, with every word pasted, on the card, in the editor and in the database.

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvxml.h"
#include "richtext/rvfcommands.h"
#include "richtext/rvfpanelcontrol.h"
#include "richtext/tqelrvattribute.h"

#include "articleeditorfixture.h"
#include "qstringprint.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextTable>

namespace {

// How deep the tables under a frame nest.
int tableDepth(const QTextFrame *frame)
{
    int deepest = 0;
    for (QTextFrame *child : frame->childFrames())
        deepest = qMax(deepest, (qobject_cast<QTextTable *>(child) ? 1 : 0) + tableDepth(child));
    return deepest;
}

// Tables nested levels deep, each with a left cell ("Уровень<level>") that holds the next table and a
// right cell ("Справа<level>"); the deepest holds "Глубина" in bold and a link.
QString nestedHtml(int levels)
{
    QString html = QStringLiteral("<b>Глубина</b> <a href=\"http://example.org/\">Ссылка</a>");
    for (int level = levels; level >= 1; --level)
        html = QStringLiteral("<table border=\"1\"><tr><td>Уровень%1<br>%2</td><td>Справа%1</td></tr></table>")
                   .arg(level)
                   .arg(html);
    return QStringLiteral("<html><body>%1</body></html>").arg(html);
}

// Its words, in the order they stand.
QStringList nestedWords(int levels)
{
    QStringList words;
    for (int level = 1; level <= levels; ++level)
        words.append(QStringLiteral("Уровень%1").arg(level));
    words << QStringLiteral("Глубина") << QStringLiteral("Ссылка");
    for (int level = levels; level >= 1; --level)
        words.append(QStringLiteral("Справа%1").arg(level));
    return words;
}

QStringList wordsOf(const RvDocument &doc)
{
    static const QRegularExpression separators(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption);
    return doc.textDocument()->toPlainText().split(separators, Qt::SkipEmptyParts);
}

class HtmlPaste : public ArticleEditorTest {
protected:
    // The article's card opened, the editor of its text opened with a double click and emptied (Ctrl+A,
    // Delete), html with its plain text put on the clipboard as a browser offers a copy and pasted with
    // Ctrl+V; pasted runs in the editor then, given how long the paste took. The text there before goes
    // first so that the time is the paste's own (tables nested as deep as a text holds them, which an
    // earlier case leaves, are slow to lay out again after any change). Returns the card; nullptr, and a
    // test failure, when the card, its text or the editor did not open.
    static TfrmInstanceCard *
    pasteIntoArticle(const QString &html, const QString &text,
                     const std::function<void(TfmQELRVXMLEdit *editor, qint64 pasteMs)> &pasted)
    {
        TfrmInstanceCard *card = openArticleCard();
        TZRRVXMLControl *control = body(card);
        if (control == nullptr) {
            ADD_FAILURE() << (card ? "the card shows no text of the article" : "the article's card did not open");
            return nullptr;
        }
        const bool ran = inEditor(control, [&](TfmQELRVXMLEdit *editor) {
            RvEdit *edit = editor->Editor();
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            settle();
            EXPECT_EQ(wordsOf(*edit->rvDocument()), QStringList()) << "the article's text deleted";
            auto *mime = new QMimeData;
            mime->setHtml(html);
            mime->setText(text);
            QGuiApplication::clipboard()->setMimeData(mime);
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            const qint64 pasteMs = timer.elapsed();
            settle();
            pasted(editor, pasteMs);
        });
        if (!ran) {
            ADD_FAILURE() << "the editor did not open";
            return nullptr;
        }
        return card;
    }
};

} // namespace

// At the limit the tables stay tables; deeper ones give their text to the deepest cell a stored text
// holds. Each is pasted with Ctrl+V into the emptied editor, saved with Ctrl+S, the card's "OK", and the
// card opened again from the list.
TEST_F(HtmlPaste, TablesNestedTooDeepKeepTheirTextThroughSavingAndOpeningAgain)
{
    const struct {
        const char *name;
        int levels;
    } cases[] = {
        {"at-the-limit", RV_MAX_TABLE_NESTING},
        {"one-deeper", RV_MAX_TABLE_NESTING + 1},
        {"far-deeper", 3 * RV_MAX_TABLE_NESTING},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList words = nestedWords(c.levels);
        const int depth = qMin(c.levels, RV_MAX_TABLE_NESTING);
        TfrmInstanceCard *card =
            pasteIntoArticle(nestedHtml(c.levels), words.join(u' '), [&](TfmQELRVXMLEdit *editor, qint64) {
                RvEdit *edit = editor->Editor();
                EXPECT_EQ(wordsOf(*edit->rvDocument()), words) << "as pasted";
                EXPECT_EQ(tableDepth(edit->document()->rootFrame()), depth) << "as pasted";
                QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
                settle();
                EXPECT_FALSE(edit->document()->isModified()) << "not saved";
            });
        ASSERT_NE(card, nullptr);
        card->aOk->trigger();
        settle();

        // The card opened again shows what the database holds.
        card = openArticleCard();
        ASSERT_NE(card, nullptr);
        TZRRVXMLControl *control = body(card);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(wordsOf(*control->View()->rvDocument()), words) << "on the card opened again";
        const bool reopened = inEditor(control, [&](TfmQELRVXMLEdit *editor) {
            RvEdit *edit = editor->Editor();
            EXPECT_EQ(wordsOf(*edit->rvDocument()), words) << "in the editor opened again";
            EXPECT_EQ(tableDepth(edit->document()->rootFrame()), depth) << "in the editor opened again";
            editor->showNormal();
            editor->resize(900, 600);
            // Shown from the deepest table that stays a table on: its left cell holds the text of any
            // deeper ones.
            edit->setTextCursor(edit->document()->find(QStringLiteral("Уровень%1").arg(depth)));
            settle();
            QScrollBar *scroll = edit->verticalScrollBar();
            scroll->setValue(scroll->value() + edit->cursorRect().top() - 10);
            settle();
            qvtest::saveScreenshot(editor, QStringLiteral("htmlpaste-%1").arg(QString::fromLatin1(c.name)));
        });
        EXPECT_TRUE(reopened) << "the editor did not open again";
        RvEdit view;
        QString stored;
        try {
            const RvXmlReadResult result = readStoredBody(view, control->StyleSheet(), stored);
            EXPECT_TRUE(result.warnings.isEmpty() && !result.partlyRead);
        } catch (const ERvXmlError &e) {
            ADD_FAILURE() << "the stored text was refused: " << e.message().toStdString();
        }
        const RvDocument *doc = view.rvDocument();
        EXPECT_EQ(wordsOf(*doc), words) << "stored";
        EXPECT_EQ(tableDepth(doc->textDocument()->rootFrame()), depth) << "stored";
        card->aCancel->trigger();
        settle();
    }
}

// HTML nested 100,000 levels deep (1.8 MB, as a hostile page offers it) pasted with Ctrl+V goes in as its
// text at once, without its structure, and the editor answers within a second; HTML nested as deep as
// pages are keeps its bold text.
TEST_F(HtmlPaste, DeeplyNestedHtmlGoesInAsItsTextAtOnce)
{
    const auto nested = [](int levels, const QString &word) {
        return QStringLiteral("<html><body>") + QStringLiteral("<div><b>").repeated(levels) + word +
               QStringLiteral("</b></div>").repeated(levels) + QStringLiteral("</body></html>");
    };
    const struct {
        const char *name;
        int levels;
        bool bold;
    } cases[] = {
        {"page-deep", 50, true},
        {"hostile", 100000, false},
    };
    // The editor is closed without saving.
    SetMessageBoxHandler([](MessageBoxKind kind, const QString &text, const QString &) {
        EXPECT_EQ(kind, MessageBoxKind::YesNoCancel) << text.toStdString();
        return int(mrNo);
    });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString html = nested(c.levels, QStringLiteral("DEEPHTML"));
        TfrmInstanceCard *card =
            pasteIntoArticle(html, QStringLiteral("DEEPHTML"), [&](TfmQELRVXMLEdit *editor, qint64 pasteMs) {
                RvEdit *edit = editor->Editor();
                EXPECT_LT(pasteMs, 1000);
                const QTextCursor found = edit->document()->find(QStringLiteral("DEEPHTML"));
                ASSERT_FALSE(found.isNull());
                if (c.bold) {
                    EXPECT_GE(found.charFormat().fontWeight(), QFont::Bold)
                        << "the structure of HTML as deep as pages are";
                }
                editor->showNormal();
                editor->resize(900, 600);
                settle();
                qvtest::saveScreenshot(editor, QStringLiteral("htmlpaste-deep-%1").arg(QString::fromLatin1(c.name)));
            });
        ASSERT_NE(card, nullptr);
        card->aCancel->trigger();
        settle();
    }
}
