#pragma once

#include "platform/richview/rvstylesheet.h"
#include "richtext/rvfdialogcontrols.h"
#include "richtext/rvffontparaprops.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTabWidget;
class RvfSampleView;

// The base of the paragraph dialog: the border sample with its four side buttons, the colour and
// width of a border page, OK and Cancel. Ctrl+B/L/R/T toggle the bottom, left, right and top sides.
class TfrmQELRVBorder : public TfrmQELRVBase {
    Q_OBJECT
public:
    explicit TfrmQELRVBorder(QWidget *parent = nullptr);

    QPushButton *btnOk;
    QPushButton *btnCancel;
    RvStyleSheet rvs; // the sample's styles: paragraph 0 outside, paragraph 1 the sample
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QGroupBox *gbSample;
    RvSideToolButton *btnLeft;
    RvSideToolButton *btnRight;
    RvSideToolButton *btnTop;
    RvSideToolButton *btnBottom;
    RvfSampleView *rv;
    QGroupBox *gbSettings;
    RvColorCombo *cmbColor;
    RvLineWidthCombo *cmbWidth;

    // Toggles the side of a key (Qt::Key_B, L, R or T) as a click would; false for other keys.
    bool ToggleBorderSide(int key);

signals:
    // A side button was clicked (or toggled by its key).
    void sideClicked(RvSideToolButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether the side keys work now (the descendant limits them to its border page).
    virtual bool sideKeysActive() const { return true; }
    // Every child gets the form's key filter (call after building the descendant's controls).
    void filterChildKeys();
};

// "Поля": four side values from -50 to 100, each possibly empty, and "О&динаковые значения".
class TfrmQELRVSides : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQELRVSides(QWidget *parent = nullptr);

    RvEmptySpinBox *seTop;
    RvEmptySpinBox *seBottom;
    RvEmptySpinBox *seLeft;
    RvEmptySpinBox *seRight;
    QCheckBox *cbEqual;
    QGroupBox *gb;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void setGroupCaption(const QString &caption);
    void SetValues(int left, int top, int bottom, int right, bool leftSet, bool topSet, bool bottomSet, bool rightSet);
    void GetValues(int &left, int &top, int &bottom, int &right, bool &leftSet, bool &topSet, bool &bottomSet,
                   bool &rightSet) const;
    void setSideValues(const RvSideValues &values);
    RvSideValues sideValues() const;

private:
    void equalToggled(bool on);
    void fieldChanged(RvEmptySpinBox *field);
    bool m_copying = false;
};
