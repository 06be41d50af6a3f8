#pragma once

#include "platform/richview/rvtypes.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QColor;
class QDialog;
class QWidget;
class RvEdit;
class QTextTable;

// The content editor's commands beside the system's own actions, as actions bound to one editor:
// files, printing, clipboard, search and replace, lines and page breaks, pictures, cell colours,
// tables, properties and hyperlinks. Each command enables itself from the editor's state (read-only,
// selection, caret in a table), is one undo step of its kind and keeps to the editor's item queries.
// Dialogs are hooks, so that a host (and a test) can answer them; without a hook the command asks
// with a small dialog of its own where it has one, and is disabled where it has none.
class RvfCommands : public QObject {
    Q_OBJECT
public:
    enum Command {
        FileOpen,
        FileSaveAs,
        PrintPreview,
        Print,
        Cut,
        Copy,
        Paste,
        PasteSpecial,
        Find,
        FindNext,
        Replace,
        HorizontalLine,
        InsertPageBreak,
        RemovePageBreak,
        InsertPicture,
        FillColor,
        BackgroundColor,
        ObjectProperties,
        TableProperties,
        Hyperlink,
        TableInsert,
        RowsAbove,
        RowsBelow,
        ColumnsLeft,
        ColumnsRight,
        DeleteRows,
        DeleteColumns,
        DeleteTable,
        MergeCells,
        SplitCells,
        SelectTable,
        SelectRow,
        SelectColumn,
        SelectCell,
        CellAlignTop,
        CellAlignMiddle,
        CellAlignBottom,
        CellAlignDefault,
        BorderLeft,
        BorderTop,
        BorderRight,
        BorderBottom,
        BorderAll,
        BorderNone,
        ShowGrid,
        CommandCount
    };

    struct SearchOptions {
        bool caseSensitive = false;
        bool wholeWord = false;
        bool backward = false;
    };

    // Hooks (all optional).
    // Insert-table dialog: columns, rows and width (pixels; negative: percent; 0: automatic).
    std::function<bool(int &columns, int &rows, int &width)> tableDialog;
    // Split-cells dialog: rows and columns the cell is split into.
    std::function<bool(int &rows, int &columns)> splitDialog;
    // File dialogs: the chosen path, empty when cancelled.
    std::function<QString()> openFileDialog;
    std::function<QString()> saveFileDialog;
    std::function<QString()> pictureFileDialog;
    // Colour dialog: an invalid colour when cancelled.
    std::function<QColor(const QColor &initial)> colorDialog;
    // The search dialogs: text (and replacement) with options; false when cancelled.
    std::function<bool(QString &text, SearchOptions &options)> findDialog;
    std::function<bool(QString &text, QString &replacement, SearchOptions &options, bool &all)> replaceDialog;
    // Yes/no question (the search wrapping round) and a message.
    std::function<bool(const QString &question)> ask;
    std::function<void(const QString &message)> inform;
    // The item and table property dialogs; both actions are disabled without it.
    std::function<void(RvEdit *editor, bool tableProperties)> propertiesDialog;
    // The hyperlink dialog: InsertNew, Proceed, Tag, Text.
    std::function<void(bool insertNew, bool &proceed, QString &tag, QString &text)> hyperlinkHandler;

    explicit RvfCommands(RvEdit *editor, QObject *parent = nullptr);
    ~RvfCommands() override;

    // The insert-table and split-cells dialogs the commands show when no hook is set (spin boxes
    // "columns", "rows", "width" and the combo "unit"; "rows" and "columns").
    static QDialog *createTableDialog(QWidget *parent);
    static QDialog *createSplitDialog(QWidget *parent);

    QAction *action(Command command) const { return m_actions.at(command); }
    RvEdit *editor() const { return m_edit; }
    // Enables the actions from the editor's state (done on every caret move and edit).
    void updateActions();
    // The message of the last command that failed.
    const QString &lastError() const { return m_error; }

    // ---- files ----
    // Inserts a file at the caret: the storage format (.xml), RTF (.rtf), HTML (.htm, .html) or text.
    bool insertFile(const QString &path);
    // Writes the document in the format its extension names: the storage format (.xml), RTF (.rtf), HTML
    // (.htm, .html) or text (.txt). A name with another extension (or none) is written in format (one of
    // those extensions, the save dialog's chosen filter), else as text.
    bool exportFile(const QString &path, const QString &format = {});
    // The document as plain text: paragraphs by line, cells by line.
    QString plainText() const;

    // ---- search ----
    // Selects the next occurrence from the caret; at the end of the document asks whether to go on
    // from the start. False when nothing was found.
    bool findNext(const QString &text, const SearchOptions &options);
    // Replaces the selected occurrence (if the selection is one) and selects the next one.
    bool replaceNext(const QString &text, const QString &replacement, const SearchOptions &options);
    // Replaces every occurrence as one undo step; occurrences in protected items and in units of
    // several items are left. Returns how many were replaced.
    int replaceAll(const QString &text, const QString &replacement, const SearchOptions &options);

    // ---- lines, breaks, pictures, colours ----
    bool insertHorizontalLine();
    bool insertPictureFile(const QString &path);
    bool setFillColor(const QColor &color);

    // ---- tables ----
    bool insertTable(int columns, int rows, int width = 0);
    bool insertRows(bool below);
    bool insertColumns(bool right);
    bool deleteRows();
    bool deleteColumns();
    bool deleteTable();
    bool mergeCells();
    bool splitCell(int rows, int columns);
    bool selectTable();
    bool selectRow();
    bool selectColumn();
    bool selectCell();
    bool setCellVAlign(RvCellVAlign align);
    bool setCellBorders(int sides);

    // ---- hyperlink ----
    bool editHyperlink();

    // True while the insert-picture command places the chosen picture.
    bool insertingPicture() const { return m_insertingPicture; }

private:
    bool m_insertingPicture = false;
    struct CellBlock {
        QTextTable *table = nullptr;
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
    };
    bool canModify() const;
    bool selectedBlock(CellBlock &block) const;
    bool fail(const QString &message);
    bool tableStep(int kind, const std::function<bool(const CellBlock &block)> &step);
    void select(QTextTable *table, int row, int column, int lastRow, int lastColumn);
    void runCommand(Command command);
    void report();
    QAction *make(Command command, const QString &caption, const QString &shortcut = {});

    RvEdit *m_edit;
    QList<QAction *> m_actions;
    QString m_error;
    // The filter of "Сохранить как..." the user chose last (1-based), offered again next time.
    int m_saveFilterIndex = 1;
    QString m_lastSearch;
    SearchOptions m_lastOptions;
};

// The message for files in the engine's binary format.
QString rvfUnsupportedFormatMessage();
