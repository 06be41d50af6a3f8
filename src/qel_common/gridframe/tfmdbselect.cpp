/*
 * Builds a read-only record chooser. A DataSource owned by the dialog feeds a DBGrid that selects
 * whole rows. A double-click on a node or OK accepts. The dialog is 418×446, centred on the
 * primary screen's available area.
 */
#include "qel_common/gridframe/tfmdbselect.h"

#include "platform/data/datasets/datasource.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/gridframe/okcancelrow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfmDBSelect::TfmDBSelect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDBSelect"));
    setWindowTitle(tr("Выберите значение"));
    DataSource = new qv::data::DataSource(this);
    DataSource->setObjectName(QStringLiteral("DataSource"));

    DBGrid1 = new qv::grid::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource);
    using O = qv::grid::TreeListOption;
    // Read-only: whole rows are chosen, nothing is edited, inserted or deleted.
    DBGrid1->setOptions(O::RowSelect | O::CanNavigation | O::LoadAllRecords | O::Indicator);
    // A double-click on a node accepts directly, the same as OK.
    connect(DBGrid1, &qv::grid::TreeListControl::nodeDoubleClicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(CreateOkCancelRow(this, btnOK, btnCancel));

    resize(418, 446);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Example: a 1920×1040 available area at the origin puts the top-left corner at (751,
        // 297).
        QRect r(QPoint(0, 0), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    DBGrid1->setFocus();
}

TfmDBSelect::~TfmDBSelect()
{
    // The grid goes before the data source it reads.
    delete DBGrid1;
    DBGrid1 = nullptr;
}
