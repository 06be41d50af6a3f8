#pragma once

#include "platform/core/exception.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

class QIODevice;
class QPainter;
class TGraphic;

// What the format list and the graphic routines know of a graphic class: its name, how to make an
// instance, and a content test over the first bytes of a picture (null when the class has none).
struct TGraphicClassInfo {
    const char *name;
    std::unique_ptr<TGraphic> (*create)();
    bool (*canLoad)(const QByteArray &data);
};
using TGraphicClass = const TGraphicClassInfo *;

// Bytes that the graphic class cannot read, or an assignment between classes that cannot take each
// other.
class EInvalidGraphic : public qv::Exception {
public:
    explicit EInvalidGraphic(QString message);
    ~EInvalidGraphic() override;
};

// A picture of one file format. It keeps the bytes it was loaded from and saves them unchanged until
// its image is replaced; otherwise it encodes its image in its own format.
class TGraphic {
public:
    virtual ~TGraphic();

    virtual TGraphicClass graphicClass() const = 0;
    QString className() const { return QString::fromLatin1(graphicClass()->name); }

    // Reads the rest of the device; throws EInvalidGraphic when the bytes are no picture of this class.
    void loadFromStream(QIODevice &stream);
    virtual void loadFromData(const QByteArray &data);
    void saveToStream(QIODevice &stream) const;
    virtual QByteArray saveToData() const;
    // Takes the picture of another graphic (its image; the bytes too when it is of the same class).
    virtual void assign(const TGraphic &source);

    virtual QImage image() const { return m_image; }
    void setImage(const QImage &image);
    virtual int width() const { return m_image.width(); }
    virtual int height() const { return m_image.height(); }
    bool isEmpty() const { return width() <= 0 || height() <= 0; }
    void draw(QPainter &painter, int x, int y) const;

protected:
    TGraphic() = default;
    TGraphic(const TGraphic &) = default;
    TGraphic &operator=(const TGraphic &) = default;

    // The Qt image format name this class reads and writes with QImageReader/QImageWriter.
    virtual QByteArray qtFormat() const = 0;
    virtual QByteArray encode(const QImage &image) const;
    [[noreturn]] void invalid() const;

    QImage m_image;
    QByteArray m_data; // the bytes loaded, empty once the image is replaced
};
