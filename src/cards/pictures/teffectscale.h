#pragma once

// A labelled scale of the effects dialog: caption, slider with a red mark at its zero position and the
// end values written under its ends.

#include <QSlider>
#include <QWidget>

class QLabel;

class TEffectScaleSlider : public QSlider
{
    Q_OBJECT
public:
    explicit TEffectScaleSlider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TEffectScale : public QWidget
{
    Q_OBJECT
public:
    TEffectScale(const QString &caption, int minimum, int maximum, QWidget *parent = nullptr);

    QSlider *slider() const { return m_slider; }
    int value() const;
    // Shows the value without announcing a change.
    void setValueQuietly(int value);

signals:
    void valueChanged(int value);

private:
    TEffectScaleSlider *m_slider;
};
