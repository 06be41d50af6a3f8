/*
 * Draws the grid's grouped columns as a staircase of boxes, each half a box lower and further
 * right than the previous one, joined by connector lines and carrying a sort arrow. Box geometry
 * is worked out from the grid's grouped columns and the font on every call, so reload only needs
 * to ask for a new size and repaint. A press remembers the box under the mouse. On release, a
 * point outside the panel ungroups that column, the same box flips its sort order, and anywhere
 * else moves the group to the drop slot.
 */
#include "platform/grid/dbgrid/groupbypanel.h"

#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QCoreApplication>

namespace qv::grid {

namespace {
constexpr int Margin = 6;
constexpr int Step = 10;
} // namespace

GroupByPanel::GroupByPanel(DBGrid *grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("GroupByPanel"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
}

void GroupByPanel::reload()
{
    updateGeometry();
    update();
}

QSize GroupByPanel::sizeHint() const
{
    const int levels = qMax(1, static_cast<int>(m_grid->groupedColumns().size()));
    const int box = fontMetrics().height() + 8;
    // One box plus half a box per extra level; e.g. font height 14 gives box 22, and three levels
    // give 12 + 22 + 2*11 = 56. The width is fixed at 200.
    return QSize(200, Margin * 2 + box + (levels - 1) * (box / 2));
}

QRect GroupByPanel::boxOf(int level) const
{
    const QList<GridColumn *> groups = m_grid->groupedColumns();
    const int box = fontMetrics().height() + 8;
    int x = Margin;
    for (int i = 0; i < groups.size(); ++i) {
        // The extra 28 pixels leave padding and room for the sort mark; the text area keeps 18
        // pixels clear on the right.
        const int w = fontMetrics().horizontalAdvance(groups[i]->caption()) + 28;
        const QRect r(x, Margin + i * (box / 2), w, box);
        if (i == level)
            return r;
        x += w + Step;
    }
    // An empty rect is returned for a level with no box.
    return QRect();
}

int GroupByPanel::dropIndexAt(int x) const
{
    const int count = static_cast<int>(m_grid->groupedColumns().size());
    for (int i = 0; i < count; ++i) {
        // The slot is the first box whose centre lies right of x; past every centre it is count,
        // which appends.
        if (x < boxOf(i).center().x())
            return i;
    }
    return count;
}

void GroupByPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QList<GridColumn *> groups = m_grid->groupedColumns();
    if (groups.isEmpty()) {
        p.setPen(palette().color(QPalette::Light));
        p.drawText(rect().adjusted(Margin, 0, -Margin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QCoreApplication::translate("groupbypanel", "Перетащите сюда заголовок колонки, чтобы сгруппировать по ней"));
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < groups.size(); ++i) {
        const QRect r = boxOf(i);
        if (i > 0) {
            const QRect prev = boxOf(i - 1);
            p.setPen(palette().color(QPalette::Shadow));
            // The connector runs down from under the previous box's left edge to this box's
            // middle, then across to its left side.
            p.drawLine(prev.left() + 8, prev.bottom(), prev.left() + 8, r.center().y());
            p.drawLine(prev.left() + 8, r.center().y(), r.left(), r.center().y());
        }
        p.setPen(palette().color(QPalette::Shadow));
        p.setBrush(palette().color(QPalette::Button));
        p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r.adjusted(6, 0, -18, 0), Qt::AlignLeft | Qt::AlignVCenter, groups[i]->caption());
        const qreal cx = r.right() - 10;
        const qreal cy = r.center().y() + 0.5;
        QPainterPath mark;
        // Descending draws a triangle pointing down; any other order draws one pointing up.
        if (groups[i]->sorted() == SortOrder::Descending) {
            mark.moveTo(cx - 4, cy - 2);
            mark.lineTo(cx + 4, cy - 2);
            mark.lineTo(cx, cy + 3);
        } else {
            mark.moveTo(cx - 4, cy + 2);
            mark.lineTo(cx + 4, cy + 2);
            mark.lineTo(cx, cy - 3);
        }
        mark.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Dark));
        p.drawPath(mark);
    }
}

void GroupByPanel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = -1;
    const int count = static_cast<int>(m_grid->groupedColumns().size());
    for (int i = 0; i < count; ++i) {
        if (boxOf(i).contains(event->position().toPoint()))
            m_pressed = i;
    }
}

void GroupByPanel::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressed;
    m_pressed = -1;
    const QList<GridColumn *> groups = m_grid->groupedColumns();
    if (pressed < 0 || pressed >= groups.size())
        return;
    GridColumn *column = groups[pressed];
    const QPoint pos = event->position().toPoint();
    // Releasing outside the panel ungroups the column (position -1).
    if (!rect().contains(pos)) {
        m_grid->groupByColumn(column, -1);
        return;
    }
    if (boxOf(pressed).contains(pos)) {
        // A click that starts and ends on the same box flips the sort order.
        m_grid->sortByColumn(column, column->sorted() == SortOrder::Descending ? SortOrder::Ascending : SortOrder::Descending, true);
        return;
    }
    const int target = dropIndexAt(pos.x());
    // The slot is counted with the pressed column still in the list, so moving right subtracts
    // one; e.g. dragging A of A, B, C past C's centre gives 3, then position 2.
    m_grid->groupByColumn(column, target > pressed ? target - 1 : target);
}

} // namespace qv::grid
