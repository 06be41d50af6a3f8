#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QStackedWidget;
class QStyleOptionViewItem;
class QToolBar;

namespace qv::data {
class DataSource;
class StoredProc;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
class GridColumn;
class TreeListControl;
} // namespace qv::grid

// The results of a stored base method ("Результаты выполнения метода"): the method runs on the server
// through sp_MD_BaseMethodTest and the window shows either the instances it selects (page 1, over
// spRight, with the instance actions) or the parameter values of a parameter method (page 2, over
// spTest). The pages have no tabs: ShowMethodResults picks one. Both grids keep their column layout
// under the window's layout key. The window writes to the database only through the instance actions.
class TfmMethodRes : public QDialog {
    Q_OBJECT
public:
    explicit TfmMethodRes(QWidget *parent = nullptr);
    ~TfmMethodRes() override;

    // "Software\Quorvane\2.0\Application\Layout\MethodRes"; each grid keeps its columns in a subkey named
    // after the grid.
    static QString LayoutKey();

    QToolBar *ToolBar;
    QStackedWidget *PageControl;
    QWidget *tsRight;
    QWidget *tsTest;
    qv::grid::DBGrid *dxDBGrid1;
    qv::grid::DBGrid *dxDBGrid2;
    qv::data::StoredProc *spRight;
    qv::data::StoredProc *spTest;
    qv::data::DataSource *dsRight;
    qv::data::DataSource *dsTest;

    // The form's own action list; a parameter method hides all of them.
    QAction *aProp;
    QAction *aVers;
    QAction *aPublish;
    QAction *aUnlock;
    QAction *aDepend;
    QList<QAction *> OwnActions() const;
    // The states the focused instance may move to: the state names, with the state codes as item data.
    QComboBox *cbStates;
    // The tool-bar entry that holds cbStates (hidden with aPublish).
    QAction *aStates;
    // The separator between the form's own actions and the main window's grid actions (none without a
    // main window).
    QAction *ActionsSeparator = nullptr;

    // The instance actions as the tool bar runs them (each refreshes spRight where the window does so).
    void PropClick();
    void VersClick();
    void PublishClick();
    void UnlockClick();
    void DependClick();
    // Enables the five actions for the focused row of spRight.
    void UpdateActions();
    // Refills cbStates with the allowed transitions of the focused row's state (data module's spStatusCor).
    void FillStates();

    // The cell under the mouse pointer of page 1 (drawn underlined, and blue unless selected).
    QModelIndex HotCell() const { return m_hot; }
    // Runs the grid's custom drawing of a page-1 cell (hot cell).
    void CustomDrawCell(qv::grid::TreeListControl *Sender, const QModelIndex &Node, qv::grid::GridColumn *Column,
                        QStyleOptionViewItem &Option) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void createActions();
    void createControls();
    void createColumns();
    void refreshRight();
    int currentInstance() const;
    void setHotCell(const QModelIndex &cell);

    QModelIndex m_hot;
    int m_statesFor = -1000; // the state cbStates was filled for
};

// Shows the results of the method modally: the caption "Результаты для метода: " + MethodName (the
// plain caption for an empty name), page 2 without the form's own actions for a parameter method, page 1
// otherwise. An error of the method (raised when its data set opens) goes to the caller; the window is
// then not shown.
void ShowMethodResults(const QString &MethodName, int IdBaseMethod, bool IsParamSet);
// Runs on the window right before it is shown modally, after its data set opened (tests look at it and
// queue its closing).
extern std::function<void(TfmMethodRes &)> OnMethodResultsShown;
