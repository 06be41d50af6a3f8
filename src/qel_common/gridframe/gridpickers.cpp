/*
 * Two modal record pickers. PickGridRecord wraps a TfrmGrid bound to the data set in a throwaway
 * dialog sized to the primary screen, with a hand-placed OK/Cancel panel. It makes the grid
 * read-only with search, row auto-height and filter on, then opens the data set if needed.
 * SelectFromQuery does the same over a TfmDBSelect. Both return whether the dialog was accepted.
 */
#include "qel_common/gridframe/gridpickers.h"

#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/datasource.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/gridfilter.h"
#include "qel_common/gridframe/tfmdbselect.h"
#include "qel_common/gridframe/tfrmgrid.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

bool PickGridRecord(qv::data::DataSet *dataSet, const QString &keyField, const QString &caption)
{
    // Owned by unique_ptr with no parent. Every widget below is its child, so all of them go when
    // the function returns.
    auto form = std::make_unique<QDialog>();
    form->setObjectName(QStringLiteral("fmPickGridRecord"));
    form->setWindowTitle(caption);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Two thirds of the full screen by integer division: a 1920×1080 screen gives 1280×720,
        // centred on the screen's centre. With no primary screen the dialog keeps its default
        // geometry.
        QRect r(0, 0, area.width() * 2 / 3, area.height() * 2 / 3);
        r.moveCenter(area.center());
        form->setGeometry(r);
    }

    auto *frame = new TfrmGrid(form.get());
    frame->dsGrid->setDataSet(dataSet);
    frame->Grid->setKeyField(keyField);

    // The bottom panel: OK and Cancel in a panel of 150 pixels on the right, 4 pixels taller than them.
    auto *bottom = new QWidget(form.get());
    bottom->setObjectName(QStringLiteral("pnBottom"));
    auto *buttons = new QWidget(bottom);
    buttons->setObjectName(QStringLiteral("pnButtons"));
    auto *ok = new QPushButton(QStringLiteral("OK"), buttons);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QCoreApplication::translate("gridpickers", "Отмена"), buttons);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // The buttons are placed by hand, not by a layout. With a 24-pixel hint, OK spans x 4–74 and
    // Cancel x 78–148, both at y 2, inside a 150×28 panel.
    const int buttonHeight = ok->sizeHint().height();
    ok->setGeometry(4, 2, 70, buttonHeight);
    cancel->setGeometry(78, 2, 70, buttonHeight);
    buttons->setFixedSize(150, buttonHeight + 4);
    bottom->setFixedHeight(buttonHeight + 4);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the fixed button panel to the right edge of the bottom strip.
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(buttons);
    QObject::connect(ok, &QPushButton::clicked, form.get(), &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, form.get(), &QDialog::reject);

    auto *layout = new QVBoxLayout(form.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(frame, 1);
    layout->addWidget(bottom);

    frame->SetGridActions({gaSave, gaFind, gaAutoSearch, gaAutoFilter, gaGroups, gaAutoWidth, gaAutoHeight});
    frame->SetOnDblClick([frame](QObject *) { frame->CloseWithOk(); });
    using O = qv::grid::TreeListOption;
    qv::grid::DBGrid *grid = frame->Grid;
    grid->setOption(O::Editing, false);
    grid->setOption(O::CanInsert, false);
    grid->setOption(O::CanDelete, false);
    grid->setOption(O::AutoSearch, true);
    grid->setOption(O::RowAutoHeight, true);
    grid->filter()->setActive(true);

    // A closed data set is opened here and stays open after the call.
    if (!dataSet->active())
        dataSet->open();
    grid->createDefaultColumns();
    grid->setFocus();
    // Only the Accepted result counts as a pick; closing the window any other way returns false.
    return form->exec() == QDialog::Accepted;
}

bool SelectFromQuery(qv::data::DataSet *query, const QString &caption)
{
    auto form = std::make_unique<TfmDBSelect>();
    form->DataSource->setDataSet(query);
    if (!caption.isEmpty())
        form->setWindowTitle(caption);
    if (!query->active())
        query->open();
    return form->exec() == QDialog::Accepted;
}
