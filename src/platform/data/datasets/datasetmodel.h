#pragma once

#include "platform/data/datasets/datasource.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

#include <memory>

namespace qv::data {

class Field;

// A table model over a data source: one row per displayed record (the new one included while
// inserting), one column per visible field. It runs no SQL and shows nothing itself: reading cells never
// moves the data set; editing a cell moves to its record, starts an edit and sets the field's text (the
// record posts when the data set leaves it). Edits that the data set refuses are reported by
// editFailed and leave the cell unchanged.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The field's value as a variant (Null as a QVariant holding nullptr).
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit DataSetModel(QObject *parent = nullptr);
    ~DataSetModel() override;

    DataSource *dataSource() const;
    void setDataSource(DataSource *source);
    Field *fieldAt(int column) const;
    // The displayed row of the current record, -1 without one.
    int currentRow() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);
    void editFailed(const QString &message);

private:
    class Link;
    friend class Link;
    void rebuild();
    void rowsChanged();
    void recordChanged();

    std::unique_ptr<Link> m_link;
    QList<QPointer<Field>> m_columns;
    int m_rows = 0;
};

} // namespace qv::data
