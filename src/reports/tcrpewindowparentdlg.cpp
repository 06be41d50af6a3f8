/*
 * Shows a report runner's preview window inside a dialog, between a toolbar of commands and a
 * status line of counts. The constructor makes the dialog the parent of the runner's window and
 * dialogs, and selects window output. The first show starts the run with Execute. A one-second
 * timer then updates the read, selected and printed counts until the job ends, and enables the
 * print, page and zoom commands only if the job completed. Page commands call the runner, wait for
 * the job while processing messages, and keep the page combo and page-count label in step. The "+"
 * suffix marks that the last page is not known yet. Closing while the job runs cancels it first.
 */
#include "reports/tcrpewindowparentdlg.h"

#include "qel_common/ui/guardedcall.h"
#include "reports/reportrunner.h"
#include "shell/main/tmainform.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolBar>

namespace {

// One lowered cell of the status line: a fixed text and, after it, the label that shows a value.
QLabel *CrpeStatusCell(QHBoxLayout *layout, QWidget *parent, const QString &text, QLabel **value)
{
    auto *cell = new QFrame(parent);
    cell->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *cellLayout = new QHBoxLayout(cell);
    cellLayout->setContentsMargins(2, 1, 2, 1);
    cellLayout->setSpacing(0);
    auto *caption = new QLabel(text, cell);
    cellLayout->addWidget(caption);
    // A cell without a value label holds only its caption.
    if (value) {
        *value = new QLabel(cell);
        // Room for large counts, so that the cells do not jump while the job reads.
        (*value)->setMinimumWidth((*value)->fontMetrics().horizontalAdvance(QStringLiteral("00000000 ")));
        cellLayout->addWidget(*value);
    }
    cellLayout->addStretch();
    // The caption-only cell gets stretch factor 1 and takes the spare width, while the count cells
    // keep their own size.
    layout->addWidget(cell, value ? 0 : 1);
    return caption;
}

} // namespace

// A dialog given no parent belongs to MainForm, which it is also centred on below.
TCrpeWindowParentDlg::TCrpeWindowParentDlg(TReportRunner *Crpe, bool FlatBar, QWidget *parent)
    : QDialog(parent ? parent : static_cast<QWidget *>(MainForm))
    , Crpe(Crpe)
    , m_pageSuffix(QStringLiteral("+"))
{
    setObjectName(QStringLiteral("CrpeWindowParentDlg"));
    setWindowTitle(tr("Предварительный просмотр"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    dxBar = new QToolBar(this);
    dxBar->setObjectName(QStringLiteral("dxBar"));
    dxBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (!FlatBar)
        dxBar->setStyleSheet(QStringLiteral("QToolButton { border: 1px outset palette(mid); }"));
    auto action = [this](const char *name, const QString &caption) {
        QAction *a = dxBar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(caption);
        return a;
    };
    iClose = action("iClose", tr("Закрыть"));
    iCancel = action("iCancel", tr("Отмена"));
    sbPrintSet = action("sbPrintSet", tr("Настройка печати"));
    sbPrint = action("sbPrint", tr("Печать"));
    sbExport = action("sbExport", tr("Экспорт"));
    dxBar->addSeparator();
    sbPageFirst = action("sbPageFirst", tr("Первая страница"));
    sbPagePrev = action("sbPagePrev", tr("Предыдущая страница"));
    // The initial text matches what FormShow sets: page 1 followed by the "+" suffix.
    lblPages = new QLabel(tr("из 1+"), dxBar);
    lblPages->setObjectName(QStringLiteral("lblPages"));
    lblPages->setContentsMargins(4, 0, 4, 0);
    dxBar->addWidget(lblPages);
    sbPageNext = action("sbPageNext", tr("Следующая страница"));
    sbPageLast = action("sbPageLast", tr("Последняя страница"));
    dxBar->addSeparator();
    sbZoom1 = action("sbZoom1", tr("100 %"));
    sbZoom2 = action("sbZoom2", tr("По ширине страницы"));
    sbZoom3 = action("sbZoom3", tr("Страница целиком"));

    cbPage = new QComboBox(this);
    cbPage->setObjectName(QStringLiteral("cbPage"));
    cbPage->setToolTip(tr("Номер страницы"));
    cbPage->hide();
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setToolTip(tr("Масштаб"));
    // Sixteen choices, from 25 to 400 in steps of 25; FormShow selects the one equal to the
    // runner's magnification.
    for (int percent = 25; percent <= 400; percent += 25)
        cbZoom->addItem(QString::number(percent));
    cbZoom->hide();

    pnlStatus = new QWidget(this);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    auto *statusLayout = new QHBoxLayout(pnlStatus);
    statusLayout->setContentsMargins(2, 2, 2, 2);
    statusLayout->setSpacing(2);
    lblExplanation = CrpeStatusCell(statusLayout, pnlStatus, tr(" Предварительный просмотр отчета"), nullptr);
    CrpeStatusCell(statusLayout, pnlStatus, tr(" Прочитано: "), &lblRecordsRead);
    CrpeStatusCell(statusLayout, pnlStatus, tr(" Выбрано: "), &lblRecordsSelected);
    CrpeStatusCell(statusLayout, pnlStatus, tr(" Напечатано: "), &lblRecordsPrinted);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { GuardedCall([this] { Timer1Timer(); }); });

    auto bind = [this](QAction *a, void (TCrpeWindowParentDlg::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }); });
    };
    // Goes through closeEvent, so the rule of cancelling first while the job runs applies to this
    // button as well.
    connect(iClose, &QAction::triggered, this, &QWidget::close);
    connect(iCancel, &QAction::triggered, this, [this] { GuardedCall([this] { this->Crpe->CancelJob(); }); });
    connect(sbPrintSet, &QAction::triggered, this,
            [this] { GuardedCall([this] { this->Crpe->PrinterSetupDialog(); }); });
    connect(sbExport, &QAction::triggered, this, [this] { GuardedCall([this] { this->Crpe->ExportWindow(); }); });
    bind(sbPrint, &TCrpeWindowParentDlg::sbPrintClick);
    bind(sbPageFirst, &TCrpeWindowParentDlg::sbPageFirstClick);
    bind(sbPagePrev, &TCrpeWindowParentDlg::sbPagePrevClick);
    bind(sbPageNext, &TCrpeWindowParentDlg::sbPageNextClick);
    bind(sbPageLast, &TCrpeWindowParentDlg::sbPageLastClick);
    bind(sbZoom1, &TCrpeWindowParentDlg::sbZoom1Click);
    bind(sbZoom2, &TCrpeWindowParentDlg::sbZoom2Click);
    bind(sbZoom3, &TCrpeWindowParentDlg::sbZoom3Click);
    connect(cbPage, &QComboBox::currentIndexChanged, this, [this] { GuardedCall([this] { cbPageChange(); }); });
    connect(cbZoom, &QComboBox::currentIndexChanged, this, [this] { GuardedCall([this] { cbZoomChange(); }); });
    // The commands stay disabled until Timer1Timer sees the job as Completed.
    SetCommandsEnabled(false);

    // The runner's window is made inside this dialog, and its dialogs belong to it.
    Crpe->SetWindowParent(this);
    Crpe->SetDialogParent(this);
    Crpe->SetOutput(TRunnerOutput::Window);
    const QString title = Crpe->WindowTitle();
    if (!title.isEmpty())
        setWindowTitle(title);
    resize(800, 600);
    // Moves the 800 by 600 dialog so that its centre lies on the parent's centre.
    if (const QWidget *centreOn = parentWidget())
        move(centreOn->geometry().center() - rect().center());
    // The timer starts before Execute. It keeps running while the status is NotStarted, because
    // Timer1Timer skips that state.
    Timer1->start();
}

TCrpeWindowParentDlg::~TCrpeWindowParentDlg() = default;

void TCrpeWindowParentDlg::SetCommandsEnabled(bool Enabled)
{
    for (QAction *a : {sbPrint, sbPrintSet, sbExport, sbPageFirst, sbPagePrev, sbPageNext, sbPageLast, sbZoom1,
                       sbZoom2, sbZoom3})
        a->setEnabled(Enabled);
    cbPage->setEnabled(Enabled);
    cbZoom->setEnabled(Enabled);
}

void TCrpeWindowParentDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The flag ensures the report runs only once; later show events, for example after restoring
    // from minimised, do not run it again.
    if (m_shown)
        return;
    m_shown = true;
    GuardedCall([this] {
        // The dialog takes the report window's state; a minimised one becomes normal.
        if (Crpe->WindowSettings().Maximised)
            setWindowState(windowState() | Qt::WindowMaximized);
        FormShow();
    });
}

void TCrpeWindowParentDlg::FormShow()
{
    // The combos are set with their signals blocked, so filling them does not send ShowPage or
    // SetMagnification back to the runner. The zoom combo changes only when the magnification
    // equals one of its entries.
    Crpe->Execute();
    {
        const QSignalBlocker blocker(cbPage);
        const int zoom = cbZoom->findText(QString::number(Crpe->Magnification()));
        if (zoom >= 0) {
            const QSignalBlocker zoomBlocker(cbZoom);
            cbZoom->setCurrentIndex(zoom);
        }
        cbPage->clear();
        cbPage->addItem(QStringLiteral("1"));
        cbPage->setCurrentIndex(0);
        lblPages->setText(tr("из 1") + m_pageSuffix);
    }
    // Placed after Execute, because the report window exists only once the run shows one.
    PlaceReportWindow();
    if (QWidget *window = Crpe->ReportWindow())
        window->setFocus();
}

void TCrpeWindowParentDlg::Timer1Timer()
{
    // The trailing space matches the "00000000 " width reserved for each count label.
    lblRecordsPrinted->setText(QString::number(Crpe->RecordsPrinted()) + u' ');
    lblRecordsRead->setText(QString::number(Crpe->RecordsRead()) + u' ');
    lblRecordsSelected->setText(QString::number(Crpe->RecordsSelected()) + u' ');
    const TRunnerJobStatus status = Crpe->Status();
    if (status == TRunnerJobStatus::Completed) {
        Timer1->stop();
        SetCommandsEnabled(true);
    } else if (status != TRunnerJobStatus::NotStarted && RunnerJobEnded(status)) {
        // A failed or cancelled job will not complete: the counts stay as they are.
        Timer1->stop();
    }
}

void TCrpeWindowParentDlg::WaitForJob()
{
    // Returns at once when the status is anything other than InProgress, including NotStarted.
    while (!RunnerJobEnded(Crpe->Status()))
        ProcessRunnerMessages();
}

void TCrpeWindowParentDlg::FillPages(int LastPage, int Page)
{
    // Adds only the missing numbers: with 3 items and LastPage 5, it adds "4" and "5". If Page is
    // not in the list, findText gives -1 and the selection is cleared.
    for (int page = cbPage->count() + 1; page <= LastPage; ++page)
        cbPage->addItem(QString::number(page));
    cbPage->setCurrentIndex(cbPage->findText(QString::number(Page)));
}

void TCrpeWindowParentDlg::sbPageFirstClick()
{
    const QSignalBlocker blocker(cbPage);
    Crpe->ShowFirstPage();
    WaitForJob();
    // Signals are blocked, so changing the selection does not call cbPageChange and ShowPage
    // again.
    cbPage->setCurrentIndex(cbPage->findText(QStringLiteral("1")));
}

void TCrpeWindowParentDlg::sbPagePrevClick()
{
    const QSignalBlocker blocker(cbPage);
    Crpe->ShowPreviousPage();
    WaitForJob();
    cbPage->setCurrentIndex(cbPage->findText(QString::number(Crpe->DisplayedPage())));
}

void TCrpeWindowParentDlg::sbPageNextClick()
{
    const QSignalBlocker blocker(cbPage);
    // Next does not move past the last page, so an unchanged page number means the end has been
    // reached.
    const int before = Crpe->DisplayedPage();
    Crpe->ShowNextPage();
    WaitForJob();
    const int displayed = Crpe->DisplayedPage();
    // Once cleared, the suffix stays empty. For example, on page 7 of "7+", a Next that stays on 7
    // turns the label into 7 without the "+".
    if (displayed == before)
        m_pageSuffix.clear(); // the last page is known now
    const int latest = Crpe->LatestPage();
    FillPages(latest, displayed);
    lblPages->setText(tr("из ") + QString::number(latest) + m_pageSuffix);
}

void TCrpeWindowParentDlg::sbPageLastClick()
{
    const QSignalBlocker blocker(cbPage);
    Crpe->ShowLastPage();
    WaitForJob();
    const int latest = Crpe->LatestPage();
    FillPages(latest, latest);
    // After ShowLastPage the count is final, so the label is written without the suffix.
    lblPages->setText(tr("из ") + QString::number(latest));
}

void TCrpeWindowParentDlg::cbPageChange()
{
    bool ok = false;
    // An empty selection (index -1) fails toInt, so nothing is sent to the runner.
    const int page = cbPage->currentText().toInt(&ok);
    if (ok)
        Crpe->ShowPage(page);
}

void TCrpeWindowParentDlg::cbZoomChange()
{
    bool ok = false;
    const int percent = cbZoom->currentText().toInt(&ok);
    if (ok)
        Crpe->SetMagnification(percent);
}

void TCrpeWindowParentDlg::sbZoom1Click()
{
    Crpe->ZoomNormal();
    // There is no blocker here: selecting "100" fires cbZoomChange, which also sends
    // SetMagnification(100) when the selection actually changes.
    cbZoom->setCurrentIndex(cbZoom->findText(QStringLiteral("100")));
}

void TCrpeWindowParentDlg::sbZoom2Click()
{
    Crpe->ZoomPageWidth();
    const QSignalBlocker blocker(cbZoom);
    // Page-width and whole-page zoom have no fixed percent, so the combo shows no selection and
    // sends nothing to the runner.
    cbZoom->setCurrentIndex(-1);
}

void TCrpeWindowParentDlg::sbZoom3Click()
{
    Crpe->ZoomWholePage();
    const QSignalBlocker blocker(cbZoom);
    cbZoom->setCurrentIndex(-1);
}

void TCrpeWindowParentDlg::sbPrintClick()
{
    // The window is printed also when sending the chosen options fails; a cancelled dialog prints nothing.
    try {
        if (!Crpe->PrintDialog())
            return;
        Crpe->SendPrintOptions();
    } catch (const std::exception &) {
    }
    Crpe->PrintWindow();
}

void TCrpeWindowParentDlg::reject()
{
    // Escape and other rejects go through close, so closeEvent decides between cancelling the job
    // and closing the dialog.
    close();
}

void TCrpeWindowParentDlg::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    // After a first close has cancelled the job, m_closing lets a second close end the dialog even
    // if the status still reads InProgress.
    if (RunnerJobEnded(Crpe->Status()) || m_closing) {
        GuardedCall([this] { Crpe->CloseWindow(); });
        event->accept();
        // Ends exec with Accepted whether the job completed, failed or was cancelled.
        done(QDialog::Accepted);
        return;
    }
    // The first close while the job still reads cancels it and keeps the window.
    GuardedCall([this] { Crpe->CancelJob(); });
    m_closing = true;
    event->ignore();
}

void TCrpeWindowParentDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    PlaceReportWindow();
}

void TCrpeWindowParentDlg::PlaceReportWindow()
{
    // The layout is manual: toolbar at the top, status line at the bottom, report window between
    // them. For example, a height of 600, a bar of 30 and a status line of 24 give the window y 30
    // and height 546.
    const int barHeight = dxBar->sizeHint().height();
    const int statusHeight = pnlStatus->sizeHint().height();
    dxBar->setGeometry(0, 0, width(), barHeight);
    pnlStatus->setGeometry(0, height() - statusHeight, width(), statusHeight);
    if (QWidget *window = Crpe->ReportWindow())
        window->setGeometry(0, barHeight, width(), height() - barHeight - statusHeight);
}
