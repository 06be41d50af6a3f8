#pragma once

#include "browse/instancelistgrid.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QSplitter;
class QToolBar;
class TInstanceListOps;
class TQELADOQuery;

namespace qv::data {
class DataSource;
class StoredProc;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
class GridColumn;
} // namespace qv::grid

// "Связанные объекты": the instances that depend on one instance (upper grid) and those it depends on
// (lower grid), each shown only when it has rows, with the row operations of the instance lists acting
// on the grid that has the focus.
class TfmDepends : public QDialog {
    Q_OBJECT
public:
    explicit TfmDepends(QWidget *parent = nullptr);
    ~TfmDepends() override;

    // The key of the window's layout ("TopHeight" in the section named after the window) and of its bar.
    static QString LayoutKey();
    static QString ToolBarKey();

    QWidget *Panel1;
    QLabel *Panel2;
    QSplitter *Splitter1;
    QWidget *Panel3;
    QLabel *Panel4;
    qv::grid::DBGrid *dxDBGrid1;
    qv::grid::DBGrid *dxDBGrid2;
    qv::grid::GridColumn *StatusColumn1;
    qv::grid::GridColumn *StatusColumn2;
    TQELADOQuery *spRight;
    TQELADOQuery *spDep;
    qv::data::DataSource *dsRight;
    qv::data::DataSource *dsDep;
    qv::data::StoredProc *spDepend;
    QToolBar *ToolBar;
    InstanceListGrid::TRowActions Actions;
    TInstanceListOps *Ops;

    // The ids the procedure returns for the instance, each followed by ", " (only whole numbers are taken).
    void ReadDependencyIds(qv::data::StoredProc *Proc, int IdInstance, int DependencyType, QString &Ids);
    // Fills the window for the instance; false when it has no related objects (the window is not shown).
    bool Prepare(int IdInstance, const QString &InstanceName);
    // The grid the row operations act on.
    qv::grid::DBGrid *ActiveGrid() const;
    void UpdateActions();

protected:
    void done(int result) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void loadLayout();
    QPointer<qv::grid::DBGrid> m_lastGrid;
    int m_topHeight = 243;
    bool m_placed = false;
};

// The modal related-objects window of an instance; the information box when it has none.
void ShowInstanceDependsDialog(int IdInstance, const QString &InstanceName);
