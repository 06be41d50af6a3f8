/*
 * Paints the footer summaries under a control's rows. For each visible column it uses the header
 * section's viewport position and width, so the cells follow scrolling and resizing. Each cell is
 * framed and holds the control's footer text, elided to fit and aligned like the column.
 */
#include "platform/grid/treelist/footerbar.h"

#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelistcontrol.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTreeView>

namespace qv::grid {

FooterBar::FooterBar(TreeListControl *control, QWidget *parent) : QWidget(parent), m_control(control)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

QSize FooterBar::sizeHint() const
{
    // Height is one text line plus 8 pixels, which leaves room for the 2-pixel inset of each cell;
    // the width is only a hint.
    return QSize(100, fontMetrics().height() + 8);
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QHeaderView *header = m_control->view()->header();
    const QColor line = palette().color(QPalette::Mid);
    for (GridColumn *c : m_control->visibleColumns()) {
        const int logical = c->index();
        const int x = header->sectionViewportPosition(logical);
        const int w = header->sectionSize(logical);
        // Sections wholly off either side are skipped. Columns with empty footer text get no cell
        // at all.
        if (x + w < 0 || x > width())
            continue;
        const QString text = m_control->footerText(c);
        if (text.isEmpty())
            continue;
        const QRect cell(x + 1, 2, w - 2, height() - 4);
        p.fillRect(cell, palette().color(QPalette::Base));
        p.setPen(line);
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Text));
        const QRect textRect = cell.adjusted(3, 0, -3, 0);
        p.drawText(textRect, int(c->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                   fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    }
    p.setPen(line);
    p.drawLine(0, 0, width(), 0);
}

} // namespace qv::grid
