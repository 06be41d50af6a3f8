// Laying out and painting every kind of object item offscreen.

#include "richviewfixture.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace rvtest;

namespace {

// Builds a document with a picture, a horizontal line and a hosted control, lays it out, paints it
// into an image and checks that each object's colour appears among the pixels. FilledControl fills
// its rectangle blue so the control's area can be found, and greenSquare supplies picture bytes of
// a known colour. The image is also saved when QV_SCREENSHOTS names a folder that can be made.
class FilledControl : public LoggingControl {
public:
    void paint(QPainter *painter, const QRectF &rect, const QTextCharFormat &) override
    {
        painter->fillRect(rect, Qt::blue);
    }
};

QByteArray greenSquare()
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(QColor(0, 200, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture data is the encoded PNG file held in memory.
    image.save(&buffer, "PNG");
    return bytes;
}

// Pixels must match exactly, so a colour that only appears blended does not count.
bool hasColor(const QImage &image, QRgb color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color)
                return true;
    return false;
}

} // namespace

TEST(RichViewPaint, ObjectItemsAreMeasuredAndPainted)
{
    RvDocument doc;
    doc.setStyleSheet(sampleSheet());
    addText(doc, QStringLiteral("First paragraph with a picture "));
    RvNewItem picture = doc.newItem(RvItemKind::Picture);
    picture.continuesLine = true;
    picture.pictureData = greenSquare();
    picture.picture.displayWidth = 48;
    picture.picture.displayHeight = 48;
    doc.appendItem(picture);
    RvNewItem line = doc.newItem(RvItemKind::HorizontalLine);
    line.line.color = QColor(220, 0, 0);
    line.line.width = 4;
    doc.appendItem(line);
    FilledControl control;
    RvNewItem hosted = doc.newItem(RvItemKind::Control);
    hosted.control = &control;
    hosted.styleNo = 1;
    doc.appendItem(hosted);
    for (const char *text : {"one", "two"})
        addText(doc, QString::fromLatin1(text));
    // characterCount includes the final paragraph separator, so one less is the last position.
    const int end = doc.textDocument()->characterCount() - 1;
    doc.applyListStyle(doc.root().items().last().position - 1, end, 0);

    doc.reformatAll();
    const QSizeF size = doc.textDocument()->size();
    // Taller than the 48-pixel picture plus the 4-pixel line plus 12, so text lines were measured
    // as well.
    EXPECT_GT(size.height(), 48 + 4 + 12);
    // The image is at least 400 by 10; for example, a 300x80 size becomes 400x80.
    QImage image(size.toSize().expandedTo(QSize(400, 10)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        doc.textDocument()->drawContents(&painter);
    }
    const QString dir = qEnvironmentVariable("QV_SCREENSHOTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        image.save(dir + QStringLiteral("/richview-objects.png"));
    // Green comes from the picture, red from the line and blue (Qt::blue) from the control.
    EXPECT_TRUE(hasColor(image, qRgb(0, 200, 0)));
    EXPECT_TRUE(hasColor(image, qRgb(220, 0, 0)));
    EXPECT_TRUE(hasColor(image, qRgb(0, 0, 255)));
}
