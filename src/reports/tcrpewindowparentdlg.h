#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QTimer;
class QToolBar;
class QWidget;
class TReportRunner;

// "Предварительный просмотр": the report runner's window with a bar of print, export, page and zoom
// commands and a status line of the job's record counts. Showing it runs the report into it; the
// commands are enabled once the job has completed.
class TCrpeWindowParentDlg : public QDialog {
    Q_OBJECT
public:
    TCrpeWindowParentDlg(TReportRunner *Crpe, bool FlatBar, QWidget *parent = nullptr);
    ~TCrpeWindowParentDlg() override;

    TReportRunner *Crpe;

    QWidget *pnlStatus = nullptr;
    QLabel *lblExplanation = nullptr;
    QLabel *lblRecordsRead = nullptr;
    QLabel *lblRecordsSelected = nullptr;
    QLabel *lblRecordsPrinted = nullptr;
    QTimer *Timer1 = nullptr;
    QToolBar *dxBar = nullptr;
    QAction *iClose = nullptr;
    QAction *iCancel = nullptr;
    QAction *sbPrintSet = nullptr;
    QAction *sbPrint = nullptr;
    QAction *sbExport = nullptr;
    QAction *sbPageFirst = nullptr;
    QAction *sbPagePrev = nullptr;
    QLabel *lblPages = nullptr;
    QAction *sbPageNext = nullptr;
    QAction *sbPageLast = nullptr;
    QAction *sbZoom1 = nullptr;
    QAction *sbZoom2 = nullptr;
    QAction *sbZoom3 = nullptr;
    // Held with the bar's commands but not placed on it.
    QComboBox *cbPage = nullptr;
    QComboBox *cbZoom = nullptr;

    bool Closing() const { return m_closing; }
    QString PageSuffix() const { return m_pageSuffix; }

    void Timer1Timer();
    void sbPageFirstClick();
    void sbPagePrevClick();
    void sbPageNextClick();
    void sbPageLastClick();
    void sbZoom1Click();
    void sbZoom2Click();
    void sbZoom3Click();
    void sbPrintClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void reject() override;

private:
    void FormShow();
    void cbPageChange();
    void cbZoomChange();
    // Processes messages until the job is no longer in progress (completed, failed or cancelled).
    void WaitForJob();
    // Adds page numbers to cbPage up to LastPage and selects Page.
    void FillPages(int LastPage, int Page);
    void SetCommandsEnabled(bool Enabled);
    void PlaceReportWindow();

    bool m_closing = false;
    bool m_shown = false;
    QString m_pageSuffix;
};
