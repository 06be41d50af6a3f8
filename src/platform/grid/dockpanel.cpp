/*
 * Wraps Qt dock widgets: DockPanel adds a close that CloseQuery can refuse and an after-close
 * callback, and DockHost is a QMainWindow embedded as a plain widget whose panel arrangement is
 * saved and restored under a version tag.
 */
#include "platform/grid/dockpanel.h"

#include <QCloseEvent>

namespace qv::grid {

namespace {
// Bumped when the arrangement's meaning changes, so an older stored one is ignored.
constexpr int DockHostStateVersion = 1;
} // namespace

DockPanel::DockPanel(const QString &Caption, QWidget *parent)
    : QDockWidget(Caption, parent)
{
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
}

void DockPanel::ShowPanel(bool ActivatePanel)
{
    show();
    if (ActivatePanel)
        Activate();
}

bool DockPanel::ClosePanel()
{
    // close() goes through closeEvent, which CloseQuery may refuse, so the result is read back
    // from the panel's state.
    if (isHidden())
        return true;
    close();
    return isHidden();
}

void DockPanel::Activate()
{
    raise();
    if (widget() != nullptr && isVisible())
        widget()->setFocus(Qt::OtherFocusReason);
}

void DockPanel::closeEvent(QCloseEvent *event)
{
    // Refused until CloseQuery allows it: a failure that leaves CloseQuery keeps the panel open.
    event->ignore();
    if (CloseQuery && !CloseQuery())
        return;
    event->accept();
    QDockWidget::closeEvent(event);
    // OnClose runs only if the base handler left the event accepted.
    if (event->isAccepted() && OnClose)
        OnClose();
}

bool IsDockPanelShown(const DockPanel *Panel)
{
    return Panel != nullptr && !Panel->isHidden();
}

DockHost::DockHost(QWidget *parent)
    : QMainWindow(parent)
{
    // Qt::Widget lets the main window sit inside another widget; the corner settings give the
    // bottom corners to the side areas, so side panels run the full height.
    setWindowFlags(Qt::Widget);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
}

void DockHost::AddPanel(Qt::DockWidgetArea Area, DockPanel *Panel)
{
    addDockWidget(Area, Panel);
}

QByteArray DockHost::SaveDockState() const
{
    return saveState(DockHostStateVersion);
}

bool DockHost::RestoreDockState(const QByteArray &State)
{
    return !State.isEmpty() && restoreState(State, DockHostStateVersion);
}

} // namespace qv::grid
