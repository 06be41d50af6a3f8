#pragma once

#include "qel_common/sqleditor/tsqlfieldinfo.h"

#include <QTreeWidget>

#include <optional>

// The object tree of the SQL editor: roots for tables, views, procedures and functions, the objects
// below them and, below each object, its columns, parameters and triggers. Objects are loaded on
// demand: an object first gets the placeholder child "?" so that it can be expanded. Dragging an object,
// column or parameter carries its name as text (the field's name when the node has one). A right click
// selects the node under the mouse before the menu opens.
class TSqlObjectTree : public QTreeWidget {
    Q_OBJECT

public:
    // The data roles of the nodes.
    enum Role { FieldInfoRole = Qt::UserRole + 1, ObjectKindRole };

    static const QString Placeholder; // "?"

    explicit TSqlObjectTree(QWidget *parent = nullptr);

    // The depth of a node: 0 for a root, 1 for an object, 2 for a column, parameter or trigger.
    static int Level(const QTreeWidgetItem *item);
    static std::optional<TSQLFieldInfo> FieldInfo(const QTreeWidgetItem *item);
    static void SetFieldInfo(QTreeWidgetItem *item, const TSQLFieldInfo &info);
    // The text a drag of the node carries.
    static QString DragText(const QTreeWidgetItem *item);

    // A drag of a root or of the placeholder carries nothing.
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;

signals:
    // The context menu is wanted at the global position (the node under the mouse is current).
    void menuRequested(const QPoint &globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};
