/*
 * Connects a tree-list control to a data set. A private data link turns the data set's events into
 * column binding, row rebuilds, row refreshes and focus moves. The control turns focus changes,
 * key presses and cell edits back into data-set moves, edits, posts and cancels. The m_syncing
 * flag marks a move the control started itself, so the scroll event it causes does not push the
 * focus back. m_destroying silences the data handlers once destruction has begun. Column changes
 * arrive as flags in applyPending, which binds fields, pushes the column sort into the data set
 * and rebuilds either the rows or only the summaries.
 */
#include "platform/grid/dbgrid/dbtreelistcontrol.h"

#include <QApplication>

#include "platform/grid/treelist/picturecolumn.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/displayformat.h"
#include "platform/grid/treelist/valuecompare.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/treelist/controlmodel.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/editors/numberformat.h"
#include "platform/grid/treelist/gridheader.h"
#include "platform/grid/treelist/treelistview.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include <cmath>

namespace qv::grid {

using data::DataSet;
using data::DataSetState;
using data::DataSource;
using data::DisplayFormat;
using data::Field;

// Forwards each data-link notification to one handler of the control; activation and layout
// changes both take the full rebinding path of dataActiveChanged.
class DBTreeListControl::Link : public data::DataLink {
public:
    explicit Link(DBTreeListControl *control) : m_control(control) {}

protected:
    void activeChanged() override { m_control->dataActiveChanged(); }
    void layoutChanged() override { m_control->dataActiveChanged(); }
    void dataSetChanged() override { m_control->dataRowsChanged(); }
    void editingChanged() override { m_control->dataStateChanged(); }
    void recordChanged(Field *) override { m_control->dataRecordChanged(); }
    void dataSetScrolled(int) override { m_control->dataScrolled(); }
    // Posts the open cell editor when the data set asks its controls to return to browse mode,
    // except while the control is being destroyed.
    void checkBrowseMode() override
    {
        if (!m_control->m_destroying)
            m_control->postEditor();
    }

private:
    DBTreeListControl *m_control;
};

DBTreeListControl::DBTreeListControl(QWidget *parent) : TreeListControl(parent), m_link(std::make_unique<Link>(this))
{
    // Focus changes are watched application-wide, because the focus can leave through any child
    // widget of the control.
    connect(qApp, &QApplication::focusChanged, this, &DBTreeListControl::focusMoved);
}

void DBTreeListControl::focusMoved(QWidget *old, QWidget *now)
{
    // Acts only with CancelOnExit set, an open data set and a known previous widget that is this
    // control or lies inside it.
    if (!testOption(TreeListOption::CancelOnExit) || !old || !dataActive() || m_destroying)
        return;
    if (old != this && !isAncestorOf(old))
        return;
    // A null new widget still counts as leaving; only a move that stays inside the control is
    // ignored.
    if (now && (now == this || isAncestorOf(now)))
        return;
    DataSet *ds = dataSet();
    // Only a record being inserted and still unchanged is dropped; a modified insert or an Edit
    // state is left for the user to post or cancel.
    if (ds->state() != DataSetState::Insert || ds->modified())
        return;
    try {
        ds->cancel();
    } catch (const qv::Exception &e) {
        showError(e.message());
    }
}

DBTreeListControl::~DBTreeListControl()
{
    // Letting go of the source tells no subclass anything any more: they are gone already.
    m_destroying = true;
    // The base class deletes the view, which moves the focus: no focus change may reach this part any more.
    disconnect(qApp, &QApplication::focusChanged, this, &DBTreeListControl::focusMoved);
    // m_destroying is already true here, so the activeChanged this detach may raise is ignored by
    // dataActiveChanged.
    m_link->setDataSource(nullptr);
}

DataSource *DBTreeListControl::dataSource() const
{
    return m_link->dataSource();
}

void DBTreeListControl::setDataSource(DataSource *source)
{
    m_link->setDataSource(source);
    // Runs the rebinding path even when the new data set is closed or missing, so that every
    // column ends up unbound.
    dataActiveChanged();
}

DataSet *DBTreeListControl::dataSet() const
{
    return m_link->dataSet();
}

bool DBTreeListControl::dataActive() const
{
    return m_link->active();
}

void DBTreeListControl::setKeyField(const QString &name)
{
    m_keyField = name;
}

void DBTreeListControl::setPreviewFieldName(const QString &name)
{
    m_previewFieldName = name;
    // The preview text shown under nodes depends on this field, so the view options are applied
    // again.
    applyViewOptions();
}

Field *DBTreeListControl::previewField() const
{
    // An empty name or a missing data set gives nullptr; the data set does not have to be open.
    if (m_previewFieldName.isEmpty() || !dataSet())
        return nullptr;
    return dataSet()->findField(m_previewFieldName);
}

void DBTreeListControl::createDefaultColumns()
{
    // beginUpdate and endUpdate bracket the replacement so that the column changes are applied
    // together.
    beginUpdate();
    clearColumns();
    if (dataSet()) {
        for (Field *f : dataSet()->fields()) {
            GridColumn *c = createColumn(f->fieldName());
            c->setVisible(f->visible());
            // For example, a display width of 10 characters with an average character width of 7
            // gives 10*7+10 = 80 pixels, clamped to 40..400; fields without a display width keep
            // the column's default width.
            if (f->displayWidth() > 0)
                c->setWidth(qBound(40, f->displayWidth() * fontMetrics().averageCharWidth() + 10, 400));
        }
    }
    endUpdate();
}

void DBTreeListControl::bindColumns()
{
    // With a closed data set every column is unbound (nullptr), as is a column with an empty field
    // name or a name the data set does not have.
    DataSet *ds = dataActive() ? dataSet() : nullptr;
    for (GridColumn *c : columns())
        c->bindField(ds && !c->fieldName().isEmpty() ? ds->findField(c->fieldName()) : nullptr);
}

void DBTreeListControl::columnsReset()
{
    // Fields are bound before the rebuild because the model reads cells through the columns'
    // fields.
    bindColumns();
    rebuildRows();
}

void DBTreeListControl::rebuildRows()
{
    // Without a model the rebuild is skipped, but the hook, the focus, the footer and the state
    // signal still run.
    if (ControlModel *m = controlModel())
        m->rebuild();
    // The subclass hook runs before the focus returns, so nodeOfDisplayRow already sees the new
    // rows.
    rowsRebuilt();
    syncFocusFromDataSet();
    refreshFooter();
    emit stateChanged();
}

bool DBTreeListControl::applyDataSetSort()
{
    DataSet *ds = dataActive() ? dataSet() : nullptr;
    if (!ds)
        return false;
    QStringList parts;
    // Grouped columns come first, then the sorted columns that are not grouped; e.g. grouped by
    // Region and sorted by Name descending gives "[Region] ASC, [Name] DESC".
    QList<GridColumn *> keys = groupedColumns();
    for (GridColumn *c : sortedColumns()) {
        if (c->groupIndex() < 0)
            keys.append(c);
    }
    for (GridColumn *c : keys) {
        const Field *f = c->field();
        // Only fields of kind Data with a column in the data set take part; other columns add
        // nothing to the sort text.
        if (f && f->fieldKind() == data::FieldKind::Data && f->column() >= 0)
            parts << QStringLiteral("[%1] %2").arg(f->fieldName(), c->sorted() == SortOrder::Descending ? QStringLiteral("DESC")
                                                                                                       : QStringLiteral("ASC"));
    }
    const QString text = parts.join(QStringLiteral(", "));
    // When the control has never sorted the data set and has nothing to sort by, the data set's
    // own sort is left alone.
    if (text.isEmpty() && m_appliedSort.isEmpty())
        return false;
    // Equal text means the order is unchanged and no change event will come; false makes the
    // caller rebuild the rows itself.
    if (ds->sort() == text) {
        m_appliedSort = text;
        return false;
    }
    // A silent abort keeps the previous sort without a message; any other failure is shown, and
    // both return false, so the caller rebuilds.
    try {
        ds->setSort(text);
        m_appliedSort = text;
        return true;
    } catch (const data::SilentAbort &) {
    } catch (const qv::Exception &e) {
        showError(e.message());
    }
    return false;
}

void DBTreeListControl::applyPending(int what)
{
    // These flags concern data; the remaining ones are left to the base class.
    const int data = ColumnBinding | ColumnSort | ColumnGroup | ColumnSummary;
    if (what & data) {
        if (what & ColumnBinding)
            bindColumns();
        bool rebuilt = false;
        if (what & (ColumnBinding | ColumnSort | ColumnGroup))
            rebuilt = applyDataSetSort();
        // Without a re-sort, binding, sort or group changes rebuild the rows here; a change to
        // summaries alone only recomputes them.
        if (!rebuilt && (what & (ColumnBinding | ColumnSort | ColumnGroup)))
            rebuildRows();
        else if (!rebuilt)
            recomputeSummaries();
        header()->viewport()->update();
        // The data flags are consumed here and replaced by ColumnLayout before the rest goes to
        // the base class.
        what = (what & ~data) | ColumnLayout;
    }
    TreeListControl::applyPending(what);
}

QString DBTreeListControl::previewText(const QModelIndex &node) const
{
    const Field *f = previewField();
    const int row = displayRowOf(node);
    if (!f || row < 0 || !dataActive())
        return QString();
    // withDisplayRow reads the field as of that row, so the preview needs no move of the current
    // record.
    return dataSet()->withDisplayRow(row, [f] { return f->displayText(); });
}

int DBTreeListControl::displayRowOf(const QModelIndex &node) const
{
    // The display row is stored on column 0 of a record node; other nodes have none and give -1.
    const QVariant v = node.siblingAtColumn(0).data(Role::DisplayRow);
    return v.isValid() ? v.toInt() : -1;
}

// ---- data events --------------------------------------------------------------------------------------

void DBTreeListControl::dataActiveChanged()
{
    if (m_destroying)
        return;
    // Columns are made from the fields only when there are none or the control made them itself;
    // columns set up by hand are kept and merely rebound.
    if (dataActive() && (columns().isEmpty() || m_defaultColumns)) {
        // Columns of our own making follow the fields of each opening; the same fields keep them (with
        // their widths, order, sorting and grouping), as a re-read of the data set does.
        QStringList fields;
        for (const Field *f : dataSet()->fields())
            fields << f->fieldName().toLower();
        QStringList shown;
        for (const GridColumn *c : columns())
            shown << c->fieldName().toLower();
        // The lower-cased field names are compared in order, so a change of case alone keeps the
        // columns, while a new order or field recreates them.
        if (fields != shown)
            createDefaultColumns();
        m_defaultColumns = true;
    }
    beginUpdate();
    // Every data and appearance flag is requested inside one update, so applyPending handles them
    // in a single pass.
    requestApply(ColumnBinding | ColumnSort | ColumnGroup | ColumnSummary | ColumnAppearance);
    endUpdate();
    applyViewOptions();
}

void DBTreeListControl::dataRowsChanged()
{
    if (m_destroying)
        return;
    rebuildRows();
}

void DBTreeListControl::dataRecordChanged()
{
    if (m_destroying)
        return;
    // With no open data set, row -1 gives an invalid node and nothing is refreshed.
    const QModelIndex node = nodeOfDisplayRow(dataActive() ? dataSet()->displayRow() : -1);
    // Refreshes the whole row, from column 0 to the last column; qMax keeps the range valid when
    // there are no columns.
    if (node.isValid() && model())
        emit model()->dataChanged(node, node.siblingAtColumn(qMax(0, columnCount() - 1)));
}

void DBTreeListControl::dataStateChanged()
{
    if (m_destroying)
        return;
    // A state change alters the current row's RowState mark, so that row is refreshed and the
    // viewport repainted.
    dataRecordChanged();
    treeView()->viewport()->update();
    emit stateChanged();
}

void DBTreeListControl::dataScrolled()
{
    if (m_destroying)
        return;
    // A scroll caused by the control's own gotoDisplayRow is not echoed back into the focus.
    if (!m_syncing)
        syncFocusFromDataSet();
    emit stateChanged();
}

void DBTreeListControl::syncFocusFromDataSet()
{
    if (!dataActive() || m_syncing)
        return;
    const QModelIndex node = nodeOfDisplayRow(dataSet()->displayRow());
    if (!node.isValid() || node == focusedNode())
        return;
    // m_syncing stops currentNodeChanged from moving the data set again while the focus follows
    // it.
    m_syncing = true;
    setFocusedNode(node);
    m_syncing = false;
}

void DBTreeListControl::currentNodeChanged(const QModelIndex &current, const QModelIndex &previous)
{
    TreeListControl::currentNodeChanged(current, previous);
    // The base class handles the node change first; only then is the data set moved.
    if (m_syncing || !dataActive() || !current.isValid())
        return;
    const int row = displayRowOf(current);
    DataSet *ds = dataSet();
    // Nodes that are not records (-1) and the row the data set is already on need no move.
    if (row < 0 || row == ds->displayRow())
        return;
    m_syncing = true;
    try {
        ds->gotoDisplayRow(row);
    } catch (const data::SilentAbort &) {
        // The move was refused (a question answered "Отмена"): the row the data set stays on is the only
        // one marked, also once the click that asked for the move has gone on to mark its own row.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // When this runs, syncFocusFromDataSet has already put the focus back on the data
                // set's row, so that row ends up selected alone.
                const QModelIndex node = focusedNode();
                if (node.isValid() && treeView()->selectionModel())
                    treeView()->selectionModel()->select(node, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
            },
            Qt::QueuedConnection);
    } catch (const qv::Exception &e) {
        // The flag is cleared first so that syncFocusFromDataSet can bring the focus back to the
        // row the data set stayed on.
        m_syncing = false;
        syncFocusFromDataSet();
        showError(e.message());
        return;
    }
    m_syncing = false;
    // After a successful move the focus is set to whatever row the data set is on; when that is
    // the clicked row nothing changes.
    syncFocusFromDataSet();
}

bool DBTreeListControl::handleKey(QKeyEvent *event)
{
    // Only keys without modifiers are handled here; every other key, and Esc or Enter when they do
    // nothing here, go to the base class.
    if (dataActive() && event->modifiers() == Qt::NoModifier) {
        DataSet *ds = dataSet();
        const bool editing = ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
        try {
            // Esc cancels only while editing or inserting; in browse mode it falls through to the
            // base class.
            if (event->key() == Qt::Key_Escape && editing) {
                ds->cancel();
                return true;
            }
            if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
                if (editing) {
                    ds->post();
                    return true;
                }
                // Enter posts while editing; in browse mode it opens the editor only when both
                // EnterShowEditor and Editing are set, and returns whether it opened.
                if (testOption(TreeListOption::EnterShowEditor) && testOption(TreeListOption::Editing))
                    return treeView()->openEditor();
            }
        } catch (const data::SilentAbort &) {
            // A refused post or cancel still consumes the key, so the base class does not act on
            // it as well.
            return true;
        } catch (const qv::Exception &e) {
            showError(e.message());
            return true;
        }
    }
    return TreeListControl::handleKey(event);
}

QString DBTreeListControl::summaryText(const GridColumn *column, SummaryKind kind, const QVariant &value, const QString &format) const
{
    // No summary kind, or a null or empty value, gives empty text.
    if (kind == SummaryKind::None || isNullOrEmpty(value))
        return QString();
    if (kind == SummaryKind::Count)
        return QString::number(value.toLongLong());
    const Field *f = column ? column->field() : nullptr;
    if (isNumberVariant(value)) {
        const double d = value.toDouble();
        // Formats are tried in order: the given format, the column's, then the field's (not for
        // lookup columns). After that, integer fields are rounded (e.g. a Sum of 3.0 shows "3")
        // and anything else uses the default Float text.
        if (!format.isEmpty())
            return formatNumber(format, d);
        if (column && !column->displayFormat().isEmpty())
            return formatNumber(column->displayFormat(), d);
        if (f && !f->displayFormat().isEmpty() && !column->isLookup())
            return formatNumber(f->displayFormat(), d);
        // Averages are never rounded; the 9e15 bound stays below 2^53, where a double still holds
        // every integer exactly.
        if (kind != SummaryKind::Average && f && data::isIntegerType(f->dataType()) && std::abs(d) < 9e15)
            return QString::number(static_cast<qint64>(std::llround(d)));
        return DisplayFormat::defaultText(value, data::FieldType::Float);
    }
    // Values that are not numbers, such as dates from Min or Max, are formatted by the column.
    return column ? column->formatValue(value) : value.toString();
}

// ---- cells --------------------------------------------------------------------------------------------

QVariant DBTreeListControl::recordData(int displayRow, const GridColumn *column, int role) const
{
    // Rows outside the data set's displayed rows, or a closed data set, give no data.
    if (!dataActive() || displayRow < 0 || displayRow >= dataSet()->displayRowCount())
        return QVariant();
    DataSet *ds = dataSet();
    switch (role) {
    case Role::Kind:
        return static_cast<int>(NodeKind::Data);
    case Role::DisplayRow:
        return displayRow;
    case Role::RowState:
        // RowState is 1 for Edit and 2 for Insert, only on the current record; every other row
        // gives 0.
        if (displayRow != ds->displayRow())
            return 0;
        return ds->state() == DataSetState::Edit ? 1 : (ds->state() == DataSetState::Insert ? 2 : 0);
    case Role::Preview:
        return previewText(nodeOfDisplayRow(displayRow));
    default:
        break;
    }
    const Field *f = column ? column->field() : nullptr;
    if (!f)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // Check and picture columns paint their own content, so they give no text.
        if (column->kind() == GridColumn::Kind::Check || qobject_cast<const PictureColumn *>(column))
            return QVariant();
        return ds->withDisplayRow(displayRow, [column, f] {
            if (column->kind() == GridColumn::Kind::Image)
                return column->showDescription() ? column->imageDescriptionOf(f->value()) : QString();
            // A column display format takes precedence over the field's own display text.
            return column->displayFormat().isEmpty() ? f->displayText() : column->formatValue(f->value());
        });
    case Qt::EditRole:
        // The edit role gives the field's text form, which setRecordData parses back through
        // setText.
        return ds->withDisplayRow(displayRow, [f] { return f->text(); });
    case Role::Value:
        return ds->withDisplayRow(displayRow, [f] { return f->value(); });
    case Qt::TextAlignmentRole:
        return QVariant(column->alignment() | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        if (column->kind() != GridColumn::Kind::Check)
            return QVariant();
        return static_cast<int>(ds->withDisplayRow(displayRow, [column, f] { return column->checkStateOf(f->value()); }));
    case Qt::DecorationRole: {
        if (column->kind() != GridColumn::Kind::Image)
            return QVariant();
        const int image = ds->withDisplayRow(displayRow, [column, f] { return column->imageIndexOf(f->value()); });
        // An image index outside the list of images gives no decoration.
        return image >= 0 && image < images().size() ? QVariant(images()[image]) : QVariant();
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags DBTreeListControl::recordFlags(const GridColumn *column) const
{
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // A cell is editable only when the Editing option is on, the column allows editing, the data
    // set can be modified and the source edits automatically.
    if (column && column->field() && testOption(TreeListOption::Editing) && column->canEdit() && dataActive() &&
        dataSet()->canModify() && dataSource()->autoEdit())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DBTreeListControl::setRecordData(int displayRow, GridColumn *column, const QVariant &value, int role)
{
    Field *f = column ? column->field() : nullptr;
    if (!f || !dataActive())
        return false;
    DataSet *ds = dataSet();
    try {
        // The move to the edited row is marked as the control's own; Reset clears the flag on
        // every way out, exceptions included.
        if (displayRow != ds->displayRow()) {
            m_syncing = true;
            struct Reset {
                bool &flag;
                ~Reset() { flag = false; }
            } reset{m_syncing};
            ds->gotoDisplayRow(displayRow);
        }
        // If the data set stays in browse mode after edit, the edit was refused and nothing is
        // written.
        if (ds->state() == DataSetState::Browse)
            dataSource()->edit();
        if (ds->state() == DataSetState::Browse)
            return false;
        // Check states go through the column's value mapping, lookup values set the lookup keys,
        // the edit role parses text, and any other role writes the raw value.
        if (role == Qt::CheckStateRole)
            f->setValue(column->valueOfCheckState(static_cast<Qt::CheckState>(value.toInt())));
        else if (role == Role::Value && column->isLookup())
            column->setLookupKeys(value.toList());
        else if (role == Qt::EditRole)
            f->setText(value.toString());
        else
            f->setValue(value);
    } catch (const data::SilentAbort &) {
        return false;
    } catch (const qv::Exception &e) {
        showError(e.message());
        return false;
    }
    // The move to the edited row was made with m_syncing set, so the focus is brought to it here.
    syncFocusFromDataSet();
    return true;
}

} // namespace qv::grid
