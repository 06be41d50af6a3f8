#pragma once

#include <QDateTime>
#include <QDialog>

class QDateEdit;
class QDialogButtonBox;
class QLabel;

// "Выбор периода": two dates in the long date format under a caption, with OK and Cancel; the period
// dialog of the event log.
class TfmInputPeriod : public QDialog {
    Q_OBJECT
public:
    explicit TfmInputPeriod(QWidget *parent = nullptr);

    QLabel *lbCaption;
    QLabel *lbFrom;
    QLabel *lbTo;
    QDateEdit *dtBegin;
    QDateEdit *dtEnd;
    QDialogButtonBox *Buttons;
};

// Shows the period dialog on BeginDate and EndDate. OK writes the chosen dates back at 00:00 and returns
// true; Cancel changes nothing and returns false. Caption, FromText and ToText replace "Выберите
// период", "с" and "по" when they are not empty.
bool ShowPeriodDialog(QDateTime &BeginDate, QDateTime &EndDate, const QString &Caption = QString(),
                      const QString &FromText = QString(), const QString &ToText = QString());
