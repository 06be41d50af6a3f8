// Pastes into the content editor of the demo article's text, opened as a user opens it ("Статьи" from the
// menu, the article's card, a double click on its text), with Ctrl+V from the clipboard as another program
// offers RTF or HTML. A long paste costs about what reading the same text into an empty editor costs and
// shows the wait cursor while it goes in; a paste that leaves content out (RTF nested too deep, pictures
// that cannot be taken) says so.

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"

#include "articleeditorfixture.h"
#include "boxanswers.h"
#include "hostilefiles.h"
#include "qstringprint.h"
#include "watchdog.h"

#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

QByteArray largePasteRtf(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}\n";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "\\pard Line of big RTF text with \\b bold\\b0  and \\i italic\\i0  words.\\par\n";
    return rtf + "}\n";
}

QString largePasteHtml(int paragraphs)
{
    QString html = QStringLiteral("<html><body>\n");
    for (int i = 0; i < paragraphs; ++i)
        html += QStringLiteral("<p>Line of big HTML text with <b>bold</b> and <i>italic</i> words.</p>\n");
    return html + QStringLiteral("</body></html>\n");
}

QMimeData *largePasteMime(bool rtf, int paragraphs)
{
    auto *mime = new QMimeData;
    if (rtf)
        mime->setData(QStringLiteral("text/rtf"), largePasteRtf(paragraphs));
    else
        mime->setHtml(largePasteHtml(paragraphs));
    return mime;
}

QByteArray largePastePng(int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class LargePaste : public ArticleEditorTest {
protected:
    // The article's card opened and its text's editor opened with a double click; run gets the editor,
    // which closes without saving afterwards, and the card is cancelled.
    static void inArticleEditor(const std::function<void(TfmQELRVXMLEdit *editor)> &run)
    {
        TfrmInstanceCard *card = openArticleCard();
        ASSERT_NE(card, nullptr);
        TZRRVXMLControl *control = body(card);
        ASSERT_NE(control, nullptr);
        const bool ran = inEditor(control, [&](TfmQELRVXMLEdit *editor) {
            run(editor);
            // Closed without saving.
            editor->Editor()->document()->setModified(false);
        });
        EXPECT_TRUE(ran) << "the editor did not open";
        closeCard(card);
    }
    // Ctrl+V at the end of the editor's text; the milliseconds it took.
    static qint64 pasteAtEnd(RvEdit *edit, QMimeData *mime)
    {
        QGuiApplication::clipboard()->setMimeData(mime);
        edit->setFocus();
        edit->moveCursor(QTextCursor::End);
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        return timer.elapsed();
    }
};

} // namespace

// 5,000 paragraphs of RTF and of HTML pasted at the end of the article: the paste takes little more than
// reading the same text into an empty editor does (measured here, under the same load), and the wait
// cursor shows while it goes in.
TEST_F(LargePaste, ALongPasteCostsAboutWhatReadingTheTextCostsAndShowsTheWaitCursor)
{
    qvtest::Watchdog watchdog(900);
    const int paragraphs = 5000;
    for (const bool rtf : {true, false}) {
        SCOPED_TRACE(rtf ? "RTF" : "HTML");
        // Reading the same text into an empty editor of its own, as a file is opened.
        qint64 openMs = 0;
        {
            RvDocument doc;
            doc.setStyleSheet(RvStyleSheet());
            RvEdit edit;
            edit.setRvDocument(&doc);
            const std::unique_ptr<QMimeData> mime(largePasteMime(rtf, paragraphs));
            QElapsedTimer timer;
            timer.start();
            ASSERT_TRUE(edit.pasteAs(mime.get(), rtf ? QStringLiteral("text/rtf") : QStringLiteral("text/html")));
            openMs = timer.elapsed();
        }
        inArticleEditor([&](TfmQELRVXMLEdit *editor) {
            RvEdit *edit = editor->Editor();
            const int before = edit->document()->blockCount();
            int cursorDuringPaste = -1;
            const QMetaObject::Connection watch = QObject::connect(edit, &RvEdit::itemInserted, edit, [&] {
                if (cursorDuringPaste == -1)
                    cursorDuringPaste =
                        QGuiApplication::overrideCursor() ? int(QGuiApplication::overrideCursor()->shape()) : -2;
            });
            const qint64 pasteMs = pasteAtEnd(edit, largePasteMime(rtf, paragraphs));
            QObject::disconnect(watch);
            settle();
            EXPECT_GE(edit->document()->blockCount(), before + paragraphs - 1);
            EXPECT_TRUE(edit->document()->toPlainText().contains(QStringLiteral("italic words.")));
            EXPECT_LE(pasteMs, 3 * openMs + 1500)
                << "the paste took " << pasteMs << " ms, reading the text " << openMs << " ms";
            EXPECT_EQ(cursorDuringPaste, int(Qt::WaitCursor)) << "no wait cursor while the paste went in";
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor stayed";
        });
    }
}

// RTF nested 200,000 groups deep inserts nothing and says why; HTML with eight pictures takes the one it
// can read (a picture file) and says how many it left out: a data: URL, a FIFO, a link to /dev/zero, a
// PNG too large to decode, a text file, a truncated PNG and a file that does not exist. Neither paste
// blocks on the FIFO or reads the device.
TEST_F(LargePaste, APasteThatLeavesContentOutSaysWhat)
{
    qvtest::Watchdog watchdog(300);
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.png"));
    {
        QFile f(small);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(largePastePng(8, qRgb(200, 0, 0)));
    }
    qvtest::WatchedFifo fifo(dir.filePath(QStringLiteral("fifo.png")));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.png"))));
    for (const auto &[name, bytes] : {std::pair<const char *, QByteArray>{"huge.png", qvtest::hugePng()},
                                      {"text.png", QByteArray("not a picture at all")},
                                      {"cut.png", largePastePng(64, qRgb(0, 0, 200)).left(60)}}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const auto url = [&](const char *name) {
        return QUrl::fromLocalFile(dir.filePath(QString::fromLatin1(name))).toString();
    };
    QString html = QStringLiteral("<html><body><p>PICTURES");
    for (const QString &source :
         {url("small.png"),
          QStringLiteral("data:image/png;base64,") + QString::fromLatin1(largePastePng(8, qRgb(0, 200, 0)).toBase64()),
          url("fifo.png"), url("zero.png"), url("huge.png"), url("text.png"), url("cut.png"), url("missing.png")})
        html += QStringLiteral("<img src=\"%1\" width=\"8\" height=\"8\">").arg(source);
    html += QStringLiteral("</p></body></html>");

    QByteArray deep = "{\\rtf1\\ansi ";
    deep += QByteArray(200000, '{') + "DEEPRTF" + QByteArray(200000, '}') + "}";

    inArticleEditor([&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        const QString before = edit->document()->toPlainText();
        {
            BoxAnswers boxes;
            auto *mime = new QMimeData;
            mime->setData(QStringLiteral("text/rtf"), deep);
            const qint64 ms = pasteAtEnd(edit, mime);
            settle();
            EXPECT_LT(ms, 20000);
            EXPECT_EQ(edit->document()->toPlainText(), before);
            EXPECT_EQ(boxes.texts,
                      QStringList{QStringLiteral("Текст RTF не вставлен: Группы RTF вложены глубже 500 уровней")});
        }
        {
            const auto pictures = [edit] {
                int count = 0;
                rvWalkItems(edit->rvDocument()->root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
                    count += item.kind == RvItemKind::Picture ? 1 : 0;
                    return true;
                });
                return count;
            };
            const int picturesBefore = pictures();
            BoxAnswers boxes;
            auto *mime = new QMimeData;
            mime->setHtml(html);
            qint64 ms = 0;
            {
                qvtest::MemoryCap cap;
                ms = pasteAtEnd(edit, mime);
            }
            settle();
            EXPECT_LT(ms, 20000);
            EXPECT_TRUE(edit->document()->toPlainText().contains(QStringLiteral("PICTURES")));
            EXPECT_EQ(pictures(), picturesBefore + 1) << "the picture file is taken";
            EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Не вставлены изображения: 7")});
        }
    });
    EXPECT_EQ(fifo.opened(), 0) << "the FIFO was opened for reading";
}
