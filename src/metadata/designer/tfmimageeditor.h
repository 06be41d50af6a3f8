#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

// The picture dialog of the card designer ("Изображение"): the image controls' picture frame,
// editable, with every command (open, save, clear, copy, paste, cut, zoom, format, maximise), JPEG
// quality 80 and storage in the picture's own format.
class TfmImageEditor : public QDialog {
    Q_OBJECT

public:
    explicit TfmImageEditor(QWidget *parent = nullptr);

    // The frame (made by the image controls' part of the program).
    QWidget *Frame = nullptr;

    // The frame's source picture.
    void AssignOriginal(const QImage &Bitmap);
    // The picture the frame shows.
    QImage GetBitmap() const;
};

// The picture dialog over Bitmap; on OK Bitmap is replaced by the edited picture and the result is true.
bool EditBitmapDialog(QImage &Bitmap);

// Replaces showing the picture dialog modally (tests drive it and give QDialog's result).
void SetImageEditorExecHandler(std::function<int(TfmImageEditor &Editor)> Handler);
