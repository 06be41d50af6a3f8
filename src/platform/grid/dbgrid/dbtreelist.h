#pragma once

#include "platform/grid/dbgrid/dbtreelistcontrol.h"

#include <QPoint>
#include <QVariant>

#include <functional>

namespace qv::grid {

class DBTreeListModel;
class GroupTree;

// The data tree list: the records of a data set arranged as a tree by a key field and a parent field
// (KeyField, ParentField); the children of a record are the records whose parent field holds its key.
// The node image can come from a field of the record (ImageIndexField, SelectedImageIndexField for the
// focused node). Footer summaries cover every record.
class DBTreeList : public DBTreeListControl {
    Q_OBJECT
    Q_PROPERTY(QString ParentField READ parentField WRITE setParentField)
    Q_PROPERTY(QString ImageIndexField READ imageIndexField WRITE setImageIndexField)
    Q_PROPERTY(QString SelectedImageIndexField READ selectedImageIndexField WRITE setSelectedImageIndexField)

public:
    explicit DBTreeList(QWidget *parent = nullptr);
    ~DBTreeList() override;

    void setKeyField(const QString &name) override;
    const QString &parentField() const { return m_parentField; }
    void setParentField(const QString &name);
    const QString &imageIndexField() const { return m_imageIndexField; }
    void setImageIndexField(const QString &name);
    const QString &selectedImageIndexField() const { return m_selectedImageIndexField; }
    void setSelectedImageIndexField(const QString &name);

    DBTreeListModel *treeModel() const { return m_model; }
    QModelIndex nodeOfDisplayRow(int displayRow) const override;
    int recordPosition(const QModelIndex &node) const override;
    int recordCount() const override;
    QString footerText(const GridColumn *column) const override;
    QVariant footerValue(const GridColumn *column) const;
    // The image of a record's node (-1 for none).
    int imageIndexOf(int displayRow, bool selected) const;
    // Computes the footer summaries of the columns over the rows.
    void computeFooterSummaries(GroupTree &tree) const;

    // Node drag and drop: a node dropped onto another becomes its child, one dropped on empty space a
    // top node (parent field RootParentValue). The drop writes the parent field and posts the record.
    // It is refused onto the node itself or below it, and when OnNodeDropping refuses it.
    bool nodeDragging() const { return m_nodeDragging; }
    void setNodeDragging(bool on);
    const QVariant &rootParentValue() const { return m_rootParent; }
    void setRootParentValue(const QVariant &value) { m_rootParent = value; }
    // Moves the record with that key under newParent as a drop does; false when refused or not found.
    bool moveNode(const QVariant &key, const QVariant &newParent);
    // True when candidate is the key itself or a record below it.
    bool isSameOrBelow(const QVariant &key, const QVariant &candidate) const;
    std::function<void(DBTreeList *tree, const QVariant &key, const QVariant &newParent, bool &allow)> OnNodeDropping;

protected:
    void recomputeSummaries() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DBTreeListModel *m_model;
    QString m_parentField;
    QString m_imageIndexField;
    QString m_selectedImageIndexField;
    bool m_nodeDragging = false;
    QVariant m_rootParent;
    QPoint m_dragStart;
    QVariant m_dragKey;
};

} // namespace qv::grid
