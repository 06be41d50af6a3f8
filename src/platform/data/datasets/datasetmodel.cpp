/*
 * Exposes the rows and visible fields of the data set behind a data source as a Qt table model. A
 * private link object receives the data source's events and turns them into model resets,
 * dataChanged ranges or currentRowChanged signals. The model caches only the visible field list
 * and the row count, and rebuild refreshes both. Cell reads go through withDisplayRow, so they
 * read a row without moving the current record, while setData moves to the row, starts an edit
 * through the data source and writes the field.
 */
#include "platform/data/datasets/datasetmodel.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"

namespace qv::data {

// Maps each link callback to the narrowest model update: activation and field-layout changes
// rebuild columns and rows, row and edit-state changes go through rowsChanged, a field change
// repaints only the current row, and a scroll only reports the new current row.
class DataSetModel::Link : public DataLink {
public:
    explicit Link(DataSetModel *model) : m_model(model) {}

protected:
    void activeChanged() override { m_model->rebuild(); }
    void layoutChanged() override { m_model->rebuild(); }
    void dataSetChanged() override { m_model->rowsChanged(); }
    void editingChanged() override { m_model->rowsChanged(); }
    void recordChanged(Field *) override { m_model->recordChanged(); }
    void dataSetScrolled(int) override { emit m_model->currentRowChanged(m_model->currentRow()); }

private:
    DataSetModel *m_model;
};

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent), m_link(std::make_unique<Link>(this)) {}

DataSetModel::~DataSetModel()
{
    // Detaches while the model is still whole, so any activeChanged this raises reaches Link's
    // override and rebuilds a live model, instead of hitting the base class's empty handler during
    // m_link's own destruction.
    m_link->setDataSource(nullptr);
}

DataSource *DataSetModel::dataSource() const
{
    return m_link->dataSource();
}

void DataSetModel::setDataSource(DataSource *source)
{
    m_link->setDataSource(source);
    // Rebuilds even when the link stayed active across the switch, because that case only reports
    // dataSetChanged, which reaches rowsChanged and would keep the old source's columns.
    rebuild();
}

Field *DataSetModel::fieldAt(int column) const
{
    // Columns are held as QPointer, so a field destroyed since the last rebuild also yields
    // nullptr here.
    return column >= 0 && column < m_columns.size() ? m_columns[column].data() : nullptr;
}

int DataSetModel::currentRow() const
{
    return m_link->active() ? m_link->dataSet()->displayRow() : -1;
}

void DataSetModel::rebuild()
{
    // A full reset, because both the column set and the row count may change and views must drop
    // every index they hold.
    beginResetModel();
    m_columns.clear();
    m_rows = 0;
    if (m_link->active()) {
        for (Field *f : m_link->dataSet()->fields()) {
            // Hidden fields get no column, so column numbers differ from field indexes; map them
            // through fieldAt.
            if (f->visible())
                m_columns.append(f);
        }
        m_rows = m_link->dataSet()->displayRowCount();
    }
    endResetModel();
    emit currentRowChanged(currentRow());
}

void DataSetModel::rowsChanged()
{
    const int rows = m_link->active() ? m_link->dataSet()->displayRowCount() : 0;
    // A changed row count forces a reset, since rows are not tracked one by one; with the same
    // count every cell is repainted instead. For example, 10 rows and 3 columns emit dataChanged
    // from (0,0) to (9,2).
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else if (m_rows > 0 && !m_columns.isEmpty()) {
        emit dataChanged(index(0, 0), index(m_rows - 1, static_cast<int>(m_columns.size()) - 1));
    }
    emit currentRowChanged(currentRow());
}

void DataSetModel::recordChanged()
{
    const int row = currentRow();
    if (row >= 0 && row < m_rows && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, static_cast<int>(m_columns.size()) - 1));
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // The row check guards against views that still hold indexes from before the last reset.
    if (!index.isValid() || index.row() >= m_rows || !m_link->active())
        return QVariant();
    Field *f = fieldAt(index.column());
    if (!f)
        return QVariant();
    DataSet *ds = m_link->dataSet();
    switch (role) {
    case Qt::DisplayRole:
        return ds->withDisplayRow(index.row(), [f] { return f->displayText(); });
    case Qt::EditRole:
        return ds->withDisplayRow(index.row(), [f] { return f->text(); });
    case ValueRole:
        return ds->withDisplayRow(index.row(), [f] { return f->value(); });
    case Qt::TextAlignmentRole:
        // Booleans pass isNumericType but keep the default alignment; other numeric types align
        // right.
        if (isNumericType(f->dataType()) && f->dataType() != FieldType::Boolean)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        Field *f = fieldAt(section);
        return f ? QVariant(f->displayLabel()) : QVariant();
    }
    // The vertical header shows 1-based row numbers.
    return section + 1;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    Field *f = fieldAt(index.column());
    // A cell is editable only with AutoEdit, because setData starts its edit through
    // dataSource()->edit(), which does nothing without it.
    if (f && f->canModify() && dataSource() && dataSource()->autoEdit())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_link->active())
        return false;
    Field *f = fieldAt(index.column());
    if (!f)
        return false;
    DataSet *ds = m_link->dataSet();
    try {
        ds->gotoDisplayRow(index.row());
        // Without AutoEdit the data set stays in Browse, and the write below is refused by
        // setFieldValue.
        if (ds->state() == DataSetState::Browse)
            dataSource()->edit();
        // Strings go through setText so the field converts the text itself; other variants are set
        // as values.
        if (value.metaType().id() == QMetaType::QString)
            f->setText(value.toString());
        else
            f->setValue(value);
    } catch (const qv::Exception &e) {
        // Returning false tells the view the cell keeps its old value.
        emit editFailed(e.message());
        return false;
    }
    return true;
}

} // namespace qv::data
