#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>

#include <functional>

class QAction;
class QToolBar;
class TADOInsertDataset;
class TCancelDataSet;
class TPostDataSet;
class TdxDBGridAutoFilter;
class TdxDBGridAutoHeight;
class TdxDBGridAutoSearch;
class TdxDBGridAutoWidth;
class TdxDBGridCustomize;
class TdxDBGridFooter;
class TdxDBGridGroups;
class TdxDBGridNewItemRow;
class TdxDBGridSave;
class TdxDBGridSearchDlg;
class TdxRecordViewAction;
namespace qv::data {
class DataSet;
class DataSource;
class MemoryTable;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
}

// An editable grid over an in-memory table with its toolbar of fifteen grid and data-set commands
// (Actions, in toolbar order). LoadFrom fills the table from another data set; the rows stay in memory.
// The keys of loaded rows that the user deleted are collected in DeletedKeys, and a column "rec_state",
// when the rows have one, marks each row: -1 loaded, 1 edited, 2 inserted. Entering an empty editable
// table starts a new row; leaving cancels it when nothing was typed. The column layout is kept per
// grid name (the objectName of Grid) in the program's settings.
class TZRMemGrid : public QFrame {
    Q_OBJECT

public:
    explicit TZRMemGrid(QWidget *parent = nullptr);
    ~TZRMemGrid() override;

    // Fills the table with the rows of Source (its columns taken from Source when they differ).
    void LoadFrom(qv::data::DataSet &Source);
    // The settings key of the grid's column layout (empty while the grid has no name).
    QString LayoutKey() const;
    void SaveLayout() const;

    QToolBar *ToolBar1;
    qv::grid::DBGrid *Grid;
    qv::data::DataSource *dsData;
    qv::data::MemoryTable *Data;
    // The fifteen commands in toolbar order.
    QList<QAction *> Actions;

    TdxDBGridSave *aSave;
    TADOInsertDataset *aInsert;
    QAction *aDel;
    TPostDataSet *aPost;
    TCancelDataSet *aCancel;
    TdxDBGridAutoFilter *aAutoFilter;
    TdxDBGridAutoSearch *aAutoSearch;
    TdxDBGridNewItemRow *aNewItemRow;
    TdxDBGridAutoWidth *aAutoWidth;
    TdxDBGridAutoHeight *aAutoHeight;
    TdxDBGridGroups *aGroups;
    TdxDBGridFooter *aFooter;
    TdxDBGridSearchDlg *aFind;
    TdxRecordViewAction *aRecView;
    TdxDBGridCustomize *aCustomize;

    QStringList DeletedKeys;
    bool Modified = false;
    bool Inserting = false;
    // Replaces the record card when it sets Done.
    std::function<void(QObject *Sender, bool &Done)> OnRecordView;
    // The owner's change (after a post, a delete or a change of state).
    std::function<void()> OnOwnerChange;
    // Asked when the grid is entered: the owner applies its read-only state again.
    std::function<void()> OnOwnerEnter;

    // Deletes the current row after asking "Удалить запись?".
    void DeleteRecord();
    void UpdateDelAction();
    // What entering and leaving the grid do.
    void GridEnter();
    void GridExit();

private:
    bool SameColumns(const qv::data::DataSet &Source) const;
    void BeforePost();
    void BeforeDelete();
    void NewRecord();
    void AfterInsert();
    void AfterChange();

    bool m_loading = false;
    bool m_entered = false;
    bool m_layoutRestored = false;
};
