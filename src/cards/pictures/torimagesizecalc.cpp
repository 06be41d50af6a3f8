/*
 * Keeps the pixel and percent forms of a requested picture width and height in step with each
 * other and with the source picture's size. load decodes a signed size request into both forms.
 * Each setter updates its own unit and recomputes the other from the source size. With
 * proportional on, the width setters also derive the height. requestedSize encodes the result back
 * as pixels, or as negated percent when the size is not in pixels.
 */
#include "cards/pictures/torimagesizecalc.h"

#include <cmath>
#include <cstdint>

namespace {

// value * numerator div denominator in 64 bits; 0 when there is no source picture to relate to.
int sizeCalcScaled(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return 0;
    // The product is formed in 64 bits, so 30000 px times 100 cannot overflow int before the
    // division. The quotient is truncated toward zero: 333 px of a 1000 px source gives 33
    // percent.
    return int(int64_t(value) * numerator / denominator);
}

} // namespace

void TOrImageSizeCalc::load(int picWidth, int picHeight, int sourceWidth, int sourceHeight)
{
    m_sourceWidth = sourceWidth;
    m_sourceHeight = sourceHeight;
    // Zero, meaning the source size, counts as pixels, so requestedSize then returns the source's
    // own pixel size.
    m_inPixels = picWidth >= 0;
    if (picWidth > 0) {
        m_pixelWidth = picWidth;
        m_pixelHeight = picHeight;
        m_percentWidth = sizeCalcScaled(picWidth, 100, sourceWidth);
        m_percentHeight = sizeCalcScaled(picHeight, 100, sourceHeight);
    } else if (picWidth < 0) {
        // Example: a request of -50 on a 640x480 source gives 320x240 pixels and 50 percent.
        m_pixelWidth = sizeCalcScaled(-picWidth, sourceWidth, 100);
        m_pixelHeight = sizeCalcScaled(-picHeight, sourceHeight, 100);
        m_percentWidth = -picWidth;
        m_percentHeight = -picHeight;
    } else {
        m_pixelWidth = sourceWidth;
        m_pixelHeight = sourceHeight;
        m_percentWidth = 100;
        m_percentHeight = 100;
    }
}

void TOrImageSizeCalc::setPixelWidth(int value)
{
    m_pixelWidth = value;
    m_percentWidth = sizeCalcScaled(value, 100, m_sourceWidth);
    if (m_proportional) {
        // The height follows the source's aspect ratio, rounded to nearest rather than truncated:
        // 333 px wide on a 1000x600 source gives 199.8, stored as 200 px high.
        m_pixelHeight = m_sourceWidth == 0
                            ? 0
                            : int(std::nearbyint(double(m_pixelWidth) / m_sourceWidth * m_sourceHeight));
        m_percentHeight = m_percentWidth;
    }
}

void TOrImageSizeCalc::setPixelHeight(int value)
{
    m_pixelHeight = value;
    m_percentHeight = sizeCalcScaled(value, 100, m_sourceHeight);
}

void TOrImageSizeCalc::setPercentWidth(int value)
{
    m_percentWidth = value;
    m_pixelWidth = sizeCalcScaled(value, m_sourceWidth, 100);
    if (m_proportional) {
        m_percentHeight = m_percentWidth;
        m_pixelHeight = sizeCalcScaled(m_percentHeight, m_sourceHeight, 100);
    }
}

void TOrImageSizeCalc::setPercentHeight(int value)
{
    m_percentHeight = value;
    m_pixelHeight = sizeCalcScaled(value, m_sourceHeight, 100);
}

void TOrImageSizeCalc::setProportional(bool value)
{
    m_proportional = value;
    if (!value)
        return;
    if (m_inPixels)
        setPixelWidth(m_pixelWidth);
    else
        setPercentWidth(m_percentWidth);
}

std::pair<int, int> TOrImageSizeCalc::requestedSize() const
{
    if (m_inPixels)
        return {m_pixelWidth, m_pixelHeight};
    return {-m_percentWidth, -m_percentHeight};
}
