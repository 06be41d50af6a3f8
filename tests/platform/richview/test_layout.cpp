// Layout of large documents: a whole document read or reformatted under a view is laid out lazily
// (the start at once, the rest when asked for), with the same geometry as a layout done at once, and
// an editor stays at its start.

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvxml.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A document of many long paragraphs in two text styles, as storage text.
QString rvLayoutTestText(int paragraphs)
{
    RvDocument doc;
    RvStyleSheet sheet = doc.styleSheet();
    RvTextStyle bold;
    bold.StyleName = QStringLiteral("Bold");
    bold.Style = rvfsBold;
    sheet.TextStyles.append(bold);
    doc.setStyleSheet(sheet);
    const QString words = QStringLiteral("lorem ipsum dolor sit amet consectetur adipiscing elit ").repeated(8);
    for (int i = 0; i < paragraphs; ++i)
        for (int part = 0; part < 2; ++part) {
            RvNewItem item = doc.newItem(RvItemKind::Text);
            item.text = QStringLiteral("%1 %2 ").arg(i).arg(words);
            item.styleNo = part;
            item.continuesLine = part == 1;
            doc.appendItem(item, RvInsertMode::Direct);
        }
    return rvxmlWriteText(doc);
}

bool rvLayoutTestLaidOut(const QTextBlock &block)
{
    return block.layout() && block.layout()->lineCount() > 0;
}

// The height of a document laid out at once at a width.
qreal rvLayoutTestHeightAtOnce(const QString &text, qreal width)
{
    RvDocument doc;
    rvxmlReadText(doc, text, {});
    doc.textDocument()->setTextWidth(width);
    return doc.textDocument()->documentLayout()->documentSize().height();
}

struct RvLayoutTestView {
    RvDocument doc;
    RvEdit view;
    RvLayoutTestView()
    {
        view.setRvDocument(&doc);
        view.resize(600, 400);
        view.show();
        QApplication::processEvents();
    }
};

} // namespace

TEST(RichViewLayout, AWholeDocumentReadUnderAViewIsLaidOutLazilyWithTheSameGeometry)
{
    const QString text = rvLayoutTestText(600);
    RvLayoutTestView f;
    const QSizeF pageSize = f.doc.textDocument()->pageSize();
    ASSERT_FALSE(pageSize.isNull());
    rvxmlReadText(f.doc, text, {});
    QTextDocument *qdoc = f.doc.textDocument();
    // A page size is back (the view may have narrowed it for its scroll bar); the start is laid
    // out, the end not yet.
    EXPECT_FALSE(qdoc->pageSize().isNull());
    EXPECT_TRUE(rvLayoutTestLaidOut(qdoc->firstBlock()));
    EXPECT_FALSE(rvLayoutTestLaidOut(qdoc->lastBlock()));
    // The view stays at the start: text read whole does not scroll to the end.
    QApplication::processEvents();
    EXPECT_EQ(f.view.verticalScrollBar()->value(), 0);
    // Asking for the geometry lays out the rest, as a layout at once would.
    const qreal height = qdoc->documentLayout()->documentSize().height();
    EXPECT_TRUE(rvLayoutTestLaidOut(qdoc->lastBlock()));
    EXPECT_DOUBLE_EQ(height, rvLayoutTestHeightAtOnce(text, qdoc->pageSize().width()));

    // Reformatting everything starts over lazily too, with the same result.
    f.doc.reformatAll();
    EXPECT_FALSE(rvLayoutTestLaidOut(qdoc->lastBlock()));
    EXPECT_DOUBLE_EQ(qdoc->documentLayout()->documentSize().height(), height);
}

TEST(RichViewLayout, SuspensionsNestAndKeepAPageSizeSetMeanwhile)
{
    RvLayoutTestView f;
    QTextDocument *qdoc = f.doc.textDocument();
    const QSizeF pageSize = qdoc->pageSize();
    {
        const RvLayoutSuspension outer(f.doc);
        {
            const RvLayoutSuspension inner(f.doc);
            EXPECT_TRUE(f.doc.layoutSuspended());
            EXPECT_TRUE(qdoc->pageSize().isNull());
        }
        // The inner end gives nothing back yet.
        EXPECT_TRUE(f.doc.layoutSuspended());
        EXPECT_TRUE(qdoc->pageSize().isNull());
        // Reformatting while suspended keeps the suspension.
        f.doc.reformatAll();
        EXPECT_TRUE(qdoc->pageSize().isNull());
    }
    EXPECT_FALSE(f.doc.layoutSuspended());
    EXPECT_EQ(qdoc->pageSize(), pageSize);
    // A page size set while suspended (a view resized) stays.
    f.doc.suspendLayout();
    qdoc->setPageSize(QSizeF(300, 500));
    f.doc.resumeLayout();
    EXPECT_EQ(qdoc->pageSize(), QSizeF(300, 500));
    // An unbalanced resume changes nothing.
    f.doc.resumeLayout();
    EXPECT_FALSE(f.doc.layoutSuspended());
    EXPECT_EQ(qdoc->pageSize(), QSizeF(300, 500));
}

TEST(RichViewLayout, TextAddedAtTheEndScrollsThereAFormatChangeDoesNot)
{
    RvLayoutTestView f;
    rvxmlReadText(f.doc, rvLayoutTestText(200), {});
    QApplication::processEvents();
    QScrollBar *bar = f.view.verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    // A new sheet changes formats only.
    RvStyleSheet sheet = f.doc.styleSheet();
    sheet.TextStyles[0].SpecialSize = 11;
    f.doc.setStyleSheet(sheet);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    // Text added at the end goes into view.
    RvNewItem item = f.doc.newItem(RvItemKind::Text);
    item.text = QStringLiteral("the end");
    f.doc.appendItem(item);
    QApplication::processEvents();
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}
