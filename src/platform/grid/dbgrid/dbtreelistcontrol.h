#pragma once

#include "platform/data/datasets/dataset.h"
#include "platform/grid/treelist/treelistcontrol.h"

#include <memory>


namespace qv::grid {

// The base of the data-aware grid and tree list: the nodes show records of the data set behind a data
// source, each column the field named by its FieldName. The focused record node and the data set's
// current record follow each other; editing a cell edits the current record through the data set
// (posted when another record is focused or Enter is pressed, cancelled with Esc); errors of the data
// set are shown through showError. Without columns of its own the control shows one column per
// visible field.
class DBTreeListControl : public TreeListControl {
    Q_OBJECT
    Q_PROPERTY(qv::data::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString KeyField READ keyField WRITE setKeyField)
    Q_PROPERTY(QString PreviewFieldName READ previewFieldName WRITE setPreviewFieldName)

public:
    explicit DBTreeListControl(QWidget *parent = nullptr);
    ~DBTreeListControl() override;

    data::DataSource *dataSource() const;
    void setDataSource(data::DataSource *source);
    // The data set of the data source (open or not); nullptr without one.
    data::DataSet *dataSet() const;
    // Whether the data set is there and open.
    bool dataActive() const;

    const QString &keyField() const { return m_keyField; }
    virtual void setKeyField(const QString &name);
    const QString &previewFieldName() const { return m_previewFieldName; }
    void setPreviewFieldName(const QString &name);
    // The preview field of the data set, nullptr when it names none.
    data::Field *previewField() const;

    // Reads the records of the data set into the rows again (groups, summaries) without a new query.
    void reloadData() { rebuildRows(); }

    // Makes one column per field of the open data set (visible as the field is), replacing the columns.
    void createDefaultColumns();

    bool holdsAllRecords() const override { return testOption(TreeListOption::LoadAllRecords); }
    bool canShowPreview() const override { return previewField() != nullptr; }
    QString previewText(const QModelIndex &node) const override;

    // The data set's displayed row of a node (-1 for nodes that are not records) and the node of a row.
    int displayRowOf(const QModelIndex &node) const;
    virtual QModelIndex nodeOfDisplayRow(int displayRow) const = 0;

    // ---- cells of record nodes, for the models
    QVariant recordData(int displayRow, const GridColumn *column, int role) const;
    bool setRecordData(int displayRow, GridColumn *column, const QVariant &value, int role);
    Qt::ItemFlags recordFlags(const GridColumn *column) const;

    // The text of a summary value in a column with a format (the column's display format when empty).
    QString summaryText(const GridColumn *column, SummaryKind kind, const QVariant &value, const QString &format) const;

    // Focuses the node of the data set's current record.
    void syncFocusFromDataSet();

protected:
    // Data events; subclasses rebuild their rows.
    virtual void dataActiveChanged();
    virtual void dataRowsChanged();
    virtual void dataRecordChanged();
    virtual void dataStateChanged();
    void dataScrolled();

    void columnsReset() override;
    // Binding, sorting and summaries: the data set is sorted by the grouped and sorted columns, the rows
    // rebuilt (through the data set's change event when its order changed).
    void applyPending(int what) override;
    // Sorts the data set by the grouped and sorted columns; true when its order changed (the rows were
    // then rebuilt through its change event).
    bool applyDataSetSort();
    // Works the summaries out again without rebuilding the rows.
    virtual void recomputeSummaries() {}
    void currentNodeChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool handleKey(QKeyEvent *event) override;
    // Rebuilds the model and focuses the current record again.
    void rebuildRows();
    // Called after the model was rebuilt, before the focus returns to the current record.
    virtual void rowsRebuilt() {}
    bool syncing() const { return m_syncing; }
    // Binds each column to its field of the open data set.
    void bindColumns();

private:
    class Link;
    friend class Link;
    // With CancelOnExit: the focus left the control while it inserted a record nobody changed.
    void focusMoved(QWidget *old, QWidget *now);

    std::unique_ptr<Link> m_link;
    QString m_keyField;
    QString m_previewFieldName;
    bool m_defaultColumns = false;
    QString m_appliedSort; // the sort text the control gave its data set
    bool m_syncing = false;
    bool m_destroying = false;
};

} // namespace qv::grid
