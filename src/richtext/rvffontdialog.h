#pragma once

#include "richtext/rvfdialogcontrols.h"
#include "richtext/rvffontparaprops.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;
class RvfSampleView;

// "Свойства шрифта": one text style of a style sheet, with a live sample that moves to the page shown.
// The values live in an RvFontDialogState; the widgets show and edit them. Esc closes with Cancel.
class TfrmRVFontProp : public TfrmQELRVBase {
    Q_OBJECT
public:
    explicit TfrmRVFontProp(QWidget *parent = nullptr);

    QTabWidget *pc;
    QWidget *tsFont;
    QWidget *tsSpacing;
    QComboBox *cmbFont;
    QComboBox *cmbSize;
    QComboBox *cbSizeUM;
    QCheckBox *cbFamilyInherit;
    QCheckBox *cbSizeInherit;
    QComboBox *cmbCharset;
    RvColorCombo *cmbColor;
    RvColorCombo *cmbHover;
    QCheckBox *cbB;
    QCheckBox *cbI;
    QComboBox *cbLine;
    QCheckBox *cbAC;
    QCheckBox *cbJump;
    QRadioButton *rbExp;
    QRadioButton *rbCond;
    RvRadioGroup *rgSpacing;
    RvEmptySpinBox *seSpacing;
    QRadioButton *rbUp;
    QRadioButton *rbDown;
    RvRadioGroup *rgShift;
    RvEmptySpinBox *seShift;
    RvEmptySpinBox *seCharScale;
    QGroupBox *gbSample;
    RvfSampleView *rvSample;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void LoadFontDialog(const RvTextStyle &style);
    void SaveFontDialog(RvTextStyle &style);
    // The text the sample shows (empty: the font name).
    void setSampleText(const QString &text);

    RvFontDialogState state() const;
    void setState(const RvFontDialogState &state);

    // Rebuilds the sample from the controls; only while the form is visible.
    void UpdateFontSample();
    // Fills the size box with the font's sizes (the standard sizes for a scalable font).
    void fillSizes(const QString &family);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void changed();
    void moveSample(int page);
    QVBoxLayout *m_sampleSlots[2] = {};
    QString m_sampleText;
    bool m_loading = false;
};
