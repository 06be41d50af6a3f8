#pragma once

#include "platform/graphics/tbitmap.h"
#include "platform/graphics/tgraphic.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

// Pictures kept as bytes in attribute values: the class of a picture from its bytes, loading and
// storing in the storage formats, conversion between classes, rotation and file-dialog filters.
// Stored bytes may begin with the database graphic header: Count (16 bits, 1), Type (16 bits, 0x0100)
// and Size (32 bits, the number of bytes that follow), little-endian.

// Puts GIF into the picture format list ("Изображения CompuServe GIF", readable and writable) and
// under the clipboard's GIF type. Every routine below does it on first use; start-up calls it too.
void RegisterGraphicFormats();

// The class of the picture in the bytes: by the format list's content tests, then by signatures in the
// first bytes, TBitmap when nothing matches; null for empty bytes and for a single zero byte.
TGraphicClass GraphicClassFromData(const QByteArray &data);
// Leaves the stream at 8 when it begins with a valid graphic header (Size = length - 8), else at 0.
void SkipGraphicHeader(QIODevice &stream);
// A new picture of the detected class loaded from the bytes after the header; null when there is no
// class. Throws the class's EInvalidGraphic when the bytes do not load.
std::unique_ptr<TGraphic> GraphicFromData(const QByteArray &data);
// Replaces graphic with a picture loaded from the stream when the stream's bytes have a class; leaves
// it unchanged otherwise.
void LoadGraphicFromStream(QIODevice &stream, std::unique_ptr<TGraphic> &graphic);
// Writes the picture in its storage format (GIF for every class that is not one) and rewinds the
// stream; nothing for null.
void GraphicToStoreStream(const TGraphic *graphic, QIODevice &stream);
QByteArray GraphicToData(const TGraphic *graphic);
// The classes stored as they are: GIF, JPEG, bitmap, metafile, icon and Targa.
bool IsStoreGraphicClass(TGraphicClass graphicClass);
// Makes target (an instance of the wanted class) show the source's picture; throws qv::Exception when
// the source is of no storage class and the target is no GIF, JPEG or bitmap.
void ConvertGraphic(const TGraphic &source, TGraphic &target);
// The class's dialog-filter text up to its first "|" (the description with the extensions).
QString GraphicFormatDescription(TGraphicClass graphicClass);
// The dialog filters of GIF, JPEG and bitmap without the given class, joined with "|".
QString OtherStoreFormatsFilter(TGraphicClass graphicClass);
// The bitmap (turned to 24 bits first) turned or mirrored as a new 24-bit bitmap: 0 turns 90°
// clockwise, 1 turns 180°, 2 turns 90° counter-clockwise, 3 mirrors left to right, 4 mirrors top to
// bottom; any other mode gives an unchanged copy.
std::unique_ptr<TBitmap> RotateBitmap(TBitmap &bitmap, int mode);
// Loads the named bitmap from the program's resources (":/bitmaps/<name>", as given or in upper
// case, with or without ".bmp" or ".png"); leaves the bitmap unchanged when there is none.
void LoadBitmapFromAnyModule(const QString &name, TBitmap &bitmap);
