// The content editor on a large document (it opens at its start without being laid out whole) and with
// foreign content pasted into the window: RTF pictures only where pictures are allowed, RTF and HTML links
// kept as tags, HTML text on the importer's default fonts.

#include "editortestsupport.h"

#include "richtext/rvfcommands.h"
#include "richtext/tfmqelrvxmledit.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvrtf.h"
#include "platform/richview/rvxml.h"
#include "qel_common/ui/messageboxes.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Text styles: 0 plain, 1 the HTML importer's default font, 2 its fixed-pitch default, 3 links.
RvStyleSheet ceiSheet()
{
    RvStyleSheet sheet;
    sheet.TextStyles[0].StyleName = QStringLiteral("Обычный");
    RvTextStyle times;
    times.StyleName = QStringLiteral("Основной");
    times.FontName = QStringLiteral("Times New Roman");
    times.SpecialSize = 12;
    sheet.TextStyles.append(times);
    RvTextStyle courier = times;
    courier.StyleName = QStringLiteral("Код");
    courier.FontName = QStringLiteral("Courier New");
    sheet.TextStyles.append(courier);
    RvTextStyle link;
    link.StyleName = QStringLiteral("Ссылка");
    link.Jump = true;
    link.Color = Qt::blue;
    sheet.TextStyles.append(link);
    sheet.ParaStyles[0].StyleName = QStringLiteral("Абзац");
    RvListStyle list;
    list.StyleName = QStringLiteral("Список");
    list.Levels = {RvListLevel{}};
    sheet.ListStyles.append(list);
    return sheet;
}

class TCeiEditor : public TfmQELRVXMLEdit {
public:
    using TfmQELRVXMLEdit::TfmQELRVXMLEdit;
    std::function<void(TCeiEditor *)> onShown;
    void ShowModal() override
    {
        resize(1000, 700);
        show();
        QCoreApplication::processEvents();
        if (onShown)
            onShown(this);
    }
};

// Opens the editor and runs check while it is shown. The edits of the check are not kept: the document
// is marked unchanged afterwards, as after a save, so the window goes without its "save changes?"
// question. Every message box is answered and recorded; the test fails on any it did not expect.
void ceiOpen(const QString &text, bool allowPictures, const std::function<void(TCeiEditor *)> &check,
             QStringList *boxesShown = nullptr)
{
    rttest::Settings settings;
    QStringList boxes;
    const MessageBoxHandler old = SetMessageBoxHandler([&](MessageBoxKind, const QString &box, const QString &) {
        boxes << box;
        return int(mrNo);
    });
    const TRVEditorClass factory = [&check](QWidget *owner) {
        auto *form = new TCeiEditor(owner);
        form->onShown = [&check](TCeiEditor *shown) {
            check(shown);
            shown->Editor()->document()->setModified(false);
        };
        return form;
    };
    EditRichText(QStringLiteral("Редактор"), false, text, {}, factory, false, false, {}, false, ceiSheet(), {}, nullptr,
                 {}, nullptr, allowPictures, {}, nullptr);
    SetMessageBoxHandler(old);
    if (boxesShown)
        *boxesShown = boxes;
    else
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

// An empty stored document, for the paste tests.
QString ceiEmptyText()
{
    RvDocument doc;
    doc.setStyleSheet(ceiSheet());
    return rvxmlWriteText(doc);
}

// Puts the data on the clipboard and pastes it with the window's paste command, at the end.
void ceiPaste(TCeiEditor *form, QMimeData *mime)
{
    QGuiApplication::clipboard()->setMimeData(mime);
    form->Editor()->moveCursor(QTextCursor::End);
    QAction *paste = form->Commands()->action(RvfCommands::Paste);
    ASSERT_NE(paste, nullptr);
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
}

// What the editor's document holds, item by item: "text/style/tag" for text, "[picture]" for pictures.
QStringList ceiItems(const RvDocument &doc)
{
    QStringList out;
    rvWalkItems(doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind == RvItemKind::Picture || item.kind == RvItemKind::HotPicture)
            out << QStringLiteral("[picture]");
        else if (item.kind == RvItemKind::Text && !doc.itemText(item).isEmpty())
            out << doc.itemText(item).trimmed() + QLatin1Char('/') + QString::number(doc.styleNo(item)) +
                       QLatin1Char('/') + doc.itemTag(item);
        return true;
    });
    return out;
}

// RTF of another program: text, a picture and a link field.
QByteArray ceiForeignRtf()
{
    RvDocument doc;
    doc.setStyleSheet(ceiSheet());
    RvNewItem before = doc.newItem(RvItemKind::Text);
    before.text = QStringLiteral("до");
    doc.appendItem(before, RvInsertMode::Direct);
    RvNewItem picture = doc.newItem(RvItemKind::Picture);
    picture.pictureData = rttest::png(12, 12, Qt::darkGreen);
    picture.continuesLine = true;
    doc.appendItem(picture, RvInsertMode::Direct);
    RvNewItem link = doc.newItem(RvItemKind::Text);
    link.text = QStringLiteral("сайт");
    link.styleNo = 3;
    link.tag = QStringLiteral("https://example.org/a?b=1");
    link.continuesLine = true;
    doc.appendItem(link, RvInsertMode::Direct);
    RvNewItem after = doc.newItem(RvItemKind::Text);
    after.text = QStringLiteral("после");
    after.continuesLine = true;
    doc.appendItem(after, RvInsertMode::Direct);
    return RvRtfWriter().write(doc);
}

} // namespace

TEST(ContentEditorLoad, ALargeDocumentOpensAtItsStartWithoutBeingLaidOutWhole)
{
    RvDocument source;
    source.setStyleSheet(ceiSheet());
    const QString words = QStringLiteral("съешь же ещё этих мягких французских булок да выпей чаю ").repeated(10);
    for (int i = 0; i < 1500; ++i) {
        RvNewItem item = source.newItem(RvItemKind::Text);
        item.text = QString::number(i) + QLatin1Char(' ') + words;
        source.appendItem(item, RvInsertMode::Direct);
    }
    const QString text = rvxmlWriteText(source);
    bool checked = false;
    ceiOpen(text, false, [&](TCeiEditor *form) {
        RvEdit *edit = form->Editor();
        QTextDocument *qdoc = edit->document();
        EXPECT_EQ(qdoc->blockCount(), 1500);
        EXPECT_EQ(edit->textCursor().position(), 0);
        EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
        EXPECT_GT(qdoc->firstBlock().layout()->lineCount(), 0);
        // The end is laid out only when asked for (or step by step while the editor idles).
        EXPECT_EQ(qdoc->lastBlock().layout()->lineCount(), 0);
        const QString shots = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        if (!shots.isEmpty() && QDir().mkpath(shots))
            form->grab().save(shots + QStringLiteral("/contenteditor-large.png"));
        checked = true;
    });
    EXPECT_TRUE(checked);
}

TEST(ContentEditorPaste, RtfKeepsPicturesOnlyWhereAllowedAndLinksAsTags)
{
    const QByteArray rtf = ceiForeignRtf();
    ASSERT_TRUE(rtf.contains("\\pict"));
    ASSERT_TRUE(rtf.contains("HYPERLINK"));
    struct Case {
        const char *what;
        bool allowPictures;
        QStringList items;
    };
    const QString link = QStringLiteral("сайт/3/https://example.org/a?b=1");
    const Case cases[] = {
        {"pictures allowed", true, {QStringLiteral("до/0/"), QStringLiteral("[picture]"), link, QStringLiteral("после/0/")}},
        {"pictures not allowed", false, {QStringLiteral("до/0/"), link, QStringLiteral("после/0/")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool checked = false;
        ceiOpen(ceiEmptyText(), c.allowPictures, [&](TCeiEditor *form) {
            auto *mime = new QMimeData;
            mime->setData(QStringLiteral("text/rtf"), rtf);
            ceiPaste(form, mime);
            QStringList items = ceiItems(*form->Editor()->rvDocument());
            EXPECT_EQ(items, c.items) << items.join(QLatin1Char('|')).toStdString();
            rttest::saveShot(form, c.allowPictures ? QStringLiteral("contenteditor-paste-rtf")
                                                   : QStringLiteral("contenteditor-paste-rtf-nopictures"));
            checked = true;
        });
        EXPECT_TRUE(checked);
    }
}

TEST(ContentEditorPaste, HtmlTakesTheImportersDefaultFontsAndKeepsLinksAsTags)
{
    bool checked = false;
    ceiOpen(ceiEmptyText(), true, [&](TCeiEditor *form) {
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<p>обычный <code>код</code> <a href=\"http://example.org/x\">ссылка</a></p>"));
        mime->setText(QStringLiteral("обычный код ссылка"));
        ceiPaste(form, mime);
        const RvDocument &doc = *form->Editor()->rvDocument();
        const QStringList items = ceiItems(doc);
        // Text without a font of its own is set in Times New Roman (style 1), <code> in Courier New
        // (style 2); the link keeps its address as its tag.
        EXPECT_TRUE(items.contains(QStringLiteral("обычный/1/"))) << items.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(items.contains(QStringLiteral("код/2/"))) << items.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(items.contains(QStringLiteral("ссылка/3/http://example.org/x")))
            << items.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(doc.styleSheet().TextStyles.at(1).FontName, QStringLiteral("Times New Roman"));
        EXPECT_EQ(doc.styleSheet().TextStyles.at(2).FontName, QStringLiteral("Courier New"));
        checked = true;
    });
    EXPECT_TRUE(checked);
}

// A changed document asks its question when the window is closed, never when it is destroyed.
TEST(ContentEditorPaste, ClosingAChangedDocumentAsksOnce)
{
    QStringList boxes;
    ceiOpen(
        ceiEmptyText(), true,
        [&](TCeiEditor *form) {
            auto *mime = new QMimeData;
            mime->setText(QStringLiteral("новый текст"));
            ceiPaste(form, mime);
            EXPECT_TRUE(form->Editor()->document()->isModified());
            EXPECT_TRUE(form->close()); // answered "No": the window closes without saving
        },
        &boxes);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Были сделаны изменения. Хотите их сохранить?")});
}
