#pragma once

#include <QDialog>

class QPushButton;

namespace qv::data {
class DataSource;
}
namespace qv::grid {
class DBGrid;
}

// The plain row chooser "Выберите значение": a read-only grid of whole rows over the data source
// DataSource, OK and Cancel at the bottom right. A double click on a row closes it with OK. Used through
// SelectFromQuery.
class TfmDBSelect : public QDialog {
    Q_OBJECT

public:
    explicit TfmDBSelect(QWidget *parent = nullptr);
    ~TfmDBSelect() override;

    qv::data::DataSource *DataSource;
    qv::grid::DBGrid *DBGrid1;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};
