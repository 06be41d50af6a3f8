#pragma once

#include "browse/instancelistgrid.h"
#include "shell/main/tfmmdiowner.h"

class QLabel;
class QStatusBar;
class QToolBar;
class TInstanceListOps;
class TQELADOQuery;
class TQELDBComboSource;

namespace qv::data {
class DataSource;
}
namespace qv::grid {
class DBGrid;
class GridColumn;
} // namespace qv::grid

// "Состояния объектов": every instance in one generator state, chosen in the list of states, grouped by
// base type, with the row operations of the instance lists (moving them on to other states, deleting,
// unlocking, opening, versions and related objects) and a status bar describing the current row.
class TfmStateList : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmStateList(QWidget *parent = nullptr);
    ~TfmStateList() override;

    // The key of the window's bars.
    static QString ToolBarKey();

    QWidget *Panel1;
    TQELDBComboSource *cbState;
    qv::grid::DBGrid *dxDBGrid1;
    qv::grid::GridColumn *StatusColumn;
    TQELADOQuery *spRight;
    qv::data::DataSource *dsRight;
    TQELADOQuery *State;
    qv::data::DataSource *dsState;
    QToolBar *ToolBar;
    QStatusBar *StatusBar;
    // The status items; iCount and iType have their pictures beside them (qvImageIndex: the picture's
    // number in the program's images, -1 for none).
    QLabel *iCountImage;
    QLabel *iCount;
    QLabel *iTypeImage;
    QLabel *iType;
    QLabel *iVersion;
    QLabel *iStatus;
    QLabel *iStatus1;
    QLabel *iCreated;
    QLabel *iModified;
    InstanceListGrid::TRowActions Actions;
    TInstanceListOps *Ops;

    int UpdateLevel = 0;
    bool IsUpdating() const { return UpdateLevel > 0; }
    void ChangeUpdateLevel(bool Increase);

    // A state was chosen: the rows of that state are read unless they are shown already.
    void cbStateCloseUp();
    // Fills the status bar from the current row.
    void spRightAfterScroll();
    void UpdateActions();

    void SaveLayout(TRegistryIniFile &IniFile) override;
    void LoadLayout(TRegistryIniFile &IniFile) override;

private:
    void createControls();
};
