#pragma once

#include "shell/main/tfmmdiowner.h"

#include <QDate>
#include <QDateTime>

#include <functional>

class QAction;
class QLabel;
class QToolBar;
class TQELADOQuery;

namespace qv::data {
class DataSource;
}
namespace qv::grid {
class DBGrid;
}

// "Просмотр событий": the application's event log for a period of whole days, read-only. The period is
// kept between sessions as offsets from today (registry "Application\Layout", section "Period"), so the
// next opening shows the same span of days ending the same number of days before its own day.
class TfmEvents : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmEvents(QWidget *parent = nullptr);
    ~TfmEvents() override;

    TQELADOQuery *spData;
    qv::data::DataSource *dsData;
    qv::grid::DBGrid *Grid;
    QLabel *lbPeriod;
    QToolBar *ToolBar;
    QAction *aPeriod;

    // The period shown, both ends included.
    QDate BeginDate;
    QDate EndDate;

    // "Задать период": asks for the period; reloads the log when it was confirmed with other dates (or
    // whenever the log is not open yet).
    void ChoosePeriod();
    // Writes the period as offsets from today.
    void StorePeriod() const;

    // Today's date; tests replace it.
    static std::function<QDate()> Today;
    // The period dialog; tests replace it. Defaults to ShowPeriodDialog with its default texts.
    static std::function<bool(QDateTime &BeginDate, QDateTime &EndDate)> AskPeriod;

    // The registry key of the period and the toolbar's layout key.
    static QString PeriodKey();
    static QString ToolBarKey();

    void SaveLayout(TRegistryIniFile &IniFile) override;
    void LoadLayout(TRegistryIniFile &IniFile) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void makeColumns();
    void showPeriod();
};
