/*
 * Builds the view of a grid or tree list on QTreeView and leaves most decisions to its
 * TreeListControl: the control paints group and group-footer rows, names the visible columns,
 * moves through cells and is asked before editing starts. The view reserves viewport margins for
 * the header, an indicator bar on the left and a footer bar below, and places those widgets in
 * updateGeometries. Data rows get preview text and grid lines painted after the base row. Keys go
 * to Tab handling, the control, the incremental search and "*" before falling back to QTreeView,
 * and closing an editor with Tab moves on through the control.
 */
#include "platform/grid/treelist/treelistview.h"

#include "platform/grid/treelist/controlmodel.h"
#include "platform/grid/treelist/footerbar.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelistcontrol.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace qv::grid {

namespace {
// Width in pixels of the indicator bar, reserved as the left viewport margin while it is shown.
constexpr int IndicatorWidth = 12;

// A row with no Kind role (an invalid QVariant) counts as a plain data row.
NodeKind kindOf(const QModelIndex &index)
{
    const QVariant v = index.data(Role::Kind);
    return v.isValid() ? static_cast<NodeKind>(v.toInt()) : NodeKind::Data;
}
} // namespace

// The indicator left of the rows: an arrow at the focused record, a star at the new record, a bar while
// the record is edited.
class TreeListView::IndicatorBar : public QWidget {
public:
    explicit IndicatorBar(TreeListView *view) : QWidget(view), m_view(view)
    {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(width() - 1, 0, width() - 1, height());
        const QModelIndex current = m_view->currentIndex();
        if (!current.isValid())
            return;
        QRect r = m_view->visualRect(current);
        // A current cell in a zero-width column gives no usable rect, so the row is placed by the
        // first visible column instead.
        if (r.width() == 0) {
            if (GridColumn *first = m_view->control()->visibleColumn(0))
                r = m_view->visualRect(current.siblingAtColumn(first->index()));
        }
        // Nothing is drawn when the current row lies outside the bar's height.
        if (!r.isValid() || r.bottom() < 0 || r.top() > height())
            return;
        const int rowHeight = m_view->baseRowHeight();
        // The mark is centred on the base row height rather than the whole row, so a row with
        // preview text keeps it at its first line.
        const int cy = r.top() + rowHeight / 2;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::ButtonText));
        const QVariant editing = current.siblingAtColumn(0).data(Role::RowState);
        // RowState 2 or the new-item row draws a star, RowState 1 draws a bar, and anything else
        // draws the arrow.
        if (editing.toInt() == 2 || kindOf(current) == NodeKind::NewItem) {
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(QRect(0, r.top(), width() - 1, rowHeight), Qt::AlignCenter, QStringLiteral("*"));
        } else if (editing.toInt() == 1) {
            p.drawRect(QRectF(width() / 2.0 - 2, cy - 4, 3, 8));
        } else {
            QPainterPath arrow;
            arrow.moveTo(3, cy - 4);
            arrow.lineTo(8, cy);
            arrow.lineTo(3, cy + 4);
            arrow.closeSubpath();
            p.drawPath(arrow);
        }
    }

private:
    TreeListView *m_view;
};

TreeListView::TreeListView(TreeListControl *control)
    : QTreeView(control), m_control(control), m_footer(new FooterBar(control, this)), m_indicator(new IndicatorBar(this))
{
    // The footer and indicator stay hidden until setFooterShown or setIndicatorShown turns them
    // on.
    m_footer->hide();
    m_indicator->hide();
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setIndentation(16);
    setAlternatingRowColors(false);
    setSortingEnabled(false);
    setExpandsOnDoubleClick(true);
    setItemsExpandable(true);
}

TreeListView::~TreeListView() = default;

int TreeListView::baseRowHeight() const
{
    // Font height plus 4 pixels of padding, e.g. a 16-pixel font gives 20.
    return fontMetrics().height() + 4;
}

int TreeListView::previewHeight(const QModelIndex &index) const
{
    // Only data rows get a preview, and only when the Preview option is on and the control can
    // show one.
    if (!m_control->testOption(TreeListOption::Preview) || !m_control->canShowPreview() || kindOf(index) != NodeKind::Data)
        return 0;
    const QFontMetrics fm(font());
    const int lines = m_control->previewLines();
    // A fixed line count wins: 2 lines at a 15-pixel line spacing give 2 * 15 + 4 = 34.
    if (lines > 0)
        return lines * fm.lineSpacing() + 4;
    const QString text = m_control->previewText(index);
    // An empty text still reserves one line.
    if (text.isEmpty())
        return fm.lineSpacing() + 4;
    // Otherwise the text is wrapped at the viewport width less two indentations, at least 50
    // pixels; the 100000-pixel height lets the measured rect take the full wrapped height.
    const int width = qMax(50, viewport()->width() - indentation() * 2);
    return fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height() + 4;
}

void TreeListView::doItemsLayout()
{
    // The view asks each of the rows it lays out for its flags (whether it can have children): with a
    // million records the model answers that once.
    auto *controlModel = qobject_cast<ControlModel *>(model());
    // The flag is set only for the duration of the base layout.
    if (controlModel)
        controlModel->setLayingOut(true);
    QTreeView::doItemsLayout();
    if (controlModel)
        controlModel->setLayingOut(false);
}

void TreeListView::setIndicatorShown(bool on)
{
    m_indicatorShown = on;
    m_indicator->setVisible(on);
    // Recomputing the geometries resizes the viewport margins so the bar gets or gives back its
    // width.
    updateGeometries();
}

void TreeListView::setFooterShown(bool on)
{
    m_footerShown = on;
    m_footer->setVisible(on);
    updateGeometries();
}

void TreeListView::updateFooter()
{
    m_footer->update();
}

void TreeListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const NodeKind kind = kindOf(index);
    // Group and group-footer rows are painted entirely by the control and get no preview or grid
    // lines.
    if (kind == NodeKind::Group || kind == NodeKind::GroupFooter) {
        m_control->paintSpecialRow(painter, option.rect, index);
        return;
    }
    QTreeView::drawRow(painter, option, index);
    // previewHeight is 0 for rows without a preview, which skips the text block.
    const int ph = previewHeight(index);
    if (ph > 0) {
        const QString text = m_control->previewText(index);
        // The preview starts under the text of the tree column (past the indentation of the node).
        int left = indentation() * 2;
        if (GridColumn *first = m_control->visibleColumn(0)) {
            const QRect cellRect = visualRect(index.siblingAtColumn(first->index()));
            // A top-level row in a list without root decoration gets one indentation more, so its
            // preview still starts inside the first visible column.
            left = cellRect.x() + (index.parent().isValid() || rootIsDecorated() ? 0 : indentation());
        }
        int right = 0;
        // The right edge is the furthest end of any visible column in viewport coordinates, so the
        // preview spans all of them.
        for (GridColumn *c : m_control->visibleColumns())
            right = qMax(right, header()->sectionViewportPosition(c->index()) + header()->sectionSize(c->index()));
        // The preview fills the bottom ph pixels of the row, 2 pixels shorter and 4 pixels short
        // of the right edge.
        const QRect r(left, option.rect.bottom() - ph + 1, qMax(0, right - left - 4), ph - 2);
        painter->save();
        painter->setPen(QColor(0, 0, 160));
        painter->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        painter->restore();
    }
    if (m_control->showGrid())
        drawGridLines(painter, option.rect);
}

void TreeListView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // Records inside groups sit on the groups' background, as the group rows above them.
    if (kindOf(index) == NodeKind::Data && index.parent().isValid() && kindOf(index.parent()) == NodeKind::Group) {
        painter->fillRect(rect, palette().color(QPalette::Button));
        return;
    }
    QTreeView::drawBranches(painter, rect, index);
}

void TreeListView::drawGridLines(QPainter *painter, const QRect &rowRect) const
{
    painter->save();
    painter->setPen(palette().color(QPalette::Midlight).darker(115));
    int right = 0;
    for (GridColumn *c : m_control->visibleColumns()) {
        // Each visible column gets a vertical line one pixel inside its right edge; the bottom
        // line then runs to the rightmost of these.
        const int x = header()->sectionViewportPosition(c->index()) + header()->sectionSize(c->index()) - 1;
        right = qMax(right, x);
        painter->drawLine(x, rowRect.top(), x, rowRect.bottom());
    }
    painter->drawLine(0, rowRect.bottom(), right, rowRect.bottom());
    painter->restore();
}

void TreeListView::keyPressEvent(QKeyEvent *event)
{
    // Tab goes through the cells while there is a cell to go to; past the last one the focus leaves.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        m_control->testOption(TreeListOption::TabThrough)) {
        // Backtab, or Tab with Shift, moves backward.
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        // An ignored event passes on to the parent, which is how focus leaves the list past the
        // last cell or while an editor is open.
        if (state() != EditingState && m_control->moveThroughCells(forward))
            event->accept();
        else
            event->ignore();
        return;
    }
    if (state() != EditingState) {
        // Outside editing the control gets the first pick of every key.
        if (m_control->handleKey(event))
            return;
        if (m_control->testOption(TreeListOption::AutoSearch)) {
            // The keypad modifier is dropped so that Ctrl+Down on the keypad compares equal to
            // Qt::ControlModifier.
            const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
            // Backspace shortens the text and searches again from the focused node, which can
            // match itself; nothing is searched once the text is empty.
            if (event->key() == Qt::Key_Backspace && !m_searchText.isEmpty()) {
                m_searchText.chop(1);
                if (!m_searchText.isEmpty())
                    incrementalSearch(m_searchText, true, true);
                return;
            }
            // Ctrl+Down or Ctrl+Up looks for the next or previous match past the focused node and
            // beeps when there is none.
            if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && mods == Qt::ControlModifier &&
                !m_searchText.isEmpty()) {
                if (!incrementalSearch(m_searchText, event->key() == Qt::Key_Down, false))
                    QApplication::beep();
                return;
            }
            if (event->key() == Qt::Key_Escape && !m_searchText.isEmpty()) {
                m_searchText.clear();
                return;
            }
            const QString text = event->text();
            // A printable character without Ctrl or Alt extends the text only when it still
            // matches: with "ab" typed and no text starting "abx", typing x beeps and keeps "ab".
            if (!text.isEmpty() && text.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
                const QString wanted = m_searchText + text;
                if (incrementalSearch(wanted, true, true))
                    m_searchText = wanted;
                else
                    QApplication::beep();
                return;
            }
        }
        // "*" expands the whole subtree through the control, which may bound it (QTreeView's own would
        // expand whatever its nodes announce, without end when they announce a cycle).
        if (event->key() == Qt::Key_Asterisk && itemsExpandable()) {
            const QModelIndex current = currentIndex();
            if (current.isValid()) {
                m_control->expandSubtree(current.siblingAtColumn(0));
                event->accept();
                return;
            }
        }
    }
    // Keys not handled above, and every key while an editor is open, go to QTreeView.
    QTreeView::keyPressEvent(event);
}

bool TreeListView::incrementalSearch(const QString &text, bool forward, bool includeCurrent)
{
    GridColumn *focused = m_control->focusedColumn();
    if (!focused || text.isEmpty())
        return false;
    QModelIndex current = m_control->focusedNode();
    if (!current.isValid()) {
        // Without a focused node the search starts at the first top node and tests it too.
        current = m_control->topNode(0);
        includeCurrent = true;
    }
    // A row-select list shows no focused cell: the typed text is looked for in the focused column first,
    // then in the other visible columns in their order.
    QList<GridColumn *> columns{focused};
    if (m_control->testOption(TreeListOption::RowSelect)) {
        for (GridColumn *c : m_control->visibleColumns())
            if (c != focused)
                columns.append(c);
    }
    const auto matches = [&](const QModelIndex &node, GridColumn *column) {
        return m_control->nodeKind(node) == NodeKind::Data &&
               m_control->cellText(node, column).startsWith(text, Qt::CaseInsensitive);
    };
    for (GridColumn *column : std::as_const(columns)) {
        QModelIndex found;
        // With includeCurrent the starting node is tested itself; otherwise the search starts at
        // its neighbour in the search direction.
        QModelIndex node =
            includeCurrent ? current : (forward ? m_control->nextNode(current) : m_control->prevNode(current));
        // The walk stops at the first match or when nextNode or prevNode gives an invalid index at
        // the end of the list.
        for (; node.isValid() && !found.isValid();
             node = forward ? m_control->nextNode(node) : m_control->prevNode(node))
            if (matches(node, column))
                found = node;
        // Typing goes on from the top of the list to the row it started from.
        if (!found.isValid() && includeCurrent && forward) {
            // The wrap stops before the starting node, which the first walk already tested:
            // starting at row 5 with the only match at row 2, the first walk tests 5 onward and
            // this one tests rows 0 to 4.
            for (node = m_control->topNode(0); node.isValid() && node != current && !found.isValid();
                 node = m_control->nextNode(node))
                if (matches(node, column))
                    found = node;
        }
        if (found.isValid()) {
            // m_searching keeps currentChanged from clearing the search text while the search
            // moves the focus.
            m_searching = true;
            // The column is changed before the node, so the focus lands on the cell that matched.
            if (column != focused)
                m_control->setFocusedColumn(column);
            m_control->setFocusedNode(found);
            m_searching = false;
            return true;
        }
    }
    return false;
}

bool TreeListView::openEditor()
{
    const QModelIndex index = currentIndex();
    // Nothing opens when the current cell is invalid or not editable.
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEditable))
        return false;
    return edit(index, AllEditTriggers, nullptr);
}

void TreeListView::postEditor()
{
    // The guard stops a second post while the first is still writing its value.
    if (state() != EditingState || m_postingEditor)
        return;
    QWidget *editor = indexWidget(currentIndex());
    if (editor == nullptr)
        return;
    // Writing the value moves the data set, which may ask again while the editor is still open.
    m_postingEditor = true;
    // The flag is reset on every way out of the method, returns and exceptions included.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_postingEditor};
    commitData(editor);
    // NoHint closes the editor without moving to another cell.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TreeListView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab in a cell's editor goes on as Tab in the list: to the next cell of the row, or to the next row,
    // through the control. The view's own move walks the nodes as they are shown, which writing the value
    // may just have rebuilt: it lost the row and went to another.
    const bool tab = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    if (!tab || !m_control->testOption(TreeListOption::TabThrough)) {
        QTreeView::closeEditor(editor, hint);
        return;
    }
    // The editor is closed without a hint so QTreeView does not move by itself; the control makes
    // the move instead.
    QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // With no further cell, editing ends at the cell just left.
    if (!m_control->moveThroughCells(hint == QAbstractItemDelegate::EditNextItem))
        return;
    const QModelIndex next = currentIndex();
    if (next.isValid() && (next.flags() & Qt::ItemIsEditable))
        edit(next, AllEditTriggers, nullptr);
}

bool TreeListView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // AllEditTriggers always opens; any other trigger opens only when it is among the view's edit
    // triggers.
    const bool opens = trigger == AllEditTriggers || (trigger != NoEditTriggers && (editTriggers() & trigger));
    // OnEditing is asked only when an editor would really open on an editable cell and none is
    // open yet.
    if (m_control->OnEditing && opens && index.isValid() && (index.flags() & Qt::ItemIsEditable) && state() != EditingState) {
        bool allow = true;
        // The handler gets the row's column-0 index and can veto the editor by setting allow to
        // false.
        m_control->OnEditing(m_control, index.siblingAtColumn(0), allow);
        if (!allow)
            return false;
    }
    return QTreeView::edit(index, trigger, event);
}

void TreeListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handling runs first, so a double click expands or collapses before the signal is
    // sent with the row's column-0 index.
    QTreeView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        emit m_control->nodeDoubleClicked(index.siblingAtColumn(0));
}

void TreeListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    // Moving to another row drops the typed text unless the search made the move; moving between
    // columns of one row keeps it.
    if (!m_searching && current.row() != previous.row())
        m_searchText.clear();
    m_indicator->update();
    m_control->currentNodeChanged(current, previous);
}

void TreeListView::updateGeometries()
{
    // Guards against reentry from the geometry changes made below.
    if (m_inGeometry)
        return;
    m_inGeometry = true;
    QTreeView::updateGeometries();
    const int headerHeight = header()->isHidden() ? 0 : header()->height();
    const int left = m_indicatorShown ? IndicatorWidth : 0;
    const int bottom = m_footerShown ? m_footer->sizeHint().height() : 0;
    // E.g. with the indicator shown, a 24-pixel header and a 22-pixel footer, the margins are (12,
    // 24, 0, 22).
    setViewportMargins(left, headerHeight, 0, bottom);
    const QRect vg = viewport()->geometry();
    if (!header()->isHidden())
        header()->setGeometry(vg.left(), vg.top() - headerHeight, vg.width(), headerHeight);
    if (m_footerShown)
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), bottom);
    if (m_indicatorShown)
        m_indicator->setGeometry(vg.left() - left, vg.top(), left, vg.height());
    m_inGeometry = false;
}

void TreeListView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // A horizontal scroll moves the columns the footer lines up with; a vertical scroll moves the
    // rows the indicator marks.
    if (dx != 0)
        m_footer->update();
    if (dy != 0)
        m_indicator->update();
}

void TreeListView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // The indicator is repainted with every paint of the view, so its mark follows the current
    // row.
    if (m_indicatorShown)
        m_indicator->update();
}

} // namespace qv::grid
