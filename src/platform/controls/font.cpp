/*
 * Holds a font's values, and each setter emits changed() only when the value really differs.
 * assign copies all the values with the signal held back, then sends a single changed() at the
 * end. Size is derived from Height at PixelsPerInch. toQFont turns the stored values into a QFont
 * for drawing and caps its pixel size.
 */
#include "platform/controls/font.h"

#include <QFont>
#include <QFontDatabase>

#include <cmath>
#include <limits>

namespace qv {

Font::Font(QObject *parent) : Persistent(parent) {}

void Font::change()
{
    // While assign copies values, this flag stops each field from sending its own signal.
    if (!m_assigning)
        emit changed();
}

void Font::setCharset(ControlTypes::TFontCharset value)
{
    if (m_charset != value) {
        m_charset = value;
        change();
    }
}

void Font::setColor(ControlTypes::TColor value)
{
    if (m_color != value) {
        m_color = value;
        change();
    }
}

void Font::setHeight(int value)
{
    if (m_height != value) {
        m_height = value;
        change();
    }
}

void Font::setName(const QString &value)
{
    if (m_name != value) {
        m_name = value;
        change();
    }
}

void Font::setPitch(ControlTypes::TFontPitch value)
{
    if (m_pitch != value) {
        m_pitch = value;
        change();
    }
}

int Font::size() const
{
    // Example: height -11 gives 11 * 72 / 96 = 8.25, which rounds to 8 points.
    return int(std::lround(-double(m_height) * 72.0 / PixelsPerInch));
}

void Font::setSize(int points)
{
    // Example: 8 points gives -8 * 96 / 72 = -10.67, rounded to -11, so -11 survives a round trip
    // through Size. The result is clamped into int range before setHeight, so a huge point size
    // cannot overflow.
    const double height = std::round(-double(points) * PixelsPerInch / 72.0);
    setHeight(int(qBound(double(std::numeric_limits<int>::min()), height, double(std::numeric_limits<int>::max()))));
}

void Font::setStyle(ControlTypes::TFontStyles value)
{
    if (m_style != value) {
        m_style = value;
        change();
    }
}

void Font::assign(const Font &other)
{
    // Equal fonts return here, so no changed() is sent.
    if (equals(other))
        return;
    m_assigning = true;
    m_charset = other.m_charset;
    m_color = other.m_color;
    m_height = other.m_height;
    m_name = other.m_name;
    m_pitch = other.m_pitch;
    m_style = other.m_style;
    // The flag is cleared before change(); otherwise the single closing signal would be suppressed
    // too.
    m_assigning = false;
    change();
}

bool Font::equals(const Font &other) const
{
    return m_charset == other.m_charset && m_color == other.m_color && m_height == other.m_height &&
           m_name == other.m_name && m_pitch == other.m_pitch && m_style == other.m_style;
}

QFont Font::toQFont() const
{
    QFont font;
    // A family the desktop lacks falls back through its substitution list (and fontconfig) when
    // the font is resolved; a fixed pitch asks for a monospaced face.
    font.setFamilies({m_name});
    if (m_pitch == ControlTypes::fpFixed)
        font.setStyleHint(QFont::TypeWriter);
    else if (m_name.compare(QLatin1StringView("MS Sans Serif"), Qt::CaseInsensitive) == 0 ||
             m_name.compare(QLatin1StringView("Tahoma"), Qt::CaseInsensitive) == 0)
        font.setStyleHint(QFont::SansSerif);
    // Shown no larger than a screen can hold; the stored height stays as it is.
    constexpr int largest = 2000;
    // A negative height is the character height in pixels, capped at 2000; negating in qint64
    // avoids overflow for the smallest int. A positive height of 15 becomes 15 / 5 * 4 = 12
    // pixels, while 4 gives 0 and the bound raises it to 1. A zero height leaves the QFont's own
    // size.
    if (m_height < 0)
        font.setPixelSize(int(qMin<qint64>(largest, -qint64(m_height))));
    else if (m_height > 0)
        font.setPixelSize(qBound(1, m_height / 5 * 4, largest)); // a cell height: about a fifth is leading
    font.setBold(m_style.testFlag(ControlTypes::fsBold));
    font.setItalic(m_style.testFlag(ControlTypes::fsItalic));
    font.setUnderline(m_style.testFlag(ControlTypes::fsUnderline));
    font.setStrikeOut(m_style.testFlag(ControlTypes::fsStrikeOut));
    return font;
}

} // namespace qv
