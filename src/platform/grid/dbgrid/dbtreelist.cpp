/*
 * Drives the data tree list. DBTreeListModel builds the nodes from the data set's key and parent
 * fields, and this class maps display rows and nodes through that model, keeps the footer
 * summaries in the model's summaries tree and reads each record's image index from named fields.
 * With node dragging on, an event filter on the view's viewport drags a record's key and drops it
 * onto another record, which rewrites the dragged record's parent field. Drops that would put a
 * node under itself or one of its descendants are refused.
 */
#include "platform/grid/dbgrid/dbtreelist.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbtreelistmodel.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelistview.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>

namespace qv::grid {

using data::DataSet;
using data::Field;

DBTreeList::DBTreeList(QWidget *parent) : DBTreeListControl(parent)
{
    m_model = new DBTreeListModel(this);
    setModel(m_model);
    treeView()->setRootIsDecorated(true);
}

DBTreeList::~DBTreeList() = default;

void DBTreeList::setKeyField(const QString &name)
{
    // Changing the key or parent field reshapes the tree, so the rows are rebuilt; the image
    // fields only need a repaint.
    DBTreeListControl::setKeyField(name);
    rebuildRows();
}

void DBTreeList::setParentField(const QString &name)
{
    m_parentField = name;
    rebuildRows();
}

void DBTreeList::setImageIndexField(const QString &name)
{
    m_imageIndexField = name;
    treeView()->viewport()->update();
}

void DBTreeList::setSelectedImageIndexField(const QString &name)
{
    m_selectedImageIndexField = name;
    treeView()->viewport()->update();
}

int DBTreeList::imageIndexOf(int displayRow, bool selected) const
{
    if (!dataActive())
        return -1;
    // Selected nodes use the selected image field when it is set, otherwise the normal one.
    const QString &name = selected && !m_selectedImageIndexField.isEmpty() ? m_selectedImageIndexField : m_imageIndexField;
    const Field *f = name.isEmpty() ? nullptr : dataSet()->findField(name);
    if (!f)
        return -1;
    const QVariant v = dataSet()->withDisplayRow(displayRow, [f] { return f->value(); });
    // A null or empty value gives -1, otherwise the value as an integer.
    return isNullOrEmpty(v) ? -1 : v.toInt();
}

QModelIndex DBTreeList::nodeOfDisplayRow(int displayRow) const
{
    return m_model->nodeOfRow(displayRow);
}

int DBTreeList::recordPosition(const QModelIndex &node) const
{
    return m_model->treePosition(m_model->rowOf(node));
}

int DBTreeList::recordCount() const
{
    return m_model->recordCount();
}

void DBTreeList::computeFooterSummaries(GroupTree &tree) const
{
    const DataSet *ds = dataActive() ? dataSet() : nullptr;
    if (!ds)
        return;
    std::vector<GroupTree::SummarySpec> footer;
    for (GridColumn *c : columns()) {
        GroupTree::SummarySpec summary;
        if (showFooter() && c->summaryFooterType() != SummaryKind::None) {
            summary.field = c->summaryFooterField().isEmpty() ? c->field() : ds->findField(c->summaryFooterField());
            summary.kind = summary.field ? c->summaryFooterType() : SummaryKind::None;
        }
        footer.push_back(summary);
    }
    // Only footer specs, one per column in column order, and no group specs.
    tree.computeSummaries(ds, footer, {});
}

void DBTreeList::recomputeSummaries()
{
    computeFooterSummaries(m_model->summaries());
    refreshFooter();
}

QVariant DBTreeList::footerValue(const GridColumn *column) const
{
    if (!column || column->summaryFooterType() == SummaryKind::None)
        return QVariant();
    return m_model->summaries().footerValue(column->index());
}

QString DBTreeList::footerText(const GridColumn *column) const
{
    if (!column)
        return QString();
    return summaryText(column, column->summaryFooterType(), footerValue(column), column->summaryFooterFormat());
}

namespace {

const char *const TreeNodeDragMime = "application/x-quorvane-tree-node";

} // namespace

void DBTreeList::setNodeDragging(bool on)
{
    if (m_nodeDragging == on)
        return;
    // The viewport filter is what implements dragging, and the viewport accepts drops only while
    // the filter is installed.
    m_nodeDragging = on;
    QWidget *viewport = treeView()->viewport();
    if (on)
        viewport->installEventFilter(this);
    else
        viewport->removeEventFilter(this);
    viewport->setAcceptDrops(on);
}

bool DBTreeList::isSameOrBelow(const QVariant &key, const QVariant &candidate) const
{
    const DataSet *ds = dataActive() ? dataSet() : nullptr;
    // A null or empty candidate stands for the top, which is never below anything.
    if (!ds || m_parentField.isEmpty() || qv::isNullOrEmpty(candidate))
        return false;
    const Field *keyField = ds->findField(this->keyField());
    const Field *parentField = ds->findField(m_parentField);
    if (!keyField || !parentField)
        return false;
    // Maps each record's key text to its parent value, then climbs from the candidate through the
    // parents and is true once the climb reaches key. The guard allows one step more than there
    // are records, so parent values that form a cycle end in false. With A parent of B parent of
    // C, isSameOrBelow(A, C) climbs C, B, A and returns true.
    QHash<QString, QVariant> parents;
    for (int row = 0; row < ds->displayRowCount(); ++row) {
        ds->withDisplayRow(row, [&] { parents.insert(keyField->value().toString(), parentField->value()); });
    }
    const QString wanted = key.toString();
    QVariant id = candidate;
    for (int guard = 0; !qv::isNullOrEmpty(id) && guard <= parents.size(); ++guard) {
        if (id.toString() == wanted)
            return true;
        id = parents.value(id.toString());
    }
    return false;
}

bool DBTreeList::moveNode(const QVariant &key, const QVariant &newParent)
{
    DataSet *ds = dataActive() ? dataSet() : nullptr;
    // Refused without a parent field, with an empty key, or when the new parent is the node itself
    // or lies under it.
    if (!ds || m_parentField.isEmpty() || qv::isNullOrEmpty(key) || isSameOrBelow(key, newParent))
        return false;
    bool allow = true;
    // The OnNodeDropping handler can veto the move by clearing allow.
    if (OnNodeDropping)
        OnNodeDropping(this, key, newParent, allow);
    // locate has to find the dragged key before the parent field is edited and posted; the grid's
    // focus then follows the data set.
    if (!allow || !ds->locate(keyField(), key))
        return false;
    ds->edit();
    ds->fieldByName(m_parentField)->setValue(newParent);
    ds->post();
    syncFocusFromDataSet();
    return true;
}

bool DBTreeList::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *viewport = treeView()->viewport();
    // Other watched objects, and the viewport while dragging is off, get the base class's
    // handling.
    if (!m_nodeDragging || watched != viewport)
        return DBTreeListControl::eventFilter(watched, event);
    // The key of the record under a point, or the top nodes' parent value on empty space.
    auto keyAt = [this](const QPoint &pos) -> QVariant {
        const int row = displayRowOf(treeView()->indexAt(pos));
        const Field *f = dataActive() ? dataSet()->findField(keyField()) : nullptr;
        // A missing key field also gives the root parent value, so the drop makes the node a top
        // node.
        if (row < 0 || !f)
            return m_rootParent;
        return dataSet()->withDisplayRow(row, [f] { return f->value(); });
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        m_dragStart = me->position().toPoint();
        // A drag can start only from a left press on a node; any other press clears the key.
        m_dragKey = me->button() == Qt::LeftButton && treeView()->indexAt(m_dragStart).isValid() ? keyAt(m_dragStart)
                                                                                                 : QVariant();
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // The drag starts once the left button has moved the start-drag distance, and never while
        // a cell is being edited.
        if (!qv::isNullOrEmpty(m_dragKey) && (me->buttons() & Qt::LeftButton) && !isEditing() &&
            (me->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            // The key travels as UTF-8 text under a private MIME type. It is cleared before exec,
            // so one press cannot start a second drag, and the move event is consumed.
            auto *mime = new QMimeData;
            mime->setData(QString::fromLatin1(TreeNodeDragMime), m_dragKey.toString().toUtf8());
            auto *drag = new QDrag(viewport);
            drag->setMimeData(mime);
            m_dragKey = QVariant();
            drag->exec(Qt::MoveAction);
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *de = static_cast<QDropEvent *>(event);
        const QByteArray data = de->mimeData()->data(QString::fromLatin1(TreeNodeDragMime));
        // Only drags from this viewport that carry a key are accepted, and only over a target that
        // is neither the node nor one of its descendants. Keys are compared as text, since the
        // MIME data holds text.
        const bool ours = !data.isEmpty() && de->source() == viewport;
        if (ours && !isSameOrBelow(QString::fromUtf8(data), keyAt(de->position().toPoint())))
            de->acceptProposedAction();
        else
            de->ignore();
        // Drag events are consumed whatever the outcome, so the view's own drag handling never
        // sees them.
        return true;
    }
    case QEvent::Drop: {
        auto *de = static_cast<QDropEvent *>(event);
        const QByteArray data = de->mimeData()->data(QString::fromLatin1(TreeNodeDragMime));
        if (!data.isEmpty() && de->source() == viewport) {
            const QVariant target = keyAt(de->position().toPoint());
            // A refused write is shown as the control shows errors of its data, and the record is put back.
            try {
                moveNode(QString::fromUtf8(data), target);
            } catch (const qv::Exception &e) {
                if (dataActive() && dataSet()->state() != data::DataSetState::Browse)
                    dataSet()->cancel();
                showError(e.message());
            }
            // The drop is accepted whether or not moveNode made the move.
            de->acceptProposedAction();
        }
        return true;
    }
    default:
        break;
    }
    // Presses and moves that start no drag fall through to the base class's filter.
    return DBTreeListControl::eventFilter(watched, event);
}

} // namespace qv::grid
