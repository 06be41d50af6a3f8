/*
 * Paints sort marks and filter buttons over the standard header sections, and turns header mouse
 * input into filter clicks and column drops for the control. A left press on a filter button goes
 * straight to the control and never reaches QHeaderView. Other presses are tracked in m_pressed,
 * and a move more than half a header height above or below the header sets m_outside. The release
 * then replays a release at the press point, so that the section move ends where it began. This
 * runs with m_endingDrag set, and the column and drop point then go to the control.
 */
#include "platform/grid/treelist/gridheader.h"

#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelistcontrol.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qv::grid {

namespace {
// Pixel widths kept at a section's right end: the filter button, and the sort mark to its left.
constexpr int FilterButtonWidth = 14;
constexpr int SortMarkWidth = 12;
} // namespace

GridHeader::GridHeader(TreeListControl *control) : QHeaderView(Qt::Horizontal, control), m_control(control)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextElideMode(Qt::ElideRight);
}

QRect GridHeader::filterButtonRect(int logical) const
{
    const int x = sectionViewportPosition(logical);
    const int w = sectionSize(logical);
    // Inset 2 pixels from the section's right edge and from the header's top and bottom, in
    // viewport coordinates so scrolled sections are hit where they are drawn.
    return QRect(x + w - FilterButtonWidth - 2, 2, FilterButtonWidth, height() - 4);
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Room for the sort mark is added to every column, sorted or not; the filter width is added
    // only while buttons are shown.
    size.rwidth() += SortMarkWidth + (m_control->showsFilterButtons() ? FilterButtonWidth : 0);
    return size;
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The style leaves the painter clipped to nothing after a header section when it had no clip before:
    // the marks drawn over the section need the painter as it was.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    GridColumn *column = m_control->column(logicalIndex);
    if (!column)
        return;
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing);
    // right tracks the free right edge: 4 pixels in from the section, or 3 pixels left of the
    // filter button when it is shown.
    int right = rect.right() - 4;
    if (m_control->showsFilterButtons()) {
        // Same geometry as filterButtonRect, taken from the paint rect.
        const QRect b(rect.right() - FilterButtonWidth - 2, rect.top() + 2, FilterButtonWidth, rect.height() - 4);
        // A column the filter holds a condition on is marked: its button lit, its arrow blue.
        const bool filtered = m_control->columnFiltered(column);
        painter->setPen(palette().color(QPalette::Mid));
        painter->setBrush(filtered ? QColor(205, 222, 255) : palette().color(QPalette::Button));
        painter->drawRect(b.adjusted(0, 0, -1, -1));
        QPainterPath arrow;
        const QPointF c = QRectF(b).center();
        // A downward triangle 7 pixels wide and 4 high around the button's centre.
        arrow.moveTo(c.x() - 3.5, c.y() - 2);
        arrow.lineTo(c.x() + 3.5, c.y() - 2);
        arrow.lineTo(c.x(), c.y() + 2);
        arrow.closeSubpath();
        painter->setPen(Qt::NoPen);
        painter->setBrush(filtered ? QColor(0, 0, 200) : palette().color(QPalette::ButtonText));
        painter->drawPath(arrow);
        right = b.left() - 3;
    }
    if (column->sorted() != SortOrder::None) {
        // The mark is 8 pixels wide and centred 4 pixels left of right; ascending points up,
        // descending points down.
        const qreal cx = right - 4;
        const qreal cy = rect.center().y() + 0.5;
        QPainterPath mark;
        if (column->sorted() == SortOrder::Ascending) {
            mark.moveTo(cx - 4, cy + 2);
            mark.lineTo(cx + 4, cy + 2);
            mark.lineTo(cx, cy - 3);
        } else {
            mark.moveTo(cx - 4, cy - 2);
            mark.lineTo(cx + 4, cy - 2);
            mark.lineTo(cx, cy + 3);
        }
        mark.closeSubpath();
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::Dark));
        painter->drawPath(mark);
    }
    painter->restore();
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int logical = logicalIndexAt(pos);
    if (event->button() == Qt::LeftButton && logical >= 0 && m_control->showsFilterButtons() &&
        filterButtonRect(logical).contains(pos)) {
        if (GridColumn *column = m_control->column(logical))
            m_control->filterButtonClicked(column, mapToGlobal(filterButtonRect(logical).bottomLeft()));
        return;
    }
    // Only a left press arms drop tracking; other buttons store -1.
    m_pressed = event->button() == Qt::LeftButton ? logical : -1;
    m_pressPos = pos;
    m_outside = false;
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed >= 0) {
        const QPoint pos = event->position().toPoint();
        // With a 24-pixel header, the pointer counts as outside above -12 or below 36.
        m_outside = pos.y() < -height() / 2 || pos.y() > height() * 3 / 2;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // Stored for every release, including one that ends an outside drag.
    m_clickModifiers = event->modifiers();
    const int pressed = m_pressed;
    m_pressed = -1;
    if (pressed >= 0 && m_outside) {
        m_outside = false;
        // Ends the header's own move where it began, then offers the column to the control.
        QMouseEvent back(QEvent::MouseButtonRelease, m_pressPos, mapToGlobal(m_pressPos), Qt::LeftButton,
                         Qt::NoButton, event->modifiers());
        // endingDrag() reports true only during this replayed release.
        m_endingDrag = true;
        QHeaderView::mouseReleaseEvent(&back);
        m_endingDrag = false;
        if (GridColumn *column = m_control->column(pressed))
            m_control->headerDropped(column, event->globalPosition().toPoint());
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

} // namespace qv::grid
