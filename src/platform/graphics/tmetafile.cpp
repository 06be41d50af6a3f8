/*
 * Reads Windows metafile headers just far enough to learn the size and kind, keeping the bytes as
 * they are. Saving always returns those bytes, and image() is a blank transparent canvas of that
 * size. The class has no content test, so it is found only by extension.
 */
#include "platform/graphics/tmetafile.h"

#include <QtEndian>
#include <QCoreApplication>

namespace {

constexpr int metafileMaxSide = 32767;

int metafileSide(qint64 value)
{
    // Clamps to 0..32767, so an inverted box gives 0 and image() then returns a null image.
    return int(qBound(qint64(0), value, qint64(metafileMaxSide)));
}

} // namespace

TGraphicClass TMetafile::staticClass()
{
    static const TGraphicClassInfo info{"TMetafile", []() -> std::unique_ptr<TGraphic> { return std::make_unique<TMetafile>(); },
                                        nullptr};
    return &info;
}

void TMetafile::loadFromData(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    if (data.size() >= 22 && qFromLittleEndian<quint32>(p) == 0x9AC6CDD7u) {
        // Placeable metafile: bounding box in logical units and the units per inch.
        const qint64 left = qFromLittleEndian<qint16>(p + 6), top = qFromLittleEndian<qint16>(p + 8);
        const qint64 right = qFromLittleEndian<qint16>(p + 10), bottom = qFromLittleEndian<qint16>(p + 12);
        qint64 inch = qFromLittleEndian<quint16>(p + 14);
        // A units-per-inch value of zero would divide by zero, so 1440 is used instead.
        if (inch == 0)
            inch = 1440;
        // Scales to 96 per inch: a box 0..2880 at 1440 units per inch gives 192 pixels.
        m_width = metafileSide((right - left) * 96 / inch);
        m_height = metafileSide((bottom - top) * 96 / inch);
        m_enhanced = false;
    } else if (data.size() >= 88 && qFromLittleEndian<quint32>(p) == 1 && data.mid(40, 4) == " EMF") {
        // Enhanced metafile: the inclusive bounds in device units.
        m_width = metafileSide(qint64(qFromLittleEndian<qint32>(p + 16)) - qFromLittleEndian<qint32>(p + 8) + 1);
        m_height = metafileSide(qint64(qFromLittleEndian<qint32>(p + 20)) - qFromLittleEndian<qint32>(p + 12) + 1);
        m_enhanced = true;
    } else if (data.size() >= 18 && (qFromLittleEndian<quint16>(p) == 1 || qFromLittleEndian<quint16>(p) == 2)
               && qFromLittleEndian<quint16>(p + 2) == 9) {
        // Plain metafile without a size.
        m_width = m_height = 0;
        m_enhanced = false;
    } else {
        // Throws before any member changes.
        invalid();
    }
    m_data = data;
    // No decoded image is kept; image() builds one from the size each time.
    m_image = QImage();
}

QByteArray TMetafile::saveToData() const
{
    return m_data;
}

void TMetafile::assign(const TGraphic &source)
{
    const auto *metafile = dynamic_cast<const TMetafile *>(&source);
    if (!metafile)
        throw EInvalidGraphic(QCoreApplication::translate("tmetafile", "Нельзя присвоить %1 объекту %2").arg(source.className(), className()));
    if (metafile != this)
        *this = *metafile;
}

QImage TMetafile::image() const
{
    if (m_width <= 0 || m_height <= 0)
        return QImage();
    QImage picture(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}
