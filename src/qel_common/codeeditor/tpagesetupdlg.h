#pragma once

#include "qel_common/codeeditor/tcodeprintmargins.h"

#include <QDialog>
#include <QList>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolBar;
class TCodePrint;
class TColorSwatch;
class THeaderFooter;

// The page setup of the code editor's printing: margins in a chosen unit, line numbers, syntax
// colours, wrapping, and the header and footer texts with their fonts, frames and colours. The caller
// hands the print over with SetValues and, after OK only, takes the values back with GetValues.
class TPageSetupDlg : public QDialog {
    Q_OBJECT

public:
    explicit TPageSetupDlg(QWidget *parent = nullptr);
    ~TPageSetupDlg() override;

    void SetValues(TCodePrint *print);
    void GetValues(TCodePrint *print);

    // The margin edits in the order of TCodePrintMargins.
    QList<QLineEdit *> MarginEdits;
    QComboBox *cbUnits = nullptr;
    QCheckBox *cbMirrorMargins = nullptr;
    QCheckBox *cbLineNumbers = nullptr;
    QCheckBox *cbLineNumbersInMargin = nullptr;
    QCheckBox *cbHighlight = nullptr;
    QCheckBox *cbColors = nullptr;
    QCheckBox *cbWrap = nullptr;
    QPushButton *btnPrinterSetup = nullptr;

    // Header and footer: boxes left, centre, right; mirror; line, box, shadow; colours.
    struct TBandEditors {
        QTextEdit *Boxes[3] = {};
        QCheckBox *cbMirror = nullptr;
        QCheckBox *cbLine = nullptr;
        QCheckBox *cbBox = nullptr;
        QCheckBox *cbShadow = nullptr;
        TColorSwatch *LineColor = nullptr;
        TColorSwatch *ShadowColor = nullptr;
    };
    TBandEditors HeaderEditors;
    TBandEditors FooterEditors;

    QToolBar *HFToolBar = nullptr;
    QAction *aPageNum = nullptr;
    QAction *aPages = nullptr;
    QAction *aTime = nullptr;
    QAction *aDate = nullptr;
    QAction *aTitle = nullptr;
    QAction *aFont = nullptr;
    QAction *aBold = nullptr;
    QAction *aItalic = nullptr;
    QAction *aUnderline = nullptr;

private:
    QWidget *createMarginsPage();
    QWidget *createHeaderFooterPage();
    QWidget *createBand(const QString &title, TBandEditors &editors, bool footer);
    // Reads the edits in the unit into margins, up to the first text that is not a number (which
    // shows "Invalid number!"); false then.
    bool readMargins(TCodePrintMargins &margins, TUnitSystem unit);
    void writeMargins();
    void unitsChanged(int index);
    void printerSetup();
    void setBand(const THeaderFooter &band, TBandEditors &editors);
    void getBand(THeaderFooter &band, const TBandEditors &editors) const;
    QTextEdit *focusedBox() const;
    void updateCommands();
    void insertMacro(const QString &macro);
    void chooseFont();
    void toggleStyle(int which);

    TCodePrint *m_print = nullptr;
    TCodePrintMargins m_margins;
    TUnitSystem m_unit = TUnitSystem::usMM;
};
