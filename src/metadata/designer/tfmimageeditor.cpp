/*
 * Shows an image in a modal dialog around a picture frame widget and hands the edited image back.
 * The frame is reached only through Qt's dynamic properties and invokable methods called by name,
 * so it must accept the properties set here and expose AssignOriginal and GetBitmap.
 * EditBitmapDialog builds the dialog, loads the picture, runs the dialog or the installed handler,
 * and copies the result back only when the dialog is accepted.
 */
#include "metadata/designer/tfmimageeditor.h"

#include "shell/datamodule/neighbourservices.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Function-local static holding the installed exec replacement; while it is empty,
// EditBitmapDialog falls back to exec().
std::function<int(TfmImageEditor &)> &imageEditorExecHandler()
{
    static std::function<int(TfmImageEditor &)> handler;
    return handler;
}

// The frame's settings in the picture dialog: JPEG quality 80, the file's own format (the first
// store format), all nine commands, editable.
constexpr int kImageEditorJpegQuality = 80;
constexpr int kImageEditorStoreFileDefault = 0;
constexpr int kImageEditorAllCommands = 0x1FF;

} // namespace

TfmImageEditor::TfmImageEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmImageEditor"));
    setWindowTitle(tr("Изображение"));
    resize(520, 420);
    auto *layout = new QVBoxLayout(this);
    Frame = CreatePictureFrame(this);
    Frame->setObjectName(QStringLiteral("Frame"));
    Frame->setProperty("JpegQuality", kImageEditorJpegQuality);
    Frame->setProperty("StoreFormat", kImageEditorStoreFileDefault);
    Frame->setProperty("ImageOptions", kImageEditorAllCommands);
    Frame->setProperty("ReadOnly", false);
    layout->addWidget(Frame, 1);
    auto *box = new QDialogButtonBox(this);
    box->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(tr("Отмена"), QDialogButtonBox::RejectRole);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfmImageEditor::AssignOriginal(const QImage &Bitmap)
{
    QMetaObject::invokeMethod(Frame, "AssignOriginal", Qt::DirectConnection, Q_ARG(QImage, Bitmap));
}

QImage TfmImageEditor::GetBitmap() const
{
    QImage result;
    // If the frame has no invokable GetBitmap, invokeMethod fails and the default null QImage is
    // returned.
    QMetaObject::invokeMethod(Frame, "GetBitmap", Qt::DirectConnection, Q_RETURN_ARG(QImage, result));
    return result;
}

void SetImageEditorExecHandler(std::function<int(TfmImageEditor &Editor)> Handler)
{
    imageEditorExecHandler() = std::move(Handler);
}

bool EditBitmapDialog(QImage &Bitmap)
{
    TfmImageEditor editor(QApplication::activeWindow());
    editor.AssignOriginal(Bitmap);
    const int result = imageEditorExecHandler() ? imageEditorExecHandler()(editor) : editor.exec();
    if (result != QDialog::Accepted)
        return false;
    // copy() gives the caller its own pixel data instead of a share of the frame's image.
    Bitmap = editor.GetBitmap().copy();
    return true;
}
