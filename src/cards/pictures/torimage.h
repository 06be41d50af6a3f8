#pragma once

// TOrImage paints a picture that is recomputed from a source picture through a resize step and
// nineteen picture effects. The source picture (PictureOriginal) is always kept as a 24-bit picture;
// the shown picture, the noise layer, the resize result and the area-effect result are derived from it
// and owned by the control. Effect values stay set until ResetEffects or new values; a new source
// picture keeps them and reapplies them (a resize only after the next SetPicSize).

#include <QImage>
#include <functional>
#include <QPixmap>
#include <QRandomGenerator>
#include <QWidget>

class QPainter;

class TOrImage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QImage PictureOriginal READ PictureOriginal WRITE setPictureOriginal)
    Q_PROPERTY(int PicBrightness READ PicBrightness WRITE setPicBrightness)
    Q_PROPERTY(int PicContrast READ PicContrast WRITE setPicContrast)
    Q_PROPERTY(bool PicGrayScale READ PicGrayScale WRITE setPicGrayScale)
    Q_PROPERTY(int PicLightness READ PicLightness WRITE setPicLightness)
    Q_PROPERTY(int PicDarkness READ PicDarkness WRITE setPicDarkness)
    Q_PROPERTY(int PicSaturation READ PicSaturation WRITE setPicSaturation)
    Q_PROPERTY(int PicSplitlight READ PicSplitlight WRITE setPicSplitlight)
    Q_PROPERTY(bool PicInvert READ PicInvert WRITE setPicInvert)
    Q_PROPERTY(int PicColorNoise READ PicColorNoise WRITE setPicColorNoise)
    Q_PROPERTY(int PicMonoNoise READ PicMonoNoise WRITE setPicMonoNoise)
    Q_PROPERTY(int PicPosterize READ PicPosterize WRITE setPicPosterize)
    Q_PROPERTY(int PicSolorize READ PicSolorize WRITE setPicSolorize)
    Q_PROPERTY(bool PicEmboss READ PicEmboss WRITE setPicEmboss)
    Q_PROPERTY(int PicMosaic READ PicMosaic WRITE setPicMosaic)
    Q_PROPERTY(int PicSplitBlur READ PicSplitBlur WRITE setPicSplitBlur)
    Q_PROPERTY(int PicGaussianBlur READ PicGaussianBlur WRITE setPicGaussianBlur)
    Q_PROPERTY(int PicAntiAlias READ PicAntiAlias WRITE setPicAntiAlias)
    Q_PROPERTY(int PicTrace READ PicTrace WRITE setPicTrace)
    Q_PROPERTY(int PicTile READ PicTile WRITE setPicTile)
    Q_PROPERTY(QString PictureEffects READ PictureEffects WRITE setPictureEffects)
    Q_PROPERTY(int PicWidth READ PicWidth)
    Q_PROPERTY(int PicHeight READ PicHeight)
    Q_PROPERTY(bool PicStretch READ PicStretch)
    Q_PROPERTY(bool Center READ Center WRITE setCenter)
    Q_PROPERTY(bool Stretch READ Stretch WRITE setStretch)
    Q_PROPERTY(bool Transparent READ Transparent WRITE setTransparent)
    Q_PROPERTY(bool IncrementalDisplay READ IncrementalDisplay WRITE setIncrementalDisplay)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)

public:
    explicit TOrImage(QWidget *parent = nullptr);
    ~TOrImage() override;

    // The source picture as stored (24-bit); setting converts any other picture to one.
    const QImage &PictureOriginal() const
    {
        decodeDeferred();
        return m_original;
    }
    void setPictureOriginal(const QImage &picture);
    // The shown picture.
    const QImage &Picture() const
    {
        decodeDeferred();
        return m_shown;
    }
    // A large picture shown through a reduced copy until its own pixels are needed: Preview is painted
    // while the control is stretched no larger than it; Decode gives the picture of FullSize the first
    // time the picture is read, an effect or a resize is set, or the control is shown larger. No
    // effect may be set when this is called.
    void setPictureDeferred(const QImage &Preview, const QSize &FullSize, std::function<QImage()> Decode);
    bool PictureDeferred() const { return bool(m_decode); }
    // The size of the shown picture, without decoding a deferred one.
    QSize PictureSize() const { return m_decode ? m_deferredSize : m_shown.size(); }
    // True when any effect or resize is set.
    bool EffectsSet() const;

    int PicBrightness() const { return m_brightness; }
    void setPicBrightness(int value);
    int PicContrast() const { return m_contrast; }
    void setPicContrast(int value);
    bool PicGrayScale() const { return m_grayScale; }
    void setPicGrayScale(bool value);
    int PicLightness() const { return m_lightness; }
    void setPicLightness(int value);
    int PicDarkness() const { return m_darkness; }
    void setPicDarkness(int value);
    int PicSaturation() const { return m_saturation; }
    void setPicSaturation(int value);
    int PicSplitlight() const { return m_splitlight; }
    void setPicSplitlight(int value);
    bool PicInvert() const { return m_invert; }
    void setPicInvert(bool value);
    int PicColorNoise() const { return m_colorNoise; }
    void setPicColorNoise(int value);
    int PicMonoNoise() const { return m_monoNoise; }
    void setPicMonoNoise(int value);
    int PicPosterize() const { return m_posterize; }
    void setPicPosterize(int value);
    int PicSolorize() const { return m_solorize; }
    void setPicSolorize(int value);

    // The seven area effects exclude each other: a non-zero value of one clears the others.
    bool PicEmboss() const { return m_emboss; }
    void setPicEmboss(bool value);
    int PicMosaic() const { return m_mosaic; }
    void setPicMosaic(int value);
    int PicSplitBlur() const { return m_splitBlur; }
    void setPicSplitBlur(int value);
    int PicGaussianBlur() const { return m_gaussianBlur; }
    void setPicGaussianBlur(int value);
    int PicAntiAlias() const { return m_antiAlias; }
    void setPicAntiAlias(int value);
    int PicTrace() const { return m_trace; }
    void setPicTrace(int value);
    int PicTile() const { return m_tile; }
    void setPicTile(int value);

    const QString &PictureEffects() const { return m_pictureEffects; }
    void setPictureEffects(const QString &text) { m_pictureEffects = text; }

    int PicWidth() const { return m_picWidth; }
    int PicHeight() const { return m_picHeight; }
    bool PicStretch() const { return m_picStretch; }
    int PicFilter() const { return m_picFilter; }

    bool Center() const { return m_center; }
    void setCenter(bool value);
    bool Stretch() const { return m_stretch; }
    void setStretch(bool value);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool value);
    bool IncrementalDisplay() const { return m_incrementalDisplay; }
    void setIncrementalDisplay(bool value) { m_incrementalDisplay = value; }
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool value);

    // Design time draws a dashed frame around the control.
    bool designing() const { return m_designing; }
    void setDesigning(bool value);
    bool mouseInside() const { return m_mouseInside; }

    // Requested size: 0 = the source picture's, positive = pixels, negative = percent (-100 = 100 %);
    // filter 0 = none, 1..7 = Box, Triangle, Hermite, Bell, Spline, Lanczos3, Mitchell (others: none).
    void SetPicSize(int width, int height, int filter, bool stretch);
    void ResetEffects();
    void ApplyPictureEffects();

    // Seeds the generator of the noise draws (tests; the control seeds itself at creation).
    void seedNoise(quint32 seed) { m_random.seed(seed); }
    // The cached pictures, for tests: the resize result and the area-effect result (null when none).
    const QImage &resizedBitmap() const { return m_resized; }
    const QImage &areaBitmap() const { return m_area; }
    const QImage &noiseBitmap() const { return m_noise; }

signals:
    void OnMouseEnter(TOrImage *sender);
    void OnMouseExit(TOrImage *sender);
    void OnProgress(TOrImage *sender, int percent);
    // After every paint, with the painter of the control.
    void OnAfterPaint(TOrImage *sender, QPainter *painter);
    void OnClick(TOrImage *sender);
    void OnDblClick(TOrImage *sender);
    void OnMouseDown(TOrImage *sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseMove(TOrImage *sender, Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseUp(TOrImage *sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    // Reports the loading of the shown picture (0 when a picture starts to load, 100 once it is whole)
    // through OnProgress; with IncrementalDisplay the control is painted at once.
    void loadingProgress(int Percent);
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    enum class AreaEffect { None, Emboss, Mosaic, SplitBlur, GaussianBlur, AntiAlias, Trace, Tile };

    AreaEffect activeAreaEffect() const;
    bool resizeRequested() const;
    const QImage &resizeBase() const;
    void clearAreaEffectsExcept(AreaEffect keep);
    void rebuildNoise();
    void rebuildArea();
    void pictureChanged();

    // Decodes a deferred picture now (see setPictureDeferred); nothing when none is deferred.
    void decodeDeferred() const;

    QImage m_original;
    QImage m_shown;
    // A deferred picture: its reduced copy, its own size and how to decode it.
    QImage m_preview;
    QSize m_deferredSize;
    std::function<QImage()> m_decode;
    QImage m_noise;
    QImage m_resized;
    QImage m_area;
    QPixmap m_paintCache;
    QRandomGenerator m_random;
    bool m_mouseInside = false;

    int m_brightness = 0;
    int m_contrast = 0;
    bool m_grayScale = false;
    int m_lightness = 0;
    int m_darkness = 0;
    int m_saturation = 0;
    int m_splitlight = 0;
    bool m_invert = false;
    int m_colorNoise = 0;
    int m_monoNoise = 0;
    int m_posterize = 0;
    int m_solorize = 0;
    bool m_emboss = false;
    int m_mosaic = 0;
    int m_splitBlur = 0;
    int m_gaussianBlur = 0;
    int m_antiAlias = 0;
    int m_trace = 0;
    int m_tile = 0;
    QString m_pictureEffects;
    int m_picWidth = 0;
    int m_picHeight = 0;
    bool m_picStretch = true;
    int m_picFilter = 0;

    bool m_center = false;
    bool m_stretch = false;
    bool m_transparent = false;
    bool m_incrementalDisplay = false;
    bool m_painting = false;
    bool m_autoSize = false;
    bool m_designing = false;
};
