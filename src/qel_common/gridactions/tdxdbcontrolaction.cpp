/*
 * Implements the common base of the grid actions. Update and Execute both resolve the target (the
 * bound control, else the nearest tree list above the focused widget) and ask HandlesTarget. They
 * then go to UpdateTarget or ExecuteTarget, whose event handlers can take over from the virtual
 * UpdateControl and ExecuteControl that subclasses override. Update also moves the follow
 * connections to the current tree list, so a change of its focused node, options, sorting,
 * columns, focused column or state makes the action re-evaluate itself. A focus change re-runs
 * Update only while no control is bound, and triggering runs Execute inside GuardedCall.
 */
#include "qel_common/gridactions/tdxdbcontrolaction.h"

#include "platform/grid/dbgrid/dbtreelistcontrol.h"
#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/ui/guardedcall.h"

#include <QApplication>

using qv::grid::DBTreeListControl;
using qv::grid::TreeListControl;

TdxDBControlAction::TdxDBControlAction(QObject *parent) : QAction(parent)
{
    connect(this, &QAction::triggered, this, [this] { GuardedCall([this] { Execute(); }); });
    connect(qApp, &QApplication::focusChanged, this, [this] {
        // A bound control does not depend on the focus, so focus moves matter only for the
        // focus-derived target.
        if (m_control == nullptr)
            Update();
    });
    // The first update runs once the subclass is complete.
    QMetaObject::invokeMethod(this, [this] { Update(); }, Qt::QueuedConnection);
}

TdxDBControlAction::~TdxDBControlAction()
{
    // Drops the connections that follow made to the followed control's signals.
    for (const QMetaObject::Connection &c : m_followConnections)
        disconnect(c);
}

void TdxDBControlAction::SetCaptionHint(QAction *action, const QString &caption, const QString &hint)
{
    action->setText(caption);
    // Example: the hint "Save|Save the record" gives the tool tip "Save" and the status tip "Save
    // the record"; a hint without "|" goes whole into both.
    const qsizetype bar = hint.indexOf(u'|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void TdxDBControlAction::SetControl(QWidget *control)
{
    m_control = control;
    Update();
}

TreeListControl *TdxDBControlAction::GetControl(QObject *target) const
{
    return qobject_cast<TreeListControl *>(target);
}

QObject *TdxDBControlAction::Target() const
{
    if (m_control != nullptr)
        return m_control;
    // Climbs from the focused widget through its parents and stops at the window, so focus on a
    // child or editor inside a grid still finds the grid.
    for (QWidget *w = QApplication::focusWidget(); w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto *control = qobject_cast<TreeListControl *>(w))
            return control;
    }
    return nullptr;
}

bool TdxDBControlAction::HandlesControl(QObject *target) const
{
    // With a bound control, any other target is refused even when it is a tree list.
    if (m_control != nullptr && target != m_control)
        return false;
    TreeListControl *control = GetControl(target);
    if (control == nullptr)
        return false;
    // A data-bound tree list qualifies only when both its data source and its data set are set; a
    // plain tree list always qualifies.
    if (auto *data = qobject_cast<DBTreeListControl *>(control))
        return data->dataSource() != nullptr && data->dataSet() != nullptr;
    return true;
}

bool TdxDBControlAction::HandlesTarget(QObject *target)
{
    bool result = HandlesControl(target);
    // The handler receives the built-in answer in result and may overwrite it.
    if (OnHandlesTarget)
        OnHandlesTarget(this, target, result);
    return result;
}

void TdxDBControlAction::UpdateTarget(QObject *target)
{
    bool done = false;
    // A handler that sets done stops UpdateControl from running; ExecuteTarget below uses the same
    // rule for ExecuteControl.
    if (OnUpdateTarget)
        OnUpdateTarget(this, target, done);
    if (!done)
        UpdateControl(GetControl(target));
}

void TdxDBControlAction::ExecuteTarget(QObject *target)
{
    bool done = false;
    if (OnExecuteTarget)
        OnExecuteTarget(this, target, done);
    if (!done)
        ExecuteControl(GetControl(target));
}

void TdxDBControlAction::UpdateControl(TreeListControl *)
{
    setEnabled(true);
}

void TdxDBControlAction::ExecuteControl(TreeListControl *) {}

void TdxDBControlAction::UpdateNoTarget()
{
    setEnabled(false);
}

void TdxDBControlAction::SetToggleState(bool enabled, bool on)
{
    setEnabled(enabled);
    // An option that is not available is never shown as checked.
    setChecked(enabled && on);
}

void TdxDBControlAction::follow(TreeListControl *control)
{
    // Same control: the existing connections stay, so repeated Update calls do not stack duplicate
    // connections.
    if (m_followed == control)
        return;
    for (const QMetaObject::Connection &c : m_followConnections)
        disconnect(c);
    m_followConnections.clear();
    m_followed = control;
    // An absent target, or one that is not a tree list, is not followed; the old connections are
    // already gone.
    if (control == nullptr)
        return;
    auto update = [this] { Update(); };
    // Each of these signals re-runs Update, keeping Enabled and Checked in step with the control.
    m_followConnections << connect(control, &TreeListControl::focusedNodeChanged, this, update)
                        << connect(control, &TreeListControl::optionsChanged, this, update)
                        << connect(control, &TreeListControl::sortingChanged, this, update)
                        << connect(control, &TreeListControl::columnsChanged, this, update)
                        << connect(control, &TreeListControl::focusedColumnChanged, this, update)
                        << connect(control, &TreeListControl::stateChanged, this, update);
}

bool TdxDBControlAction::Update()
{
    // Re-entry guard: an Update reached while one is running, for example through a followed
    // signal, returns true at once instead of recursing.
    if (m_updating)
        return true;
    m_updating = true;
    // The flag is reset on every way out of the function, including an exception thrown from a
    // handler.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_updating};
    QObject *target = Target();
    // Following comes before the HandlesTarget test, so a tree list that is refused now still
    // re-runs Update when it changes.
    follow(qobject_cast<TreeListControl *>(target));
    if (target == nullptr || !HandlesTarget(target)) {
        UpdateNoTarget();
        return false;
    }
    UpdateTarget(target);
    return true;
}

bool TdxDBControlAction::Execute()
{
    // Execute neither follows nor updates the states, but it repeats the HandlesTarget test
    // because Enabled may be stale.
    QObject *target = Target();
    if (target == nullptr || !HandlesTarget(target))
        return false;
    ExecuteTarget(target);
    return true;
}
