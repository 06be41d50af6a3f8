#pragma once

#include "shell/main/tfmmdiowner.h"

#include <functional>

class QAction;
class QColor;
class QDockWidget;
class QMainWindow;
class QModelIndex;
class QSize;
class QStyleOptionViewItem;
class QTimer;
class QToolBar;
class TfmStatus;
class TQELADOQuery;

namespace qv::data {
class DataSource;
class StoredProc;
} // namespace qv::data
namespace qv::grid {
class DBTreeList;
class GridColumn;
} // namespace qv::grid

// "Службы": the page generator's services (queues) with their steps below them and their live status,
// started and stopped through sp_APP_ServiceAction, refreshed on a timer, with the service status
// monitor docked at the bottom or on the left. A double click or "Свойства службы" opens the card of
// the service (of the step's service on a step row).
class TfmServices : public TfmMDIOwner {
    Q_OBJECT
public:
    // The two places the status monitor docks.
    enum class TDockPanel { Left, Bottom };

    explicit TfmServices(QWidget *parent = nullptr);
    ~TfmServices() override;

    // The refresh interval in milliseconds: "ServiceRefresh" in "Options" under the program's key
    // (10000 when missing; 0 switches the automatic refresh off).
    static int StoredRefreshInterval();
    // "Автообновление каждые N сек." for an interval in milliseconds.
    static QString RefreshHint(int Interval);
    // The width (left) or height (bottom) a panel gets in a client area of that size: shown, a third of
    // the width on the left, three quarters (in whole quarters) of the height at the bottom; hidden, 0.
    static int DockPanelExtent(TDockPanel Panel, bool Show, const QSize &Client);
    // Whether showing or hiding changes a panel holding that many visible docked windows: hiding a panel
    // that still holds more than one does nothing.
    static bool DockPanelChanges(bool Show, int VisibleDocked);
    // The font colour of a cell from the row's StepColor (a colour name or number): false when the text
    // names no colour; in a selected cell each RGB component is complemented.
    static bool StepFontColor(const QString &StepColor, bool Selected, QColor &Colour);

    // Shows or hides a dock panel (applied to the dock area with the sizes of DockPanelExtent); showing
    // with the status window docks it there and shows it.
    void ShowDockPanel(TDockPanel Panel, bool Show, TfmStatus *StatusForm);
    // The status window was closed: its panel is hidden, the window only hidden.
    void StatusFormClose();
    // Whether the status window is shown (docked or floating).
    bool StatusShown() const;
    // The panel the status window is docked in; false when it floats or is hidden.
    bool StatusPanel(TDockPanel &Panel) const;
    // The extent last applied to a panel (0 while hidden).
    int PanelExtent(TDockPanel Panel) const { return m_extent[Panel == TDockPanel::Left ? 0 : 1]; }

    // Handlers.
    void aStatusExecute();
    void aStartExecute(QAction *Action);
    void Timer1Timer();
    void aRefreshExecute();
    void aPropExecute();
    void iCommentsClick();
    void UpdateActions();

    // The current row's idService (0 without one); the service whose card a row opens (its parent for a
    // step row).
    int CurrentServiceId() const;
    int CardServiceId() const;

    void SaveLayout(TRegistryIniFile &IniFile) override;
    void LoadLayout(TRegistryIniFile &IniFile) override;

    // Opens the card of a service (ShowServiceCard by default; tests put in another).
    std::function<void(int IdService)> OpenServiceCard;

    QMainWindow *DockHost;
    QDockWidget *StatusDock;
    TfmStatus *Status = nullptr;
    QToolBar *ToolBar;
    qv::grid::DBTreeList *dxDBGrid1;
    qv::grid::GridColumn *ServiceName;
    qv::grid::GridColumn *ServiceStatus;
    TQELADOQuery *serv;
    qv::data::DataSource *dsServ;
    qv::data::StoredProc *spServ;
    QTimer *Timer1;
    int RefreshInterval = 10000;

    QAction *aStatus;
    QAction *aStart;
    QAction *aStop;
    QAction *aRefresh;
    QAction *aProp;
    QAction *iComments;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    // Reads the list again on the same row, every node expanded.
    void refreshList();
    void customDrawCell(const QModelIndex &node, qv::grid::GridColumn *column, QStyleOptionViewItem &option);
    bool nodeSelected(const QModelIndex &node) const;

    int m_extent[2] = {0, 0};
};
