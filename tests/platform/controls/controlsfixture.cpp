/*
 * Supplies the shared setup of the control tests. It registers the control classes at most once
 * per process and builds an owned root panel whose component bounds and widget size agree. It also
 * gives a recursively name-sorted copy of a form object for order-free comparisons, and the binary
 * text and PNG picture bytes that tests compare against.
 */
#include "controlsfixture.h"

#include "platform/controls/picturedata.h"
#include "platform/controls/registercontrols.h"

#include <QBuffer>
#include <QImage>
#include <QWidget>

#include <algorithm>

namespace controls_testing {

void registerClasses()
{
    // A function-local static is initialised once, and thread-safely, so repeated calls register
    // the control classes only on the first call.
    static const bool done = [] {
        qv::registerControlClasses();
        return true;
    }();
    (void)done;
}

std::unique_ptr<qv::Panel> makeRoot(int width, int height)
{
    registerClasses();
    auto root = std::make_unique<qv::Panel>();
    root->setName(QStringLiteral("pRoot"));
    root->setBounds(0, 0, width, height);
    root->widget()->resize(width, height);
    return root;
}

qv::FormObject normalized(qv::FormObject object)
{
    std::sort(object.properties.begin(), object.properties.end(),
              [](const qv::FormProperty &a, const qv::FormProperty &b) { return a.name < b.name; });
    for (qv::FormObject &child : object.children)
        child = normalized(std::move(child));
    return object;
}

QString binaryText(const QByteArray &bytes)
{
    // Hex digits are uppercased and wrapped in braces; for example, bytes 0x0A 0xFF give {0AFF}.
    return QStringLiteral("{") + QString::fromLatin1(bytes.toHex().toUpper()) + QStringLiteral("}");
}

QByteArray pngPictureData()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setPixel(0, 3, qRgb(0, 0, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The PNG bytes are joined with the class name TPNGObject, so the result has the layout
    // PictureData uses for Picture.Data.
    return qv::PictureData::join(QStringLiteral("TPNGObject"), png);
}

} // namespace controls_testing
