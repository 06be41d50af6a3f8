#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>

#include <functional>

class QWidget;

namespace qv {

class Component;
class Control;
class WinControl;
class DesignOverlay;

// A run-time design surface over a tree of visual components. Attached to a design root and
// switched on, it lays a transparent overlay over the root's widget that takes every mouse and key
// event, so the controls underneath never see a click, a key or the focus. On the overlay the user
// selects controls (click, Shift+click, rubber band), moves and resizes them on a 4 by 4 grid,
// inserts components of the class the host names, and the host drives the commands: locks,
// alignment, z-order, clipboard, delete. Locks live here only and never reach the form text.
class DesignSurface : public QObject {
    Q_OBJECT

public:
    static constexpr int GridStep = 4;

    enum class HorzAlign { None, Left, Right, Center, CenterInParent };
    enum class VertAlign { None, Top, Bottom, Center, CenterInParent };
    enum Lock { NoMove = 0x1, NoResize = 0x2, NoDelete = 0x4 };
    Q_DECLARE_FLAGS(Locks, Lock)

    // The class the next click inserts: a registered class name, empty for pointer mode.
    using InsertClassHook = std::function<QString()>;
    // A free component name for the root, made of prefix and a number.
    using NamingHook = std::function<QString(const Component *root, const QString &prefix)>;

    // The clipboard format of copied components.
    static QString clipboardFormat();
    // The default naming: prefix followed by the first number from 1 that no component of root uses.
    static QString defaultComponentName(const Component *root, const QString &prefix);

    explicit DesignSurface(QObject *parent = nullptr);
    ~DesignSurface() override;

    // The root whose owned components are designed; switching it off first when active.
    void setRoot(WinControl *root);
    WinControl *root() const { return m_root; }
    // Switches the surface on (overlay shown, root and its components in design state) or off.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // The overlay widget while active (for tests and for event synthesis), else nullptr.
    QWidget *overlay() const;

    void setInsertClassHook(InsertClassHook hook) { m_insertClass = std::move(hook); }
    void setNamingHook(NamingHook hook) { m_naming = std::move(hook); }

    // Host switches: when off, delete and cut (or paste) are not offered and do nothing.
    void setDeleteAllowed(bool value) { m_deleteAllowed = value; }
    bool isDeleteAllowed() const { return m_deleteAllowed; }
    void setPasteAllowed(bool value) { m_pasteAllowed = value; }
    bool isPasteAllowed() const { return m_pasteAllowed; }

    // ---- Selection: in the order made; the first is the one others align to. ----
    const QList<Control *> &selection() const { return m_selection; }
    Control *firstSelected() const { return m_selection.value(0); }
    bool isSelected(const Control *control) const { return m_selectedSet.contains(control); }
    void select(Control *control);
    void setSelection(const QList<Control *> &controls);
    // Adds a control to the selection or removes it when it is already there.
    void toggleSelected(Control *control);
    void clearSelection();
    // Every control of the root (the root itself not).
    void selectAll();

    // ---- Moving and resizing (what the locks and Align allow); false when nothing changed. ----
    bool moveSelection(int dx, int dy);
    bool resizeSelection(int dw, int dh);

    // ---- Locks ----
    Locks locks(const Control *control) const { return m_locks.value(control); }
    void setLocks(Control *control, Locks locks);
    void lockSelection();
    void unlockSelection();
    void unlockAll();
    // When set, unlocking leaves the no-delete lock in place (a host that allows no deletion).
    void setKeepDeleteLock(bool value) { m_keepDeleteLock = value; }
    bool keepDeleteLock() const { return m_keepDeleteLock; }

    // ---- Commands ----
    // Aligns the selection to the first selected control (centre in the parent: each on its own).
    void alignSelection(HorzAlign horz, VertAlign vert);
    void alignToGrid();
    void bringToFront();
    void sendToBack();

    bool canCopy() const;
    bool canCut() const;
    bool canPaste() const;
    bool canDelete() const;
    void copy();
    void cut();
    // Pastes the clipboard's components; false (and pasteFailed) when its text does not read.
    bool paste();
    // Form text of the selected subtrees (a container and its selected descendants once).
    QString selectionText() const;
    // Reads components from form text into the paste target; nothing changes when it fails.
    bool pasteText(const QString &text, QString *error = nullptr);
    // Deletes the selected controls that neither are nor hold a control locked against deletion.
    void deleteSelection();

    // Inserts one component of the class into parent (nullptr: the root) at rect (position snapped;
    // an empty size keeps the class's own). Asks the host through inserting(); nullptr when refused.
    Control *insertControl(const QString &className, WinControl *parent, const QRect &rect);

    // The innermost visible control under a point of the overlay (the root when no other).
    Control *controlAt(const QPoint &pos) const;
    // The innermost control that takes children, the control under the point or one of its parents.
    WinControl *containerAt(const QPoint &pos) const;
    // A control's rectangle in overlay coordinates (clipped by no one).
    QRect overlayRect(const Control *control) const;

    static int snap(int value);

signals:
    void selectionChanged();
    // After insert, delete, move, resize, paste, alignment and z-order changes.
    void componentsChanged();
    // Before a component of the class is inserted into parent; set allow to false to refuse.
    void inserting(const QString &className, qv::WinControl *parent, bool &allow);
    void inserted(qv::Control *control);
    void doubleClicked(qv::Control *control);
    // The host fills and shows the menu; globalPos is where the user asked for it.
    void contextMenuRequested(qv::Control *control, const QPoint &globalPos);
    // Form text that could not be pasted, with the reader's message.
    void pasteFailed(const QString &message);

private:
    friend class DesignOverlay;

    bool canMove(const Control *control) const;
    // Which edges the mouse or the keys may move: bits 1 left, 2 top, 4 right, 8 bottom.
    int resizableEdges(const Control *control) const;
    bool canDeleteControl(const Control *control) const;
    WinControl *pasteTarget() const;
    QList<Control *> topLevelSelection() const;
    // hints: per prefix, the number from which the default naming searches (within one paste).
    QString newName(const QString &className, QHash<QString, int> *hints = nullptr) const;
    void forget(QObject *object);
    void setSelectionQuiet(const QList<Control *> &controls);
    // Moves each movable selected control (but skip) to where place puts it.
    void placeSelection(const std::function<QPoint(const Control *)> &place, const Control *skip = nullptr);
    void changed();

    WinControl *m_root = nullptr;
    QMetaObject::Connection m_rootGone;
    QPointer<DesignOverlay> m_overlay;
    bool m_active = false;
    InsertClassHook m_insertClass;
    NamingHook m_naming;
    bool m_deleteAllowed = true;
    bool m_pasteAllowed = true;
    bool m_keepDeleteLock = false;
    QList<Control *> m_selection;
    QSet<const Control *> m_selectedSet;
    QHash<const Control *, Locks> m_locks;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DesignSurface::Locks)

} // namespace qv
