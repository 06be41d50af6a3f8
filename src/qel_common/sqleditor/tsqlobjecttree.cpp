/*
 * Sets up a read-only, drag-only tree with one column, and provides static helpers that read a
 * node's depth and the TSQLFieldInfo stored under FieldInfoRole. mimeData uses Level and DragText
 * to put a node's name, or its field's name, into a plain-text drag. contextMenuEvent makes the
 * clicked node current before it signals where the menu goes.
 */
#include "qel_common/sqleditor/tsqlobjecttree.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMimeData>

const QString TSqlObjectTree::Placeholder = QStringLiteral("?");

TSqlObjectTree::TSqlObjectTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setMouseTracking(true); // hot tracking
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    // Long node texts scroll sideways instead of being cut.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

int TSqlObjectTree::Level(const QTreeWidgetItem *item)
{
    int level = 0;
    // Counts ancestors: a root with no parent gives 0, its child 1 and a grandchild 2. A null item
    // also gives 0.
    for (const QTreeWidgetItem *p = item ? item->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

std::optional<TSQLFieldInfo> TSqlObjectTree::FieldInfo(const QTreeWidgetItem *item)
{
    const QVariant v = item ? item->data(0, FieldInfoRole) : QVariant();
    // An item without data under the role yields an invalid QVariant, which gives nullopt rather
    // than a default-constructed info with Direction -1.
    if (!v.canConvert<TSQLFieldInfo>() || !v.isValid())
        return std::nullopt;
    return v.value<TSQLFieldInfo>();
}

void TSqlObjectTree::SetFieldInfo(QTreeWidgetItem *item, const TSQLFieldInfo &info)
{
    item->setData(0, FieldInfoRole, QVariant::fromValue(info));
}

QString TSqlObjectTree::DragText(const QTreeWidgetItem *item)
{
    if (const auto info = FieldInfo(item))
        return info->Name;
    return item->text(0);
}

QStringList TSqlObjectTree::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData *TSqlObjectTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Only the first selected item counts. Roots (level 0) and the "?" placeholder produce no drag
    // data.
    if (items.isEmpty() || Level(items.first()) == 0 || items.first()->text(0) == Placeholder)
        return nullptr;
    auto *data = new QMimeData;
    data->setText(DragText(items.first()));
    return data;
}

void TSqlObjectTree::contextMenuEvent(QContextMenuEvent *event)
{
    // Over a node the menu acts on it; over empty space on whatever was current.
    if (QTreeWidgetItem *item = itemAt(event->pos()))
        setCurrentItem(item);
    emit menuRequested(event->globalPos());
}
