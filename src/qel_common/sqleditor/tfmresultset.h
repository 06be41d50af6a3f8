#pragma once

#include <QWidget>

namespace qv::data {
class Connection;
class DataSource;
class Recordset;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
}
class TResultDataSet;

// One result page of the SQL editor: a grid over the rows of one result. The first field that is an
// auto-increment field or is named "keyfield" becomes the grid's key field; columns are at most 500
// pixels wide; Boolean columns show "1" checked, "0" unchecked and Null greyed. The grid's current row
// is the data set's current record, so that the focused value is the one an action reads.
class TfmResultSet : public QWidget {
    Q_OBJECT

public:
    explicit TfmResultSet(QWidget *parent = nullptr);
    ~TfmResultSet() override;

    qv::grid::DBGrid *Grid;
    qv::data::DataSource *DataSource;
    TResultDataSet *DataSet;

    // Shows the rows. With a connection the rows can be edited in the grid and the edits are written
    // through it to their table; without one the grid is read-only.
    void Bind(const qv::data::Recordset &rows, const QString &statement, qv::data::Connection *writeConnection);
    // Takes the editing away (or gives it back when a connection was bound).
    void SetReadOnly(bool on);
    bool ReadOnly() const;
};
