#pragma once

// TQELSimpleImage shows and edits a picture held as bytes in an attribute value: it keeps the bytes
// exactly as loaded and converts them to the configured store format only when the value is read
// (GetData). Around the effects image IE it offers loading and saving files, the clipboard (the
// picture and the bytes under "Simple Image Data"), zoom and fit, crop, rotation, the effects dialog
// and a full-screen view.

#include "platform/graphics/tgraphic.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QIODevice;
class QLabel;
class QMenu;
class QPainter;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;
class TOrImage;

class TQELSimpleImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int JpegQuality READ JpegQuality WRITE SetJpegQuality)
    Q_PROPERTY(TImageStoreFormat StoreFormat READ StoreFormat WRITE SetStoreFormat)
    Q_PROPERTY(TQELSimpleImageOptions ImageOptions READ ImageOptions WRITE SetImageOptions)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    enum TImageStoreFormat { isfFileDefault, isfUserPrompt, isfGif, isfJpeg, isfBitmap };
    Q_ENUM(TImageStoreFormat)
    enum TQELSimpleImageOpt {
        isoOpen = 0x1,
        isoSave = 0x2,
        isoClear = 0x4,
        isoCopy = 0x8,
        isoPaste = 0x10,
        isoCut = 0x20,
        isoZoom = 0x40,
        isoFormat = 0x80,
        isoMaximize = 0x100,
    };
    Q_DECLARE_FLAGS(TQELSimpleImageOptions, TQELSimpleImageOpt)
    Q_FLAG(TQELSimpleImageOptions)
    static constexpr int AllImageOptions = 0x1FF;

    Q_INVOKABLE explicit TQELSimpleImage(QWidget *parent = nullptr);
    ~TQELSimpleImage() override;

    // The name of the clipboard format that carries the image bytes unchanged.
    static QString ImageClipboardFormatName();
    // Its MIME type (registered at each use).
    static QString ImageClipboardFormat();

    int JpegQuality() const { return m_jpegQuality; }
    void SetJpegQuality(int Value);
    TImageStoreFormat StoreFormat() const { return m_storeFormat; }
    void SetStoreFormat(TImageStoreFormat Value) { m_storeFormat = Value; }
    TQELSimpleImageOptions ImageOptions() const { return m_options; }
    void SetImageOptions(TQELSimpleImageOptions Value);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool Value);

    // The picture changed (not while Updating).
    std::function<void()> OnChange;
    // A double click on the picture.
    std::function<void()> OnDblClick;

    bool IsEmpty() const { return m_imageData.isEmpty(); }
    const QByteArray &ImageData() const { return m_imageData; }
    bool FormatPending() const { return m_formatPending; }
    void SetFormatPending(bool Value) { m_formatPending = Value; }
    QString LastFileName() const { return m_lastFileName; }
    bool Updating() const { return m_updating; }
    void SetUpdating(bool Value) { m_updating = Value; }
    // The class of the bytes held (null when empty).
    TGraphicClass DataClass() const;

    // Loads the bytes unless they equal those held.
    void SetData(const QByteArray &Bytes);
    // Loads the rest of the stream unless its bytes equal those held. Bytes that do not decode show
    // the decoding error; the frame stays empty. The bytes are then in their stored format.
    void LoadFromStream(QIODevice &Stream);
    void LoadFromBytes(const QByteArray &Bytes);
    // Loads a picture file; its format is decided when the value is read. A file that cannot be read
    // or decoded shows the error and changes nothing (false).
    bool LoadFromFile(const QString &Path);
    void Clear();
    // The bytes of the value: a pending format is settled first (converted to the store format, or
    // asked; a cancelled question raises the silent abort).
    QByteArray GetData();
    // Converts the bytes to the class (when they are of another) and gives them.
    QByteArray ConvertData(TGraphicClass Class);
    // Asks the store format; raises the silent abort when the question is cancelled.
    QByteArray AskStoreFormat();
    // Encodes the shown picture (with its effects) in the class of the bytes.
    void StoreShownPicture();
    // Whether the picture may be edited (format option, a picture, writable, GIF/JPEG/bitmap); with
    // Tell the format refusal is shown.
    bool CanEditPicture(bool Tell);
    void ImageChanged();

    // The shown picture (after the effects).
    Q_INVOKABLE QImage GetBitmap() const;
    // The source picture takes the image; the shown picture follows at once.
    Q_INVOKABLE void AssignOriginal(const QImage &Source);

    // The script entry points: each refuses (false, with the message) a picture that may not be
    // edited, else applies the effect and stores the result in the bytes at once.
    bool SetPicSize(int Width, int Height, int Filter, bool Stretch);
    // Property is one of TOrImage's effect properties ("PicBrightness" ... "PicTile").
    bool SetPicEffect(const char *Property, int Value);

    // Zoom in percent of the picture's size.
    double GetZoom() const;
    double FitZoom() const;
    void SetZoom(double Zoom);
    void FitToWindow();
    bool FitMode() const { return m_fitMode; }
    void UpdateStatus();
    void UpdateActions();

    // Rotation (0..4, as RotateBitmap) of the picture, encoded in the class of its bytes.
    void Rotate(int Mode);

    // Crop: the rectangle in IE's coordinates, the handle under a point, the tracked rectangle.
    void SetCropping(bool On);
    bool Cropping() const;
    QRect CropRect() const { return m_cropRect; }
    void SetCropRect(const QRect &Rect) { m_cropRect = Rect; }
    // The first handle 1..Last whose 6 x 6 square (borders included) holds the point; 0 when none.
    static int CropHandleAt(const QRect &Rect, const QPoint &Point, int Last);
    static Qt::CursorShape CropHandleCursor(int Handle);
    // The rectangle tracked while handle Handle is dragged from Start to Mouse, clipped to Bounds.
    static QRect TrackCropRect(const QRect &Rect, int Handle, const QPoint &Start, const QPoint &Mouse,
                               const QRect &Bounds);
    // "Ширина x высота" of a rectangle of IE in picture pixels.
    QString CropSizeText(const QRect &Rect) const;
    void ApplyCrop();

    // Mouse handling of the crop (IE coordinates; also used by tests).
    void CropMouseDown(Qt::MouseButton Button, const QPoint &Point);
    void CropMouseMove(const QPoint &Point);
    void CropMouseUp(const QPoint &Point);
    bool CropDragging() const { return m_dragging; }
    QRect TrackedCropRect() const { return m_trackRect; }

    void OpenPicture();
    void SavePicture();
    // Writes the picture to the file: converted when the extension belongs to another class.
    void SaveToFile(const QString &Path);
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    bool ClipboardOffersPicture() const;
    void EditEffects();
    void ShowFullScreen();
    bool FullScreenActive() const { return m_fullScreen; }

    TOrImage *IE() const { return m_ie; }
    QScrollArea *ScrollBox() const { return m_scroll; }
    QStatusBar *StatusBar() const { return m_statusBar; }
    QLabel *StatusPanel(int Index) const;
    QToolBar *ToolBar() const { return m_toolBar; }
    QWidget *CropPanel() const { return m_cropPanel; }
    QLabel *CropSizeLabel() const { return m_cropSize; }
    QMenu *PopupMenu() const { return m_popup; }
    QToolButton *RotateButton() const { return m_rotateButton; }
    // The actions by their names (aOpen ... aFullScreen).
    QAction *Action(const QString &Name) const;

    // The file dialogs, replaceable (tests): the open dialog gives a path or nothing; the save dialog
    // gets the default extension and the filter.
    std::function<QString(const QString &Title, const QString &Filter)> PromptOpenFile;
    std::function<QString(const QString &Title, const QString &Filter, const QString &DefaultExt)> PromptSaveFile;
    // The effects dialog, replaceable (tests): runs it on IE and says whether it was accepted.
    std::function<bool(TOrImage *Image)> RunEffectsDialog;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QAction *makeAction(const QString &Name, const QString &Caption, const QKeySequence &Shortcut, int Tag);
    void setSourceGraphic(std::unique_ptr<TGraphic> Graphic);
    // Shows a JPEG larger than the visible area from a copy decoded at the fitted size, the full picture
    // decoded only when needed; false (nothing changed) when that does not apply.
    bool showReducedJpeg(const QByteArray &Bytes);
    // Encodes an image in the class (JPEG at JpegQuality); bitmap for classes that are no store class.
    QByteArray encodeImage(const QImage &Image, TGraphicClass Class) const;
    void replacePicture(const QImage &Image);
    // Runs the edit of the shown picture (unless it may not be edited) and stores the result.
    bool editShownPicture(const std::function<void()> &Edit);
    void autoZoom();
    void paintCrop(QPainter *Painter);
    void updateCropLabel(const QRect &Rect);
    QString pictureFilter() const;

    TOrImage *m_ie = nullptr;
    QScrollArea *m_scroll = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_panels[3] = {};
    QToolBar *m_toolBar = nullptr;
    QWidget *m_cropPanel = nullptr;
    QLabel *m_cropSize = nullptr;
    QMenu *m_popup = nullptr;
    QMenu *m_rotateMenu = nullptr;
    QToolButton *m_rotateButton = nullptr;

    std::unique_ptr<TGraphic> m_source;
    QByteArray m_imageData;
    bool m_formatPending = false;
    QString m_lastFileName;
    bool m_updating = false;
    bool m_fitMode = false;
    bool m_autoZoom = false;
    bool m_fullScreen = false;
    int m_jpegQuality = 80;
    TImageStoreFormat m_storeFormat = isfFileDefault;
    TQELSimpleImageOptions m_options = TQELSimpleImageOptions(AllImageOptions);
    bool m_readOnly = false;

    QRect m_cropRect;
    QRect m_trackRect;
    bool m_dragging = false;
    int m_handle = 0;
    QPoint m_dragStart;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TQELSimpleImage::TQELSimpleImageOptions)
