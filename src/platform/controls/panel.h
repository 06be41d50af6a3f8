/*
 * Declares Panel, a CustomPanel that adds no state or behaviour. Its class-info entries set
 * Unpublished to False for a list of inherited properties.
 */
#pragma once

#include "platform/controls/custompanel.h"

namespace qv {

// The panel of stored layouts ("TPanel"): everything of CustomPanel published.
class Panel : public CustomPanel {
    Q_OBJECT
    Q_CLASSINFO("Unpublished:Alignment", "False")
    Q_CLASSINFO("Unpublished:AutoSize", "False")
    Q_CLASSINFO("Unpublished:BiDiMode", "False")
    Q_CLASSINFO("Unpublished:Constraints", "False")
    Q_CLASSINFO("Unpublished:DragCursor", "False")
    Q_CLASSINFO("Unpublished:DragKind", "False")
    Q_CLASSINFO("Unpublished:DragMode", "False")
    Q_CLASSINFO("Unpublished:Enabled", "False")
    Q_CLASSINFO("Unpublished:ParentBiDiMode", "False")
    Q_CLASSINFO("Unpublished:ParentColor", "False")
    Q_CLASSINFO("Unpublished:ParentShowHint", "False")
    Q_CLASSINFO("Unpublished:ShowHint", "False")
    Q_CLASSINFO("Unpublished:Ctl3D", "False")
    Q_CLASSINFO("Unpublished:ParentCtl3D", "False")
    Q_CLASSINFO("Unpublished:DockSite", "False")
    Q_CLASSINFO("Unpublished:UseDockManager", "False")
    Q_CLASSINFO("Unpublished:ParentBackground", "False")
    Q_CLASSINFO("Unpublished:FullRepaint", "False")
    Q_CLASSINFO("Unpublished:Locked", "False")

public:
    // The owner goes straight to CustomPanel and nothing else is set, so sizes and settings come
    // from CustomPanel.
    explicit Panel(Component *owner = nullptr);
};

} // namespace qv
