#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class QFontMetrics;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QToolBar;
class QWidget;
class TQELADOQuery;

namespace qv::data {
class DataSet;
}

namespace qv::grid {
class DBGrid;
class GridColumn;
class TreeListControl;
} // namespace qv::grid

// One instance row as the row operations read it.
struct TInstanceListRow {
    int Id = 0;
    QString Name;
    int IdBaseType = 0;
    QVariant Status; // GeneratorStatus; Null when the row has none
};

// The row operations that every window listing instances offers on its multi-select grids: changing
// the generator state of the selected rows through status actions, deleting them, the status image
// column, the instance-name cell with its icon, hover hints, Ctrl+A, unlocking, and opening, versions
// and related objects of the current row. The window describes itself through the members below (the
// grid acted on, whether a state change asks first, what runs before and after a run); rows that this
// client has open are never acted on.
class TInstanceListOps : public QObject {
    Q_OBJECT
public:
    explicit TInstanceListOps(QWidget *owner);
    ~TInstanceListOps() override;

    // ---- what the window says about itself
    // The grid acted on (the one that has the focus); its data set is a TQELADOQuery.
    std::function<qv::grid::DBGrid *()> ActiveGrid;
    // The query acted on when there is no grid (a window showing its rows otherwise, e.g. on a
    // calendar): its current row is then the only selected one.
    std::function<TQELADOQuery *()> ActiveQuery;
    // Whether a state change asks before each row.
    bool AskBeforeStateChange = true;
    // Raised (true) before a run and lowered (false) after it; optional.
    std::function<void(bool Increase)> ChangeUpdateLevel;
    // Runs after every delete, state change, open, versions and related objects (after the refresh).
    std::function<void()> AfterRun;
    // Only rows with an icon of their own get the icon drawing (no icon: the grid paints the cell).
    bool IconOnlyWhenSet = false;
    // After a run the data set is refreshed only when a row was changed or deleted (else in every case).
    bool RefreshOnlyWhenChanged = false;
    // A row without an InstanceName field is named "Код=" and its id in questions (else it has no name).
    bool NameFromCodeWhenMissing = false;

    // ---- status actions
    // One action per generator status (data module's stat), kept here and owned by the window; rows with
    // ToolBar = 1 are numbered and get Ctrl + the first digit of their number and a check-style button on
    // the bar (the first one after a separator). Nothing when the actions exist already.
    QList<QAction *> StatusActions;
    void CreateStatusActions(QToolBar *Bar);
    // Enabled when the transition from the current row's status to the action's is allowed
    // (data module's spStatusCor), checked when they are the same.
    void StatusActionUpdate(QAction *Action);
    void UpdateStatusActions();
    // The image list behind a status image column: value and description at the index of every status
    // action's picture (a later status wins a shared picture); imageCount entries in all.
    static void FillStatusColumn(qv::grid::GridColumn *Column, const QList<QAction *> &Actions, int ImageCount);

    // ---- runs over the selected rows; the number of rows changed or deleted
    int ChangeSelectedState(int Status, const QString &StatusName);
    int DeleteSelectedInstances();
    // Deletes the given rows with the same questions, skips and error handling as the selected ones.
    int DeleteInstances(const QList<TInstanceListRow> &Rows);
    // The selected rows (the current row when the window shows no grid), in the grid's order.
    QList<TInstanceListRow> SelectedRows() const;

    // ---- the current row
    TInstanceListRow CurrentRow() const;
    // A browsing data set whose current id > 0 that this client does not have open.
    bool CanActOnCurrent() const;
    // Delete: in the state list at least one selected node; otherwise as CanActOnCurrent.
    bool DeleteNeedsSelection = false;
    bool CanDelete() const;
    bool CanUnlockCurrent() const;
    void UnlockCurrent();
    void OpenCurrentInstance();
    void ShowVersionsOfCurrent();
    void ShowDependsOfCurrent();

    // ---- grids: name cells, hints, keys, double click
    // Attaches the drawing, the hot-track hints, Ctrl+A and the double click to a grid.
    void AttachGrid(qv::grid::DBGrid *Grid);
    // The hint of a cell: the status name in the GeneratorStatus column, the row's CheckedOut in the
    // IsCheckedOut column, else the cut text of the cell with " - " turned into line breaks ("" when
    // it fits or the grid sizes its rows to their text).
    static QString CellHint(qv::grid::DBGrid *Grid, const QModelIndex &Node, qv::grid::GridColumn *Column);
    // The right-trimmed text followed by "w" is wider than the cell.
    static bool IsCellTextCut(const QString &Text, const QFontMetrics &Metrics, int CellWidth);
    // The picture of a row's name cell: 83 for a row open in this client, else the type's icon, else -1.
    int NameCellImage(qv::grid::DBGrid *Grid, const QModelIndex &Node) const;
    bool DrawNameCell(qv::grid::TreeListControl *Grid, QPainter *Painter, const QStyleOptionViewItem &Option,
                      const QModelIndex &Node, qv::grid::GridColumn *Column);

signals:
    // A run or an action changed rows (windows update their status items).
    void rowsChanged();

private:
    TQELADOQuery *activeQuery() const;
    TInstanceListRow rowAt(qv::grid::DBGrid *Grid, int DisplayRow) const;
    TInstanceListRow rowOf(qv::data::DataSet *DataSet, int DisplayRow) const;
    // Clears the selection and refreshes the data set (see RefreshOnlyWhenChanged).
    void finishRun(bool Changed);
    // Walks the selected rows (collected first): skipped rows and rows open in this client are left out;
    // asks before each (Yes/No for one row; with "Нет для всех" and "Да для всех" for several) unless Ask
    // is off; a failure asks whether to go on. The number of rows acted on.
    int runOverSelected(const QList<TInstanceListRow> &Rows, bool Ask,
                        const std::function<bool(const TInstanceListRow &)> &Skip,
                        const std::function<QString(const TInstanceListRow &)> &Question,
                        const std::function<void(const TInstanceListRow &)> &Act, const QString &ErrorPrefix,
                        const QString &ContinueQuestion);
    void statusActionTriggered(QAction *Action);

    QWidget *m_owner;
};
