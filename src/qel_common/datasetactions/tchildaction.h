#pragma once

#include <QAction>
#include <QPointer>

// An action that mirrors another one (ParentAction, not owned): it takes over the parent's caption,
// hint, icon, shortcut and enabled, checked and visible states, and follows them as they change;
// triggering it runs the parent on the same target. Without a parent it is a plain action.
class TChildAction : public QAction {
    Q_OBJECT
    Q_PROPERTY(QAction *ParentAction READ ParentAction WRITE setParentAction)

public:
    explicit TChildAction(QObject *parent = nullptr);

    QAction *ParentAction() const { return m_parent; }
    void setParentAction(QAction *action);

    // Whether the parent works on the target (a plain parent: always); without a parent, true.
    bool HandlesTarget(QObject *target);
    // Updates the parent for its target, then takes over its properties and its checked and enabled
    // states. Without a parent nothing changes.
    void Update();
    // Runs the parent; without a parent, triggers this action's own handlers.
    void Execute();

private:
    void copyFromParent();

    QPointer<QAction> m_parent;
    QMetaObject::Connection m_parentChanged;
};
