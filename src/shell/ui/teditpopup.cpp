/*
 * Gives text controls a context menu built from the main window's shared actions, keeping the menu
 * in a property of the control so it is found again. AttachEditPopup creates the menu only once
 * per control; FillEditPopup then adds items, fewer when the menu existed already.
 */
#include "shell/ui/teditpopup.h"

#include "shell/main/shelltexts.h"
#include "shell/ui/teditaction.h"
#include "shell/ui/tfocusedtext.h"
#include "qel_common/gridactions/tdxinsertchar.h"
#include "shell/main/tmainactions.h"

#include <QMenu>
#include <QVariant>

namespace {
const char *const PopupProperty = "PopupMenu";
}

QMenu *TEditPopup::PopupOf(const QWidget *control)
{
    if (control == nullptr)
        return nullptr;
    // Also nullptr when the property is unset or holds an object that is not a QMenu.
    return qobject_cast<QMenu *>(control->property(PopupProperty).value<QObject *>());
}

void TEditPopup::AttachEditPopup(QWidget *control, TMainActions &actions)
{
    if (control == nullptr || !TFocusedText::IsTextControl(control))
        return;
    QMenu *popup = PopupOf(control);
    const bool hadPopup = popup != nullptr;
    if (!hadPopup) {
        popup = new QMenu(control);
        popup->setObjectName(QStringLiteral("EditPopup"));
        control->setProperty(PopupProperty, QVariant::fromValue<QObject *>(popup));
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        // The popup is the connection's context, so the handler goes away with the menu; the
        // position arrives in control coordinates and is mapped to the screen.
        QObject::connect(control, &QWidget::customContextMenuRequested, popup,
                         [control, popup](const QPoint &pos) { popup->popup(control->mapToGlobal(pos)); });
    }
    FillEditPopup(popup, hadPopup, actions);
}

void TEditPopup::FillEditPopup(QMenu *popup, bool hadPopup, TMainActions &actions)
{
    // UniqueConnection keeps repeated fills from calling UpdateTextActions more than once per
    // showing.
    QObject::connect(popup, &QMenu::aboutToShow, &actions, &TMainActions::UpdateTextActions, Qt::UniqueConnection);
    if (!hadPopup) {
        popup->addAction(actions.dxEditUndo1);
        popup->addAction(actions.dxEditRedo1);
    }
    popup->addSeparator();
    QMenu *symbols = popup->addMenu(ShellText::InsertSymbol());
    for (TdxInsertChar *a : actions.SymbolActions)
        symbols->addAction(a);
    if (hadPopup)
        return;
    popup->addSeparator();
    popup->addAction(actions.dxEditCut1);
    popup->addAction(actions.dxEditCopy1);
    popup->addAction(actions.dxEditPaste1);
    popup->addAction(actions.dxEditClear1);
    popup->addSeparator();
    popup->addAction(actions.dxEditSelectAll1);
}
