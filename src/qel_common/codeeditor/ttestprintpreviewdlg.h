#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QPrinter;
class QStatusBar;
class QToolBar;

namespace qv {
class PrintPages;
}

// The print preview of the code editor and of the grids' report links: the pages of a print with navigation, zoom (whole page, page
// width or a percentage), printer setup and printing. The hints of its commands show in the first
// panel of its status bar; the second shows the current page.
class TTestPrintPreviewDlg : public QDialog {
    Q_OBJECT

public:
    explicit TTestPrintPreviewDlg(qv::PrintPages *print, QWidget *parent = nullptr);

    // The zoom as a percentage; whole-page and page-width zooms count as their current percentage.
    int ZoomPercent() const;
    bool WholePage() const;
    void SetZoomPercent(int percent);
    void SetWholePage();
    void SetPageWidth();
    // What a click on the page does: the left button enlarges (whole page becomes 100%, otherwise the
    // percentage doubles up to 400), the right one halves down to 25.
    void PageClick(Qt::MouseButton button);
    int CurrentPage() const;
    int PageCount() const;

    QToolBar *ToolBar = nullptr;
    QPrintPreviewWidget *Preview = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *HintPanel = nullptr;
    QLabel *PagePanel = nullptr;
    QMenu *ZoomMenu = nullptr;
    QAction *aFirst = nullptr;
    QAction *aPrev = nullptr;
    QAction *aNext = nullptr;
    QAction *aLast = nullptr;
    QAction *aZoom = nullptr;
    QAction *aPrinterSetup = nullptr;
    QAction *aPrint = nullptr;
    QAction *aClose = nullptr;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void refresh();
    void updateStatus();
    void updatePrintHint();

    qv::PrintPages *m_print;
};
