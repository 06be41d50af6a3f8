/*
 * Shows a qv::PrintPages print in a maximized dialog. It has a toolbar for page navigation, zoom,
 * printer setup, printing and closing, a QPrintPreviewWidget, and a two-panel status bar. The
 * preview draws its pages by asking the print to render onto the printer the widget supplies.
 * Mouse presses on the preview's viewports are filtered into zoom steps, and status tips are
 * caught in event() and shown in the hint panel. refresh runs on every show and after an accepted
 * page setup: it rebuilds the preview, returns to page 1 and renews the print hint and the page
 * panel.
 */
#include "qel_common/codeeditor/ttestprintpreviewdlg.h"

#include "qel_common/ui/commandicons.h"
#include "platform/core/printpages.h"

#include <QAction>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <QCoreApplication>

TTestPrintPreviewDlg::TTestPrintPreviewDlg(qv::PrintPages *print, QWidget *parent)
    : QDialog(parent)
    , m_print(print)
{
    setWindowTitle(QCoreApplication::translate("ttestprintpreviewdlg", "Предварительный просмотр"));
    setWindowState(windowState() | Qt::WindowMaximized);
    setSizeGripEnabled(true);

    ToolBar = new QToolBar(this);
    ToolBar->setIconSize(QSize(24, 24));
    // Creates the action and stores it in the member passed by reference. The hint becomes its
    // text, tool tip and status tip. A shortcut is set only for a non-empty key, and it works
    // anywhere in the window; printer setup passes {} and so gets none.
    auto add = [this](QAction *&field, const QString &icon, const QString &hint, const QKeySequence &key) {
        field = ToolBar->addAction(CommandIcon(icon), hint);
        field->setToolTip(hint);
        field->setStatusTip(hint);
        if (!key.isEmpty()) {
            field->setShortcut(key);
            field->setShortcutContext(Qt::WindowShortcut);
        }
    };
    add(aFirst, QStringLiteral("go-first"), QCoreApplication::translate("ttestprintpreviewdlg", "Первая страница"), QKeySequence(Qt::ALT | Qt::Key_F));
    add(aPrev, QStringLiteral("go-previous"), QCoreApplication::translate("ttestprintpreviewdlg", "Предыдущая страница"), QKeySequence(Qt::ALT | Qt::Key_P));
    add(aNext, QStringLiteral("go-next"), QCoreApplication::translate("ttestprintpreviewdlg", "Следующая страница"), QKeySequence(Qt::ALT | Qt::Key_N));
    add(aLast, QStringLiteral("go-last"), QCoreApplication::translate("ttestprintpreviewdlg", "Последняя страница"), QKeySequence(Qt::ALT | Qt::Key_L));
    ToolBar->addSeparator();
    add(aZoom, QStringLiteral("zoom-fit-best"), QCoreApplication::translate("ttestprintpreviewdlg", "Масштаб"), QKeySequence(Qt::ALT | Qt::Key_Z));
    ZoomMenu = new QMenu(this);
    ZoomMenu->addAction(QCoreApplication::translate("ttestprintpreviewdlg", "Страница целиком"), this, &TTestPrintPreviewDlg::SetWholePage);
    ZoomMenu->addAction(QCoreApplication::translate("ttestprintpreviewdlg", "По ширине страницы"), this, &TTestPrintPreviewDlg::SetPageWidth);
    // Each entry captures its own percentage, so "200%" calls SetZoomPercent(200), a zoom factor
    // of 2.0.
    for (int percent : {25, 50, 100, 200, 400})
        ZoomMenu->addAction(QString::number(percent) + QLatin1Char('%'), this, [this, percent] { SetZoomPercent(percent); });
    aZoom->setMenu(ZoomMenu);
    // With MenuButtonPopup, the button's main part triggers aZoom (whole page, connected below)
    // and its arrow opens ZoomMenu; the cast skips this when the widget is not a QToolButton.
    if (auto *button = qobject_cast<QToolButton *>(ToolBar->widgetForAction(aZoom)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar->addSeparator();
    add(aPrinterSetup, QStringLiteral("printer-setup"), QCoreApplication::translate("ttestprintpreviewdlg", "Настройка принтера"), {});
    add(aPrint, QStringLiteral("document-print"), QCoreApplication::translate("ttestprintpreviewdlg", "Печать"), QKeySequence(Qt::CTRL | Qt::Key_P));
    ToolBar->addSeparator();
    add(aClose, QStringLiteral("window-close"), QCoreApplication::translate("ttestprintpreviewdlg", "Закрыть"), QKeySequence(Qt::ALT | Qt::Key_C));

    Preview = new QPrintPreviewWidget(print->Printer(), this);
    // In the preview the print renders onto the preview's printer, while the Print command below
    // calls Print() with no printer.
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) { m_print->Print(printer); });
    connect(Preview, &QPrintPreviewWidget::previewChanged, this, &TTestPrintPreviewDlg::updateStatus);
    // The filter goes on the viewports of the preview's graphics views, which receive the mouse
    // presses; only views that exist at this point are covered.
    for (QGraphicsView *view : Preview->findChildren<QGraphicsView *>())
        view->viewport()->installEventFilter(this);

    StatusBar = new QStatusBar(this);
    HintPanel = new QLabel(StatusBar);
    PagePanel = new QLabel(StatusBar);
    StatusBar->addWidget(HintPanel, 1);
    StatusBar->addPermanentWidget(PagePanel);
    StatusBar->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Preview, 1);
    layout->addWidget(StatusBar);

    auto go = [this](int page) {
        // The page is clamped to 1..PageCount, and max(1, …) keeps the range valid when there are
        // no pages. With 5 pages, Next on page 5 asks for 6 and stays on 5, and Prev on page 1
        // asks for 0 and stays on 1.
        Preview->setCurrentPage(std::clamp(page, 1, std::max(1, PageCount())));
        updateStatus();
    };
    connect(aFirst, &QAction::triggered, this, [go] { go(1); });
    connect(aPrev, &QAction::triggered, this, [this, go] { go(CurrentPage() - 1); });
    connect(aNext, &QAction::triggered, this, [this, go] { go(CurrentPage() + 1); });
    connect(aLast, &QAction::triggered, this, [this, go] { go(PageCount()); });
    connect(aZoom, &QAction::triggered, this, &TTestPrintPreviewDlg::SetWholePage);
    connect(aPrinterSetup, &QAction::triggered, this, [this] {
        QPageSetupDialog dialog(m_print->Printer(), this);
        // Only an accepted page setup rebuilds the preview; a cancelled one leaves it unchanged.
        if (dialog.exec() == QDialog::Accepted)
            refresh();
    });
    connect(aPrint, &QAction::triggered, this, [this] { m_print->Print(); });
    connect(aClose, &QAction::triggered, this, &QDialog::reject);

    // The dialog opens in whole-page zoom, the same mode that aZoom's main click restores.
    Preview->setZoomMode(QPrintPreviewWidget::FitInView);
    updatePrintHint();
}

void TTestPrintPreviewDlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The base show runs first; then the preview is rebuilt and reset to page 1 each time the
    // dialog appears.
    refresh();
}

void TTestPrintPreviewDlg::refresh()
{
    Preview->updatePreview();
    Preview->setCurrentPage(1);
    updatePrintHint();
    updateStatus();
}

void TTestPrintPreviewDlg::updatePrintHint()
{
    const QString printer = m_print->Printer()->printerName();
    // Without a printer name the hints are the plain command text. Otherwise the tool tip adds the
    // name in parentheses and the status tip names the printer.
    if (printer.isEmpty()) {
        aPrint->setToolTip(QCoreApplication::translate("ttestprintpreviewdlg", "Печать"));
        aPrint->setStatusTip(QCoreApplication::translate("ttestprintpreviewdlg", "Печать"));
    } else {
        aPrint->setToolTip(QCoreApplication::translate("ttestprintpreviewdlg", "Печать (") + printer + QLatin1Char(')'));
        aPrint->setStatusTip(QCoreApplication::translate("ttestprintpreviewdlg", "Печать документа на ") + printer);
    }
}

void TTestPrintPreviewDlg::updateStatus()
{
    // The panel shows only the current page number, not the page count.
    PagePanel->setText(QCoreApplication::translate("ttestprintpreviewdlg", " Страница: ") + QString::number(CurrentPage()));
}

int TTestPrintPreviewDlg::CurrentPage() const
{
    return Preview->currentPage();
}

int TTestPrintPreviewDlg::PageCount() const
{
    return Preview->pageCount();
}

bool TTestPrintPreviewDlg::WholePage() const
{
    return Preview->zoomMode() == QPrintPreviewWidget::FitInView;
}

int TTestPrintPreviewDlg::ZoomPercent() const
{
    // The zoom factor is rounded to a whole percentage, for example 1.414 becomes 141.
    return int(std::lround(Preview->zoomFactor() * 100));
}

void TTestPrintPreviewDlg::SetZoomPercent(int percent)
{
    // Custom zoom keeps the given factor instead of a fit mode; percent 50 gives a factor of 0.5.
    Preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    Preview->setZoomFactor(percent / 100.0);
}

void TTestPrintPreviewDlg::SetWholePage()
{
    Preview->setZoomMode(QPrintPreviewWidget::FitInView);
}

void TTestPrintPreviewDlg::SetPageWidth()
{
    Preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
}

void TTestPrintPreviewDlg::PageClick(Qt::MouseButton button)
{
    // Left button: whole page goes to 100, 150 goes to 300, and 300 goes to 400 because of the
    // cap. Right button: 100 goes to 50, 75 goes to 37 by integer division, and 30 goes to 25.
    // Other buttons change nothing.
    if (button == Qt::LeftButton)
        SetZoomPercent(WholePage() ? 100 : std::min(400, ZoomPercent() * 2));
    else if (button == Qt::RightButton)
        SetZoomPercent(std::max(25, ZoomPercent() / 2));
}

bool TTestPrintPreviewDlg::event(QEvent *e)
{
    // Hints of the commands go to the first status panel.
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent *>(e)->tip();
        // A non-empty tip is indented by two spaces, and an empty tip clears the panel. Returning
        // true ends the event here.
        HintPanel->setText(tip.isEmpty() ? QString() : QStringLiteral("  ") + tip);
        return true;
    }
    return QDialog::event(e);
}

bool TTestPrintPreviewDlg::eventFilter(QObject *watched, QEvent *e)
{
    // Only left and right presses are consumed, so the view does not act on them as well; other
    // buttons and events go on to QDialog.
    if (e->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(e);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
            PageClick(mouse->button());
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
