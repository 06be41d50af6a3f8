#pragma once

#include <QString>

class QAction;
class QObject;
class QToolBar;
class QWidget;
class TInstanceListOps;
class TQELADOQuery;

namespace qv::data {
class DataSource;
}
namespace qv::grid {
class DBGrid;
class GridColumn;
} // namespace qv::grid

// The instance rows of the list windows (related objects, state list): the query over
// APP_InterfaceInstances with its labelled fields, and the multi-select grid over it with the status
// image column, the name cells and the hints of the row operations.
namespace InstanceListGrid {

// The row actions of the list windows: "Свойства", "Удалить объект", "Версии объекта",
// "Разблокировать", "Связанные объекты", run through the operations.
struct TRowActions {
    QAction *aProp = nullptr;
    QAction *aDelete = nullptr;
    QAction *aVers = nullptr;
    QAction *aUnlock = nullptr;
    QAction *aDepend = nullptr;
};
TRowActions CreateRowActions(QWidget *owner, TInstanceListOps *ops);
// Enables the row actions and the status actions for the current row and selection.
void UpdateRowActions(const TRowActions &actions, TInstanceListOps *ops);

// The query's base text; the window adds its WHERE line.
QString BaseSql();
// A read-only query on the program's connection with the fields and labels of the instance rows.
TQELADOQuery *CreateQuery(QObject *parent, const QString &name);
// The grid's columns (the status column is returned); the grid is attached to the operations.
qv::grid::GridColumn *SetupGrid(qv::grid::DBGrid *grid, qv::data::DataSource *source, TInstanceListOps *ops);
// The grid's context menu: refresh, save grid, delete, search, print preview, print and open.
void SetupGridPopup(qv::grid::DBGrid *grid, const TRowActions &actions);
// The "Сервис" toolbar of the main window's grid actions with the window's row actions between them.
QToolBar *CreateToolBar(QWidget *parent, const TRowActions &actions);

} // namespace InstanceListGrid
