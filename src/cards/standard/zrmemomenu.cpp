/*
 * Builds the context menu of a plain text editor: open a file into it, save it as a file, undo,
 * cut, copy, paste and select all. Each action carries an integer tag in its data. UpdateItems
 * enables the actions by tag just before the menu shows, and ItemClick acts on the same tags, so
 * the item table and both switches must agree. SafeItemClick shows a qv::Exception thrown by an
 * item through ShowError instead of letting it leave the Qt slot. The menu object is a child of
 * the editor.
 */
#include "cards/standard/zrmemomenu.h"

#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/filereplacement.h"
#include "platform/core/regularfile.h"
#include "qel_common/ui/messageboxes.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextCursor>

namespace {

// Gives tr() the context TZRMemoMenu, the same context the QT_TRANSLATE_NOOP captions are marked
// with, so they translate at run time.
struct MemoMenuTr {
    Q_DECLARE_TR_FUNCTIONS(TZRMemoMenu)
};

} // namespace

// When PasteNeedsClipboard is true, Paste is enabled only when the editor can paste.
TZRMemoMenu::TZRMemoMenu(QPlainTextEdit *Editor, bool PasteNeedsClipboard)
    : QObject(Editor), m_editor(Editor), m_menu(new QMenu(Editor)), m_pasteNeedsClipboard(PasteNeedsClipboard)
{
    struct Item {
        const char *caption;
        int tag;
        QKeySequence shortcut;
    };
    // An entry with a null caption is a separator with tag -1.
    const Item items[] = {
        {QT_TRANSLATE_NOOP("TZRMemoMenu", "&Открыть..."), 0, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {QT_TRANSLATE_NOOP("TZRMemoMenu", "&Сохранить как..."), 1, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {nullptr, -1, {}},
        {QT_TRANSLATE_NOOP("TZRMemoMenu", "Отменить"), 2, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {nullptr, -1, {}},
        {QT_TRANSLATE_NOOP("TZRMemoMenu", "Вырезать"), 3, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {QT_TRANSLATE_NOOP("TZRMemoMenu", "Копировать"), 4, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {QT_TRANSLATE_NOOP("TZRMemoMenu", "Вставить"), 5, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {nullptr, -1, {}},
        {QT_TRANSLATE_NOOP("TZRMemoMenu", "Выделить все"), 6, QKeySequence(Qt::CTRL | Qt::Key_A)},
    };
    for (const Item &item : items) {
        if (!item.caption) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(MemoMenuTr::tr(item.caption));
        action->setData(item.tag);
        action->setShortcut(item.shortcut);
        const int tag = item.tag;
        connect(action, &QAction::triggered, this, [this, tag] { SafeItemClick(tag); });
        // The editor handles the editing keys itself; opening and saving need their own shortcuts.
        if (tag <= 1) {
            // The hidden action has widget context on the editor, so Ctrl+O and Ctrl+S work only
            // while the editor has focus. It refreshes the enabled states first and runs an item
            // only if its menu action is enabled, so a read-only editor ignores Ctrl+O.
            auto *shortcut = new QAction(m_editor);
            shortcut->setShortcut(item.shortcut);
            shortcut->setShortcutContext(Qt::WidgetShortcut);
            connect(shortcut, &QAction::triggered, this, [this, tag] {
                UpdateItems();
                for (QAction *a : m_menu->actions()) {
                    // A separator carries no data, which toInt reads as 0, the tag of Open; the
                    // isSeparator check keeps separators from matching.
                    if (a->data().toInt() == tag && !a->isSeparator() && a->isEnabled())
                        SafeItemClick(tag);
                }
            });
            m_editor->addAction(shortcut);
        }
    }
    connect(m_menu, &QMenu::aboutToShow, this, [this] { UpdateItems(); });
    // This menu replaces the editor's own menu. The position arrives in viewport coordinates, so
    // it is mapped to global coordinates through the viewport.
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_editor->viewport()->mapToGlobal(pos)); });
}

TZRMemoMenu::~TZRMemoMenu() = default;

void TZRMemoMenu::UpdateItems()
{
    const bool readOnly = m_editor->isReadOnly();
    // Save and Select all need some text; Undo follows the document's undo stack.
    const bool hasText = !m_editor->document()->isEmpty();
    const bool selection = m_editor->textCursor().hasSelection();
    for (QAction *action : m_menu->actions()) {
        if (action->isSeparator())
            continue;
        bool enabled = true;
        switch (action->data().toInt()) {
        case 0:
            enabled = !readOnly;
            break;
        case 1:
        case 6:
            enabled = hasText;
            break;
        case 2:
            enabled = m_editor->document()->isUndoAvailable();
            break;
        case 3:
            enabled = selection && !readOnly;
            break;
        case 4:
            enabled = selection;
            break;
        case 5:
            // Paste needs a writable editor, and it checks the clipboard's content only when
            // m_pasteNeedsClipboard is set.
            enabled = !readOnly && (!m_pasteNeedsClipboard || m_editor->canPaste());
            break;
        default:
            break;
        }
        action->setEnabled(enabled);
    }
}

void TZRMemoMenu::SafeItemClick(int Tag)
{
    try {
        ItemClick(Tag);
    } catch (const qv::Exception &error) {
        ShowError(error.message());
    }
}

void TZRMemoMenu::ItemClick(int Tag)
{
    switch (Tag) {
    case 0: {
        const QString path = QFileDialog::getOpenFileName(m_editor, QCoreApplication::translate("TZRMemoMenu", "Открытие файла"), QString(),
                                                          QCoreApplication::translate("TZRMemoMenu", "Текстовые файлы (*.txt);;Все файлы (*)"));
        // A cancelled dialog returns an empty path, and then nothing is loaded.
        if (!path.isEmpty())
            LoadFromFile(path);
        break;
    }
    case 1: {
        QFileDialog dialog(m_editor, QCoreApplication::translate("TZRMemoMenu", "Сохранение файла"), QString(),
                           QCoreApplication::translate("TZRMemoMenu", "Текстовые файлы (*.txt);;Все файлы (*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A file name given without a suffix gets .txt.
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            SaveToFile(dialog.selectedFiles().constFirst());
        break;
    }
    case 2:
        m_editor->undo();
        break;
    case 3:
        m_editor->cut();
        break;
    case 4:
        m_editor->copy();
        break;
    case 5:
        m_editor->paste();
        break;
    case 6:
        m_editor->selectAll();
        break;
    default:
        break;
    }
}

void TZRMemoMenu::LoadFromFile(const QString &Path)
{
    // A text for a field that a person reads and edits.
    constexpr qint64 memoFileLimit = 16 * 1024 * 1024;
    QString reason;
    // When readRegularFile returns nothing, the reason it filled in is put into the error message.
    const std::optional<QByteArray> read = qv::readRegularFile(Path, memoFileLimit, &reason);
    if (!read)
        throw qv::Exception(QCoreApplication::translate("TZRMemoMenu", "Не удается открыть файл \"%1\": %2").arg(Path, reason));
    const QByteArray &bytes = *read;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // A file is decoded as UTF-8 first; any decoding error makes the whole file be read as
    // Windows-1251 instead.
    if (utf8.hasError())
        text = qv::fromCp1251(bytes);
    // CRLF line ends become LF; SaveToFile does the reverse.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // As a user's edit: the editor's undo keeps it and the control reports the change.
    QTextCursor cursor(m_editor->document());
    // Replacing the text through a cursor makes a single undoable edit, whereas setPlainText would
    // clear the undo history.
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    m_editor->document()->setModified(true);
}

void TZRMemoMenu::SaveToFile(const QString &Path)
{
    QString text = m_editor->toPlainText();
    // The text is saved with CRLF line ends and in UTF-8, the encoding LoadFromFile tries first.
    text.replace(u'\n', QLatin1String("\r\n"));
    qv::FileReplacement::Options options;
    // Failing to create the file and failing to write it give the same message, with the path and
    // the reason.
    options.cannotCreate = options.cannotWrite = [&Path](const QString &reason) {
        return QCoreApplication::translate("TZRMemoMenu", "Не удается записать файл \"%1\": %2").arg(Path, reason);
    };
    qv::writeFileWhole(Path, text.toUtf8(), std::move(options));
}
