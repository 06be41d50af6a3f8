#pragma once

// The dialog "Эффекты": edits the effect values and the size of a TOrImage live. Every change is
// applied to the image at once; OK applies the size once more and accepts, "Отмена" rejects and
// leaves restoring the old values to the caller.

#include "cards/pictures/torimagesizecalc.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TEffectScale;
class TOrImage;

class TFormOrImageEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TFormOrImageEditor(TOrImage *image, QWidget *parent = nullptr);

    // Loads every control from the image (done when the dialog shows).
    void loadControls();
    QTabWidget *tabs() const { return m_tabs; }
    QString hintText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A scale or check box tied to one effect property of the image.
    struct Binding {
        TEffectScale *scale = nullptr;
        QCheckBox *check = nullptr;
        std::function<int()> read;
        std::function<void(int)> write;
        QString hint;
        int group = 0;   // 0 none, 1 noise, 2 posterize/solorize, 3 area effects
    };

    QWidget *buildMainTab();
    QWidget *buildSizeTab();
    QWidget *buildExtra1Tab();
    QWidget *buildExtra2Tab();
    TEffectScale *addScale(const QString &caption, int minimum, int maximum, const char *property,
                           const QString &hint, int group);
    QCheckBox *addCheck(const QString &caption, const char *property, const QString &hint, int group);
    void changed(size_t binding);
    void loadBinding(const Binding &binding);
    void loadSizeControls();
    void updateSizeEnabling();
    void showSizeValues();
    void applySize();
    void sizeEdited(QSpinBox *edit, int value);
    void reset();

    TOrImage *m_image;
    TOrImageSizeCalc m_size;
    bool m_updating = false;
    std::vector<Binding> m_bindings;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_hint = nullptr;
    QRadioButton *m_inPixels = nullptr;
    QRadioButton *m_inPercent = nullptr;
    QSpinBox *m_pixelWidth = nullptr;
    QSpinBox *m_pixelHeight = nullptr;
    QSpinBox *m_percentWidth = nullptr;
    QSpinBox *m_percentHeight = nullptr;
    QCheckBox *m_proportional = nullptr;
    QCheckBox *m_fit = nullptr;
    QComboBox *m_filter = nullptr;
};
