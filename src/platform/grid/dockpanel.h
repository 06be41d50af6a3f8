#pragma once

#include <QByteArray>
#include <QDockWidget>
#include <QMainWindow>

#include <functional>

namespace qv::grid {

// A panel docked at a side of a DockHost: it can be closed, floated, and tabbed with the panels beside
// it. Panels cannot auto-hide; a panel is shown or hidden. CloseQuery may refuse a close; OnClose runs
// once the panel has closed.
class DockPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit DockPanel(const QString &Caption, QWidget *parent = nullptr);

    std::function<bool()> CloseQuery;
    std::function<void()> OnClose;

    // Shows the panel; Activate also brings it to the front of its tabs and gives it the focus.
    void ShowPanel(bool Activate);
    // Closes the panel unless CloseQuery refuses; true when it is closed.
    bool ClosePanel();
    // Brings the panel to the front of its tabs and gives it the focus.
    void Activate();

protected:
    void closeEvent(QCloseEvent *event) override;
};

// True while the panel is shown (docked, tabbed behind another panel, or floating).
bool IsDockPanelShown(const DockPanel *Panel);

// The dock site of a window: a central widget with dock areas on the left, the right and the bottom,
// whose arrangement of panels is kept as bytes.
class DockHost : public QMainWindow {
    Q_OBJECT
public:
    explicit DockHost(QWidget *parent = nullptr);

    void AddPanel(Qt::DockWidgetArea Area, DockPanel *Panel);
    QByteArray SaveDockState() const;
    // False when the bytes are no stored arrangement of this host (the arrangement is then unchanged).
    bool RestoreDockState(const QByteArray &State);
};

} // namespace qv::grid
