#pragma once

#include <QAction>

// The base of the actions that work on the focused text control (TFocusedText): UpdateTarget sets the
// action's Enabled state for the control (nullptr: none focused), ExecuteTarget does the work. The main
// window keeps the states current as the focus and the controls change.
class TFocusedTextAction : public QAction {
    Q_OBJECT
public:
    explicit TFocusedTextAction(QObject *parent = nullptr);

    // Re-evaluates Enabled for the focused text control.
    void Update();

protected:
    virtual bool EnabledFor(QWidget *control) const = 0;
    virtual void ExecuteTarget(QWidget *control) = 0;
};
