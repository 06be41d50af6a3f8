#pragma once

#include "browse/tfrmmetadata.h"

#include <QDate>

class QActionGroup;

namespace qv::grid {
class Scheduler;
}

// The instance list shown as a calendar: every instance of the list's view of events is an event from
// its StartDate to its FinishDate on a scheduler that takes the place of the common grid (which stays
// hidden and unbound). Selecting an event makes its instance the list's current row, so that preview,
// card and every operation of the list act on it; the first bar button chooses the scheduler's view.
class TfrmSchedule : public TfrmMetaData {
    Q_OBJECT
public:
    explicit TfrmSchedule(QWidget *parent = nullptr);
    ~TfrmSchedule() override;

    QString GetInstancesView() const override;
    // Opening a list with rows goes to the current row's start in the month view.
    void SetActive(bool Value) override;

    // The current row's StartDate; today when it is Null or there is no row.
    QDate CurrentStartDate() const;
    // Carries out a view item (the table of the view menu).
    void ViewItemClick(QAction *Item);
    // Checks the item of the active view.
    void pmViewPopup();
    void cxScheduler1EventSelectionChanged();
    void cxScheduler1DblClick();

    qv::grid::Scheduler *cxScheduler1;
    QToolButton *btnRefresh;
    QMenu *pmView;
    QActionGroup *ViewGroup;
    QAction *nYear, *nMonth, *nWeek, *nWorkWeek, *nDay, *nTimeGrid, *nGantt;
};
