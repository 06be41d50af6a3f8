#pragma once

#include <QAction>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace qv::grid {
class TreeListControl;
}

// The target events of the grid actions: Sender the action, Target the control; Done comes in false
// (for OnHandlesTarget: with the action's own answer) and a handler that sets it replaces the built-in
// behaviour (or gives the answer).
using TControlActionUpdate = std::function<void(QObject *sender, QObject *target, bool &done)>;

// The base of the grid and tree-list actions: they work on the bound control (SetControl) or, without
// one, on the grid or tree list that has the focus, so that one set of actions serves every window.
// The action keeps its Enabled and Checked states current itself: it follows the focus and the changes
// of its target; Update() re-evaluates them on demand. Triggering runs Execute(); a failure is shown
// in the error box.
class TdxDBControlAction : public QAction {
    Q_OBJECT

public:
    explicit TdxDBControlAction(QObject *parent = nullptr);
    ~TdxDBControlAction() override;

    // Sets the caption and the hint: the text before "|" is the short hint (tool tip), the rest the
    // status-bar text (the whole hint when there is no "|").
    static void SetCaptionHint(QAction *action, const QString &caption, const QString &hint);

    QWidget *Control() const { return m_control; }
    // Binds the action to a control (nullptr: the focused one). The binding ends when the control is
    // destroyed.
    virtual void SetControl(QWidget *control);
    // The target seen as a grid or tree list (nullptr when it is not one).
    virtual qv::grid::TreeListControl *GetControl(QObject *target) const;

    // The bound control, else the grid or tree list holding the focus; nullptr for none.
    QObject *Target() const;
    virtual bool HandlesTarget(QObject *target);
    virtual void UpdateTarget(QObject *target);
    virtual void ExecuteTarget(QObject *target);

    // Re-evaluates the states for the current target (disabled without one); false when no target.
    bool Update();
    // Runs the action on the current target; false when there is none. Failures are raised.
    bool Execute();

    TControlActionUpdate OnHandlesTarget;
    TControlActionUpdate OnUpdateTarget;
    TControlActionUpdate OnExecuteTarget;

protected:
    // The built-in parts of UpdateTarget and ExecuteTarget, after the events had their say.
    virtual void UpdateControl(qv::grid::TreeListControl *control);
    virtual void ExecuteControl(qv::grid::TreeListControl *control);
    // The base test of HandlesTarget, before OnHandlesTarget.
    virtual bool HandlesControl(QObject *target) const;
    // The states without a target (disabled).
    virtual void UpdateNoTarget();
    // Enabled as given; Checked when enabled and the option is on.
    void SetToggleState(bool enabled, bool on);

private:
    void follow(qv::grid::TreeListControl *control);

    QPointer<QWidget> m_control;
    QPointer<qv::grid::TreeListControl> m_followed;
    QList<QMetaObject::Connection> m_followConnections;
    bool m_updating = false;
};
