/*
 * Lets a user edit a form of controls directly on screen. DesignSurface holds the root WinControl,
 * an ordered selection (the first entry is the primary one) and per-control locks. While it is
 * active, a transparent DesignOverlay covers the root's widget and takes all mouse, wheel and key
 * input. The overlay uses controlAt to find what was hit, turns each press into a move, resize,
 * rubber-band or insert drag, and calls back into the surface, which snaps positions to GridStep
 * and calls changed() after each edit. Copy and paste go through the form text format, and
 * destroyed controls are dropped from the selection and the locks by forget.
 */
#include "platform/designer/designsurface.h"

#include "platform/component/classregistry.h"
#include "platform/component/formtextparser.h"
#include "platform/component/formtextprinter.h"
#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"
#include "platform/component/propertytable.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/scrollbox.h"
#include "platform/controls/wincontrol.h"
#include "platform/core/exception.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>

#include <cmath>

namespace qv {

namespace {

// Handle side in pixels. Integer division makes half 2, so a handle reaches 2 pixels to each side
// of the corner or midpoint it marks.
constexpr int kDesignHandleSize = 5;
// A band smaller than 3 pixels in both width and height counts as a plain click on release.
constexpr int kDesignDragThreshold = 3;

// Bit flags, OR-ed together in DesignHandle::edges and in the mask returned by resizableEdges.
enum DesignEdge { EdgeLeft = 1, EdgeTop = 2, EdgeRight = 4, EdgeBottom = 8 };

// The eight handles of a rectangle with the edges each one moves.
struct DesignHandle {
    QRect rect;
    int edges;
};

// The handles run clockwise from the top-left corner. The far edges are left+width and top+height,
// not QRect::right(). Example: r = (10,20,40,30) gives x1 = 50, y1 = 50, cx = 30, cy = 35, and the
// top-left handle is (8,18,5,5).
QList<DesignHandle> designHandlesOf(const QRect &r)
{
    const int h = kDesignHandleSize;
    const int half = h / 2;
    const int cx = r.left() + r.width() / 2;
    const int cy = r.top() + r.height() / 2;
    const int x0 = r.left();
    const int y0 = r.top();
    const int x1 = r.left() + r.width();
    const int y1 = r.top() + r.height();
    return {
        {QRect(x0 - half, y0 - half, h, h), EdgeLeft | EdgeTop},
        {QRect(cx - half, y0 - half, h, h), EdgeTop},
        {QRect(x1 - half, y0 - half, h, h), EdgeTop | EdgeRight},
        {QRect(x1 - half, cy - half, h, h), EdgeRight},
        {QRect(x1 - half, y1 - half, h, h), EdgeRight | EdgeBottom},
        {QRect(cx - half, y1 - half, h, h), EdgeBottom},
        {QRect(x0 - half, y1 - half, h, h), EdgeBottom | EdgeLeft},
        {QRect(x0 - half, cy - half, h, h), EdgeLeft},
    };
}

// The rectangle of a widget in the coordinates of one of its ancestors.
QRect designMappedRect(const QWidget *widget, const QWidget *ancestor)
{
    // A widget asked for in its own coordinates just gets its own rect at the origin.
    if (widget == ancestor)
        return widget->rect();
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// Only strict ancestors count: the walk starts at the parent, so a control is not its own
// ancestor, and a null control yields false.
bool designIsAncestor(const Control *ancestor, const Control *control)
{
    for (const Control *c = control ? control->parentControl() : nullptr; c; c = c->parentControl()) {
        if (c == ancestor)
            return true;
    }
    return false;
}

// Depth-first with each parent before its children, so nested controls of every depth are
// collected in controls() order.
void designCollectControls(const WinControl *parent, QList<Control *> &out)
{
    for (Control *child : parent->controls()) {
        out.append(child);
        if (auto *win = qobject_cast<WinControl *>(child))
            designCollectControls(win, out);
    }
}

// Form objects of the named components, in document order; a block found is taken whole.
void designPickObjects(const std::vector<FormObject> &objects, const QSet<QString> &names, std::vector<FormObject> &out)
{
    // Names are compared in lowercase, so the set must hold lowercase names. A matched object's
    // children are not searched, so a selected control inside a selected container is copied once,
    // as part of its parent's block.
    for (const FormObject &object : objects) {
        if (names.contains(object.name.toLower()))
            out.push_back(object);
        else
            designPickObjects(object.children, names, out);
    }
}

// Every non-empty name at every depth is collected in preorder; duplicates are kept.
void designCollectNames(const std::vector<FormObject> &objects, QStringList &out)
{
    for (const FormObject &object : objects) {
        if (!object.name.isEmpty())
            out.append(object.name);
        designCollectNames(object.children, out);
    }
}

// Renames the blocks and the references to them (properties of reference type naming a block).
void designRenameObjects(std::vector<FormObject> &objects, const QHash<QString, QString> &names)
{
    for (FormObject &object : objects) {
        // The map's keys must be lowercase names; the values replace the names as they stand.
        if (const auto renamed = names.constFind(object.name.toLower()); renamed != names.constEnd())
            object.name = *renamed;
        // An unregistered class keeps its properties as they are; only its name and its children's
        // blocks are renamed.
        if (const QMetaObject *meta = ClassRegistry::getClass(object.className)) {
            const PropertyTable &table = PropertyTable::of(*meta);
            for (FormProperty &property : object.properties) {
                // Only identifier values of properties the class's table marks as Reference are
                // rewritten; other identifier values stay untouched.
                if (property.value.kind != FormValue::Ident)
                    continue;
                const PropertyEntry *entry = table.find(property.name);
                if (!entry || entry->kind() != PropertyKind::Reference)
                    continue;
                if (const auto renamed = names.constFind(property.value.text.toLower());
                    renamed != names.constEnd())
                    property.value.text = *renamed;
            }
        }
        designRenameObjects(object.children, names);
    }
}

// Where a control of the given size starts along one axis after alignment; mode follows the order
// of HorzAlign and VertAlign: none, start, end, centre, centre in the parent.
int designAlignedStart(int mode, int start, int size, int refStart, int refSize, int parentStart, int parentSize)
{
    switch (mode) {
    case 1:
        return refStart;
    case 2:
        return refStart + refSize - size;
    case 3:
        return refStart + (refSize - size) / 2;
    case 4:
        return parentStart + (parentSize - size) / 2;
    default:
        return start;
    }
}

} // namespace

// The transparent widget over the root that takes all input while the surface is on.
class DesignOverlay : public QWidget {
public:
    // Builds a grid brush from a GridStep-square pixmap with one dot in its corner, so tiling puts
    // a dot every GridStep pixels from the overlay's origin. It then sizes itself to the parent
    // and goes on top.
    DesignOverlay(DesignSurface *surface, QWidget *parent)
        : QWidget(parent)
        , m_surface(surface)
    {
        setFocusPolicy(Qt::StrongFocus);
        // With tracking off, mouseMoveEvent arrives only while a button is held, so only drags
        // produce moves.
        setMouseTracking(false);
        // Nothing is painted under the grid dots, so the root's controls show through.
        setAttribute(Qt::WA_NoSystemBackground);
        QPixmap dot(DesignSurface::GridStep, DesignSurface::GridStep);
        dot.fill(Qt::transparent);
        QPainter p(&dot);
        p.setPen(QColor(0, 0, 0, 110));
        p.drawPoint(0, 0);
        p.end();
        m_gridBrush = QBrush(dot);
        // The filter lets eventFilter follow resizes of the root widget and new children added to
        // it.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        raise();
    }

    ~DesignOverlay() override
    {
        // The filter is removed only while the parent widget still exists.
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
    }

    // The dragged rectangle: from the press point to the pointer, as wide as the pointer went.
    QRect band() const
    {
        // The rectangle is normalised, so it works for drags in any direction. Example: press
        // (30,40), pointer (10,10) gives (10,10,20,30).
        return QRect(QPoint(qMin(m_press.x(), m_bandEnd.x()), qMin(m_press.y(), m_bandEnd.y())),
                     QSize(qAbs(m_bandEnd.x() - m_press.x()), qAbs(m_bandEnd.y() - m_press.y())));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A new child widget of the root would otherwise be stacked above the overlay and take
        // input, hence the raise on ChildAdded.
        if (watched == parentWidget()) {
            if (event->type() == QEvent::Resize)
                setGeometry(parentWidget()->rect());
            else if (event->type() == QEvent::ChildAdded)
                raise();
        }
        // Always returns false, so the parent still gets every event.
        return false;
    }

    bool event(QEvent *event) override
    {
        // Tab and Backtab stay here: the focus never moves to a control of the root.
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Tab is eaten in event() because QWidget::event handles it for focus changes before
            // keyPressEvent is reached.
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                key->accept();
                return true;
            }
        }
        // Keys without Ctrl (mnemonics of the controls underneath among them) and the surface's own
        // Ctrl keys come here; other Ctrl shortcuts stay with the host's window.
        if (event->type() == QEvent::ShortcutOverride) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool ownCtrlKey = key->key() == Qt::Key_A || key->key() == Qt::Key_C || key->key() == Qt::Key_X ||
                                    key->key() == Qt::Key_V;
            // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress to this widget
            // instead of firing a shortcut, which is how Ctrl+A/C/X/V reach keyPressEvent.
            if (!(key->modifiers() & Qt::ControlModifier) || ownCtrlKey) {
                event->accept();
                return true;
            }
        }
        return QWidget::event(event);
    }

    // Returning false stops the focus chain from leaving the overlay.
    bool focusNextPrevChild(bool) override { return false; }

    // Paints the grid first, then the handles of each selected control (black for the primary one,
    // gray for the rest), then the dotted band during a rubber-band or insert drag.
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setClipRect(event->rect());
        p.fillRect(rect(), m_gridBrush);
        const QList<Control *> &selection = m_surface->selection();
        for (int i = 0; i < selection.size(); ++i) {
            const Control *control = selection.at(i);
            const QRect r = m_surface->overlayRect(control);
            // Handles stick out up to half their size past the rect, so a full handle-size margin
            // keeps them in the test; controls whose handles miss the dirty region are skipped.
            if (!r.adjusted(-kDesignHandleSize, -kDesignHandleSize, kDesignHandleSize, kDesignHandleSize)
                     .intersects(event->rect()))
                continue;
            // Any lock flag, even NoDelete alone, draws hollow handles.
            const bool locked = m_surface->locks(control) != DesignSurface::Locks();
            const QColor fill = i == 0 ? QColor(Qt::black) : QColor(Qt::gray);
            for (const DesignHandle &handle : designHandlesOf(r)) {
                if (locked) {
                    p.setPen(fill);
                    p.setBrush(Qt::white);
                    // A 1-pixel pen draws one pixel beyond the rect's size, so the rect is shrunk
                    // to keep hollow handles the same size as filled ones.
                    p.drawRect(handle.rect.adjusted(0, 0, -1, -1));
                } else {
                    p.fillRect(handle.rect, fill);
                }
            }
        }
        if (m_drag == Drag::Rubber || m_drag == Drag::Insert) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.drawRect(band());
        }
    }

    // Checks run in this order: resize handle, scroll bar, insert mode, page tab, Shift toggle,
    // rubber band, move. The first that applies wins. Any button takes focus, but only the left
    // one goes on.
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        setFocus(Qt::MouseFocusReason);
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint pos = event->position().toPoint();
        m_press = pos;
        m_bandEnd = pos;
        // Drag state is reset on each press, so nothing carries over from an earlier drag.
        m_changed = false;
        m_origin.clear();

        // A handle of a selected control starts resizing.
        for (Control *control : m_surface->selection()) {
            const int allowed = m_surface->resizableEdges(control);
            if (!allowed)
                continue;
            for (const DesignHandle &handle : designHandlesOf(m_surface->overlayRect(control))) {
                // A handle counts only if every edge it moves is allowed. An alTop control allows
                // only EdgeBottom, so only its bottom-middle handle resizes and its corners are
                // ignored. Each handle's hit area is 1 pixel larger on every side.
                if ((handle.edges & ~allowed) == 0 && handle.rect.adjusted(-1, -1, 1, 1).contains(pos)) {
                    m_drag = Drag::Resize;
                    m_grab = control;
                    m_edges = handle.edges;
                    m_origin.insert(control, control->boundsRect());
                    return;
                }
            }
        }

        // The scroll bars of a scroll box work as at run time: they are the box's frame, not a control.
        for (Control *c = m_surface->controlAt(pos); c; c = c->parentControl()) {
            auto *box = qobject_cast<ScrollBox *>(c);
            if (!box || !box->scrollArea())
                continue;
            for (QScrollBar *bar : {box->scrollArea()->verticalScrollBar(), box->scrollArea()->horizontalScrollBar()}) {
                // The bar's rect is mapped into root-widget coordinates, the same ones the overlay
                // uses.
                if (bar->isVisibleTo(parentWidget()) && designMappedRect(bar, parentWidget()).contains(pos)) {
                    m_scrollBar = bar;
                    forwardToScrollBar(event);
                    return;
                }
            }
            break;
        }

        // When the surface's insert-class callback yields a non-empty class name, the press starts
        // an insert drag instead of selecting.
        const QString insertClass = m_surface->m_insertClass ? m_surface->m_insertClass() : QString();
        if (!insertClass.isEmpty()) {
            m_drag = Drag::Insert;
            m_insertClass = insertClass;
            // The container under the press point is kept until release, where the new control is
            // placed into it.
            m_container = m_surface->containerAt(pos);
            return;
        }

        Control *hit = m_surface->controlAt(pos);
        // A click on a visible tab of a page control switches to that page and selects the page
        // control, without starting a drag.
        if (auto *pages = qobject_cast<PageControl *>(hit)) {
            QTabBar *bar = pages->tabWidget() ? pages->tabWidget()->tabBar() : nullptr;
            if (bar && bar->isVisible()) {
                const QPoint at = bar->mapFrom(parentWidget(), pos);
                // tabAt is consulted only when the point lies inside the bar, so a miss yields -1.
                const int index = bar->rect().contains(at) ? bar->tabAt(at) : -1;
                if (index >= 0) {
                    pages->setTabIndex(index);
                    m_surface->select(pages);
                    update();
                    return;
                }
            }
        }
        // Shift toggles the hit control in or out of the selection, never the root, and starts no
        // drag.
        if (event->modifiers() & Qt::ShiftModifier) {
            if (hit && hit != m_surface->root())
                m_surface->toggleSelected(hit);
            return;
        }
        // Ctrl on a container starts a band inside it instead of moving it. A press on empty space
        // or on the root starts a band in the root.
        const bool bandInside = hit && hit->acceptsControls() && (event->modifiers() & Qt::ControlModifier);
        if (!hit || hit == m_surface->root() || bandInside) {
            m_drag = Drag::Rubber;
            // A hit that accepts controls but is not a WinControl leaves this null; release then
            // falls back to the root.
            m_container = qobject_cast<WinControl *>(hit ? hit : m_surface->root());
            return;
        }
        // Pressing on an already selected control keeps a multi-selection, so the whole selection
        // moves together.
        if (!m_surface->isSelected(hit))
            m_surface->select(hit);
        m_drag = Drag::Move;
        m_grab = hit;
        // Only movable controls get an origin. Aligned or locked ones stay put, and if none can
        // move, the Move drag does nothing.
        for (Control *control : m_surface->selection()) {
            if (m_surface->canMove(control))
                m_origin.insert(control, control->boundsRect());
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_scrollBar) {
            forwardToScrollBar(event);
            return;
        }
        const QPoint pos = event->position().toPoint();
        // Every drag works from the offset to the press point and the bounds saved at the press,
        // so snapping never accumulates.
        const QPoint d = pos - m_press;
        switch (m_drag) {
        case Drag::None:
            break;
        case Drag::Move: {
            if (m_origin.isEmpty())
                break;
            // The grabbed control (or the first movable one) lands on the grid; the others keep their distances.
            Control *reference = m_origin.contains(m_grab.data()) ? m_grab.data() : m_origin.constBegin().key();
            const QRect ref = m_origin.value(reference);
            // Example for a step of 8: ref.left 13 and d.x 10 give snap(23) = 24, so dx = 11 and
            // every moved control shifts by 11.
            const int dx = DesignSurface::snap(ref.left() + d.x()) - ref.left();
            const int dy = DesignSurface::snap(ref.top() + d.y()) - ref.top();
            for (auto it = m_origin.constBegin(); it != m_origin.constEnd(); ++it) {
                const QRect target = it.value().translated(dx, dy);
                // The key can only be null by being recorded as null. Comparing first keeps
                // setBounds and m_changed to controls that really moved.
                if (it.key() && it.key()->boundsRect() != target) {
                    it.key()->setBounds(target.left(), target.top(), target.width(), target.height());
                    m_changed = true;
                }
            }
            // Moving controls can restack child widgets; raising keeps the overlay above them.
            m_surface->m_overlay->raise();
            update();
            break;
        }
        case Drag::Resize: {
            if (!m_grab)
                break;
            // Only the grabbed edges move, each snapped, and each is clamped so it cannot cross
            // the opposite edge; width and height never fall below 0. Example: bounds
            // (10,10,40,30) with the left edge dragged by +50 gives left = min(snap(60), 50) = 50,
            // so width 0.
            const QRect o = m_origin.value(m_grab.data());
            int left = o.left();
            int top = o.top();
            int right = o.left() + o.width();
            int bottom = o.top() + o.height();
            if (m_edges & EdgeLeft)
                left = qMin(DesignSurface::snap(left + d.x()), right);
            if (m_edges & EdgeRight)
                right = qMax(DesignSurface::snap(right + d.x()), left);
            if (m_edges & EdgeTop)
                top = qMin(DesignSurface::snap(top + d.y()), bottom);
            if (m_edges & EdgeBottom)
                bottom = qMax(DesignSurface::snap(bottom + d.y()), top);
            const QRect target(left, top, right - left, bottom - top);
            if (m_grab->boundsRect() != target) {
                m_grab->setBounds(target.left(), target.top(), target.width(), target.height());
                m_changed = true;
            }
            update();
            break;
        }
        case Drag::Rubber:
        case Drag::Insert: {
            const QRect old = band();
            m_bandEnd = pos;
            // The union of the old and new bands, grown by 2 pixels, is repainted so the previous
            // dotted line is erased.
            update(old.united(band()).adjusted(-2, -2, 2, 2));
            break;
        }
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        // A forwarded scroll-bar press ends on the release of any button.
        if (m_scrollBar) {
            forwardToScrollBar(event);
            m_scrollBar = nullptr;
            update();
            return;
        }
        if (event->button() != Qt::LeftButton)
            return;
        const Drag drag = m_drag;
        // The drag state is cleared before the branches run, so every exit leaves the overlay
        // idle.
        m_drag = Drag::None;
        const QRect rect = band();
        const bool dragged = rect.width() >= kDesignDragThreshold || rect.height() >= kDesignDragThreshold;
        switch (drag) {
        case Drag::None:
            break;
        case Drag::Move:
        case Drag::Resize:
            // componentsChanged fires once per drag, on release, and only if something actually
            // moved or resized.
            if (m_changed)
                m_surface->changed();
            break;
        case Drag::Rubber: {
            WinControl *container = m_container ? m_container.data() : m_surface->root();
            // A click without dragging selects the container itself.
            if (!dragged) {
                m_surface->select(container);
                break;
            }
            QList<Control *> picked;
            // Only direct children of the container are picked, and only when visible and when
            // their overlay rect meets the band; grandchildren are never band-selected.
            for (Control *child : container->controls()) {
                if (child->widget() && child->widget()->isVisibleTo(parentWidget()) &&
                    m_surface->overlayRect(child).intersects(rect))
                    picked.append(child);
            }
            if (picked.isEmpty())
                m_surface->select(container);
            else
                m_surface->setSelection(picked);
            break;
        }
        case Drag::Insert: {
            WinControl *container = m_container ? m_container.data() : m_surface->root();
            QWidget *client = container->containerWidget();
            // origin is the container's client area in overlay coordinates. Subtracting it turns
            // the band into the container's client coordinates.
            const QPoint origin = (client == parentWidget() ? QPoint() : client->mapTo(parentWidget(), QPoint()))
                                  + container->clientOrigin();
            // A click gives an empty size, so insertControl falls back to the control's own
            // default width and height.
            const QRect target = dragged ? rect.translated(-origin) : QRect(m_press - origin, QSize());
            m_surface->insertControl(m_insertClass, container, target);
            break;
        }
        }
        update();
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton)
            emit m_surface->doubleClicked(m_surface->controlAt(event->position().toPoint()));
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        event->accept();
        Control *hit = m_surface->controlAt(event->pos());
        // A right click on an unselected control selects it first; one on a selected control keeps
        // the multi-selection for the menu.
        if (hit && !m_surface->isSelected(hit))
            m_surface->select(hit);
        emit m_surface->contextMenuRequested(hit, event->globalPos());
    }

    void wheelEvent(QWheelEvent *event) override
    {
        event->accept();
        // The wheel only scrolls the innermost ScrollBox under the pointer; elsewhere it is
        // swallowed.
        for (Control *c = m_surface->controlAt(event->position().toPoint()); c; c = c->parentControl()) {
            auto *box = qobject_cast<ScrollBox *>(c);
            if (!box || !box->scrollArea())
                continue;
            const QPoint delta = event->angleDelta();
            // Horizontal when there is no vertical delta or Alt is held. With Alt, the vertical
            // delta still sets the amount.
            const bool horizontal = delta.y() == 0 || (event->modifiers() & Qt::AltModifier);
            QScrollBar *bar = horizontal ? box->scrollArea()->horizontalScrollBar()
                                         : box->scrollArea()->verticalScrollBar();
            // Example: one 120-unit notch gives 3 steps, so the bar moves 3 single steps. A delta
            // under 40 gives 0 steps.
            const int steps = (horizontal && delta.y() == 0 ? delta.x() : delta.y()) / 40;
            bar->setValue(bar->value() - steps * bar->singleStep());
            update();
            return;
        }
    }

    // Arrows move the selection by one grid step, and Shift+arrows resize it. Escape selects the
    // parent of the primary control. The Ctrl letters run clipboard and select-all commands.
    void keyPressEvent(QKeyEvent *event) override
    {
        event->accept();
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        const int step = DesignSurface::GridStep;
        switch (event->key()) {
        case Qt::Key_Left:
            // moveSelection snaps, so a step lands on the next grid line rather than moving
            // exactly GridStep from an off-grid spot.
            shift ? m_surface->resizeSelection(-step, 0) : m_surface->moveSelection(-step, 0);
            break;
        case Qt::Key_Right:
            shift ? m_surface->resizeSelection(step, 0) : m_surface->moveSelection(step, 0);
            break;
        case Qt::Key_Up:
            shift ? m_surface->resizeSelection(0, -step) : m_surface->moveSelection(0, -step);
            break;
        case Qt::Key_Down:
            shift ? m_surface->resizeSelection(0, step) : m_surface->moveSelection(0, step);
            break;
        case Qt::Key_Delete:
            m_surface->deleteSelection();
            break;
        case Qt::Key_Escape:
            if (Control *first = m_surface->firstSelected(); first && first->parentControl())
                m_surface->select(first->parentControl());
            break;
        case Qt::Key_A:
            if (ctrl)
                m_surface->selectAll();
            break;
        case Qt::Key_C:
            if (ctrl)
                m_surface->copy();
            break;
        case Qt::Key_X:
            if (ctrl)
                m_surface->cut();
            break;
        case Qt::Key_V:
            if (ctrl)
                m_surface->paste();
            break;
        default:
            break;
        }
        // Repaints after every key, since any of them may have changed the selection or the
        // geometry.
        update();
    }

    void keyReleaseEvent(QKeyEvent *event) override { event->accept(); }

private:
    enum class Drag { None, Move, Resize, Rubber, Insert };

    // The overlay covers the bar, so the event is rebuilt in the bar's coordinates and sent
    // straight to it, keeping button and modifiers.
    void forwardToScrollBar(QMouseEvent *event)
    {
        const QPoint at = m_scrollBar->mapFrom(parentWidget(), event->position().toPoint());
        QMouseEvent copy(event->type(), at, event->globalPosition(), event->button(), event->buttons(),
                         event->modifiers());
        QApplication::sendEvent(m_scrollBar, &copy);
        update();
    }

    // The surface that created this overlay; its private state, such as m_insertClass and
    // m_overlay, is read directly.
    DesignSurface *m_surface;
    QBrush m_gridBrush;
    // The kind of drag from the last left press until its release.
    Drag m_drag = Drag::None;
    // Press point in overlay coordinates; the origin of every drag offset.
    QPoint m_press;
    // Current far corner of the band during rubber-band and insert drags.
    QPoint m_bandEnd;
    // Set once a move or resize actually changed some bounds during this drag.
    bool m_changed = false;
    // Edge flags of the handle being dragged in a resize.
    int m_edges = 0;
    // The pressed control. QPointer turns it null if the control is destroyed mid-drag.
    QPointer<Control> m_grab;
    // Container for a band or an insert. If it is destroyed, release falls back to the root.
    QPointer<WinControl> m_container;
    QString m_insertClass;
    QHash<Control *, QRect> m_origin; // bounds at the press
    QPointer<QScrollBar> m_scrollBar; // the scroll bar a press went to, until the release
};

// ---- DesignSurface ----

QString DesignSurface::clipboardFormat()
{
    // Used as the MIME format key, so paste accepts only clipboard data written by copy.
    return QStringLiteral("Extension Library designer components");
}

// Returns prefix plus the smallest number from 1 that no component of the root uses, so freed
// numbers are reused. Example: with Button1 gone and Button2 present, "Button" gives Button1. A
// null root gives prefix plus 1.
QString DesignSurface::defaultComponentName(const Component *root, const QString &prefix)
{
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!root || root->findComponent(name) == nullptr)
            return name;
    }
}

int DesignSurface::snap(int value)
{
    // Rounds to the nearest multiple of GridStep, with halves going up, and works for negatives.
    // For a step of 8: snap(12) = 16, snap(-5) = -8, snap(-4) = 0.
    return int(std::floor(double(value) / GridStep + 0.5)) * GridStep;
}

DesignSurface::DesignSurface(QObject *parent)
    : QObject(parent)
{
    // Registered so these pointer types can travel in QVariant and in queued signal arguments.
    qRegisterMetaType<Control *>();
    qRegisterMetaType<WinControl *>();
}

DesignSurface::~DesignSurface()
{
    // Removes the overlay and takes the root out of designing mode before the surface goes away.
    setActive(false);
}

// Switching roots deactivates the surface and clears the selection (signalling if it was not
// empty) and the locks. It reactivates on the new root only if the surface was active and the new
// root has a widget.
void DesignSurface::setRoot(WinControl *root)
{
    if (root == m_root)
        return;
    const bool wasActive = m_active;
    setActive(false);
    clearSelection();
    m_locks.clear();
    disconnect(m_rootGone);
    m_root = root;
    if (m_root)
        m_rootGone = connect(m_root, &QObject::destroyed, this, [this] {
            // The overlay went with the root's widget.
            m_root = nullptr;
            // Deleting through the QPointer does nothing when the overlay is already gone.
            delete m_overlay.data();
            m_overlay = nullptr;
            m_active = false;
            m_selection.clear();
            m_selectedSet.clear();
            m_locks.clear();
        });
    if (wasActive)
        setActive(true);
}

void DesignSurface::setActive(bool active)
{
    // Activation without a root or a root widget is silently ignored.
    if (active && (!m_root || !m_root->widget()))
        return;
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        // The root enters designing mode before the overlay is created. The overlay is owned by
        // the root's widget and tracked by the QPointer m_overlay.
        m_root->setDesigning(true);
        m_overlay = new DesignOverlay(this, m_root->widget());
        m_overlay->show();
        m_overlay->raise();
        m_overlay->setFocus(Qt::OtherFocusReason);
    } else {
        delete m_overlay.data();
        m_overlay = nullptr;
        if (m_root)
            m_root->setDesigning(false);
        // The selection is cleared only after the overlay is gone, so the clear causes no repaint
        // of a dead overlay.
        clearSelection();
    }
}

QWidget *DesignSurface::overlay() const
{
    return m_overlay;
}

// ---- Selection ----

void DesignSurface::setSelectionQuiet(const QList<Control *> &controls)
{
    // Replaces the selection without a signal, dropping nulls and duplicates and keeping order.
    // Connections made for earlier selections stay, and forget ignores controls it no longer
    // holds.
    m_selection.clear();
    m_selectedSet.clear();
    for (Control *control : controls) {
        if (!control || m_selectedSet.contains(control))
            continue;
        m_selection.append(control);
        m_selectedSet.insert(control);
        // UniqueConnection keeps a control that is selected repeatedly from calling forget more
        // than once.
        connect(control, &QObject::destroyed, this, &DesignSurface::forget, Qt::UniqueConnection);
    }
    if (m_overlay)
        m_overlay->update();
}

void DesignSurface::select(Control *control)
{
    setSelection(control ? QList<Control *>{control} : QList<Control *>{});
}

void DesignSurface::setSelection(const QList<Control *> &controls)
{
    // Compared before deduplication, so a list with duplicates differs from the stored one and
    // still re-selects.
    if (controls == m_selection)
        return;
    setSelectionQuiet(controls);
    emit selectionChanged();
}

void DesignSurface::toggleSelected(Control *control)
{
    if (!control)
        return;
    QList<Control *> next = m_selection;
    // The first occurrence is removed; otherwise the control is appended, so a control toggled on
    // never becomes primary unless it is alone.
    if (!next.removeOne(control))
        next.append(control);
    setSelection(next);
}

void DesignSurface::clearSelection()
{
    setSelection({});
}

void DesignSurface::selectAll()
{
    if (!m_root)
        return;
    QList<Control *> all;
    // Every nested control is selected, but the root itself is not.
    designCollectControls(m_root, all);
    setSelection(all);
}

// Runs from destroyed, when only the QObject part remains, so entries are matched by QObject
// pointer without any cast of the dying object. The loop runs backwards so removal keeps the
// indices valid.
void DesignSurface::forget(QObject *object)
{
    bool selectionChangedNow = false;
    for (int i = int(m_selection.size()) - 1; i >= 0; --i) {
        if (static_cast<QObject *>(m_selection.at(i)) == object) {
            m_selectedSet.remove(m_selection.at(i));
            m_selection.removeAt(i);
            selectionChangedNow = true;
        }
    }
    // Lock entries are removed silently; only a change to the selection emits selectionChanged.
    for (auto it = m_locks.begin(); it != m_locks.end();) {
        if (static_cast<const QObject *>(it.key()) == object)
            it = m_locks.erase(it);
        else
            ++it;
    }
    if (selectionChangedNow) {
        if (m_overlay)
            m_overlay->update();
        emit selectionChanged();
    }
}

// ---- Geometry ----

bool DesignSurface::canMove(const Control *control) const
{
    // The root, parentless controls, NoMove-locked controls, aligned controls and controls placed
    // by their parent never move.
    return control && control != m_root && control->parentControl() && !locks(control).testFlag(NoMove) &&
           control->align() == ControlTypes::alNone && !control->isPlacedByParent();
}

int DesignSurface::resizableEdges(const Control *control) const
{
    if (!control || control == m_root || !control->parentControl() || locks(control).testFlag(NoResize) ||
        control->isPlacedByParent())
        return 0;
    // An aligned control can only resize its inner edge; for example, alTop moves the bottom edge.
    // Any other align value allows no resize.
    switch (control->align()) {
    case ControlTypes::alNone:
        return EdgeLeft | EdgeTop | EdgeRight | EdgeBottom;
    case ControlTypes::alTop:
        return EdgeBottom;
    case ControlTypes::alBottom:
        return EdgeTop;
    case ControlTypes::alLeft:
        return EdgeRight;
    case ControlTypes::alRight:
        return EdgeLeft;
    default:
        return 0;
    }
}

// Returns false when no selected control can move or the snapped offset is zero. A zero dx or dy
// leaves that axis alone even when it is off the grid.
bool DesignSurface::moveSelection(int dx, int dy)
{
    Control *reference = nullptr;
    for (Control *control : m_selection) {
        if (canMove(control)) {
            reference = control;
            break;
        }
    }
    if (!reference)
        return false;
    // The first movable control lands on the grid; the others keep their distances to it.
    const int ddx = dx ? snap(reference->left() + dx) - reference->left() : 0;
    const int ddy = dy ? snap(reference->top() + dy) - reference->top() : 0;
    if (!ddx && !ddy)
        return false;
    for (Control *control : m_selection) {
        if (canMove(control))
            control->setBounds(control->left() + ddx, control->top() + ddy, control->width(), control->height());
    }
    changed();
    return true;
}

// The right or bottom edge is snapped and the left/top stays, whichever edge is allowed; sizes
// never go below 0. Example for a step of 8: left 10, width 30, dw 8 gives snap(48) - 10 = 38.
bool DesignSurface::resizeSelection(int dw, int dh)
{
    bool any = false;
    for (Control *control : m_selection) {
        const int edges = resizableEdges(control);
        const bool horz = dw && (edges & (EdgeLeft | EdgeRight));
        const bool vert = dh && (edges & (EdgeTop | EdgeBottom));
        if (!horz && !vert)
            continue;
        const int w = horz ? qMax(0, snap(control->left() + control->width() + dw) - control->left()) : control->width();
        const int h = vert ? qMax(0, snap(control->top() + control->height() + dh) - control->top()) : control->height();
        if (w == control->width() && h == control->height())
            continue;
        control->setBounds(control->left(), control->top(), w, h);
        any = true;
    }
    // Returns true and signals only if some control's size actually changed.
    if (any)
        changed();
    return any;
}

QRect DesignSurface::overlayRect(const Control *control) const
{
    // Gives an empty rect when the control or the root has no widget. Otherwise the coordinates
    // are relative to the root widget, which the overlay covers exactly.
    if (!control || !control->widget() || !m_root || !m_root->widget())
        return {};
    return designMappedRect(control->widget(), m_root->widget());
}

// Descends from the root. At each level the children are tried from the last in controls() to the
// first, and the first hit wins. The clip shrinks to each container's visible area, so parts
// scrolled away or under frames are not hit. Returns the root when no child is hit, and null
// without a root widget.
Control *DesignSurface::controlAt(const QPoint &pos) const
{
    if (!m_root || !m_root->widget())
        return nullptr;
    QWidget *rootWidget = m_root->widget();
    WinControl *parent = m_root;
    QRect clip = rootWidget->rect();
    Control *found = m_root;
    while (parent) {
        // Where the children are shown: the container widget and its frames up to the parent's own widget.
        for (QWidget *w = parent->containerWidget(); w && w != parent->widget() && w != rootWidget; w = w->parentWidget())
            clip &= designMappedRect(w, rootWidget);
        WinControl *next = nullptr;
        const QList<Control *> &children = parent->controls();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            Control *child = *it;
            QWidget *w = child->widget();
            if (!w || !w->isVisibleTo(rootWidget))
                continue;
            const QRect r = designMappedRect(w, rootWidget) & clip;
            if (!r.contains(pos))
                continue;
            found = child;
            if (auto *win = qobject_cast<WinControl *>(child)) {
                next = win;
                clip = r;
            }
            break;
        }
        // A hit on a non-container child ends the search with that child.
        if (found != parent && !next)
            break;
        // No child was hit at this level, so the current container is the answer.
        if (found == parent)
            break;
        parent = next;
    }
    return found;
}

WinControl *DesignSurface::containerAt(const QPoint &pos) const
{
    Control *c = controlAt(pos);
    // Climbs to the nearest control that accepts children; with none, the root is the container.
    while (c && !c->acceptsControls())
        c = c->parentControl();
    return c ? qobject_cast<WinControl *>(c) : m_root;
}

// ---- Locks ----

void DesignSurface::setLocks(Control *control, Locks value)
{
    if (!control)
        return;
    // An empty lock set removes the entry, so m_locks only holds controls with some lock. The
    // overlay repaints to switch the handle style.
    if (value == Locks())
        m_locks.remove(control);
    else {
        m_locks.insert(control, value);
        connect(control, &QObject::destroyed, this, &DesignSurface::forget, Qt::UniqueConnection);
    }
    if (m_overlay)
        m_overlay->update();
}

void DesignSurface::lockSelection()
{
    for (Control *control : m_selection) {
        // The root is never locked.
        if (control != m_root)
            setLocks(control, NoMove | NoResize | NoDelete);
    }
}

void DesignSurface::unlockSelection()
{
    for (Control *control : m_selection)
        setLocks(control, m_keepDeleteLock ? (locks(control) & NoDelete) : Locks());
}

void DesignSurface::unlockAll()
{
    // The keys are copied first because setLocks edits m_locks during the loop.
    const QList<const Control *> locked = m_locks.keys();
    for (const Control *control : locked)
        setLocks(const_cast<Control *>(control), m_keepDeleteLock ? (locks(control) & NoDelete) : Locks());
}

// ---- Commands ----

void DesignSurface::placeSelection(const std::function<QPoint(const Control *)> &place, const Control *skip)
{
    // place returns the new top-left. The skipped control and unmovable ones are passed over, and
    // changed() fires once if anything moved.
    bool any = false;
    for (Control *control : m_selection) {
        if (control == skip || !canMove(control))
            continue;
        const QPoint to = place(control);
        if (to != control->boundsRect().topLeft()) {
            control->setBounds(to.x(), to.y(), control->width(), control->height());
            any = true;
        }
    }
    if (any)
        changed();
}

void DesignSurface::alignSelection(HorzAlign horz, VertAlign vert)
{
    Control *first = firstSelected();
    if (!first)
        return;
    // The reference bounds are captured before any move.
    const QRect ref = first->boundsRect();
    // Centring in the parent moves the first control too; the other modes align to it.
    const bool inParent = horz == HorzAlign::CenterInParent || vert == VertAlign::CenterInParent;
    placeSelection(
        [&](const Control *control) {
            // canMove is checked before place is called, so the parent is never null here.
            const QRect parent = control->parentControl()->clientRect();
            return QPoint(designAlignedStart(int(horz), control->left(), control->width(), ref.left(), ref.width(),
                                             parent.left(), parent.width()),
                          designAlignedStart(int(vert), control->top(), control->height(), ref.top(), ref.height(),
                                             parent.top(), parent.height()));
        },
        inParent ? nullptr : first);
}

void DesignSurface::alignToGrid()
{
    // Each movable selected control snaps its own top-left to the nearest grid point; sizes stay.
    placeSelection([](const Control *control) { return QPoint(snap(control->left()), snap(control->top())); });
}

void DesignSurface::bringToFront()
{
    bool any = false;
    // The calls go in selection order; the root and parentless controls are skipped.
    for (Control *control : m_selection) {
        if (control != m_root && control->parentControl()) {
            control->bringToFront();
            any = true;
        }
    }
    if (any)
        changed();
}

void DesignSurface::sendToBack()
{
    bool any = false;
    // The calls go in reverse selection order, ending with the primary control.
    for (auto it = m_selection.crbegin(); it != m_selection.crend(); ++it) {
        Control *control = *it;
        if (control != m_root && control->parentControl()) {
            control->sendToBack();
            any = true;
        }
    }
    if (any)
        changed();
}

// Drops the root and every control with a selected ancestor, so copy and delete treat a selected
// container as carrying its children. Order is kept.
QList<Control *> DesignSurface::topLevelSelection() const
{
    QList<Control *> out;
    for (Control *control : m_selection) {
        if (control == m_root)
            continue;
        bool nested = false;
        for (const Control *p = control->parentControl(); p && !nested; p = p->parentControl())
            nested = m_selectedSet.contains(p);
        if (!nested)
            out.append(control);
    }
    return out;
}

bool DesignSurface::canDeleteControl(const Control *control) const
{
    if (!control || control == m_root || locks(control).testFlag(NoDelete))
        return false;
    // A control cannot be deleted if any control below it is locked against deletion, since
    // deleting it would take that control along.
    for (auto it = m_locks.constBegin(); it != m_locks.constEnd(); ++it) {
        if (it.value().testFlag(NoDelete) && designIsAncestor(control, it.key()))
            return false;
    }
    return true;
}

bool DesignSurface::canCopy() const
{
    return m_root && !topLevelSelection().isEmpty();
}

bool DesignSurface::canDelete() const
{
    // m_deleteAllowed switches deletion off entirely; otherwise one deletable selected control is
    // enough.
    if (!m_deleteAllowed || !m_root)
        return false;
    for (Control *control : m_selection) {
        if (canDeleteControl(control))
            return true;
    }
    return false;
}

bool DesignSurface::canCut() const
{
    // Cut copies every top-level selected control but deletes only the deletable ones.
    return canCopy() && canDelete();
}

bool DesignSurface::canPaste() const
{
    if (!m_pasteAllowed || !m_root)
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Only the presence of the format is checked; the text is parsed on paste.
    return data && data->hasFormat(clipboardFormat());
}

QString DesignSurface::selectionText() const
{
    // The whole root is serialised and blocks are picked out by lowercase name, so selected
    // controls with an empty name are not copied.
    const QList<Control *> top = topLevelSelection();
    if (!m_root || top.isEmpty())
        return {};
    QSet<QString> names;
    for (const Control *control : top) {
        if (!control->name().isEmpty())
            names.insert(control->name().toLower());
    }
    const FormObject all = FormTextWriter::toFormObject(*m_root);
    FormObject clip;
    // The picked blocks sit under a block carrying the root's name and class, so the text has the
    // shape of a whole form.
    clip.name = m_root->name();
    clip.className = ClassRegistry::className(*m_root->metaObject());
    designPickObjects(all.children, names, clip.children);
    return FormTextPrinter::print(clip);
}

void DesignSurface::copy()
{
    const QString text = selectionText();
    if (text.isEmpty())
        return;
    auto *data = new QMimeData;
    // The text goes both under the private format and as plain text. The clipboard takes ownership
    // of the QMimeData.
    data->setData(clipboardFormat(), text.toUtf8());
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

void DesignSurface::cut()
{
    if (!canCut())
        return;
    // The copy is made before the deletion, while the controls still exist.
    copy();
    deleteSelection();
}

bool DesignSurface::paste()
{
    if (!canPaste())
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Read back as UTF-8, matching copy.
    return pasteText(QString::fromUtf8(data->data(clipboardFormat())));
}

WinControl *DesignSurface::pasteTarget() const
{
    Control *first = firstSelected();
    if (!first)
        return m_root;
    // A primary control that accepts children receives the paste; otherwise its parent does.
    WinControl *target = first->acceptsControls() ? qobject_cast<WinControl *>(first) : first->parentControl();
    // Blocks are read into a container that the root owns by name (or into the root itself).
    if (!target || (target != m_root && (target->owner() != m_root || target->name().isEmpty())))
        return m_root;
    return target;
}

QString DesignSurface::newName(const QString &className, QHash<QString, int> *hints) const
{
    // A leading T is dropped in either case: "TButton" gives the prefix "Button". A naming
    // callback, when set, decides alone.
    const QString prefix = className.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) ? className.mid(1) : className;
    if (m_naming)
        return m_naming(m_root, prefix);
    if (!hints)
        return defaultComponentName(m_root, prefix);
    // Nothing is freed while a paste names its components, so the numbers below the last one given
    // stay taken and the search goes on from there.
    int &next = (*hints)[prefix.toLower()];
    for (next = qMax(next, 1);; ++next) {
        const QString name = prefix + QString::number(next);
        if (m_root->findComponent(name) == nullptr)
            return name;
    }
}

bool DesignSurface::pasteText(const QString &text, QString *error)
{
    if (!m_root)
        return false;
    // Every failure stores the message (when asked), emits pasteFailed and returns false.
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        emit pasteFailed(message);
        return false;
    };
    FormObject object;
    try {
        object = FormTextParser::parse(text);
    } catch (const Exception &e) {
        return fail(e.message());
    }
    if (object.children.empty())
        return fail(tr("В буфере обмена нет компонентов"));

    // The blocks are read under names no component uses; afterwards each takes its own name, or
    // a new one where that is taken. References among them follow, since they point to components.
    QStringList oldNames;
    designCollectNames(object.children, oldNames);
    QHash<QString, QString> placeholders;
    QList<QPair<QString, QString>> order; // placeholder, original name
    int counter = 0;
    // Each name found anywhere in the text gets a "DesignPaste<n>_" placeholder that no component
    // of the root uses, keyed by its lowercase name. order keeps document order for the final
    // renaming.
    for (const QString &name : oldNames) {
        QString placeholder;
        do
            placeholder = QStringLiteral("DesignPaste%1_").arg(++counter);
        while (m_root->findComponent(placeholder));
        placeholders.insert(name.toLower(), placeholder);
        order.append({placeholder, name});
    }
    designRenameObjects(object.children, placeholders);

    WinControl *target = pasteTarget();
    FormObject wrapper;
    wrapper.name = m_root->name();
    wrapper.className = ClassRegistry::className(*m_root->metaObject());
    // The count is taken before object.children is moved out.
    const std::size_t topCount = object.children.size();
    // Pasting into the root places the blocks directly under the wrapper. Otherwise they are
    // wrapped in an Inherited block named after the target, so the reader puts them into that
    // existing container.
    if (target == m_root) {
        wrapper.children = std::move(object.children);
    } else {
        FormObject into;
        into.kind = FormObject::Inherited;
        into.name = target->name();
        into.className = ClassRegistry::className(*target->metaObject());
        into.children = std::move(object.children);
        wrapper.children.push_back(std::move(into));
    }
    const std::vector<FormObject> &pasted = target == m_root ? wrapper.children : wrapper.children.front().children;
    QStringList topPlaceholders;
    // The placeholder names of the top-level blocks are noted before reading; they identify the
    // new controls afterwards.
    for (std::size_t i = 0; i < topCount; ++i)
        topPlaceholders.append(pasted[i].name);

    try {
        FormTextReader::read(*m_root, wrapper);
    } catch (const Exception &e) {
        return fail(e.message());
    }

    // The pasted top-level controls end up selected.
    QList<Control *> selected;
    for (const QString &placeholder : std::as_const(topPlaceholders)) {
        if (auto *control = qobject_cast<Control *>(m_root->findComponent(placeholder)))
            selected.append(control);
    }
    QHash<QString, int> hints;
    // Renaming runs in document order. A name that is free is kept; a taken one, including one
    // taken by an earlier pasted block, gets a fresh name. Example: pasting Button1 into a form
    // holding Button1 and Button2 yields Button3.
    for (const auto &[placeholder, original] : std::as_const(order)) {
        Component *component = m_root->findComponent(placeholder);
        if (!component)
            continue;
        const QString name = m_root->findComponent(original)
                                 ? newName(ClassRegistry::className(*component->metaObject()), &hints)
                                 : original;
        component->setName(name);
        component->setDesigning(true);
    }
    // The pasted widgets may cover the overlay, so it is raised before the selection is repainted.
    if (m_overlay)
        m_overlay->raise();
    setSelection(selected);
    changed();
    return true;
}

void DesignSurface::deleteSelection()
{
    if (!m_deleteAllowed)
        return;
    // Only top-level selected controls that can be deleted are doomed. QPointer guards against one
    // being destroyed before its turn.
    QList<QPointer<Control>> doomed;
    for (Control *control : topLevelSelection()) {
        if (canDeleteControl(control))
            doomed.append(control);
    }
    if (doomed.isEmpty())
        return;
    QList<Control *> kept;
    for (Control *control : m_selection) {
        bool goes = false;
        for (const QPointer<Control> &d : doomed)
            goes = goes || d == control || designIsAncestor(d, control);
        if (!goes)
            kept.append(control);
    }
    // The selection is updated before deletion, so forget finds nothing to remove and no extra
    // selectionChanged fires.
    setSelection(kept);
    for (const QPointer<Control> &control : doomed)
        delete control.data();
    changed();
}

Control *DesignSurface::insertControl(const QString &className, WinControl *parent, const QRect &rect)
{
    if (!m_root || className.isEmpty())
        return nullptr;
    if (!parent)
        parent = m_root;
    // A receiver of inserting can veto by setting allow to false; nothing is created then.
    bool allow = true;
    emit inserting(className, parent, allow);
    if (!allow)
        return nullptr;
    // The component is created with the root as its second argument. A class that yields no
    // Control is deleted again and null is returned.
    Component *component = ClassRegistry::createComponent(className, m_root);
    auto *control = qobject_cast<Control *>(component);
    if (!control) {
        delete component;
        return nullptr;
    }
    control->setName(newName(className));
    control->setDesigning(true);
    control->setParentControl(parent);
    // A non-positive width or height keeps the control's own size. The position is snapped; the
    // size is not.
    const int width = rect.width() > 0 ? rect.width() : control->width();
    const int height = rect.height() > 0 ? rect.height() : control->height();
    control->setBounds(snap(rect.left()), snap(rect.top()), width, height);
    if (m_overlay)
        m_overlay->raise();
    select(control);
    emit inserted(control);
    changed();
    return control;
}

void DesignSurface::changed()
{
    // Each edit path ends here. The overlay is raised above any restacked widgets and repainted
    // before componentsChanged is emitted.
    if (m_overlay) {
        m_overlay->raise();
        m_overlay->update();
    }
    emit componentsChanged();
}

} // namespace qv
