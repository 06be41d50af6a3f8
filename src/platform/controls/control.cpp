/*
 * Keeps one QWidget in step with a control's published properties. Position changes flow through
 * setBounds or setBoundsFromLayout into applyBounds, which clamps by the constraints, records
 * anchor distances only for hand-set bounds, moves the widget and asks the parent to realign
 * aligned controls. Colour, font, hint and bidi mode can follow the parent while their Parent
 * flags are set: the takeParent methods copy the parent's value, and an explicit setter clears the
 * flag. updateWidgetAppearance turns the current state into palette, font, tooltip, cursor and
 * direction, and is called after each such change.
 */
#include "platform/controls/control.h"

#include "platform/controls/colors.h"
#include "platform/controls/controlwidget.h"
#include "platform/controls/font.h"
#include "platform/controls/sizeconstraints.h"
#include "platform/controls/wincontrol.h"

#include <QCursor>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace qv {

namespace {

// Several identifiers share one Qt shape, such as crHourGlass and crSQLWait both giving the wait
// cursor; crArrow and any number with no case give the arrow. crDefault never reaches here, since
// updateWidgetAppearance unsets the cursor for it.
Qt::CursorShape cursorShapeOf(ControlTypes::TCursor cursor)
{
    switch (cursor) {
    case ControlTypes::crNone:
        return Qt::BlankCursor;
    case ControlTypes::crCross:
        return Qt::CrossCursor;
    case ControlTypes::crIBeam:
        return Qt::IBeamCursor;
    case ControlTypes::crSizeNESW:
        return Qt::SizeBDiagCursor;
    case ControlTypes::crSizeNS:
        return Qt::SizeVerCursor;
    case ControlTypes::crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case ControlTypes::crSizeWE:
        return Qt::SizeHorCursor;
    case ControlTypes::crUpArrow:
        return Qt::UpArrowCursor;
    case ControlTypes::crHourGlass:
    case ControlTypes::crSQLWait:
        return Qt::WaitCursor;
    case ControlTypes::crDrag:
    case ControlTypes::crMultiDrag:
        return Qt::DragCopyCursor;
    case ControlTypes::crNoDrop:
    case ControlTypes::crNo:
        return Qt::ForbiddenCursor;
    case ControlTypes::crHSplit:
        return Qt::SplitHCursor;
    case ControlTypes::crVSplit:
        return Qt::SplitVCursor;
    case ControlTypes::crAppStart:
        return Qt::BusyCursor;
    case ControlTypes::crHelp:
        return Qt::WhatsThisCursor;
    case ControlTypes::crHandPoint:
        return Qt::PointingHandCursor;
    case ControlTypes::crSizeAll:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

Control::Control(Component *owner) : Control(owner, nullptr) {}

// Declaration order creates m_widget before m_constraints and m_font, and init needs all three.
Control::Control(Component *owner, QWidget *widget)
    : Component(owner), m_widget(widget ? widget : new ControlWidget(this)),
      m_constraints(new SizeConstraints(this)), m_font(new Font(this))
{
    // init runs only after the members exist, because it connects to m_font and m_constraints and
    // reads the font colour.
    init();
}

void Control::init()
{
    // The widget starts hidden; updateWidgetVisibility shows it only once the control has a
    // parent.
    m_widget->hide();
    m_widget->setAutoFillBackground(false);
    connect(m_font, &Font::changed, this, &Control::onFontChanged);
    // A change of Constraints re-applies the current bounds through the same clamp, as a hand-set
    // change: the anchor origin is refreshed and an aligned control asks its parent to realign.
    connect(m_constraints, &SizeConstraints::changed, this, [this] { applyBounds(m_bounds, false); });
    updateWidgetAppearance();
}

Control::~Control()
{
    // Only a ControlWidget is detached; a widget of another class given by a subclass is deleted
    // without that step.
    if (auto *w = qobject_cast<ControlWidget *>(m_widget.data()))
        w->detach();
    if (m_parent)
        m_parent->removeControl(this);
    m_parent = nullptr;
    // m_widget is a QPointer, so if the widget was already destroyed, data() is null and the
    // delete does nothing.
    delete m_widget.data();
}

void Control::setParentControl(WinControl *parent)
{
    // Setting the same parent again does nothing, with no realign.
    if (parent == m_parent)
        return;
    // Walks up from the new parent. If the control itself turns up, the move would make a cycle,
    // so it is refused without a message. Example: A holds B, and A.setParentControl(B) meets A on
    // the chain.
    for (WinControl *p = parent; p; p = p->parentControl()) {
        if (p == this)
            return; // a control cannot hold itself
    }
    // Leaves the old parent's list while m_parent still points to it.
    if (m_parent)
        m_parent->removeControl(this);
    m_parent = parent;
    if (m_widget) {
        // The widget becomes a child of the parent's container widget; with no parent it has no
        // parent widget and is hidden.
        m_widget->setParent(parent ? parent->containerWidget() : nullptr);
        if (!parent)
            m_widget->hide();
    }
    if (parent)
        parent->insertControl(this);
    // Each takeParent call copies a value only if its Parent flag is set.
    takeParentFont();
    takeParentColor();
    takeParentShowHint();
    takeParentBiDiMode();
    // Anchor distances start again from the current bounds against the new parent's reference
    // size.
    m_anchorOrigin = m_bounds;
    m_anchorParentSize = parent ? parent->anchorReferenceSize() : QSize();
    updateWidgetGeometry();
    updateWidgetVisibility();
    parentChanged();
    requestParentAlign();
}

Component *Control::parentComponent() const
{
    return m_parent;
}

void Control::setParentComponent(Component *parent)
{
    // qobject_cast gives nullptr for any component that is not a WinControl, which leaves the
    // control without a parent.
    setParentControl(qobject_cast<WinControl *>(parent));
}

// Each single-edge setter passes the other three current values, so it goes through the same
// clamping as setBounds.
void Control::setLeft(int value)
{
    setBounds(value, top(), width(), height());
}

void Control::setTop(int value)
{
    setBounds(left(), value, width(), height());
}

void Control::setWidth(int value)
{
    setBounds(left(), top(), value, height());
}

void Control::setHeight(int value)
{
    setBounds(left(), top(), width(), value);
}

void Control::setBounds(int left, int top, int width, int height)
{
    // Kept within the sizes a widget can have, so that no sum of positions and sizes overflows.
    const int limit = QWIDGETSIZE_MAX;
    // Example: a width of -5 becomes 0, and a left of 20000000 becomes QWIDGETSIZE_MAX, 16777215.
    applyBounds(QRect(qBound(-limit, left, limit), qBound(-limit, top, limit), qBound(0, width, limit),
                      qBound(0, height, limit)),
                false);
}

void Control::setBoundsFromLayout(const QRect &bounds)
{
    // Layout bounds skip the QWIDGETSIZE_MAX clamp; only the constraints apply to them.
    applyBounds(bounds, true);
}

void Control::applyBounds(QRect bounds, bool fromLayout)
{
    // expandedTo(0,0) keeps the size from going negative, whatever the constraints return.
    bounds.setSize(m_constraints->clamp(bounds.size()).expandedTo(QSize(0, 0)));
    const QRect old = m_bounds;
    m_bounds = bounds;
    // Only hand-set bounds refresh the anchor distances. Bounds from the layout leave the origin
    // alone, so repeated parent resizes keep measuring from the same place.
    if (!fromLayout) {
        m_anchorOrigin = bounds;
        m_anchorParentSize = m_parent ? m_parent->anchorReferenceSize() : QSize();
    }
    // The anchor data above is refreshed even when the bounds do not change.
    if (old == bounds)
        return;
    updateWidgetGeometry();
    boundsChanged(old);
    // Changes that came from the layout, and controls with alNone, request no further alignment.
    if (!fromLayout && m_align != ControlTypes::alNone)
        requestParentAlign();
}

void Control::requestParentAlign()
{
    // alCustom is excluded as well as alNone.
    if (m_parent && m_align != ControlTypes::alNone && m_align != ControlTypes::alCustom)
        m_parent->realign();
}

void Control::updateWidgetGeometry()
{
    if (!m_widget)
        return;
    // Bounds are relative to the client area, and the widget lives in the container. Example:
    // origin (2,2) and bounds (10,10,50,20) place the widget at (12,12,50,20).
    const QPoint origin = m_parent ? m_parent->clientOrigin() : QPoint();
    const QRect target = m_bounds.translated(origin);
    if (m_widget->geometry() != target)
        m_widget->setGeometry(target);
}

void Control::widgetResized()
{
    if (!m_widget || m_widget->size() == m_bounds.size())
        return;
    // A widget sitting in the parent's container was sized by the control, so its size is left to
    // the bounds. Only widgets hosted elsewhere feed their size back.
    if (m_parent && m_widget->parentWidget() == m_parent->containerWidget())
        return; // placed by the control itself: the bounds hold
    QRect bounds = m_bounds;
    bounds.setSize(m_widget->size());
    // fromLayout is true, so the anchor origin stays and the parent is not asked to realign.
    applyBounds(bounds, true);
}

void Control::updateWidgetVisibility()
{
    if (!m_widget || !m_parent)
        return;
    // While designing, invisible controls are still shown.
    m_widget->setVisible(m_visible || isDesigning());
}

void Control::updateWidgetAppearance()
{
    if (!m_widget)
        return;
    // Starts from the widget's own palette and replaces three background roles and three text
    // roles.
    QPalette palette = m_widget->palette();
    const QColor background = toQColor(m_color);
    const QColor text = toQColor(m_font->color());
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Button, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    m_widget->setPalette(palette);
    m_widget->setFont(m_font->toQFont());
    // A designed control keeps its widget enabled whatever Enabled says.
    m_widget->setEnabled(m_enabled || isDesigning());
    // A hint of only spaces, such as "   ", gives no tooltip, and neither does design mode.
    const bool hints = m_showHint && !m_hint.trimmed().isEmpty() && !isDesigning();
    m_widget->setToolTip(hints ? m_hint : QString());
    if (m_cursor == ControlTypes::crDefault)
        m_widget->unsetCursor();
    else
        m_widget->setCursor(QCursor(cursorShapeOf(m_cursor)));
    // Only bdLeftToRight gives left-to-right; the other three modes all give right-to-left.
    m_widget->setLayoutDirection(m_biDiMode == ControlTypes::bdLeftToRight ? Qt::LeftToRight : Qt::RightToLeft);
    m_widget->update();
}

void Control::setCursor(ControlTypes::TCursor value)
{
    m_cursor = value;
    updateWidgetAppearance();
}

void Control::setHint(const QString &value)
{
    m_hint = value;
    updateWidgetAppearance();
}

namespace {
// These are the anchors each alignment implies. alNone, alCustom and any other value give
// akLeft|akTop, the same as the default of m_anchors.
ControlTypes::TAnchors anchorsOfAlign(ControlTypes::TAlign align)
{
    using T = ControlTypes;
    switch (align) {
    case T::alTop:
        return T::akLeft | T::akTop | T::akRight;
    case T::alBottom:
        return T::akLeft | T::akRight | T::akBottom;
    case T::alLeft:
        return T::akLeft | T::akTop | T::akBottom;
    case T::alRight:
        return T::akRight | T::akTop | T::akBottom;
    case T::alClient:
        return T::akLeft | T::akTop | T::akRight | T::akBottom;
    default:
        return T::akLeft | T::akTop;
    }
}
} // namespace

void Control::setAlign(ControlTypes::TAlign value)
{
    // Example for the anchor step below: alNone with the default akLeft|akTop, changed to alTop,
    // gets akLeft|akTop|akRight. Anchors that were set by hand to something else are kept.
    if (value == m_align)
        return;
    // Anchors that were the old alignment's become the new one's.
    if (m_anchors == anchorsOfAlign(m_align))
        m_anchors = anchorsOfAlign(value);
    const ControlTypes::TAlign old = m_align;
    m_align = value;
    if (m_parent) {
        // When alignment is dropped, the bounds the layout last gave become the anchor origin.
        if (old != ControlTypes::alNone && value == ControlTypes::alNone) {
            m_anchorOrigin = m_bounds;
            m_anchorParentSize = m_parent->anchorReferenceSize();
        }
        m_parent->realign();
    }
}

void Control::setAlignment(ControlTypes::TAlignment value)
{
    m_alignment = value;
    // Alignment changes no widget property, so only a repaint follows.
    appearanceChanged();
}

void Control::setAnchors(ControlTypes::TAnchors value)
{
    m_anchors = value;
    m_anchorOrigin = m_bounds;
    m_anchorParentSize = m_parent ? m_parent->anchorReferenceSize() : QSize();
}

void Control::setAutoSize(bool value)
{
    m_autoSize = value;
    // adjustAutoSize returns at once when the value is false.
    adjustAutoSize();
}

QSize Control::autoSizeHint() const
{
    // A plain control has no content size. The invalid QSize it returns leaves the bounds as they
    // are.
    return QSize();
}

void Control::adjustAutoSize()
{
    // Skipped while loading; loaded() calls this once loading has finished.
    if (!m_autoSize || isLoading())
        return;
    const QSize hint = autoSizeHint();
    // Goes through setBounds, so the clamps and Constraints apply and the position is kept.
    if (hint.isValid())
        setBounds(left(), top(), hint.width(), hint.height());
}

void Control::setBiDiMode(ControlTypes::TBiDiMode value)
{
    m_biDiMode = value;
    m_parentBiDiMode = false;
    updateWidgetAppearance();
}

void Control::setCaption(const QString &value)
{
    // An unchanged caption skips the repaint and the autosize.
    if (m_caption == value)
        return;
    m_caption = value;
    appearanceChanged();
    adjustAutoSize();
}

void Control::setColor(ControlTypes::TColor value)
{
    // The flag is cleared before the equality check, so setting the same colour still stops it
    // following the parent.
    m_parentColor = false;
    if (m_color == value)
        return;
    m_color = value;
    updateWidgetAppearance();
    appearanceChanged();
}

void Control::setEnabled(bool value)
{
    m_enabled = value;
    updateWidgetAppearance();
}

void Control::onFontChanged()
{
    // Font::changed fires for edits and also for the assign in takeParentFont. The flag tells them
    // apart, so only an edit clears ParentFont.
    if (!m_takingParentFont)
        m_parentFont = false;
    updateWidgetAppearance();
    fontChanged();
    adjustAutoSize();
}

void Control::setParentBiDiMode(bool value)
{
    // Setting the flag true copies the parent's value at once; false keeps the current value.
    m_parentBiDiMode = value;
    takeParentBiDiMode();
}

void Control::setParentColor(bool value)
{
    m_parentColor = value;
    takeParentColor();
}

void Control::setParentFont(bool value)
{
    m_parentFont = value;
    takeParentFont();
}

void Control::setParentShowHint(bool value)
{
    m_parentShowHint = value;
    takeParentShowHint();
}

void Control::setShowHint(bool value)
{
    m_showHint = value;
    m_parentShowHint = false;
    updateWidgetAppearance();
}

void Control::setVisible(bool value)
{
    if (m_visible == value)
        return;
    m_visible = value;
    updateWidgetVisibility();
    // Showing or hiding an aligned control changes the space its siblings share. An unaligned
    // control triggers no realign.
    if (m_parent && m_align != ControlTypes::alNone)
        m_parent->realign();
}

void Control::takeParentFont()
{
    if (!m_parentFont || !m_parent)
        return;
    // The guard stays set around assign so that onFontChanged keeps m_parentFont.
    m_takingParentFont = true;
    m_font->assign(*m_parent->font());
    m_takingParentFont = false;
}

void Control::takeParentColor()
{
    // Nothing happens when the colour already matches the parent's.
    if (!m_parentColor || !m_parent || m_color == m_parent->color())
        return;
    m_color = m_parent->color();
    updateWidgetAppearance();
    appearanceChanged();
}

void Control::takeParentShowHint()
{
    if (!m_parentShowHint || !m_parent)
        return;
    m_showHint = m_parent->showHint();
    updateWidgetAppearance();
}

void Control::takeParentBiDiMode()
{
    if (!m_parentBiDiMode || !m_parent)
        return;
    m_biDiMode = m_parent->biDiMode();
    updateWidgetAppearance();
}

void Control::bringToFront()
{
    if (!m_parent)
        return;
    // Moves to the end of the parent's list and raises the widget. The parent then realigns,
    // because the order among the siblings has changed.
    m_parent->m_controls.removeOne(this);
    m_parent->m_controls.append(this);
    if (m_widget)
        m_widget->raise();
    m_parent->realign();
}

void Control::sendToBack()
{
    if (!m_parent)
        return;
    m_parent->m_controls.removeOne(this);
    m_parent->m_controls.prepend(this);
    if (m_widget)
        m_widget->lower();
    m_parent->realign();
}

bool Control::isPropertyStored(const char *name) const
{
    // Values inherited from the parent are not written. Anchors are written only when they differ
    // from the alignment's own: alTop with akLeft|akTop|akRight is not stored.
    if (qstrcmp(name, "Font") == 0)
        return !m_parentFont;
    if (qstrcmp(name, "Color") == 0)
        return !m_parentColor;
    if (qstrcmp(name, "ShowHint") == 0)
        return !m_parentShowHint;
    if (qstrcmp(name, "BiDiMode") == 0)
        return !m_parentBiDiMode;
    if (qstrcmp(name, "Anchors") == 0)
        return m_anchors != anchorsOfAlign(m_align);
    return Component::isPropertyStored(name);
}

void Control::paint(QPainter &) {}

void Control::mousePressed(QMouseEvent *) {}

void Control::mouseMoved(QMouseEvent *) {}

void Control::mouseReleased(QMouseEvent *) {}

void Control::loaded()
{
    // Component first, so the control is no longer loading when adjustAutoSize runs.
    Component::loaded();
    adjustAutoSize();
}

void Control::designStateChanged()
{
    // Design mode changes visibility, the enabled state and the tooltip, so all three are
    // refreshed.
    updateWidgetVisibility();
    updateWidgetAppearance();
    appearanceChanged();
}

void Control::boundsChanged(const QRect &) {}

void Control::appearanceChanged()
{
    if (m_widget)
        m_widget->update();
}

void Control::fontChanged() {}

void Control::parentChanged() {}

} // namespace qv
