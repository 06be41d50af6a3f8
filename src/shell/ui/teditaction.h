#pragma once

#include "shell/ui/tfocusedtextaction.h"

// One of the standard edit commands on the focused text control.
class TEditAction : public TFocusedTextAction {
    Q_OBJECT
public:
    enum Kind { Cut, Copy, Paste, SelectAll, Undo, Redo, Clear };

    TEditAction(Kind kind, QObject *parent = nullptr);
    Kind EditKind() const { return m_kind; }

protected:
    bool EnabledFor(QWidget *control) const override;
    void ExecuteTarget(QWidget *control) override;

private:
    Kind m_kind;
};
