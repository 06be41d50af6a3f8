#pragma once

#include <QButtonGroup>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QSpinBox>
#include <QToolButton>

#include <optional>

// Controls shared by the formatting dialogs. Each can show "mixed or not set", which applying leaves
// unchanged: an empty spin field, an indeterminate colour, a greyed check box (a tristate QCheckBox),
// a radio group without a choice and a flat side button.

// A spin field that may be empty. The value below the range stands for "empty" and shows no text.
class RvEmptySpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit RvEmptySpinBox(int minimum, int maximum, QWidget *parent = nullptr);
    std::optional<int> optionalValue() const;
    void setOptionalValue(std::optional<int> value);
    bool isEmpty() const { return value() < m_minimum; }

private:
    int m_minimum;
};

// A radio group that can be left without a choice.
class RvRadioGroup : public QButtonGroup {
    Q_OBJECT
public:
    using QButtonGroup::QButtonGroup;
    int choice() const { return checkedId(); }
    void setChoice(int id);
};

// A colour combo: the automatic colour first, a set of colours, and last "Другой цвет..." that opens
// the colour dialog. No entry chosen = indeterminate.
class RvColorCombo : public QComboBox {
    Q_OBJECT
public:
    explicit RvColorCombo(QWidget *parent = nullptr);
    // nullopt = indeterminate; an invalid colour = the automatic colour.
    std::optional<QColor> color() const;
    void setColor(std::optional<QColor> color);
    // The colour the automatic entry stands for (drawn on its swatch); invalid = none.
    void setAutoColor(const QColor &color);
    QColor autoColor() const { return m_auto; }
    void setAutoCaption(const QString &caption);

signals:
    void colorChanged();

private:
    void onActivated(int index);
    int indexOfColor(const QColor &color);
    QColor m_auto;
    int m_last = -1;
};

// A combo of line thicknesses 1-6, each drawn as a line in the chosen colour.
class RvLineWidthCombo : public QComboBox {
    Q_OBJECT
public:
    explicit RvLineWidthCombo(QWidget *parent = nullptr);
    void setLineColor(const QColor &color);

private:
    void redraw();
    QColor m_color = Qt::black;
};

// A border side button: checkable, and flat (auto-raise) while the side is mixed and untouched.
class RvSideToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit RvSideToolButton(QWidget *parent = nullptr);
    void setSideState(bool down, bool flat);
    bool isMixed() const { return autoRaise(); }
    // What a click does: toggle and stop being flat.
    void toggleSide();
};

// The base of the system's own formatting dialogs.
class TfrmQELRVBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQELRVBase(QWidget *parent = nullptr);
    // The pack's dialog font, used when installed; else the application font stays.
    static QString dialogFontName();
    // The XP-theme switch is passed on; themes have no counterpart here, so nothing changes on screen.
    virtual void ApplyXPThemes(bool themes);
};
