// Hot tracking of the cell under the mouse and the hint shown there.

#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/gridtypes.h"
#include "platform/grid/treelist/treelistcontrol.h"

#include <QAbstractItemModel>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QTreeView>

namespace qv::grid {

// Follows the mouse over the view's viewport for its control.
class HotTrackMouseFilter : public QObject {
public:
    // Parented to the control, so it is deleted with the control if tracking is still on.
    explicit HotTrackMouseFilter(TreeListControl *control) : QObject(control), m_control(control) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
            // Positions are viewport coordinates, because the filter is installed on the view's
            // viewport.
            m_control->trackHotCell(static_cast<QMouseEvent *>(event)->position().toPoint());
            break;
        case QEvent::Leave:
            // (-1, -1) stands for no cell: trackHotCell treats any negative x as no index.
            m_control->trackHotCell(QPoint(-1, -1));
            break;
        case QEvent::ToolTip:
            // The hint comes from the hot-track handler only, never from the cells' own tool tips.
            return true;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TreeListControl *m_control;
};

void TreeListControl::setHotTrack(bool on)
{
    // Returning on an equal value keeps a second filter from being installed.
    if (m_hotTrack == on)
        return;
    m_hotTrack = on;
    view()->setMouseTracking(on);
    if (on) {
        m_hotTrackFilter = new HotTrackMouseFilter(this);
        view()->viewport()->installEventFilter(m_hotTrackFilter);
    } else {
        // Deleting the filter also takes it off the viewport.
        delete m_hotTrackFilter;
        m_hotTrackFilter = nullptr;
        trackHotCell(QPoint(-1, -1));
    }
}

QModelIndex TreeListControl::hotNode() const
{
    return m_hotNode;
}

GridColumn *TreeListControl::hotColumn() const
{
    return m_hotColumn.data();
}

bool TreeListControl::isHotCell(const QModelIndex &cell) const
{
    if (!m_hotTrack || !m_hotNode.isValid() || !m_hotColumn || !cell.isValid())
        return false;
    // The cell must share the hot node's row and parent and map to the same column object.
    return cell.row() == m_hotNode.row() && cell.parent() == m_hotNode.parent() &&
           column(cell.column()) == m_hotColumn.data();
}

void TreeListControl::trackHotCell(const QPoint &viewportPos)
{
    if (!m_hotTrack)
        return;
    QModelIndex cell = view() && viewportPos.x() >= 0 ? view()->indexAt(viewportPos) : QModelIndex();
    // Only data rows can be hot, and the node is kept as column 0 of its row.
    if (cell.isValid() && nodeKind(cell.sibling(cell.row(), 0)) != NodeKind::Data)
        cell = QModelIndex();
    const QModelIndex node = cell.isValid() ? cell.sibling(cell.row(), 0) : QModelIndex();
    GridColumn *col = cell.isValid() ? column(cell.column()) : nullptr;
    // An unchanged cell causes no repaint and no OnHotTrackNode call.
    if (QModelIndex(m_hotNode) == node && m_hotColumn.data() == col)
        return;
    const QModelIndex previous = m_hotNode;
    GridColumn *previousColumn = m_hotColumn.data();
    m_hotNode = node;
    m_hotColumn = col;
    if (view()) {
        // The old cell is repainted at its column's current index, so its underline goes, and the
        // new cell is repainted to show its own.
        if (previous.isValid() && previousColumn)
            view()->update(previous.sibling(previous.row(), previousColumn->index()));
        if (cell.isValid())
            view()->update(cell);
    }
    // Called with an invalid node and a null column when the mouse leaves the data cells.
    if (OnHotTrackNode)
        OnHotTrackNode(this, node, col);
}

void TreeListControl::setCellHint(const QString &text)
{
    m_cellHint = text;
    // An empty text hides any hint; otherwise the hint shows at the cursor over the viewport.
    if (text.isEmpty())
        QToolTip::hideText();
    else if (view())
        QToolTip::showText(QCursor::pos(), text, view()->viewport());
}

} // namespace qv::grid
