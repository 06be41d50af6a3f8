/*
 * Mirrors a parent QAction. setParentAction copies the parent's caption, hints, icon, shortcuts
 * and states at once, and again on each of the parent's changed signals. Update, HandlesTarget and
 * Execute delegate to the parent, and they go through TDataSetAction's own methods when the parent
 * is one, so the parent's current target is used.
 */
#include "qel_common/datasetactions/tchildaction.h"

#include "qel_common/datasetactions/tdatasetaction.h"
#include "qel_common/ui/guardedcall.h"

TChildAction::TChildAction(QObject *parent) : QAction(parent)
{
    // The null check stops Execute's parentless trigger() from coming back through this handler
    // and recursing.
    connect(this, &QAction::triggered, this, [this] {
        if (m_parent != nullptr)
            GuardedCall([this] { Execute(); });
    });
}

void TChildAction::setParentAction(QAction *action)
{
    // The old parent's connection is dropped first, so a former parent's changes no longer
    // overwrite this action's properties.
    if (m_parentChanged)
        disconnect(m_parentChanged);
    m_parent = action;
    if (m_parent == nullptr)
        return;
    copyFromParent();
    m_parentChanged = connect(m_parent, &QAction::changed, this, [this] { copyFromParent(); });
}

void TChildAction::copyFromParent()
{
    if (m_parent == nullptr)
        return;
    setText(m_parent->text());
    setToolTip(m_parent->toolTip());
    setStatusTip(m_parent->statusTip());
    setIcon(m_parent->icon());
    setShortcuts(m_parent->shortcuts());
    setCheckable(m_parent->isCheckable());
    setChecked(m_parent->isChecked());
    setEnabled(m_parent->isEnabled());
    setVisible(m_parent->isVisible());
}

bool TChildAction::HandlesTarget(QObject *target)
{
    if (auto *dataSetAction = qobject_cast<TDataSetAction *>(m_parent.data()))
        return dataSetAction->HandlesTarget(target);
    return true;
}

void TChildAction::Update()
{
    if (m_parent == nullptr)
        return;
    if (auto *dataSetAction = qobject_cast<TDataSetAction *>(m_parent.data()))
        dataSetAction->Update();
    copyFromParent();
}

void TChildAction::Execute()
{
    if (m_parent == nullptr) {
        trigger();
        return;
    }
    if (auto *dataSetAction = qobject_cast<TDataSetAction *>(m_parent.data()))
        dataSetAction->Execute();
    else
        m_parent->trigger();
}
