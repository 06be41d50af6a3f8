/*
 * RvfCommands makes one QAction for each Command of an RvEdit and runs it: file insert and export,
 * printing, clipboard, find and replace, lines, pictures, hyperlinks and table edits. Each trigger
 * goes to runCommand. It asks for input through an optional std::function hook (for hosts and
 * tests) or a built-in Qt dialog, calls a worker method, shows m_error when the worker fails with
 * a message, and then refreshes the actions through updateActions. Workers record failures through
 * fail; a false result with an empty m_error shows nothing. Table edits go through tableStep,
 * which finds the selected cell block and makes the change one undo step.
 */
#include "richtext/rvfcommands.h"

#include "platform/core/filereplacement.h"
#include "richtext/rvfpanelcontrol.h"
#include "richtext/rvhtmlconverter.h"

#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/regularfile.h"
#include "platform/richview/rvdata.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvtableprops.h"
#include "platform/richview/rvrtf.h"
#include "platform/richview/rvxml.h"
#include "qel_common/codeeditor/treplacedialog.h"
#include "qel_common/codeeditor/ttestprintpreviewdlg.h"
#include "qel_common/ui/uihelpers.h"
#include "platform/core/printpages.h"
#include "platform/richview/rvprint.h"

#include <QAction>
#include <QBuffer>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QScopeGuard>
#include <QFileInfo>
#include <QFormLayout>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QComboBox>
#include <QSpinBox>
#include <QStringConverter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

// The largest file the editor inserts.
constexpr qint64 kRvfCommandsFileLimit = 64 * 1024 * 1024;
// Pictures have a lower cap of 20 MiB, because the whole file is read into memory before the image
// reader sees it.
constexpr qint64 kRvfCommandsPictureLimit = 20 * 1024 * 1024;

// The suffix is lowercased, so "A.XML" and "a.xml" are treated alike.
QString rvfCommandsSuffix(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

// What text and RTF exports write for a control item: a panel's stored XML text; other controls nothing.
QString rvfPanelExportText(const RvDocument &doc, const RvItem &item)
{
    // Hosted controls that are not panels fail the cast and export as an empty string.
    auto *panel = dynamic_cast<qv::TRVFPanelControl *>(doc.hostedControl(item.id));
    return panel ? panel->GetXMLText(1) : QString();
}

} // namespace

QString rvfUnsupportedFormatMessage()
{
    return QObject::tr("Формат RVF в этой системе не поддерживается");
}

RvfCommands::RvfCommands(RvEdit *editor, QObject *parent) : QObject(parent), m_edit(editor)
{
    // Commands index m_actions directly, and updateActions dereferences each entry, so every
    // Command below CommandCount needs a make call below.
    m_actions.resize(CommandCount);
    make(FileOpen, tr("Открыть файл..."), QStringLiteral("Ctrl+O"));
    make(FileSaveAs, tr("Сохранить как..."));
    make(PrintPreview, tr("Предварительный просмотр"));
    make(Print, tr("Печать..."), QStringLiteral("Ctrl+P"));
    make(Cut, tr("Вырезать"), QStringLiteral("Ctrl+X"));
    make(Copy, tr("Копировать"), QStringLiteral("Ctrl+C"));
    make(Paste, tr("Вставить"), QStringLiteral("Ctrl+V"));
    make(PasteSpecial, tr("Специальная вставка..."), QStringLiteral("Ctrl+Alt+V"));
    make(Find, tr("Найти..."), QStringLiteral("Ctrl+F"));
    make(FindNext, tr("Найти далее"), QStringLiteral("F3"));
    make(Replace, tr("Заменить..."), QStringLiteral("Ctrl+H"));
    make(HorizontalLine, tr("Горизонтальная линия"));
    make(InsertPageBreak, tr("Вставить разрыв страницы"));
    make(RemovePageBreak, tr("Удалить разрыв страницы"));
    make(InsertPicture, tr("Изображение..."));
    make(FillColor, tr("Цвет заливки..."));
    // Background colour is hidden here, always disabled in updateActions, and does nothing in
    // runCommand.
    make(BackgroundColor, tr("Цвет фона..."))->setVisible(false);
    make(ObjectProperties, tr("Свойства объекта..."));
    make(TableProperties, tr("&Свойства таблицы..."));
    make(Hyperlink, tr("Гиперссылка"));
    make(TableInsert, tr("Вставить таблицу..."));
    make(RowsAbove, tr("Вставить строку выше"));
    make(RowsBelow, tr("Вставить строку ниже"));
    make(ColumnsLeft, tr("Вставить столбец слева"));
    make(ColumnsRight, tr("Вставить столбец справа"));
    make(DeleteRows, tr("Удалить строки"));
    make(DeleteColumns, tr("Удалить столбцы"));
    make(DeleteTable, tr("Удалить таблицу"));
    make(MergeCells, tr("Объединить ячейки"));
    make(SplitCells, tr("Разбить ячейку..."));
    make(SelectTable, tr("Выделить таблицу"), QStringLiteral("Alt+Clear"));
    {
        // Menus name the shortcut's key as the keyboard does: the translation of Qt's key names would
        // show "Clear" as a word ("Очистить") that no key bears.
        QAction *selectTable = m_actions[SelectTable];
        // The icon text keeps the bare caption, and the menu text gets a tab and the portable
        // shortcut text, for example "Выделить таблицу\tAlt+Clear".
        selectTable->setIconText(selectTable->text());
        selectTable->setText(selectTable->text() + QLatin1Char('\t') +
                             selectTable->shortcut().toString(QKeySequence::PortableText));
    }
    make(SelectRow, tr("Выделить строку"));
    make(SelectColumn, tr("Выделить столбец"));
    make(SelectCell, tr("Выделить ячейку"));
    make(CellAlignTop, tr("По верхнему краю"));
    make(CellAlignMiddle, tr("По центру"));
    make(CellAlignBottom, tr("По нижнему краю"));
    make(CellAlignDefault, tr("Как у строки"));
    make(BorderLeft, tr("Левая граница"));
    make(BorderTop, tr("Верхняя граница"));
    make(BorderRight, tr("Правая граница"));
    make(BorderBottom, tr("Нижняя граница"));
    make(BorderAll, tr("Все границы"));
    make(BorderNone, tr("Без границ"));
    make(ShowGrid, tr("Показывать сетку"))->setCheckable(true);
    // Enabled states follow the caret, the selection and the undo state.
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &RvfCommands::updateActions);
    connect(m_edit, &QTextEdit::selectionChanged, this, &RvfCommands::updateActions);
    connect(m_edit, &RvEdit::undoStateChanged, this, &RvfCommands::updateActions);
    // RTF (the clipboard and "Сохранить как...") carries a panel as its stored XML text.
    RvRtfWriter rtf = m_edit->rtfWriter();
    rtf.controlText = [](const RvDocument &doc, const RvItem &item) { return rvfPanelExportText(doc, item); };
    m_edit->setRtfWriter(rtf);
    // Sets the enabled states once before any signal arrives.
    updateActions();
}

RvfCommands::~RvfCommands() = default;

QAction *RvfCommands::make(Command command, const QString &caption, const QString &shortcut)
{
    auto *action = new QAction(caption, this);
    // An empty shortcut string leaves the action without a shortcut.
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    // The command is captured by value, so each action runs its own case in runCommand.
    connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
    m_actions[command] = action;
    return action;
}

bool RvfCommands::canModify() const
{
    // Editing needs a document and an editor that is not read-only; without a document the
    // read-only state is not consulted.
    return m_edit->rvDocument() && !m_edit->isEditorReadOnly();
}

bool RvfCommands::fail(const QString &message)
{
    // Stores the message and returns false, so a worker can end with `return fail(...)` and
    // runCommand will show the message.
    m_error = message;
    return false;
}

void RvfCommands::updateActions()
{
    const bool modify = canModify();
    const bool hasDoc = m_edit->rvDocument() != nullptr;
    const QTextCursor cursor = m_edit->textCursor();
    const bool inTable = cursor.currentTable() != nullptr;
    const bool selection = cursor.hasSelection();
    CellBlock block;
    // Several cells means a table-cell selection of more than one cell, which is what merging
    // needs; one merged cell does not count.
    const bool several =
        cursor.hasComplexSelection() && selectedBlock(block) && (block.rows > 1 || block.columns > 1);
    for (Command c : {FileOpen, Paste, PasteSpecial, Replace, HorizontalLine, InsertPageBreak, RemovePageBreak,
                      InsertPicture, TableInsert})
        m_actions[c]->setEnabled(modify);
    for (Command c : {FileSaveAs, PrintPreview, Print, Find, FindNext})
        m_actions[c]->setEnabled(hasDoc);
    // This overrides the loop above: FindNext also needs an earlier search text.
    m_actions[FindNext]->setEnabled(hasDoc && !m_lastSearch.isEmpty());
    m_actions[Copy]->setEnabled(hasDoc && selection);
    m_actions[Cut]->setEnabled(modify && selection);
    m_actions[FillColor]->setEnabled(modify && inTable);
    m_actions[BackgroundColor]->setEnabled(false);
    // Both properties commands also need a properties dialog hook from the host; the table one
    // also needs the caret in a table.
    m_actions[ObjectProperties]->setEnabled(modify && bool(propertiesDialog));
    m_actions[TableProperties]->setEnabled(modify && inTable && bool(propertiesDialog));
    m_actions[Hyperlink]->setEnabled(modify && bool(hyperlinkHandler));
    for (Command c : {RowsAbove, RowsBelow, ColumnsLeft, ColumnsRight, DeleteRows, DeleteColumns, DeleteTable,
                      CellAlignTop, CellAlignMiddle, CellAlignBottom, CellAlignDefault, BorderLeft, BorderTop,
                      BorderRight, BorderBottom, BorderAll, BorderNone})
        m_actions[c]->setEnabled(modify && inTable);
    for (Command c : {SelectTable, SelectRow, SelectColumn, SelectCell})
        m_actions[c]->setEnabled(hasDoc && inTable);
    m_actions[MergeCells]->setEnabled(modify && several);
    m_actions[ShowGrid]->setEnabled(hasDoc);
    // The check mark mirrors the editor's grid flag on every refresh, not only when the command
    // runs.
    m_actions[ShowGrid]->setChecked(m_edit->showTableGrid());
    // Any cell divides: a merged one into its parts, a plain one into new rows and columns.
    m_actions[SplitCells]->setEnabled(modify && inTable);
}

// ---- the commands behind the actions ----

namespace {

// A dialog of named spin boxes (and a unit choice) with OK and Cancel.
QDialog *rvfCommandsNumbersDialog(QWidget *parent, const QString &title,
                                  const QList<std::tuple<QString, QString, int, int, int>> &fields,
                                  const QStringList &units = {})
{
    // The caller owns the dialog. Each field tuple is: object name, label, minimum, maximum,
    // initial value. Callers find the boxes again by object name, and the optional unit combo is
    // named "unit".
    auto *dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    auto *form = new QFormLayout(dialog);
    for (const auto &[name, label, minimum, maximum, value] : fields) {
        auto *box = new QSpinBox(dialog);
        box->setObjectName(name);
        box->setRange(minimum, maximum);
        box->setValue(value);
        form->addRow(label, box);
    }
    if (!units.isEmpty()) {
        auto *unit = new QComboBox(dialog);
        unit->setObjectName(QStringLiteral("unit"));
        unit->addItems(units);
        form->addRow(QObject::tr("Единицы:"), unit);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QObject::tr("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QObject::tr("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    form->addRow(buttons);
    return dialog;
}

// Carries over only case, whole word and direction; other options of the common dialog are
// dropped.
RvfCommands::SearchOptions rvfCommandsOptions(TCodeEditControl::TSynSearchOptions options)
{
    RvfCommands::SearchOptions out;
    out.caseSensitive = options.testFlag(TCodeEditControl::ssoMatchCase);
    out.wholeWord = options.testFlag(TCodeEditControl::ssoWholeWord);
    out.backward = options.testFlag(TCodeEditControl::ssoBackwards);
    return out;
}

// The pages of the document for the common print preview: the view's print layout on the printer's
// paper (20 mm margins).
class RvfCommandsPages : public qv::PrintPages {
public:
    // The document may be null, in which case Print does nothing.
    explicit RvfCommandsPages(RvDocument *document) : m_document(document) {}
    QPrinter *Printer() const override { return &m_printer; }
    void Print(QPrinter *printer = nullptr) override
    {
        if (m_document)
            rvPrint(m_document, printer ? printer : &m_printer);
    }

private:
    RvDocument *m_document;
    // Mutable because Printer() is const but hands out a writable printer.
    mutable QPrinter m_printer;
};

int rvfCommandsValue(const QDialog *dialog, const char *name)
{
    // A missing box reads as 0.
    const auto *box = dialog->findChild<QSpinBox *>(QLatin1String(name));
    return box ? box->value() : 0;
}

} // namespace

void RvfCommands::runCommand(Command command)
{
    // Clearing first means the final report shows only this command's message.
    m_error.clear();
    bool ok = true;
    const auto askColor = [this](const QColor &initial) {
        // Cancelling either dialog gives an invalid colour, which the callers test for.
        return colorDialog ? colorDialog(initial) : QColorDialog::getColor(initial, m_edit);
    };
    switch (command) {
    case FileOpen: {
        const QString path =
            openFileDialog
                ? openFileDialog()
                : QFileDialog::getOpenFileName(m_edit, tr("Открыть файл"), {},
                                               tr("Файлы XML (*.xml);;Файлы RTF (*.rtf);;Файлы HTML (*.htm *.html);;"
                                                  "Текстовые файлы (*.txt);;Все файлы (*)"));
        // An empty path means the user cancelled: ok stays true and nothing is reported.
        if (!path.isEmpty())
            ok = insertFile(path);
        break;
    }
    case FileSaveAs: {
        // The index is 1-based, in the order of the filter string: 1 is xml, 2 rtf, 3 htm, 4 txt.
        // value() gives an empty format for any other index. With the saveFileDialog hook the
        // index is not updated, so the last built-in choice is used. The format matters only when
        // the path's suffix is unknown.
        static const QStringList formats{QStringLiteral("xml"), QStringLiteral("rtf"), QStringLiteral("htm"),
                                         QStringLiteral("txt")};
        QString path;
        if (saveFileDialog)
            path = saveFileDialog();
        else if (!ExecuteSaveDialog(tr("Сохранить как"),
                                    tr("Файлы XML (*.xml)|*.xml|Файлы RTF (*.rtf)|*.rtf|Файлы HTML (*.htm)|*.htm|"
                                       "Текстовые файлы (*.txt)|*.txt"),
                                    QStringLiteral("xml"), true, path, m_saveFilterIndex))
            path.clear();
        if (!path.isEmpty())
            ok = exportFile(path, formats.value(m_saveFilterIndex - 1));
        break;
    }
    case PrintPreview: {
        // The pages and dialogs live on the stack, because both dialogs are modal and finish
        // inside this case.
        RvfCommandsPages pages(m_edit->rvDocument());
        TTestPrintPreviewDlg preview(&pages, m_edit);
        preview.exec();
        break;
    }
    case Print: {
        RvfCommandsPages pages(m_edit->rvDocument());
        QPrintDialog dialog(pages.Printer(), m_edit);
        // Printing happens only when the print dialog is accepted, on the printer that dialog
        // configured.
        if (dialog.exec() == QDialog::Accepted)
            pages.Print();
        break;
    }
    case Cut:
        m_edit->cut();
        break;
    case Copy:
        m_edit->copy();
        break;
    case Paste:
        m_edit->paste();
        break;
    case PasteSpecial:
        m_edit->pasteSpecial();
        break;
    case Find: {
        QString text = m_lastSearch;
        SearchOptions options = m_lastOptions;
        // With a hook the search is a single modal step: the hook edits the text and options, and
        // on OK one findNext runs.
        if (findDialog) {
            if (findDialog(text, options))
                ok = findNext(text, options);
            break;
        }
        // The common find dialog, modeless: each "find next" searches on.
        auto *dialog = new TFindDialog(m_edit);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->SetFindText(m_lastSearch);
        connect(dialog, &TFindDialog::find, this, [this, dialog] {
            if (!findNext(dialog->FindText(), rvfCommandsOptions(dialog->Options())) && !m_error.isEmpty())
                report();
        });
        dialog->show();
        break;
    }
    case FindNext:
        ok = findNext(m_lastSearch, m_lastOptions);
        break;
    case Replace: {
        QString text = m_lastSearch;
        QString replacement;
        SearchOptions options = m_lastOptions;
        bool all = false;
        if (replaceDialog) {
            if (replaceDialog(text, replacement, options, all))
                ok = all ? replaceAll(text, replacement, options) >= 0 : replaceNext(text, replacement, options);
            break;
        }
        auto *dialog = new TReplaceDialog(m_edit);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->SetFindText(m_lastSearch);
        connect(dialog, &TFindDialog::find, this, [this, dialog] {
            if (!findNext(dialog->FindText(), rvfCommandsOptions(dialog->Options())) && !m_error.isEmpty())
                report();
        });
        connect(dialog, &TReplaceDialog::replace, this, [this, dialog] {
            if (!replaceNext(dialog->FindText(), dialog->ReplaceText(), rvfCommandsOptions(dialog->Options())) &&
                !m_error.isEmpty())
                report();
        });
        connect(dialog, &TReplaceDialog::replaceAll, this, [this, dialog] {
            const int count = replaceAll(dialog->FindText(), dialog->ReplaceText(), rvfCommandsOptions(dialog->Options()));
            // m_error is reused to carry the count, which is shown even when it is zero.
            m_error = tr("Заменено вхождений: %1").arg(count);
            report();
        });
        dialog->show();
        break;
    }
    case HorizontalLine:
        ok = insertHorizontalLine();
        break;
    case InsertPageBreak:
        ok = m_edit->insertPageBreak();
        break;
    case RemovePageBreak:
        ok = m_edit->removePageBreak();
        break;
    case InsertPicture: {
        const QString path = pictureFileDialog ? pictureFileDialog()
                                               : QFileDialog::getOpenFileName(m_edit, tr("Изображение"), {},
                                                                              tr("Изображения (*.png *.jpg *.jpeg *.gif *.bmp);;Все файлы (*)"));
        if (!path.isEmpty()) {
            // The flag is raised for the length of the insert; the scope guard lowers it on every
            // return path.
            m_insertingPicture = true;
            const auto done = qScopeGuard([this] { m_insertingPicture = false; });
            ok = insertPictureFile(path);
        }
        break;
    }
    case FillColor: {
        // The colour dialog starts at white.
        const QColor color = askColor(Qt::white);
        if (color.isValid())
            ok = setFillColor(color);
        break;
    }
    case BackgroundColor:
        break;
    case ObjectProperties:
    case TableProperties:
        // The boolean tells the dialog whether it was opened for the table (true) or for the
        // object at the caret (false).
        if (propertiesDialog)
            propertiesDialog(m_edit, command == TableProperties);
        break;
    case Hyperlink:
        ok = editHyperlink();
        break;
    case TableInsert: {
        // Defaults for the hook: 2 by 2, width 0.
        int columns = 2, rows = 2, width = 0;
        bool accepted = false;
        if (tableDialog) {
            accepted = tableDialog(columns, rows, width);
        } else {
            std::unique_ptr<QDialog> dialog(createTableDialog(m_edit));
            accepted = dialog->exec() == QDialog::Accepted;
            // The values are read even after Cancel but are used only when accepted is true.
            columns = rvfCommandsValue(dialog.get(), "columns");
            rows = rvfCommandsValue(dialog.get(), "rows");
            const int size = rvfCommandsValue(dialog.get(), "width");
            const auto *unit = dialog->findChild<QComboBox *>(QStringLiteral("unit"));
            // The width is coded in one int: a percentage is stored negated and clamped to 1..100,
            // and pixels are stored as they are. Examples: 100 percent gives -100, 250 percent
            // gives -100, 0 percent gives -1, and 0 pixels means sized by content.
            width = unit && unit->currentIndex() == 1 ? -qBound(1, size, 100) : size;
        }
        if (accepted)
            ok = insertTable(columns, rows, width);
        break;
    }
    case RowsAbove:
    case RowsBelow:
        ok = insertRows(command == RowsBelow);
        break;
    case ColumnsLeft:
    case ColumnsRight:
        ok = insertColumns(command == ColumnsRight);
        break;
    case DeleteRows:
        ok = deleteRows();
        break;
    case DeleteColumns:
        ok = deleteColumns();
        break;
    case DeleteTable:
        ok = deleteTable();
        break;
    case MergeCells:
        ok = mergeCells();
        break;
    case SplitCells: {
        // Defaults for the hook: a 1 by 1 split, which splitCell rejects unless the hook changes
        // them.
        int rows = 1, columns = 1;
        bool accepted = false;
        if (splitDialog) {
            accepted = splitDialog(rows, columns);
        } else {
            std::unique_ptr<QDialog> dialog(createSplitDialog(m_edit));
            accepted = dialog->exec() == QDialog::Accepted;
            rows = rvfCommandsValue(dialog.get(), "rows");
            columns = rvfCommandsValue(dialog.get(), "columns");
        }
        if (accepted)
            ok = splitCell(rows, columns);
        break;
    }
    case SelectTable:
        ok = selectTable();
        break;
    case SelectRow:
        ok = selectRow();
        break;
    case SelectColumn:
        ok = selectColumn();
        break;
    case SelectCell:
        ok = selectCell();
        break;
    case CellAlignTop:
        ok = setCellVAlign(RvCellVAlign::Top);
        break;
    case CellAlignMiddle:
        ok = setCellVAlign(RvCellVAlign::Middle);
        break;
    case CellAlignBottom:
        ok = setCellVAlign(RvCellVAlign::Bottom);
        break;
    case CellAlignDefault:
        ok = setCellVAlign(RvCellVAlign::Default);
        break;
    case BorderLeft:
        ok = setCellBorders(rvsLeft);
        break;
    case BorderTop:
        ok = setCellBorders(rvsTop);
        break;
    case BorderRight:
        ok = setCellBorders(rvsRight);
        break;
    case BorderBottom:
        ok = setCellBorders(rvsBottom);
        break;
    case BorderAll:
        ok = setCellBorders(rvsAll);
        break;
    case BorderNone:
        ok = setCellBorders(0);
        break;
    case ShowGrid:
        m_edit->setShowTableGrid(!m_edit->showTableGrid());
        break;
    case CommandCount:
        break;
    }
    // Only a failure that left a message is shown.
    if (!ok && !m_error.isEmpty())
        report();
    // Refreshes after every command, including cancelled ones, because the command may have moved
    // the caret or changed the document.
    updateActions();
}

void RvfCommands::report()
{
    if (inform)
        inform(m_error);
    else
        QMessageBox::information(m_edit, tr("Редактор"), m_error);
}

QDialog *RvfCommands::createTableDialog(QWidget *parent)
{
    // The ranges match the ones insertTable checks: 1..63 columns and 1..10000 rows.
    QDialog *dialog = rvfCommandsNumbersDialog(parent, tr("Вставка таблицы"),
                                    {{QStringLiteral("columns"), tr("Число столбцов:"), 1, 63, 2},
                                     {QStringLiteral("rows"), tr("Число строк:"), 1, 10000, 2},
                                     {QStringLiteral("width"), tr("Ширина (0 - по содержимому):"), 0, 10000, 100}},
                                    {tr("в пикселях"), tr("в процентах")});
    // A new table spans the width of the text unless the user asks otherwise: empty cells sized by
    // their content would be a few pixels wide.
    if (auto *unit = dialog->findChild<QComboBox *>(QStringLiteral("unit")))
        unit->setCurrentIndex(1);
    return dialog;
}

QDialog *RvfCommands::createSplitDialog(QWidget *parent)
{
    // The defaults ask for one row and two columns, which splits a plain cell into two side by
    // side.
    return rvfCommandsNumbersDialog(parent, tr("Разбиение ячейки"),
                                    {{QStringLiteral("rows"), tr("Число строк:"), 1, 63, 1},
                                     {QStringLiteral("columns"), tr("Число столбцов:"), 1, 63, 2}});
}

// ---- files ----

bool RvfCommands::insertFile(const QString &path)
{
    // Clears any message left by an earlier command.
    m_error.clear();
    const QString suffix = rvfCommandsSuffix(path);
    // RVF is rejected by suffix before the read-only check and before any read.
    if (suffix == QLatin1String("rvf"))
        return fail(rvfUnsupportedFormatMessage());
    if (!canModify())
        return fail(tr("Документ открыт только для чтения"));
    QString reason;
    // The read is capped at 64 MiB; on failure the reason text goes into the message.
    const std::optional<QByteArray> read = qv::readRegularFile(path, kRvfCommandsFileLimit, &reason);
    if (!read)
        return fail(tr("Не удалось открыть файл %1: %2").arg(QDir::toNativeSeparators(path), reason));
    const QByteArray &bytes = *read;
    if (suffix == QLatin1String("xml")) {
        // The stored form says its encoding; the reader takes the text.
        QString text;
        // The encoding is guessed by searching for the name anywhere in the bytes; any other file
        // is read as UTF-8.
        if (bytes.contains("windows-1251") || bytes.contains("WINDOWS-1251"))
            text = qv::fromCp1251(bytes);
        else
            text = QString::fromUtf8(bytes);
        // The XML reader can throw qv::Exception; its message becomes the reported error.
        try {
            if (!m_edit->insertRvXml(text))
                return fail(tr("Файл не вставлен"));
        } catch (const qv::Exception &e) {
            return fail(e.message());
        }
        return true;
    }
    // A document file starts with a paragraph of its own: its first line does not go on the end of
    // the line the caret is in. One undo step takes back the break and the file.
    const auto asParagraphs = [this](const std::function<bool()> &insert) {
        const QTextCursor cursor = m_edit->textCursor();
        // A break is inserted first only when there is no selection and the caret is inside a
        // paragraph: with the caret after "abc", the file starts a new paragraph instead of
        // joining "abc".
        const bool breakFirst = !cursor.hasSelection() && !cursor.atBlockStart();
        m_edit->beginUndoGroup(RvUndoKind::Insert);
        // If the break fails, the insert never runs.
        bool done = (!breakFirst || m_edit->insertParagraphBreak()) && insert();
        m_edit->endUndoGroup();
        // A failed insert after a successful break undoes the whole group, so the stray break does
        // not remain.
        if (!done && breakFirst)
            m_edit->undo();
        return done;
    };
    if (suffix == QLatin1String("rtf")) {
        QMimeData mime;
        // RTF goes in through the editor's paste path, as a MIME object with only a text/rtf
        // entry.
        mime.setData(QStringLiteral("text/rtf"), bytes);
        if (!asParagraphs([&] { return m_edit->pasteAs(&mime, QStringLiteral("text/rtf")); }))
            return fail(tr("Файл %1 не прочитан как RTF").arg(QDir::toNativeSeparators(path)));
        return true;
    }
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html")) {
        // encodingForHtml uses a BOM or a charset declaration; without either, UTF-8 is used. The
        // file's folder is passed along with the HTML.
        const auto encoding = QStringConverter::encodingForHtml(bytes);
        QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
        const QString html = decoder.decode(bytes);
        if (!asParagraphs([&] { return m_edit->insertHtml(html, QFileInfo(path).absolutePath()); }))
            return fail(tr("Файл не вставлен"));
        return true;
    }
    // Text: UTF-8 when it is valid UTF-8, windows-1251 otherwise.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = qv::fromCp1251(bytes);
    // A leading BOM is dropped, and CRLF becomes LF; a lone CR is left as it is. Plain text is not
    // put through asParagraphs, so it goes in at the caret.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!m_edit->insertText(text))
        return fail(tr("Файл не вставлен"));
    return true;
}

QString RvfCommands::plainText() const
{
    const RvDocument *doc = m_edit->rvDocument();
    if (!doc)
        return {};
    // A copy of the text in which each panel reads as its stored XML text and the items of a placeholder
    // without a value are gone; the positions of the copy are those of the document.
    std::unique_ptr<QTextDocument> copy(doc->textDocument()->clone());
    QList<std::tuple<int, int, QString>> edits;
    rvWalkItems(doc->root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        // Table items and items with id 0 are skipped; their content is visited as separate items.
        if (item.kind == RvItemKind::Table || item.id == 0)
            return true;
        if (!doc->itemHasValue(item))
            edits.append({item.position, item.length, QString()});
        else if (item.kind == RvItemKind::Control)
            edits.append({item.position, item.length, rvfPanelExportText(*doc, item)});
        return true;
    });
    // Edits are applied from the highest position down, so no replacement moves the position of an
    // edit still to come.
    std::sort(edits.begin(), edits.end(), [](const auto &a, const auto &b) { return std::get<0>(a) > std::get<0>(b); });
    QTextCursor cursor(copy.get());
    for (const auto &[position, length, replacement] : std::as_const(edits)) {
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        cursor.insertText(replacement);
    }
    // The raw text: the plain one would turn non-breaking spaces into spaces.
    QString text = copy->toRawText();
    // Zero-width spaces and object replacement characters are removed. Line and paragraph
    // separators, and the frame start and end marks that Qt places around tables (U+FDD0, U+FDD1),
    // each become a newline.
    text.remove(QChar(0x200B));
    text.remove(QChar::ObjectReplacementCharacter);
    for (const QChar separator : {QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator), QChar(0xFDD0), QChar(0xFDD1)})
        text.replace(separator, u'\n');
    return text;
}

bool RvfCommands::exportFile(const QString &path, const QString &format)
{
    m_error.clear();
    QString suffix = rvfCommandsSuffix(path);
    static const QStringList known{QStringLiteral("rvf"), QStringLiteral("xml"), QStringLiteral("rtf"),
                                   QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("txt")};
    // An unknown suffix takes the format chosen in the dialog: "report.dat" with format "rtf" is
    // written as RTF. With no format it falls through to plain text.
    if (!known.contains(suffix) && !format.isEmpty())
        suffix = format;
    if (suffix == QLatin1String("rvf"))
        return fail(rvfUnsupportedFormatMessage());
    const RvDocument *doc = m_edit->rvDocument();
    // No document gives false without a message, so nothing is reported.
    if (!doc)
        return false;
    QByteArray bytes;
    if (suffix == QLatin1String("xml")) {
        // Panels keep their stored text, as in the saved document.
        RvXmlWriteOptions write;
        // The hook makes panels write their stored text, as they do in a saved document.
        qv::setPanelControlWriteHook(write);
        bytes = rvxmlWriteBytes(*doc, write);
    } else if (suffix == QLatin1String("rtf"))
        bytes = m_edit->rtfWriter().write(*doc);
    else if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        bytes = RvHtmlPage(*doc).toUtf8();
    else
        bytes = plainText().toUtf8();
    try {
        // writeFileWhole throws on failure; its message becomes the reported error.
        qv::writeFileWhole(path, bytes);
    } catch (const qv::Exception &e) {
        return fail(e.message());
    }
    return true;
}

// ---- search ----

namespace {

QTextDocument::FindFlags rvfCommandsFlags(const RvfCommands::SearchOptions &options)
{
    QTextDocument::FindFlags flags;
    if (options.caseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    if (options.wholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (options.backward)
        flags |= QTextDocument::FindBackward;
    return flags;
}

} // namespace

bool RvfCommands::findNext(const QString &text, const SearchOptions &options)
{
    m_error.clear();
    // The text and options are stored before the empty check, so FindNext's enabled state and
    // later searches follow them even when this search does not run.
    m_lastSearch = text;
    m_lastOptions = options;
    if (text.isEmpty() || !m_edit->rvDocument())
        return false;
    QTextDocument *doc = m_edit->rvDocument()->textDocument();
    // Qt's find starts after the current selection when searching forward and before it when
    // searching backward, so repeated calls move on from the last match.
    QTextCursor found = doc->find(text, m_edit->textCursor(), rvfCommandsFlags(options));
    if (found.isNull()) {
        const QString question = options.backward
                                     ? tr("Достигнуто начало документа. Продолжить поиск с конца?")
                                     : tr("Достигнут конец документа. Продолжить поиск с начала?");
        // The wrap question goes to the ask hook when one is set, and to a message box otherwise;
        // declining ends quietly.
        const bool wrap = ask ? ask(question)
                              : QMessageBox::question(m_edit, tr("Поиск"), question) == QMessageBox::Yes;
        if (!wrap)
            return false;
        // The wrapped search starts at the end for a backward search and at the beginning
        // otherwise.
        QTextCursor from(doc);
        if (options.backward)
            from.movePosition(QTextCursor::End);
        found = doc->find(text, from, rvfCommandsFlags(options));
        // Only a search that also fails after wrapping reports "not found".
        if (found.isNull())
            return fail(tr("Текст \"%1\" не найден").arg(text));
    }
    m_edit->setTextCursor(found);
    return true;
}

bool RvfCommands::replaceNext(const QString &text, const QString &replacement, const SearchOptions &options)
{
    const QTextCursor cursor = m_edit->textCursor();
    const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Replaces only when the current selection already equals the text (under the case option) and
    // the document can be edited; otherwise it only finds. A first call therefore selects the
    // match, and the next call replaces it.
    if (cursor.hasSelection() && cursor.selectedText().compare(text, cs) == 0 && canModify()) {
        if (!m_edit->insertText(replacement))
            return fail(tr("Этот фрагмент изменять нельзя"));
    }
    return findNext(text, options);
}

int RvfCommands::replaceAll(const QString &text, const QString &replacement, const SearchOptions &options)
{
    m_error.clear();
    m_lastSearch = text;
    m_lastOptions = options;
    if (text.isEmpty() || !canModify())
        return 0;
    RvDocument *model = m_edit->rvDocument();
    QTextDocument *doc = model->textDocument();
    SearchOptions forward = options;
    // Matches are always collected forwards, whatever direction was asked for.
    forward.backward = false;
    // Occurrences first, from the end, so that a replacement moves none still to come.
    QList<QPair<int, int>> matches;
    // The first search starts at position 0, and each later one starts from the previous match's
    // cursor.
    for (QTextCursor c = doc->find(text, 0, rvfCommandsFlags(forward)); !c.isNull();
         c = doc->find(text, c, rvfCommandsFlags(forward))) {
        bool allowed = true;
        // Every position of a match is checked, and positions without an item are skipped. The
        // match is refused if any item in it is part of a unit wider than the item, has an owner,
        // or is protected.
        for (int p = c.selectionStart(); p < c.selectionEnd() && allowed; ++p) {
            const RvItem item = model->itemAt(p);
            if (!item.isValid())
                continue;
            const QPair<int, int> unit = m_edit->unitRange(item);
            const bool inUnit = unit.first < item.position || unit.second > item.position + item.length;
            if (inUnit || model->owner(item) || m_edit->queryItem(item, rvqProtected))
                allowed = false;
        }
        if (allowed)
            matches.append({c.selectionStart(), c.selectionEnd()});
    }
    if (matches.isEmpty())
        return 0;
    m_edit->beginUndoGroup(RvUndoKind::Edit);
    // Replacing from the last match back keeps the offsets of earlier matches valid.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        QTextCursor c(doc);
        c.setPosition(it->first);
        c.setPosition(it->second, QTextCursor::KeepAnchor);
        QTextCursor at(doc);
        // charFormat gives the format of the character before the cursor, so position first + 1
        // gives the format of the match's first character, which the replacement takes.
        at.setPosition(it->first + 1);
        const QTextCharFormat format = at.charFormat();
        c.insertText(replacement, format);
    }
    m_edit->endUndoGroup();
    // The count of replaced matches; refused matches are not counted.
    return int(matches.size());
}

// ---- lines, pictures, colours ----

bool RvfCommands::insertHorizontalLine()
{
    if (!canModify())
        return false;
    // A new horizontal-line item from the document, inserted at the caret; an invalid result means
    // the insert was refused.
    RvNewItem item = m_edit->rvDocument()->newItem(RvItemKind::HorizontalLine);
    return m_edit->insertItem(item).isValid();
}

bool RvfCommands::insertPictureFile(const QString &path)
{
    m_error.clear();
    if (!canModify())
        return false;
    // Read as a file first: the picture reader opens whatever it is given and waits on a FIFO.
    QString reason;
    // Reading the file first also enforces the 20 MiB cap and gives a reason when the read fails.
    const std::optional<QByteArray> bytes = qv::readRegularFile(path, kRvfCommandsPictureLimit, &reason);
    if (!bytes)
        return fail(tr("Не удалось прочитать изображение %1: %2").arg(QDir::toNativeSeparators(path), reason));
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    // canRead checks only the header in the buffer; the full image is not decoded here.
    if (!QImageReader(&buffer).canRead())
        return fail(tr("Файл %1 не является изображением").arg(QDir::toNativeSeparators(path)));
    RvNewItem item = m_edit->rvDocument()->newItem(RvItemKind::Picture);
    // The file's original bytes are stored, not a re-encoded image.
    item.pictureData = *bytes;
    item.continuesLine = true;
    return m_edit->insertItem(item).isValid();
}

bool RvfCommands::setFillColor(const QColor &color)
{
    if (!canModify() || !m_edit->textCursor().currentTable())
        return false;
    // Fill colour needs the caret in a table; setCellColor applies the colour in the editor.
    return m_edit->setCellColor(color);
}

// ---- tables ----

bool RvfCommands::selectedBlock(CellBlock &block) const
{
    const QTextCursor cursor = m_edit->textCursor();
    QTextTable *table = cursor.currentTable();
    if (!table)
        return false;
    block.table = table;
    if (cursor.hasComplexSelection()) {
        // A cell selection gives its block directly; an empty block counts as no selection.
        cursor.selectedTableCells(&block.row, &block.rows, &block.column, &block.columns);
        return block.rows > 0 && block.columns > 0;
    }
    // Without a cell selection the block is the cell at the caret. A merged cell gives its
    // top-left corner and its full spans.
    const QTextTableCell cell = table->cellAt(cursor.position());
    if (!cell.isValid())
        return false;
    block.row = cell.row();
    block.column = cell.column();
    block.rows = cell.rowSpan();
    block.columns = cell.columnSpan();
    return true;
}

bool RvfCommands::tableStep(int kind, const std::function<bool(const CellBlock &block)> &step)
{
    m_error.clear();
    CellBlock block;
    if (!canModify() || !selectedBlock(block))
        return false;
    // The int kind is cast back to RvUndoKind. The group is opened and closed even when the step
    // fails, and the actions are refreshed afterwards.
    m_edit->beginUndoGroup(RvUndoKind(kind));
    const bool done = step(block);
    m_edit->endUndoGroup();
    updateActions();
    return done;
}

bool RvfCommands::insertTable(int columns, int rows, int width)
{
    // Same limits as the insert dialog: 1..63 columns and 1..10000 rows.
    if (!canModify() || columns < 1 || rows < 1 || columns > 63 || rows > 10000)
        return false;
    // No table nests deeper than the model holds.
    if (m_edit->rvDocument()->tableNesting(m_edit->textCursor().selectionStart()) >= RV_MAX_TABLE_NESTING)
        return fail(tr("Слишком глубокая вложенность таблиц"));
    RvNewItem item = m_edit->rvDocument()->newItem(RvItemKind::Table);
    item.columns = columns;
    item.rows = rows;
    // The width follows the same coding as the dialog: a negative value is a percentage.
    item.table.BestWidth = width;
    // A new table shows its lines, so that its empty cells are seen and can be clicked into.
    item.table.BorderWidth = 1;
    item.table.CellBorderWidth = 1;
    item.takesEmptySplitParts = true;
    const RvItem inserted = m_edit->insertItem(item);
    if (!inserted.isValid())
        return false;
    // The user goes on typing in the first cell.
    if (inserted.table != nullptr) {
        // The caret moves to the first cell only when the insert returns a table.
        m_edit->setTextCursor(inserted.table->cellAt(0, 0).firstCursorPosition());
        m_edit->ensureCursorVisible();
    }
    return true;
}

bool RvfCommands::insertRows(bool below)
{
    return tableStep(int(RvUndoKind::Edit), [&](const CellBlock &b) {
        // A table larger than the model holds would be dropped when its stored text is read.
        if (!rvTableSizeAllowed(b.table->rows() + b.rows, b.table->columns()))
            return fail(tr("Слишком большая таблица"));
        // The block's height in rows is inserted: a block starting at row 2 that covers 2 rows
        // gets 2 new rows at index 4 when inserting below, or at index 2 when inserting above.
        m_edit->rvDocument()->insertRows(b.table, below ? b.row + b.rows : b.row, b.rows);
        return true;
    });
}

bool RvfCommands::insertColumns(bool right)
{
    return tableStep(int(RvUndoKind::Edit), [&](const CellBlock &b) {
        if (!rvTableSizeAllowed(b.table->rows(), b.table->columns() + b.columns))
            return fail(tr("Слишком большая таблица"));
        // The same number of columns as the block covers, placed after the block or at its first
        // column.
        b.table->insertColumns(right ? b.column + b.columns : b.column, b.columns);
        return true;
    });
}

bool RvfCommands::deleteTable()
{
    return tableStep(int(RvUndoKind::Delete), [&](const CellBlock &b) {
        m_edit->rvDocument()->deleteItem(RvDocument::tableId(b.table));
        return true;
    });
}

bool RvfCommands::deleteRows()
{
    CellBlock block;
    // A block covering every row would leave an empty table, so the whole table is deleted
    // instead, in its own undo step.
    if (selectedBlock(block) && block.rows >= block.table->rows())
        return deleteTable();
    return tableStep(int(RvUndoKind::Delete), [&](const CellBlock &b) {
        m_edit->rvDocument()->deleteRows(b.table, b.row, b.rows);
        return true;
    });
}

bool RvfCommands::deleteColumns()
{
    CellBlock block;
    // Likewise, a block covering every column deletes the table.
    if (selectedBlock(block) && block.columns >= block.table->columns())
        return deleteTable();
    return tableStep(int(RvUndoKind::Delete), [&](const CellBlock &b) {
        b.table->removeColumns(b.column, b.columns);
        return true;
    });
}

bool RvfCommands::mergeCells()
{
    CellBlock block;
    // Merging needs a cell selection of at least two cells; a caret inside one merged cell does
    // not qualify.
    if (!m_edit->textCursor().hasComplexSelection() || !selectedBlock(block) || (block.rows < 2 && block.columns < 2))
        return false;
    return tableStep(int(RvUndoKind::Edit), [&](const CellBlock &b) {
        b.table->mergeCells(b.row, b.column, b.rows, b.columns);
        return true;
    });
}

bool RvfCommands::splitCell(int rows, int columns)
{
    CellBlock block;
    if (!selectedBlock(block))
        return false;
    // The spans come from the cell at the block's top-left, not from the whole block.
    const QTextTableCell cell = block.table->cellAt(block.row, block.column);
    const int row = cell.row();
    const int column = cell.column();
    const int rowSpan = cell.rowSpan();
    const int columnSpan = cell.columnSpan();
    // Splitting into one part, or into zero or negative parts, is refused with a message.
    if (rows < 1 || columns < 1 || rows * columns == 1)
        return fail(tr("Ячейку %1 x %2 нельзя разбить на %3 x %4 равных частей")
                        .arg(rowSpan)
                        .arg(columnSpan)
                        .arg(rows)
                        .arg(columns));
    // A cell that covers too few rows or columns for equal parts gets new ones after it; the other cells
    // of the table grow over them, so only this cell is divided.
    const int addRows = rowSpan % rows == 0 ? 0 : rows - rowSpan % rows;
    const int addColumns = columnSpan % columns == 0 ? 0 : columns - columnSpan % columns;
    return tableStep(int(RvUndoKind::Edit), [&](const CellBlock &b) {
        QTextTable *t = b.table;
        if (addColumns > 0) {
            // New columns go right after the cell. Every cell whose right edge touches them,
            // including this cell, is widened over them. The row test counts a tall merged cell
            // only once, at its top row.
            const int edge = column + columnSpan;
            t->insertColumns(edge, addColumns);
            for (int r = 0; r < t->rows(); ++r) {
                const QTextTableCell other = t->cellAt(r, edge - 1);
                if (other.row() == r && other.column() + other.columnSpan() == edge)
                    t->mergeCells(r, other.column(), other.rowSpan(), other.columnSpan() + addColumns);
            }
        }
        const int spanColumns = columnSpan + addColumns;
        if (addRows > 0) {
            const int edge = row + rowSpan;
            m_edit->rvDocument()->insertRows(t, edge, addRows);
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell other = t->cellAt(edge - 1, c);
                // The same is done for rows: each cell whose bottom edge touches the new rows,
                // counted once at its left column, grows down over them.
                if (other.column() == c && other.row() + other.rowSpan() == edge)
                    t->mergeCells(other.row(), c, other.rowSpan() + addRows, other.columnSpan());
            }
        }
        // The enlarged cell is broken into single cells and then merged back into equal parts. In
        // the 2x4 into 1x2 example, the parts are 2x2, merged at the cell's column and at that
        // column plus 2.
        t->splitCell(row, column, 1, 1);
        const int partRows = (rowSpan + addRows) / rows;
        const int partColumns = spanColumns / columns;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (partRows > 1 || partColumns > 1)
                    b.table->mergeCells(row + r * partRows, column + c * partColumns, partRows, partColumns);
        return true;
    });
}

void RvfCommands::select(QTextTable *table, int row, int column, int lastRow, int lastColumn)
{
    QTextCursor cursor = m_edit->textCursor();
    // One cell is selected from its first to its last position. A wider range runs from the first
    // cell's start to the last cell's end, which Qt makes a cell selection.
    if (row == lastRow && column == lastColumn) {
        const QTextTableCell cell = table->cellAt(row, column);
        cursor.setPosition(cell.firstPosition());
        cursor.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(table->cellAt(row, column).firstPosition());
        cursor.setPosition(table->cellAt(lastRow, lastColumn).lastPosition(), QTextCursor::KeepAnchor);
    }
    m_edit->setTextCursor(cursor);
}

bool RvfCommands::selectTable()
{
    CellBlock b;
    if (!selectedBlock(b))
        return false;
    // Every row and every column, whatever the current block.
    select(b.table, 0, 0, b.table->rows() - 1, b.table->columns() - 1);
    return true;
}

bool RvfCommands::selectRow()
{
    CellBlock b;
    if (!selectedBlock(b))
        return false;
    // The block's rows across all columns.
    select(b.table, b.row, 0, b.row + b.rows - 1, b.table->columns() - 1);
    return true;
}

bool RvfCommands::selectColumn()
{
    CellBlock b;
    if (!selectedBlock(b))
        return false;
    // The block's columns down all rows.
    select(b.table, 0, b.column, b.table->rows() - 1, b.column + b.columns - 1);
    return true;
}

bool RvfCommands::selectCell()
{
    CellBlock b;
    if (!selectedBlock(b))
        return false;
    // Only the block's top-left cell; for a merged cell that is the whole merged cell.
    select(b.table, b.row, b.column, b.row, b.column);
    return true;
}

bool RvfCommands::setCellVAlign(RvCellVAlign align)
{
    // The cells are collected before the undo group opens. An empty list makes the step return
    // false, but the group is still opened and closed.
    const QList<RvCellRef> cells = m_edit->selectedCells();
    return tableStep(int(RvUndoKind::Edit), [&](const CellBlock &) {
        for (const RvCellRef &ref : cells) {
            RvCellProps props = rvtable::cellProps(ref.table->cellAt(ref.row, ref.column));
            props.VAlign = align;
            m_edit->rvDocument()->setCellProps(ref.table, ref.row, ref.column, props);
        }
        return !cells.isEmpty();
    });
}

bool RvfCommands::setCellBorders(int sides)
{
    const QList<RvCellRef> cells = m_edit->selectedCells();
    return tableStep(int(RvUndoKind::Edit), [&](const CellBlock &) {
        for (const RvCellRef &ref : cells) {
            RvCellProps props = rvtable::cellProps(ref.table->cellAt(ref.row, ref.column));
            // One side toggles; all or none set the whole frame.
            if (sides == rvsAll || sides == 0)
                props.VisibleSides = sides;
            else
                props.VisibleSides ^= sides;
            m_edit->rvDocument()->setCellProps(ref.table, ref.row, ref.column, props);
        }
        return !cells.isEmpty();
    });
}

// ---- hyperlink ----

bool RvfCommands::editHyperlink()
{
    m_error.clear();
    if (!canModify() || !hyperlinkHandler)
        return false;
    RvDocument *doc = m_edit->rvDocument();
    const RvStyleSheet &sheet = doc->styleSheet();
    QTextCursor cursor = m_edit->textCursor();
    // A link is a text or control item with a non-empty tag whose text style has Jump set.
    const auto isLink = [&](const RvItem &item) {
        return item.isValid() && (item.kind == RvItemKind::Text || item.kind == RvItemKind::Control) &&
               !doc->itemTag(item).isEmpty() && sheet.TextStyles.value(doc->styleNo(item)).Jump;
    };
    QString tag;
    QString text;
    bool insertNew = true;
    if (cursor.hasSelection()) {
        // With a selection, only the item at its start decides whether an existing link is being
        // edited; the text is the selected text.
        const RvItem first = doc->itemAt(cursor.selectionStart());
        if (isLink(first)) {
            insertNew = false;
            tag = doc->itemTag(first);
        }
        text = cursor.selectedText();
    } else {
        // With the caret on a link, the whole link item is selected, so that the change covers all
        // of it.
        const RvItem item = m_edit->caretItem();
        if (isLink(item)) {
            insertNew = false;
            tag = doc->itemTag(item);
            text = doc->itemText(item);
            cursor.setPosition(item.position);
            cursor.setPosition(item.position + item.length, QTextCursor::KeepAnchor);
            m_edit->setTextCursor(cursor);
        }
    }
    bool proceed = false;
    // The handler can change the tag and the text; leaving proceed false cancels without a
    // message.
    hyperlinkHandler(insertNew, proceed, tag, text);
    if (!proceed)
        return false;
    int style = -1;
    // The first style whose Jump flag matches whether the tag is empty: an empty tag picks the
    // first non-link style, which removes the link.
    for (int i = 0; i < sheet.TextStyles.size() && style < 0; ++i)
        if (sheet.TextStyles.at(i).Jump == !tag.isEmpty())
            style = i;
    if (style < 0)
        return fail(tag.isEmpty() ? tr("В таблице стилей нет стиля текста без ссылки")
                                  : tr("В таблице стилей нет стиля текста для ссылок"));
    cursor = m_edit->textCursor();
    m_edit->beginUndoGroup(RvUndoKind::LinkChange);
    bool done = false;
    // Without a selection, new link text is inserted only when both the tag and the text are
    // non-empty; otherwise nothing happens and no message is shown.
    if (!cursor.hasSelection()) {
        if (!tag.isEmpty() && !text.isEmpty()) {
            RvNewItem item = doc->newItem(RvItemKind::Text);
            item.text = text;
            item.styleNo = style;
            item.tag = tag;
            item.continuesLine = true;
            done = m_edit->insertItem(item).isValid();
        }
    } else {
        const int from = cursor.selectionStart();
        const int to = cursor.selectionEnd();
        // The style is applied to the whole selection first. Then each text or control item in it
        // receives the tag, each item once even though it spans many positions.
        done = m_edit->applyTextStyle(style);
        QList<qint64> ids;
        for (int p = from; p < to; ++p) {
            // A panel in the selection is part of the link: it takes the link's style and address.
            const RvItem item = doc->itemAt(p);
            if (item.isValid() && (item.kind == RvItemKind::Text || item.kind == RvItemKind::Control) &&
                !ids.contains(item.id))
                ids.append(item.id);
        }
        for (qint64 id : ids)
            doc->setItemTag(id, tag);
        // Success when either the style was applied or at least one item was tagged.
        done = done || !ids.isEmpty();
    }
    // The undo group is closed on every path, including when nothing changed.
    m_edit->endUndoGroup();
    return done;
}
