/*
 * Keeps a checkable, drag-reorderable list in step with a control's columns. The constructor wires
 * the list's itemChanged and its model's rowsMoved to the handlers, then reload fills one entry
 * per column in header order, each entry carrying its column. Ticking an entry shows or hides that
 * column. Dropping an entry re-places the visible columns in list order inside one
 * beginUpdate/endUpdate pair. m_loading keeps the handlers from reacting to reload's own edits.
 */
#include "platform/grid/treelist/columncustomizebox.h"

#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelistcontrol.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <QCoreApplication>

namespace qv::grid {

ColumnCustomizeBox::ColumnCustomizeBox(TreeListControl *control)
    : QDialog(control, Qt::Tool), m_control(control), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("ColumnCustomizeBox"));
    setWindowTitle(QCoreApplication::translate("columncustomizebox", "Настройка колонок"));
    // The box deletes itself on close, so a pointer to it must not be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(new QLabel(QCoreApplication::translate("columncustomizebox", "Отметьте колонки, которые нужно показывать;\nпорядок меняется перетаскиванием."), this));
    layout->addWidget(m_list);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    connect(m_list, &QListWidget::itemChanged, this, &ColumnCustomizeBox::itemChanged);
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, &ColumnCustomizeBox::rowsMoved);
    resize(220, 300);
    reload();
}

void ColumnCustomizeBox::reload()
{
    m_loading = true;
    m_list->clear();
    QList<GridColumn *> ordered = m_control->columns();
    const QHeaderView *header = m_control->view()->header();
    // Sorted by visual header position, so the list matches what the user sees; stable, so ties
    // keep list order.
    std::stable_sort(ordered.begin(), ordered.end(), [header](GridColumn *a, GridColumn *b) {
        return header->visualIndex(a->index()) < header->visualIndex(b->index());
    });
    for (GridColumn *c : ordered) {
        auto *item = new QListWidgetItem(c->caption(), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(c->visible() ? Qt::Checked : Qt::Unchecked);
        // Stored as a QObject so both handlers can recover the column with qobject_cast.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject *>(c)));
    }
    m_loading = false;
}

void ColumnCustomizeBox::itemChanged(QListWidgetItem *item)
{
    if (m_loading)
        return;
    if (auto *c = qobject_cast<GridColumn *>(item->data(Qt::UserRole).value<QObject *>()))
        c->setVisible(item->checkState() == Qt::Checked);
}

void ColumnCustomizeBox::rowsMoved()
{
    if (m_loading)
        return;
    m_control->beginUpdate();
    // Hidden columns take no position. For entries A (hidden), B, C, B moves to 0 and C to 1.
    int visible = 0;
    for (int i = 0; i < m_list->count(); ++i) {
        auto *c = qobject_cast<GridColumn *>(m_list->item(i)->data(Qt::UserRole).value<QObject *>());
        if (c && c->visible())
            m_control->moveColumn(c, visible++);
    }
    m_control->endUpdate();
}

} // namespace qv::grid
