/*
 * Ties the subclass's check and work to the text control focused at that moment.
 */
#include "shell/ui/tfocusedtextaction.h"

#include "shell/ui/tfocusedtext.h"

TFocusedTextAction::TFocusedTextAction(QObject *parent) : QAction(parent)
{
    connect(this, &QAction::triggered, this, [this] {
        // Checked again at trigger time, so a stale Enabled state runs nothing.
        QWidget *control = TFocusedText::Focused();
        if (control != nullptr && EnabledFor(control))
            ExecuteTarget(control);
    });
}

void TFocusedTextAction::Update()
{
    QWidget *control = TFocusedText::Focused();
    setEnabled(control != nullptr && EnabledFor(control));
}
