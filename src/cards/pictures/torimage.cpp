/*
 * Keeps the source picture as a 24-bit copy and derives four cached pictures from it: a noise
 * layer, a resize result, an area-effect result and the shown picture. Each setter clamps its
 * value, clears the effects it excludes and rebuilds the cache it touches; ApplyPictureEffects
 * then runs the pixel effects over the area result, the resize result or the source, in that order
 * of preference, into the shown picture. A deferred picture keeps only a reduced copy until
 * decodeDeferred runs its decoder. pictureChanged drops the paint cache, applies AutoSize and
 * schedules a repaint; paintEvent draws from a cached pixmap.
 */
#include "cards/pictures/torimage.h"

#include "cards/pictures/orimageeffects.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>

TOrImage::TOrImage(QWidget *parent)
    : QWidget(parent)
    , m_random(QRandomGenerator::global()->generate())
{
    resize(105, 105);
    setMouseTracking(true);
}

TOrImage::~TOrImage() = default;

void TOrImage::setPictureDeferred(const QImage &Preview, const QSize &FullSize, std::function<QImage()> Decode)
{
    // Clearing first matters: setPictureOriginal itself nulls m_decode and m_preview, so the
    // deferred state can only be stored after it. A null preview or an empty decoder leaves the
    // control empty.
    setPictureOriginal(QImage());
    if (Preview.isNull() || !Decode)
        return;
    m_preview = Preview;
    m_deferredSize = FullSize;
    m_decode = std::move(Decode);
    // m_decode is set by now, so PictureSize reports FullSize and AutoSize sizes the control to
    // the whole picture without decoding it.
    pictureChanged();
    // The reduced copy stands for the picture until the whole of it is decoded.
    loadingProgress(0);
}

void TOrImage::loadingProgress(int Percent)
{
    emit OnProgress(this, Percent);
    // As the platform's image control: the picture shows at each step of its loading, not only once
    // the event loop comes to paint it.
    if (m_incrementalDisplay && isVisible() && !m_painting)
        repaint();
}

void TOrImage::decodeDeferred() const
{
    if (!m_decode)
        return;
    // Reading the picture is logically const: the pixels were there all along, only not yet decoded.
    auto *self = const_cast<TOrImage *>(this);
    // The decoder is taken out and cleared before it runs, so the decodeDeferred calls made inside
    // setPictureOriginal and ApplyPictureEffects find nothing to decode and do not recurse.
    const std::function<QImage()> decode = std::move(self->m_decode);
    self->m_decode = nullptr;
    self->m_preview = QImage();
    self->setPictureOriginal(decode());
}

bool TOrImage::EffectsSet() const
{
    // A requested width or height counts as soon as it is non-zero, even when it would cause no
    // resize.
    return m_brightness || m_contrast || m_grayScale || m_lightness || m_darkness || m_saturation || m_splitlight
           || m_invert || m_colorNoise || m_monoNoise || m_posterize || m_solorize || m_emboss || m_mosaic
           || m_splitBlur || m_gaussianBlur || m_antiAlias || m_trace || m_tile || m_picWidth || m_picHeight;
}

void TOrImage::setPictureOriginal(const QImage &picture)
{
    m_decode = nullptr;
    m_preview = QImage();
    // Every cache is dropped because it was derived from the old picture. Effect values stay:
    // ApplyPictureEffects rebuilds the noise and area layers because they are null. m_resized
    // stays null, so resizeBase falls back to the source until the next SetPicSize.
    m_original = OrImageEffects::toRgb24(picture);
    m_noise = QImage();
    m_resized = QImage();
    m_area = QImage();
    // A null picture shows nothing and reports no progress of 100.
    if (m_original.isNull()) {
        m_shown = QImage();
        pictureChanged();
        return;
    }
    m_shown = m_original;
    ApplyPictureEffects();
    loadingProgress(100);
}

void TOrImage::setPicBrightness(int value)
{
    m_brightness = std::clamp(value, -255, 255);
    ApplyPictureEffects();
}

void TOrImage::setPicContrast(int value)
{
    // Contrast and saturation get only a lower bound, and lightness and darkness only an upper
    // one.
    m_contrast = std::max(value, -255);
    ApplyPictureEffects();
}

void TOrImage::setPicGrayScale(bool value)
{
    m_grayScale = value;
    ApplyPictureEffects();
}

void TOrImage::setPicLightness(int value)
{
    m_lightness = std::min(value, 255);
    ApplyPictureEffects();
}

void TOrImage::setPicDarkness(int value)
{
    m_darkness = std::min(value, 255);
    ApplyPictureEffects();
}

void TOrImage::setPicSaturation(int value)
{
    m_saturation = std::max(value, -255);
    ApplyPictureEffects();
}

void TOrImage::setPicSplitlight(int value)
{
    m_splitlight = std::clamp(value, 0, 10);
    ApplyPictureEffects();
}

void TOrImage::setPicInvert(bool value)
{
    m_invert = value;
    ApplyPictureEffects();
}

// The partner of an exclusive pair is cleared only by a value that switches this one on: restoring
// saved values one setter after the other (as a cancelled dialog does) must not lose the partner.
void TOrImage::setPicColorNoise(int value)
{
    m_colorNoise = std::max(value, 0);
    if (m_colorNoise > 0)
        m_monoNoise = 0;
    // The layer is rebuilt here because ApplyPictureEffects only builds one when it is null, which
    // would keep the old strength.
    rebuildNoise();
    ApplyPictureEffects();
}

void TOrImage::setPicMonoNoise(int value)
{
    m_monoNoise = std::max(value, 0);
    if (m_monoNoise > 0)
        m_colorNoise = 0;
    rebuildNoise();
    ApplyPictureEffects();
}

void TOrImage::setPicPosterize(int value)
{
    m_posterize = std::max(value, 0);
    if (m_posterize > 0)
        m_solorize = 0;
    ApplyPictureEffects();
}

void TOrImage::setPicSolorize(int value)
{
    m_solorize = std::clamp(value, 0, 255);
    if (m_solorize > 0)
        m_posterize = 0;
    ApplyPictureEffects();
}

void TOrImage::setPicEmboss(bool value)
{
    // Only switching emboss on clears the other area effects; false leaves them as they are.
    if (value)
        clearAreaEffectsExcept(AreaEffect::Emboss);
    m_emboss = value;
    rebuildArea();
    ApplyPictureEffects();
}

void TOrImage::setPicMosaic(int value)
{
    // The upper bound depends on the source size, so the picture must be decoded first. For a
    // 640×480 picture, 1000 becomes 640; with no picture the bound is 0 and any value becomes 0.
    decodeDeferred();
    m_mosaic = std::clamp(value, 0, std::max(m_original.width(), m_original.height()));
    if (m_mosaic > 0)
        clearAreaEffectsExcept(AreaEffect::Mosaic);
    rebuildArea();
    ApplyPictureEffects();
}

void TOrImage::setPicSplitBlur(int value)
{
    m_splitBlur = std::clamp(value, 0, 255);
    if (m_splitBlur > 0)
        clearAreaEffectsExcept(AreaEffect::SplitBlur);
    rebuildArea();
    ApplyPictureEffects();
}

void TOrImage::setPicGaussianBlur(int value)
{
    m_gaussianBlur = std::clamp(value, 0, 50);
    if (m_gaussianBlur > 0)
        clearAreaEffectsExcept(AreaEffect::GaussianBlur);
    rebuildArea();
    ApplyPictureEffects();
}

void TOrImage::setPicAntiAlias(int value)
{
    m_antiAlias = std::clamp(value, 0, 50);
    if (m_antiAlias > 0)
        clearAreaEffectsExcept(AreaEffect::AntiAlias);
    rebuildArea();
    ApplyPictureEffects();
}

void TOrImage::setPicTrace(int value)
{
    m_trace = std::clamp(value, 0, 10);
    if (m_trace > 0)
        clearAreaEffectsExcept(AreaEffect::Trace);
    rebuildArea();
    ApplyPictureEffects();
}

void TOrImage::setPicTile(int value)
{
    m_tile = std::max(value, 0);
    if (m_tile > 0)
        clearAreaEffectsExcept(AreaEffect::Tile);
    rebuildArea();
    ApplyPictureEffects();
}

void TOrImage::setCenter(bool value)
{
    m_center = value;
    pictureChanged();
}

void TOrImage::setStretch(bool value)
{
    m_stretch = value;
    pictureChanged();
}

void TOrImage::setTransparent(bool value)
{
    m_transparent = value;
    pictureChanged();
}

void TOrImage::setAutoSize(bool value)
{
    m_autoSize = value;
    pictureChanged();
}

void TOrImage::setDesigning(bool value)
{
    m_designing = value;
    update();
}

void TOrImage::SetPicSize(int width, int height, int filter, bool stretch)
{
    if (filter < 0 || filter > 7)
        filter = 0;
    // The comparison follows the filter check, so filter 9 and a stored 0 count as equal. An
    // unchanged request returns early and skips the costly resize and area rebuild.
    if (width == m_picWidth && height == m_picHeight && filter == m_picFilter && stretch == m_picStretch)
        return;
    m_picWidth = width;
    m_picHeight = height;
    m_picFilter = filter;
    m_picStretch = stretch;
    decodeDeferred();
    // Width 0, height 0, -100 or the source's own extent request no resize, and the result is
    // dropped.
    if (!m_original.isNull() && resizeRequested())
        m_resized = OrImageEffects::resizeBitmap(m_original, width, height, filter, stretch);
    else
        m_resized = QImage();
    // The area effect stays in effect and is recomputed on the new size.
    rebuildArea();
    ApplyPictureEffects();
}

void TOrImage::ResetEffects()
{
    // The PictureEffects text is not touched. m_shown is set straight to the source without
    // running ApplyPictureEffects.
    m_brightness = m_contrast = m_lightness = m_darkness = m_saturation = m_splitlight = 0;
    m_grayScale = m_invert = m_emboss = false;
    m_colorNoise = m_monoNoise = m_posterize = m_solorize = 0;
    m_mosaic = m_splitBlur = m_gaussianBlur = m_antiAlias = m_trace = m_tile = 0;
    m_picWidth = m_picHeight = m_picFilter = 0;
    m_picStretch = true;
    m_noise = QImage();
    m_resized = QImage();
    m_area = QImage();
    m_shown = m_original;
    pictureChanged();
}

void TOrImage::ApplyPictureEffects()
{
    decodeDeferred();
    if (m_original.isNull())
        return;
    if ((m_colorNoise > 0 || m_monoNoise > 0) && m_noise.isNull())
        rebuildNoise();
    const AreaEffect area = activeAreaEffect();
    if (area != AreaEffect::None && m_area.isNull())
        rebuildArea();
    // The area result was already built on the resize base, so the pixel effects run on it and not
    // on the resize result.
    const QImage &base = area != AreaEffect::None && !m_area.isNull() ? m_area : resizeBase();
    OrImageEffects::PixelParams params;
    params.brightness = m_brightness;
    params.contrast = m_contrast;
    params.grayScale = m_grayScale;
    params.lightness = m_lightness;
    params.darkness = m_darkness;
    params.saturation = m_saturation;
    params.splitlight = m_splitlight;
    params.invert = m_invert;
    params.posterize = m_posterize;
    params.solorize = m_solorize;
    OrImageEffects::applyPixelEffects(base, m_noise, params, m_shown);
    pictureChanged();
}

TOrImage::AreaEffect TOrImage::activeAreaEffect() const
{
    // Checked in this order; the setters clear the others, so one at most is non-zero.
    if (m_emboss)
        return AreaEffect::Emboss;
    if (m_mosaic > 0)
        return AreaEffect::Mosaic;
    if (m_splitBlur > 0)
        return AreaEffect::SplitBlur;
    if (m_gaussianBlur > 0)
        return AreaEffect::GaussianBlur;
    if (m_antiAlias > 0)
        return AreaEffect::AntiAlias;
    if (m_trace > 0)
        return AreaEffect::Trace;
    if (m_tile > 0)
        return AreaEffect::Tile;
    return AreaEffect::None;
}

bool TOrImage::resizeRequested() const
{
    const auto differs = [](int requested, int extent) {
        // Example: for an 800×600 source, (0, -50) differs in height and requests a resize; (800,
        // 0) and (-100, -100) do not.
        return requested != 0 && requested != -100 && requested != extent;
    };
    return differs(m_picWidth, m_original.width()) || differs(m_picHeight, m_original.height());
}

const QImage &TOrImage::resizeBase() const
{
    // The resize result can be null while a resize is requested, for example after a new source
    // picture; the source is used then.
    return resizeRequested() && !m_resized.isNull() ? m_resized : m_original;
}

void TOrImage::clearAreaEffectsExcept(AreaEffect keep)
{
    if (keep != AreaEffect::Emboss)
        m_emboss = false;
    if (keep != AreaEffect::Mosaic)
        m_mosaic = 0;
    if (keep != AreaEffect::SplitBlur)
        m_splitBlur = 0;
    if (keep != AreaEffect::GaussianBlur)
        m_gaussianBlur = 0;
    if (keep != AreaEffect::AntiAlias)
        m_antiAlias = 0;
    if (keep != AreaEffect::Trace)
        m_trace = 0;
    if (keep != AreaEffect::Tile)
        m_tile = 0;
}

void TOrImage::rebuildNoise()
{
    decodeDeferred();
    if (m_original.isNull() || (m_colorNoise <= 0 && m_monoNoise <= 0)) {
        m_noise = QImage();
        return;
    }
    if (m_colorNoise > 0)
        m_noise = OrImageEffects::noiseLayer(m_original.size(), m_colorNoise, false, m_random);
    else
        m_noise = OrImageEffects::noiseLayer(m_original.size(), m_monoNoise, true, m_random);
}

void TOrImage::rebuildArea()
{
    decodeDeferred();
    const AreaEffect area = activeAreaEffect();
    if (area == AreaEffect::None || m_original.isNull()) {
        m_area = QImage();
        return;
    }
    // copy() makes a deep copy, so the in-place area effects below do not change the resize result
    // or the source that share its data.
    m_area = resizeBase().copy();
    switch (area) {
    case AreaEffect::Emboss: OrImageEffects::emboss(m_area); break;
    case AreaEffect::Mosaic: OrImageEffects::mosaic(m_area, m_mosaic); break;
    case AreaEffect::SplitBlur: OrImageEffects::splitBlur(m_area, m_splitBlur); break;
    case AreaEffect::GaussianBlur: OrImageEffects::gaussianBlur(m_area, m_gaussianBlur); break;
    case AreaEffect::AntiAlias: OrImageEffects::antiAlias(m_area, m_antiAlias); break;
    case AreaEffect::Trace: OrImageEffects::trace(m_area, m_trace); break;
    // m_tile takes the value that tile returns, not the value that was set.
    case AreaEffect::Tile: m_tile = OrImageEffects::tile(m_area, m_tile); break;
    case AreaEffect::None: break;
    }
}

void TOrImage::pictureChanged()
{
    m_paintCache = QPixmap();
    const QSize shown = PictureSize();
    if (m_autoSize && !shown.isEmpty())
        resize(shown);
    // "smaller" means the picture is narrower or lower than the control: a 50×50 picture in a
    // 105×105 control that is not stretched leaves the background showing, so the widget is not
    // marked opaque.
    const bool smaller = shown.width() < width() || shown.height() < height();
    setAttribute(Qt::WA_OpaquePaintEvent, !shown.isEmpty() && !m_transparent && (m_stretch || !smaller));
    update();
}

namespace {

// The picture shrunk to the size by taking the nearest pixel, as an unscaled paint of the whole
// picture would show it; a 24-bit picture is read directly, so that only the pixels kept are touched.
QImage torImageSampled(const QImage &Picture, const QSize &Size)
{
    // Other formats go through Qt's nearest-pixel scaling; only RGB888 is sampled by hand.
    if (Picture.format() != QImage::Format_RGB888)
        return Picture.scaled(Size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage sampled(Size, QImage::Format_RGB32);
    // 64-bit widths keep products such as y * sourceHeight from overflowing int on large pictures.
    const qint64 sourceWidth = Picture.width();
    const qint64 sourceHeight = Picture.height();
    for (int y = 0; y < Size.height(); ++y) {
        const uchar *line = Picture.constScanLine(int(y * sourceHeight / Size.height()));
        auto *out = reinterpret_cast<QRgb *>(sampled.scanLine(y));
        for (int x = 0; x < Size.width(); ++x) {
            // Example: with a source 4000 wide and a target 100 wide, x = 99 reads source column
            // 99*4000/100 = 3960, at byte 3*3960 of the line.
            const uchar *p = line + 3 * (x * sourceWidth / Size.width());
            out[x] = qRgb(p[0], p[1], p[2]);
        }
    }
    return sampled;
}

} // namespace

void TOrImage::paintEvent(QPaintEvent *)
{
    // A picture decoded during this paint is painted by it.
    const QScopedValueRollback<bool> painting(m_painting, true);
    QPainter painter(this);
    if (m_designing) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // A deferred picture is painted from its reduced copy while that is large enough.
    if (m_decode && (!m_stretch || width() > m_preview.width() || height() > m_preview.height()))
        decodeDeferred();
    // After a decode m_decode is empty, so the shown picture is used.
    const QImage &source = m_decode ? m_preview : m_shown;
    if (!source.isNull()) {
        // A picture stretched smaller than itself is cached at the control's size: converting and
        // scaling every pixel of a large picture at each paint would be slow.
        const bool shrunk = m_stretch && (width() < source.width() || height() < source.height()) && width() > 0
                            && height() > 0;
        const QSize cacheSize = shrunk ? size() : source.size();
        // A resize of the control changes the cache size, which forces a new cache.
        if (!m_paintCache.isNull() && m_paintCache.size() != cacheSize)
            m_paintCache = QPixmap();
        if (m_paintCache.isNull()) {
            m_paintCache = QPixmap::fromImage(shrunk ? torImageSampled(source, cacheSize) : source);
            // As in a transparent bitmap: the colour of the bottom-left pixel is left out.
            if (m_transparent)
                m_paintCache.setMask(QBitmap::fromImage(m_paintCache.toImage().createMaskFromColor(
                    source.pixel(0, source.height() - 1), Qt::MaskInColor)));
        }
        QRect target(QPoint(0, 0), source.size());
        if (m_stretch)
            target = rect();
        else if (m_center)
            target.moveTo((width() - source.width()) / 2, (height() - source.height()) / 2);
        painter.drawPixmap(target, m_paintCache);
    }
    // Emitted even when there is no picture to paint.
    emit OnAfterPaint(this, &painter);
}

void TOrImage::enterEvent(QEnterEvent *)
{
    m_mouseInside = true;
    emit OnMouseEnter(this);
}

void TOrImage::leaveEvent(QEvent *)
{
    m_mouseInside = false;
    emit OnMouseExit(this);
}

void TOrImage::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
}

void TOrImage::mouseMoveEvent(QMouseEvent *event)
{
    m_mouseInside = true;
    const QPoint at = event->position().toPoint();
    emit OnMouseMove(this, event->modifiers(), at.x(), at.y());
}

void TOrImage::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit OnMouseUp(this, event->button(), event->modifiers(), at.x(), at.y());
    // A press that is dragged out of the control and released outside raises OnMouseUp but no
    // OnClick.
    if (event->button() == Qt::LeftButton && rect().contains(at))
        emit OnClick(this);
}

void TOrImage::mouseDoubleClickEvent(QMouseEvent *)
{
    emit OnDblClick(this);
}
