#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

#include <vector>

// A list of pictures of one size, addressed by index. Pictures added in another size are scaled to it.
class TImageList {
public:
    explicit TImageList(int width, int height) : m_size(width, height) {}

    QSize Size() const { return m_size; }
    int Count() const { return int(m_images.size()); }
    // Appends the picture; returns its index.
    int Add(const QPixmap &picture);
    // Removes the picture at index; the pictures after it move down by one. Nothing for a bad index.
    void Delete(int index);
    void Clear() { m_images.clear(); }

    // The picture at index; a null pixmap for a bad index.
    QPixmap Pixmap(int index) const;
    // The picture as an icon; an empty icon for a bad index.
    QIcon Icon(int index) const;
    // Every picture as an icon, in order (for controls that take a list of icons).
    QList<QIcon> Icons() const;

    // The picture made from a stored Windows bitmap (or any other picture format Qt reads), with the
    // colour of its bottom-left pixel transparent, as the image lists take stored bitmaps; a null
    // pixmap when the bytes are empty or no readable picture.
    static QPixmap FromStoredBitmap(const QByteArray &bytes);

private:
    QSize m_size;
    std::vector<QPixmap> m_images;
};

// The program's pictures: the main window's image list while it exists, else a list of the built-in
// pictures alone (windows made without a main window, as in tests).
const TImageList &ProgramImages();
