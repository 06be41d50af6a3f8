/*
 * Builds a labelled horizontal slider: TEffectScale puts a caption above a TEffectScaleSlider and
 * the range ends below it, and re-emits the slider's valueChanged as its own. The slider paints
 * its usual look, then a short red tick under the position of value 0.
 */
#include "cards/pictures/teffectscale.h"

#include <algorithm>

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

TEffectScaleSlider::TEffectScaleSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
}

void TEffectScaleSlider::paintEvent(QPaintEvent *event)
{
    QSlider::paintEvent(event);
    // With the range wholly above or below zero there is no zero position; e.g. 10..50 returns
    // here without a tick.
    if (minimum() > 0 || maximum() < 0)
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int span = groove.width() - handle.width();
    // The handle centre starts half a handle into the groove and travels over span pixels; e.g.
    // range -100..100 with span 200 puts 0 at 100 pixels past that start.
    const int x = groove.left() + handle.width() / 2
                  + QStyle::sliderPositionFromValue(minimum(), maximum(), 0, span, option.upsideDown);
    QPainter painter(this);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawLine(x, rect().bottom() - 4, x, rect().bottom());
}

TEffectScale::TEffectScale(const QString &caption, int minimum, int maximum, QWidget *parent)
    : QWidget(parent)
    , m_slider(new TEffectScaleSlider(this))
{
    m_slider->setRange(minimum, maximum);
    // One twentieth of the range per page, at least 1, so a range such as 0..10 still pages.
    m_slider->setPageStep(std::max(1, (maximum - minimum) / 20));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(0);
    layout->addWidget(new QLabel(caption, this), 0, 0, 1, 2);
    layout->addWidget(m_slider, 1, 0, 1, 2);
    auto *low = new QLabel(QString::number(minimum), this);
    auto *high = new QLabel(QString::number(maximum), this);
    high->setAlignment(Qt::AlignRight);
    layout->addWidget(low, 2, 0);
    layout->addWidget(high, 2, 1);
    connect(m_slider, &QSlider::valueChanged, this, &TEffectScale::valueChanged);
}

int TEffectScale::value() const
{
    return m_slider->value();
}

void TEffectScale::setValueQuietly(int value)
{
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(value);
}
