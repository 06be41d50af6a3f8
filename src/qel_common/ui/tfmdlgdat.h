#pragma once

#include <QDialog>

class QCalendarWidget;
class QPushButton;

// The calendar date picker "Календарь": the caller sets Calendar's date, shows the form modally and
// takes the date after OK. A double click on a day of the month grid closes the form with OK; the
// title and the month arrows do nothing of the kind.
class TfmDlgDat : public QDialog {
    Q_OBJECT

public:
    explicit TfmDlgDat(QWidget *parent = nullptr);

    QCalendarWidget *Calendar;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;
};
