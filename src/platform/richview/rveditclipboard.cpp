// RvEdit: copy, cut, paste, paste special and foreign content.

#include "platform/richview/rvedit.h"

#include "platform/richview/rvdata.h"
#include "platform/richview/rvdocumentinternal.h"
#include "platform/richview/rvforeign.h"

#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace {

// RTF is read from and written under both "text/rtf" and "application/rtf"; this name is the one
// listed among the paste formats and stands for either.
const QString kRvMimeRtf = QStringLiteral("text/rtf");
const QString kRvMimeHtml = QStringLiteral("text/html");
const QString kRvMimeText = QStringLiteral("text/plain");
const QString kRvMimePng = QStringLiteral("image/png");
// Only RTF and HTML sizes are measured (in pasteAs), so plain text and pictures never suspend
// layout or show the wait cursor.
constexpr qsizetype kRvLargePaste = 256 * 1024;
// A paste of more than this shows the wait cursor while it goes in.
constexpr qsizetype kRvLongPaste = 64 * 1024;

// The wait cursor for the lifetime of the object.
class RvWaitCursor {
public:
    // The override cursor is a stack: each object pushes once and pops once. Copying is deleted so
    // that one set is never restored twice.
    RvWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~RvWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    RvWaitCursor(const RvWaitCursor &) = delete;
    RvWaitCursor &operator=(const RvWaitCursor &) = delete;
};

} // namespace

// A note is kept once however often it is reported, so a reader that notes the same refusal for
// each picture yields one line. pasteAs clears the list before a paste and emits it after.
void RvEdit::notePasteLeftOut(const QString &what)
{
    if (!m_pasteLeftOut.contains(what))
        m_pasteLeftOut << what;
}

// The caller owns the returned object. With no document or an empty or inverted range it carries
// no format at all.
QMimeData *RvEdit::createMimeData(int from, int to) const
{
    auto *mime = new QMimeData;
    if (!rvDocument() || from >= to)
        return mime;
    // The plain text as other programs read it: the items of a placeholder without a value are left
    // out and a control reads as the text the RTF carries for it (the copy has the document's
    // positions until the edits, which go from the last to the first).
    const RvDocument *doc = rvDocument();
    // One (position, length, replacement) triple per item that needs its text changed, clipped to
    // [from, to).
    QList<std::tuple<int, int, QString>> edits;
    rvWalkItems(doc->root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind == RvItemKind::Table || item.id == 0 || item.position + item.length <= from ||
            item.position >= to)
            return true;
        // Clipping example: an item at 5 of length 4 with from = 7 gives start 7, end 9, and so
        // the edit (7, 2, ...).
        const int start = qMax(from, item.position);
        const int end = qMin(to, item.position + item.length);
        if (!doc->itemHasValue(item))
            edits.append({start, end - start, QString()});
        else if (item.kind == RvItemKind::Control)
            edits.append({start, end - start, m_rtfWriter.controlText ? m_rtfWriter.controlText(*doc, item)
                                                                       : QString()});
        return true;
    });
    std::unique_ptr<QTextDocument> copy;
    int end = to;
    if (!edits.isEmpty()) {
        // The shown document is never changed. The clone exists only when some item needs another
        // text.
        copy.reset(qdoc()->clone());
        // Edits run from the highest position down, so each one leaves the positions of those
        // still to come valid. Only the end moves: replacing a 1-character control with "abc"
        // moves end by +2, and dropping a 3-character item moves it by -3.
        std::sort(edits.begin(), edits.end(),
                  [](const auto &a, const auto &b) { return std::get<0>(a) > std::get<0>(b); });
        QTextCursor edit(copy.get());
        for (const auto &[position, length, replacement] : std::as_const(edits)) {
            edit.setPosition(position);
            edit.setPosition(position + length, QTextCursor::KeepAnchor);
            edit.insertText(replacement);
            end += int(replacement.size()) - length;
        }
    }
    QTextCursor cursor(copy ? copy.get() : qdoc());
    cursor.setPosition(from);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // selectedText writes paragraph breaks as U+2029, which are turned into newlines below
    // together with line breaks.
    QString text = cursor.selectedText();
    text.remove(kEmptyItemChar).remove(kObjectChar);
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(kLineBreakChar, QLatin1Char('\n'));
    // The text layout marks where table cells begin and end: each cell is a line.
    text.replace(QChar(0xFDD0), QLatin1Char('\n')).replace(QChar(0xFDD1), QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    mime->setData(kRvMimeText, text.toUtf8());
    // A single picture also goes as PNG.
    const RvItem item = rvDocument()->itemAt(from);
    if ((item.kind == RvItemKind::Picture || item.kind == RvItemKind::HotPicture) && item.position == from &&
        item.position + item.length == to) {
        const QImage image = QImage::fromData(rvDocument()->pictureData(item.id));
        QByteArray png;
        QBuffer buffer(&png);
        // A picture that cannot be decoded or encoded simply gets no PNG entry; the other formats
        // are still set.
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"))
            mime->setData(kRvMimePng, png);
    }
    // The RTF is written from the shown document and the original range, not from the edited
    // clone. Both RTF names carry the same bytes.
    const QByteArray rtf = m_rtfWriter.write(*rvDocument(), from, to);
    mime->setData(kRvMimeRtf, rtf);
    mime->setData(QStringLiteral("application/rtf"), rtf);
    // The hook runs last, so it can add formats or replace the ones set above.
    if (m_copyHook)
        m_copyHook(mime, from, to);
    return mime;
}

QMimeData *RvEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    // This is the raw selection: unlike cut, it is not grown to whole units.
    return createMimeData(cursor.selectionStart(), cursor.selectionEnd());
}

void RvEdit::copy()
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    // The clipboard takes ownership of the data. Without a selection the clipboard keeps what it
    // had.
    QGuiApplication::clipboard()->setMimeData(createMimeData(cursor.selectionStart(), cursor.selectionEnd()));
}

void RvEdit::cut()
{
    // Read-only mode refuses without a beep. An empty selection just returns, with no refusal.
    if (!rvDocument() || isReadOnly()) {
        refuse(false);
        return;
    }
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    // The selection grows to whole units before anything else, so the clipboard gets exactly the
    // range that deleteRange removes. If a protected item lies in that range, nothing is copied.
    const QPair<int, int> range = grownRange(cursor.selectionStart(), cursor.selectionEnd(), rvqDeleteWhole);
    if (touchesProtected(range.first, range.second)) {
        refuse(true);
        return;
    }
    QGuiApplication::clipboard()->setMimeData(createMimeData(range.first, range.second));
    deleteRange(range.first, range.second);
}

void RvEdit::paste()
{
    if (const QMimeData *mime = QGuiApplication::clipboard()->mimeData())
        pasteMime(mime);
}

QStringList RvEdit::pasteFormats(const QMimeData *mime) const
{
    QStringList formats;
    if (!mime)
        return formats;
    // The list's order is the paste priority: RTF (only when a reader is set), then HTML, plain
    // text, and a picture. A null mime gives an empty list.
    if (m_rtfReader && (mime->hasFormat(kRvMimeRtf) || mime->hasFormat(QStringLiteral("application/rtf"))))
        formats.append(kRvMimeRtf);
    if (mime->hasHtml())
        formats.append(kRvMimeHtml);
    if (mime->hasText())
        formats.append(kRvMimeText);
    if (mime->hasImage() || mime->hasFormat(kRvMimePng))
        formats.append(kRvMimePng);
    return formats;
}

bool RvEdit::pasteMime(const QMimeData *mime)
{
    if (!rvDocument() || isReadOnly())
        return refuse(false);
    if (!mime)
        return false;
    // A hook that returns true has taken the paste. Otherwise the first, richest format is used.
    if (m_pasteHook && m_pasteHook(mime))
        return true;
    const QStringList formats = pasteFormats(mime);
    return !formats.isEmpty() && pasteAs(mime, formats.first());
}

bool RvEdit::pasteAs(const QMimeData *mime, const QString &format)
{
    if (!rvDocument() || isReadOnly())
        return refuse(false);
    // A format that is not on offer (RTF without a reader, say) fails with no refusal signal.
    if (!mime || !pasteFormats(mime).contains(format))
        return false;
    // A large paste (a whole file opened) is laid out afterwards, lazily, not while it goes in.
    std::optional<RvLayoutSuspension> suspension;
    qsizetype size = 0;
    // Example: 100 KB of HTML (102400 bytes) passes the 65536 limit but not 262144, so it shows
    // the wait cursor while layout stays on.
    if (format == kRvMimeRtf)
        size = qMax(mime->data(kRvMimeRtf).size(), mime->data(QStringLiteral("application/rtf")).size());
    else if (format == kRvMimeHtml)
        size = mime->data(kRvMimeHtml).size();
    std::optional<RvWaitCursor> waiting;
    if (size > kRvLongPaste)
        waiting.emplace();
    if (size > kRvLargePaste)
        suspension.emplace(*rvDocument());
    // Cleared first, so only notes made during this paste are reported.
    m_pasteLeftOut.clear();
    const bool pasted = insertAtCaret([&](QTextCursor &cursor) {
        if (format == kRvMimeRtf) {
            // The RTF reader inserts through the editor's own caret. The caret is placed at the
            // insertion point, and afterwards the cursor is read back so insertAtCaret sees where
            // the reader stopped.
            setTextCursor(cursor);
            const QByteArray data = mime->hasFormat(kRvMimeRtf) ? mime->data(kRvMimeRtf)
                                                                : mime->data(QStringLiteral("application/rtf"));
            const bool read = m_rtfReader(this, data);
            cursor = textCursor();
            return read;
        }
        if (format == kRvMimeHtml) {
            // Pasted HTML has no folder of its own: only file: URLs name pictures.
            int picturesLeftOut = 0;
            // rvInsertHtml returns the position after what it inserted. picturesLeftOut counts the
            // pictures it refused or could not read, which become a single note.
            cursor.setPosition(
                rvInsertHtml(*rvDocument(), cursor.position(), mime->html(), QString(), &picturesLeftOut));
            if (picturesLeftOut > 0)
                notePasteLeftOut(tr("Не вставлены изображения: %1").arg(picturesLeftOut));
            return true;
        }
        if (format == kRvMimeText) {
            insertPlain(cursor, mime->text());
            return true;
        }
        // Qt's image data is tried first, then raw PNG bytes. Either way the picture is stored
        // re-encoded as PNG, and false comes back when neither decodes.
        QImage image = qvariant_cast<QImage>(mime->imageData());
        if (image.isNull())
            image = QImage::fromData(mime->data(kRvMimePng));
        QByteArray png;
        QBuffer buffer(&png);
        if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            return false;
        RvNewItem item = rvDocument()->newItem(RvItemKind::Picture);
        item.pictureData = png;
        // The picture joins the caret's paragraph instead of starting a new one.
        item.continuesLine = true;
        const RvItem inserted = rvDocument()->insertItem(cursor.position(), item);
        cursor.setPosition(inserted.position + inserted.length);
        return true;
    });
    // What the paste left out is told once it has ended.
    waiting.reset();
    // The cursor is already restored here, while layout stays suspended until return. The exchange
    // leaves the list empty for the next paste.
    if (const QStringList leftOut = std::exchange(m_pasteLeftOut, {}); !leftOut.isEmpty())
        emit pasteLeftOut(leftOut);
    return pasted;
}

QString RvEdit::formatCaption(const QString &format)
{
    if (format == kRvMimeRtf)
        return tr("Текст в формате RTF");
    if (format == kRvMimeHtml)
        return tr("Формат HTML");
    if (format == kRvMimeText)
        return tr("Текст");
    if (format == kRvMimePng)
        return tr("Рисунок");
    // An unknown format is shown by its MIME name.
    return format;
}

void RvEdit::pasteSpecial()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    const QStringList formats = pasteFormats(mime);
    // Read-only mode or a clipboard with nothing pasteable just returns, with no refusal signal.
    if (formats.isEmpty() || isReadOnly())
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Специальная вставка"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    for (const QString &format : formats)
        list->addItem(formatCaption(format));
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return;
    // The clipboard may have changed while the dialog was open.
    if (const QMimeData *now = QGuiApplication::clipboard()->mimeData())
        pasteAs(now, formats.at(list->currentRow()));
}

bool RvEdit::canInsertFromMimeData(const QMimeData *source) const
{
    // Read-only mode is not checked here: a drop or paste into a read-only editor is refused later
    // by pasteMime.
    return !pasteFormats(source).isEmpty();
}

void RvEdit::insertFromMimeData(const QMimeData *source)
{
    // Drops and the base class's own paste go through pasteMime, so the paste hook and the format
    // order apply to them too.
    pasteMime(source);
}

bool RvEdit::insertHtml(const QString &html, const QString &baseFolder)
{
    // Relative picture paths resolve against baseFolder. With an empty folder, only file: URLs can
    // supply pictures.
    return insertAtCaret([&](QTextCursor &cursor) {
        cursor.setPosition(rvInsertHtml(*rvDocument(), cursor.position(), html, baseFolder));
        return true;
    });
}
