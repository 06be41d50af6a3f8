#pragma once

#include "richtext/rvfborderdialog.h"

#include <functional>

class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

// "Свойства абзаца": one paragraph style of a style sheet on three pages (indents and spacing, the
// border, the background) with a half-scale paragraph sample and a border sample. The values live in
// an RvParaDialogState; the widgets show and edit them.
class TfrmRVParaProp : public TfrmQELRVBorder {
    Q_OBJECT
public:
    explicit TfrmRVParaProp(QWidget *parent = nullptr);

    enum Page { MainPage = 0, BorderPage = 1, ColorPage = 2 };

    QWidget *TabSheet3;
    RvEmptySpinBox *seLeftIndent;
    RvEmptySpinBox *seRightIndent;
    RvEmptySpinBox *seFirstLineIndent;
    QRadioButton *rbPositive;
    QRadioButton *rbNegative;
    RvRadioGroup *rgFirst;
    QGroupBox *gbAlignment;
    RvRadioGroup *rgAlignment;
    RvEmptySpinBox *seSpaceBefore;
    RvEmptySpinBox *seSpaceAfter;
    QComboBox *cmbLineSpacing;
    QDoubleSpinBox *seLineSpacingValue;
    RvfSampleView *rvPara;
    QGroupBox *gbBorderType;
    RvRadioGroup *rgBorderType;
    RvEmptySpinBox *seIW;
    QPushButton *btnOffsets;
    QList<QToolButton *> colorCells; // the background grid, "Прозрачный" first
    QLabel *lblColor;
    QPushButton *btnColor;
    QPushButton *btnPadding;

    void LoadParaDialog(const RvParaStyle &style);
    void SaveParaDialog(RvParaStyle &style);

    RvParaDialogState state() const;
    void setState(const RvParaDialogState &state);

    // Rebuild the samples from the controls; only while the form is visible.
    void UpdateParaSample();
    void UpdateBorderSample();

    // Hooks for hosts and tests: the sides dialog (true = OK) and the colour dialog (invalid = cancelled).
    std::function<bool(const QString &caption, const QString &group, RvSideValues &values)> sidesDialog;
    std::function<QColor(const QColor &start)> colorDialog;

    // What the buttons do.
    void editOffsets();
    void editPadding();
    void moreColors();

protected:
    bool sideKeysActive() const override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void buildMainPage();
    void buildBorderPage();
    void buildColorPage();
    void changed();
    // Runs a rule on the state the widgets show and shows the result.
    void applyRule(const std::function<void(RvParaDialogState &)> &rule);
    void pageShown(int page);
    void showBackground();

    RvParaDialogState m_work; // offsets, padding and background: kept apart from the widgets
    QVBoxLayout *m_sampleSlots[2] = {};
    bool m_loading = false;
};
