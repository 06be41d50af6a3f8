/*
 * A spin box, radio group, colour combo, line-width combo and side button that can each show
 * "mixed or not set", plus the dialog base. The empty spin value is one step below the minimum.
 * The radio group can be cleared by checking no button. The colour combo keeps the automatic entry
 * at index 0 and the custom-colour entry last, inserting new colours just before it. It remembers
 * the last settled index so that a cancelled colour dialog can go back to it.
 */
#include "richtext/rvfdialogcontrols.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>

RvEmptySpinBox::RvEmptySpinBox(int minimum, int maximum, QWidget *parent) : QSpinBox(parent), m_minimum(minimum)
{
    // The range reaches one below the minimum so that the empty value is a legal spin value; the
    // special value text makes that lowest value show blank.
    setRange(minimum - 1, maximum);
    setSpecialValueText(QStringLiteral(" "));
    // A new field starts empty.
    setValue(minimum - 1);
}

std::optional<int> RvEmptySpinBox::optionalValue() const
{
    return isEmpty() ? std::nullopt : std::optional<int>(value());
}

void RvEmptySpinBox::setOptionalValue(std::optional<int> value)
{
    // A value outside the range is clamped: with minimum 20 and maximum 500, 600 becomes 500, and
    // nullopt becomes 19, the empty value.
    setValue(value ? qBound(m_minimum, *value, maximum()) : m_minimum - 1);
}

void RvRadioGroup::setChoice(int id)
{
    QAbstractButton *chosen = button(id);
    const bool exclusive = this->exclusive();
    // In an exclusive group a checked button cannot be unchecked, so exclusivity is lifted while
    // only the chosen button is checked; an id with no button leaves every button unchecked.
    setExclusive(false);
    for (QAbstractButton *b : buttons())
        b->setChecked(b == chosen);
    setExclusive(exclusive);
}

namespace {
QIcon rvColorComboSwatch(const QColor &color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::gray);
    // An invalid colour draws an empty frame crossed by a diagonal, marking "automatic" or "none".
    if (color.isValid())
        p.setBrush(color);
    p.drawRect(0, 0, 15, 11);
    if (!color.isValid())
        p.drawLine(0, 11, 15, 0);
    return QIcon(pixmap);
}
} // namespace

RvColorCombo::RvColorCombo(QWidget *parent) : QComboBox(parent)
{
    // Entry 0 carries an invalid colour as its data, which color() reports as the automatic
    // colour.
    addItem(rvColorComboSwatch(QColor()), tr("Авто"), QColor());
    static const Qt::GlobalColor colors[] = {
        Qt::black, Qt::white,    Qt::gray, Qt::darkGray, Qt::red,     Qt::darkRed,     Qt::green,  Qt::darkGreen,
        Qt::blue,  Qt::darkBlue, Qt::cyan, Qt::darkCyan, Qt::magenta, Qt::darkMagenta, Qt::yellow, Qt::darkYellow};
    for (Qt::GlobalColor c : colors) {
        const QColor color(c);
        addItem(rvColorComboSwatch(color), color.name(), color);
    }
    addItem(tr("Другой цвет..."));
    connect(this, &QComboBox::activated, this, &RvColorCombo::onActivated);
}

std::optional<QColor> RvColorCombo::color() const
{
    // No entry chosen (index -1) or the dialog entry reports indeterminate; entry 0 reports an
    // invalid colour.
    if (currentIndex() < 0 || currentIndex() == count() - 1)
        return std::nullopt;
    return currentIndex() == 0 ? QColor() : itemData(currentIndex()).value<QColor>();
}

int RvColorCombo::indexOfColor(const QColor &color)
{
    // The search skips entry 0 and the last entry. An unknown colour is inserted before the last
    // entry, which leaves it at count() - 2.
    for (int i = 1; i < count() - 1; ++i)
        if (itemData(i).value<QColor>() == color)
            return i;
    insertItem(count() - 1, rvColorComboSwatch(color), color.name(), color);
    return count() - 2;
}

void RvColorCombo::setColor(std::optional<QColor> color)
{
    if (!color)
        setCurrentIndex(-1);
    else
        setCurrentIndex(color->isValid() ? indexOfColor(*color) : 0);
    // Remembered so that a cancelled colour dialog can restore this entry.
    m_last = currentIndex();
}

void RvColorCombo::setAutoColor(const QColor &color)
{
    m_auto = color;
    setItemIcon(0, rvColorComboSwatch(color));
}

void RvColorCombo::setAutoCaption(const QString &caption)
{
    setItemText(0, caption);
}

void RvColorCombo::onActivated(int index)
{
    if (index == count() - 1) {
        // The dialog opens on the last chosen palette colour, else on the automatic colour, else
        // on black; m_last > 0 excludes both "nothing chosen" and the automatic entry.
        const QColor start = m_last > 0 ? itemData(m_last).value<QColor>() : m_auto;
        const QColor chosen = QColorDialog::getColor(start.isValid() ? start : QColor(Qt::black), this);
        // A cancelled dialog restores the previous entry and emits no signal.
        if (!chosen.isValid()) {
            setCurrentIndex(m_last);
            return;
        }
        setCurrentIndex(indexOfColor(chosen));
    }
    m_last = currentIndex();
    emit colorChanged();
}

RvLineWidthCombo::RvLineWidthCombo(QWidget *parent) : QComboBox(parent)
{
    setIconSize(QSize(80, 12));
    for (int i = 1; i <= 6; ++i)
        addItem(QString::number(i));
    redraw();
}

void RvLineWidthCombo::setLineColor(const QColor &color)
{
    m_color = color.isValid() ? color : QColor(Qt::black);
    redraw();
}

void RvLineWidthCombo::redraw()
{
    for (int i = 0; i < count(); ++i) {
        QPixmap pixmap(iconSize());
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // Entry i is a line i + 1 pixels thick, centred: with height 12 and i = 2 it is 3 pixels
        // from y = 4.
        p.fillRect(QRect(0, (pixmap.height() - (i + 1)) / 2, pixmap.width(), i + 1), m_color);
        setItemIcon(i, QIcon(pixmap));
    }
}

RvSideToolButton::RvSideToolButton(QWidget *parent) : QToolButton(parent)
{
    setCheckable(true);
    // Any click ends the flat "mixed" look for good.
    connect(this, &QToolButton::clicked, this, [this] { setAutoRaise(false); });
}

void RvSideToolButton::setSideState(bool down, bool flat)
{
    setChecked(down);
    setAutoRaise(flat);
}

void RvSideToolButton::toggleSide()
{
    setChecked(!isChecked());
    setAutoRaise(false);
}

TfrmQELRVBase::TfrmQELRVBase(QWidget *parent) : QDialog(parent)
{
    // The dialog font is only set when that family is installed.
    if (QFontDatabase::families().contains(dialogFontName())) {
        QFont f = font();
        f.setFamily(dialogFontName());
        setFont(f);
    }
    ApplyXPThemes(false);
}

QString TfrmQELRVBase::dialogFontName()
{
    return QStringLiteral("MS Sans Serif");
}

void TfrmQELRVBase::ApplyXPThemes(bool) {}
