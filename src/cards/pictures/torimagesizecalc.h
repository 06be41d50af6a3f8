#pragma once

// The arithmetic of the size tab of the effects dialog: pixel and percent edits of width and height
// kept in step with each other and with the source picture's size. No widget is involved.

#include <utility>

class TOrImageSizeCalc
{
public:
    // Loads the edits from a requested size (0 = source size, positive = pixels, negative = percent).
    void load(int picWidth, int picHeight, int sourceWidth, int sourceHeight);

    void setPixelWidth(int value);
    void setPixelHeight(int value);
    void setPercentWidth(int value);
    void setPercentHeight(int value);
    void setInPixels(bool value) { m_inPixels = value; }
    // Ticking recomputes the height from the width in the chosen unit.
    void setProportional(bool value);

    // The size for SetPicSize: (pixel width, pixel height) or (-percent width, -percent height).
    std::pair<int, int> requestedSize() const;

    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }
    int percentWidth() const { return m_percentWidth; }
    int percentHeight() const { return m_percentHeight; }
    bool inPixels() const { return m_inPixels; }
    bool proportional() const { return m_proportional; }

private:
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    int m_percentWidth = 100;
    int m_percentHeight = 100;
    bool m_inPixels = true;
    bool m_proportional = true;
};
