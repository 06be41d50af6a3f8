#pragma once

#include "richtext/rvfdialogcontrols.h"
#include "richtext/rvfitemprops.h"

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextTable;
class RvEdit;
class RvfCommands;

// The properties dialog of a picture, a horizontal line or a table (with its selected rows and
// cells), including the web attributes that the published HTML carries. The values live in an
// RvItemPropState; the widgets only show and edit them.
class TfrmRVItemProp : public TfrmQELRVBase {
    Q_OBJECT
public:
    explicit TfrmRVItemProp(QWidget *parent = nullptr);

    // Web mode: the print group hidden; classes: the table, row and cell class fields shown.
    void setWebMode(bool web, bool classes);

    bool LoadItemProperties(RvEdit *edit);
    void ApplyItemProperties(RvEdit *edit);
    void LoadTableProperties(RvEdit *edit, QTextTable *table, bool tableOnly);
    void ApplyTableProperties(RvEdit *edit, QTextTable *table);
    // "Сброс": asks, then resets the table controls (nothing reaches the table before OK).
    void ResetTableFormatting();
    void UpdateCellBorderControls();

    // The state the widgets show, and the state read back from them.
    RvItemPropState state();
    void setState(const RvItemPropState &state);

    // Hooks for hosts and tests: the reset question and the two sub-dialogs (true = OK).
    std::function<bool(const QString &question)> ask;
    std::function<bool(RvItemPropState &state)> spacingDialog;
    std::function<bool(int &width, RvTableBorderStyle &style, QColor &color, QColor &light)> borderDialog;

    static bool execSpacingDialog(QWidget *parent, RvItemPropState &state);
    static bool execBorderDialog(QWidget *parent, int &width, RvTableBorderStyle &style, QColor &color, QColor &light);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void toWidgets();
    void fromWidgets();
    void showPages();
    bool sideKey(int key);

    RvItemPropState m_state;
    QByteArray m_picture;
    bool m_loading = false;

    QTabWidget *pc;
    // picture
    QLabel *img;
    QGroupBox *gbTransp;
    QCheckBox *cbTransp;
    RvColorCombo *cmbColor;
    // attributes
    QComboBox *cmbAlignTo;
    RvEmptySpinBox *seTM, *seLM, *seRM, *seBM;
    QLineEdit *edAlt, *edImageClass;
    QGroupBox *gbSize;
    QLabel *lblDefSize;
    RvEmptySpinBox *seWidth, *seHeight;
    // line
    RvColorCombo *cmbBreakColor;
    RvLineWidthCombo *cmbWidth;
    // table
    RvEmptySpinBox *seTableWidth, *seTableHeight, *seCellPadding, *seCellSpacing, *seHRC;
    QComboBox *cmbTWType, *cmbTHType, *cmbTableAlign;
    RvColorCombo *cmbTableColor;
    QPushButton *btnSpacing, *btnTableBorder, *btnCellBorder;
    QGroupBox *gbTablePrint;
    QCheckBox *cbNoSplit, *cbDiv;
    QLineEdit *edTableClass;
    QLabel *lblTableClass, *lblDivNote;
    // rows
    QGroupBox *gbRowVAlign;
    RvRadioGroup *rgRowVAlign;
    QLineEdit *edRowClass;
    QLabel *lblRowClass;
    // cells
    QCheckBox *cbCellWidth, *cbCellHeight;
    RvEmptySpinBox *seCellBestWidth, *seCellBestHeight;
    QComboBox *cmbCellBWType, *cmbCellBHType;
    RvColorCombo *cmbCellColor;
    RvRadioGroup *rgCellVAlign;
    QGroupBox *gbCellBorder;
    RvSideToolButton *btnTop, *btnLeft, *btnRight, *btnBottom;
    QLabel *lblCellBorderColor, *lblCellBorderLightColor;
    RvColorCombo *cmbCellBorderColor, *cmbCellBorderLightColor;
    QLineEdit *edCellClass;
    QLabel *lblCellClass;
    QPushButton *bClear;
};

// Makes the command set's object- and table-properties commands run this dialog. With web mode the
// print group is hidden and the table command shows the class fields. exec runs the dialog (tests
// replace it); by default it is QDialog::exec.
void rvUseItemPropertiesDialog(RvfCommands &commands, bool webMode,
                               std::function<bool(TfrmRVItemProp *form)> exec = {});
