/*
 * A picture control built from a toolbar, a scroll area showing a TOrImage, a crop panel and a
 * three-part status bar. The picture is held twice: as encoded bytes in m_imageData, and as the
 * decoded source and shown picture in m_ie. Every loading path (SetData, LoadFromBytes,
 * LoadFromFile, paste) sets both and ends in ImageChanged, which refreshes zoom, status and
 * actions and raises OnChange unless m_updating is set. Edits such as effects, resizing, rotation
 * and crop act on m_ie's shown picture and are re-encoded into the bytes in the data's own format.
 * GetData may first convert, or ask for, the store format while m_formatPending is set.
 */
#include "cards/pictures/tqelsimpleimage.h"

#include "cards/extra/dialogfilter.h"
#include "cards/pictures/tformorimageeditor.h"
#include "cards/pictures/torimage.h"
#include "platform/core/filereplacement.h"
#include "platform/core/regularfile.h"
#include "platform/data/connection/dataerror.h"
#include "platform/graphics/picturefile.h"
#include "platform/graphics/tbitmap.h"
#include "platform/graphics/tfileformatlist.h"
#include "platform/graphics/tgifimage.h"
#include "platform/graphics/tjpegimage.h"
#include "qel_common/graphics/clipboardutils.h"
#include "qel_common/graphics/graphicutils.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/uihelpers.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMetaProperty>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The nineteen effect properties of the effects image, in the dialog's order.
const char *const simpleImageEffectNames[] = {
    "PicBrightness", "PicContrast",   "PicGrayScale", "PicLightness", "PicDarkness",     "PicSaturation", "PicSplitlight",
    "PicInvert",     "PicColorNoise", "PicMonoNoise", "PicPosterize", "PicSolorize",     "PicEmboss",     "PicMosaic",
    "PicSplitBlur",  "PicGaussianBlur", "PicAntiAlias", "PicTrace",   "PicTile"};

// Only these three classes can be re-encoded after an edit; CanEditPicture refuses every other
// data class.
bool simpleImageIsEditClass(TGraphicClass Class)
{
    return Class == TGIFImage::staticClass() || Class == TJPEGImage::staticClass() || Class == TBitmap::staticClass();
}

// A small picture of a glyph, for commands that neither the theme nor the style has a picture of.
QIcon simpleImageGlyph(const QString &Glyph)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    // Texts longer than two characters, such as "1:1", get the smaller font so they fit the
    // 32-pixel square.
    font.setPixelSize(Glyph.size() > 2 ? 13 : 24);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QPen(QColor(40, 60, 110), 2.5));
    // Three pictures are drawn, since fonts rarely hold their symbols: two sheets, a clipboard, a
    // crop frame.
    if (Glyph == QLatin1String("copy")) {
        painter.drawRect(QRectF(5, 4, 15, 18));
        painter.drawRect(QRectF(12, 10, 15, 18));
    } else if (Glyph == QLatin1String("paste")) {
        painter.drawRect(QRectF(6, 6, 20, 22));
        painter.fillRect(QRectF(11, 3, 10, 6), QColor(40, 60, 110));
    } else if (Glyph == QLatin1String("crop")) {
        painter.drawPolyline(QPolygonF({QPointF(9, 3), QPointF(9, 23), QPointF(29, 23)}));
        painter.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(23, 9), QPointF(23, 29)}));
    } else {
        // Any other text, such as the arrow symbols, is drawn as a centred character.
        painter.drawText(pixmap.rect(), Qt::AlignCenter, Glyph);
    }
    return QIcon(pixmap);
}

QIcon simpleImageIcon(QWidget *Widget, const char *ThemeName, QStyle::StandardPixmap Fallback,
                      const QString &Glyph = QString())
{
    // Tried in order: the icon theme, then the style's standard pixmap unless SP_CustomBase marks
    // that there is none, then a drawn glyph. The result can still be a null icon when no glyph is
    // given.
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(ThemeName));
    if (icon.isNull() && Fallback != QStyle::SP_CustomBase)
        icon = Widget->style()->standardIcon(Fallback);
    if (icon.isNull() && !Glyph.isEmpty())
        icon = simpleImageGlyph(Glyph);
    return icon;
}

// The first extension the format list gives the class (lower case), empty when none.
QString simpleImageDefaultExt(TGraphicClass Class)
{
    // Formats are scanned in list order, so a class registered under several extensions gets the
    // first of them.
    for (const TFileFormatList::Format &f : TFileFormatList::instance().formats()) {
        if (f.graphicClass == Class)
            return f.extension.toLower();
    }
    return QString();
}

// Delphi-style rectangle edges of a QRect: right and bottom are one past the last pixel.
int simpleImageRight(const QRect &R)
{
    // For QRect(10, 10, 5, 5) this gives 15, where QRect::right() gives 14.
    return R.x() + R.width();
}

int simpleImageBottom(const QRect &R)
{
    return R.y() + R.height();
}

QRect simpleImageFromEdges(int Left, int Top, int Right, int Bottom)
{
    // The swaps accept edges in either order, as a drag from right to left gives. Left 10, top 10,
    // right 4, bottom 2 becomes x 4, y 2, size 6x8.
    if (Right < Left)
        std::swap(Left, Right);
    if (Bottom < Top)
        std::swap(Top, Bottom);
    return QRect(Left, Top, Right - Left, Bottom - Top);
}

} // namespace

TQELSimpleImage::TQELSimpleImage(QWidget *parent) : QWidget(parent)
{
    RegisterGraphicFormats();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(m_toolBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    // The scroll area is not resizable, so the image keeps the size SetZoom gives it instead of
    // being stretched to the viewport.
    m_scroll->setWidgetResizable(false);
    // The viewport's resize events drive re-fitting in eventFilter.
    m_scroll->viewport()->installEventFilter(this);
    m_ie = new TOrImage;
    m_ie->setCenter(true);
    m_ie->setStretch(true);
    // The image starts at 0x0; autoZoom sizes it later from the picture.
    m_ie->resize(0, 0);
    m_scroll->setWidget(m_ie);
    layout->addWidget(m_scroll, 1);

    m_cropPanel = new QWidget(this);
    auto *cropLayout = new QHBoxLayout(m_cropPanel);
    cropLayout->setContentsMargins(4, 2, 4, 2);
    cropLayout->addWidget(new QLabel(tr("Новый размер изображения:"), m_cropPanel));
    m_cropSize = new QLabel(m_cropPanel);
    m_cropSize->setMinimumWidth(120);
    cropLayout->addWidget(m_cropSize);
    cropLayout->addStretch(1);
    auto *apply = new QPushButton(tr("применить"), m_cropPanel);
    cropLayout->addWidget(apply);
    // Apply crops the picture through ApplyCrop, wrapped in GuardedCall like the other editing
    // commands.
    connect(apply, &QPushButton::clicked, this, [this] { GuardedCall([this] { ApplyCrop(); }); });
    m_cropPanel->hide();
    layout->addWidget(m_cropPanel);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    // The sizes and the zoom are as wide as their texts (UpdateStatus), the file's size and kind takes
    // what is left and is cut at its end: in a narrow control the parts never lie over each other.
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(m_statusBar);
        // Only the third label gets a stretch factor, so it takes the width that is left.
        m_statusBar->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    m_panels[2]->setMinimumWidth(1);
    m_panels[2]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_statusBar);

    // Wraps a member call into a slot that runs it inside GuardedCall. It is used for the file,
    // clipboard, effects and full-screen commands; the zoom and crop actions are connected
    // directly.
    const auto guarded = [this](auto Work) { return [this, Work] { GuardedCall([this, Work] { Work(this); }); }; };
    // The last argument is stored as the action's data: 25 and -25 for the zoom steps, and the
    // table tag for the rotation items.
    QAction *open = makeAction(QStringLiteral("aOpen"), tr("Загрузить изображение"), QKeySequence(Qt::CTRL | Qt::Key_O), 0);
    open->setIcon(simpleImageIcon(this, "document-open", QStyle::SP_DialogOpenButton));
    connect(open, &QAction::triggered, this, guarded([](TQELSimpleImage *f) { f->OpenPicture(); }));
    QAction *save = makeAction(QStringLiteral("aSave"), tr("Сохранить изображение"), QKeySequence(Qt::CTRL | Qt::Key_S), 0);
    save->setIcon(simpleImageIcon(this, "document-save", QStyle::SP_DialogSaveButton));
    connect(save, &QAction::triggered, this, guarded([](TQELSimpleImage *f) { f->SavePicture(); }));
    QAction *clear = makeAction(QStringLiteral("aClear"), tr("Очистить"), QKeySequence(), 0);
    clear->setIcon(simpleImageIcon(this, "edit-clear", QStyle::SP_DialogResetButton));
    connect(clear, &QAction::triggered, this, guarded([](TQELSimpleImage *f) { f->Clear(); }));
    QAction *cut = makeAction(QStringLiteral("aCut"), tr("Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X), 0);
    cut->setIcon(simpleImageIcon(this, "edit-cut", QStyle::SP_CustomBase, QStringLiteral("✂")));
    connect(cut, &QAction::triggered, this, guarded([](TQELSimpleImage *f) { f->CutToClipboard(); }));
    QAction *copy = makeAction(QStringLiteral("aCopy"), tr("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C), 0);
    copy->setIcon(simpleImageIcon(this, "edit-copy", QStyle::SP_CustomBase, QStringLiteral("copy")));
    connect(copy, &QAction::triggered, this, guarded([](TQELSimpleImage *f) { f->CopyToClipboard(); }));
    QAction *paste = makeAction(QStringLiteral("aPaste"), tr("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V), 0);
    paste->setIcon(simpleImageIcon(this, "edit-paste", QStyle::SP_CustomBase, QStringLiteral("paste")));
    connect(paste, &QAction::triggered, this, guarded([](TQELSimpleImage *f) { f->PasteFromClipboard(); }));
    QAction *fit = makeAction(QStringLiteral("aFit"), tr("Вписать в окно"), QKeySequence(), 0);
    fit->setCheckable(true);
    fit->setIcon(simpleImageIcon(this, "zoom-fit-best", QStyle::SP_CustomBase, QStringLiteral("⤢")));
    // Fitting sets m_fitMode, so later viewport resizes re-fit until another zoom is chosen.
    connect(fit, &QAction::triggered, this, [this] { FitToWindow(); });
    QAction *real = makeAction(QStringLiteral("aStretch"), tr("Реальный размер"), QKeySequence(), 0);
    real->setCheckable(true);
    real->setIcon(simpleImageIcon(this, "zoom-original", QStyle::SP_CustomBase, QStringLiteral("1:1")));
    // Real size is zoom 100; SetZoom also ends the fit and auto modes.
    connect(real, &QAction::triggered, this, [this] { SetZoom(100); });
    QAction *zoomIn = makeAction(QStringLiteral("aZoomIn"), tr("Увеличить"),
                                QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)), 25);
    zoomIn->setIcon(simpleImageIcon(this, "zoom-in", QStyle::SP_CustomBase, QStringLiteral("+")));
    // Steps are 25 points from the current zoom, e.g. 137.5 becomes 162.5. UpdateActions disables
    // a step whose rounded result would leave the range 1 to 524.
    connect(zoomIn, &QAction::triggered, this, [this] { SetZoom(GetZoom() + 25); });
    QAction *zoomOut = makeAction(QStringLiteral("aZoomOut"), tr("Уменьшить"),
                                 QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)), -25);
    zoomOut->setIcon(simpleImageIcon(this, "zoom-out", QStyle::SP_CustomBase, QStringLiteral("−")));
    connect(zoomOut, &QAction::triggered, this, [this] { SetZoom(GetZoom() - 25); });

    QAction *rotate = makeAction(QStringLiteral("aRotate"), tr("Поворот"), QKeySequence(), 0);
    rotate->setIcon(simpleImageIcon(this, "object-rotate-right", QStyle::SP_BrowserReload));
    m_rotateMenu = new QMenu(tr("Поворот"), this);
    const struct {
        const char *name;
        QString caption;
        const char *icon;
        const char *glyph;
        int tag;
    } rotations[] = {{"aRotate90", tr("Повернуть вправо"), "object-rotate-right", "↻", 0},
                     {"aRotate180", tr("Повернуть на 180"), "object-rotate-right", "⟲", 1},
                     {"aRotate270", tr("Повернуть влево"), "object-rotate-left", "↺", 2},
                     {"aFlipH", tr("Отразить слева направо"), "object-flip-horizontal", "⇆", 3},
                     {"aFlipV", tr("Отразить сверху вниз"), "object-flip-vertical", "⇅", 4}};
    for (const auto &r : rotations) {
        // Each tag is also the mode handed to Rotate, in table order from aRotate90 (0) to aFlipV
        // (4).
        QAction *a = makeAction(QString::fromLatin1(r.name), r.caption, QKeySequence(), r.tag);
        a->setIcon(simpleImageIcon(this, r.icon, QStyle::SP_CustomBase, QString::fromUtf8(r.glyph)));
        // The first rotation has no hint of its own.
        if (r.tag == 0)
            a->setToolTip(QString());
        m_rotateMenu->addAction(a);
        // The mode is copied into the slot, so each action keeps its own value after the loop.
        const int mode = r.tag;
        connect(a, &QAction::triggered, this, [this, a, mode] {
            GuardedCall([this, mode] { Rotate(mode); });
            // The drop-down button repeats the last rotation.
            m_rotateButton->setDefaultAction(a);
        });
    }
    rotate->setMenu(m_rotateMenu);
    QAction *crop = makeAction(QStringLiteral("aCrop"), tr("Обрезать"), QKeySequence(), 0);
    crop->setCheckable(true);
    crop->setIcon(simpleImageIcon(this, "transform-crop", QStyle::SP_CustomBase, QStringLiteral("crop")));
    // Cropping follows the check state in both directions; SetCropping keeps the two in step.
    connect(crop, &QAction::toggled, this, [this](bool on) { SetCropping(on); });
    QAction *format = makeAction(QStringLiteral("aFormat"), tr("Формат изображения"), QKeySequence(), 0);
    format->setIcon(simpleImageIcon(this, "document-properties", QStyle::SP_FileDialogInfoView));
    connect(format, &QAction::triggered, this, [this] {
        GuardedCall([this] {
            // AskStoreFormat throws SilentAbort when cancelled, so ImageChanged runs only after a
            // format is chosen.
            AskStoreFormat();
            ImageChanged();
        });
    });
    QAction *effects = makeAction(QStringLiteral("aEffects"), tr("Эффекты"), QKeySequence(), 0);
    effects->setIcon(simpleImageIcon(this, "color-management", QStyle::SP_CustomBase, QStringLiteral("✱")));
    connect(effects, &QAction::triggered, this, guarded([](TQELSimpleImage *f) { f->EditEffects(); }));
    QAction *full = makeAction(QStringLiteral("aFullScreen"), tr("На весь экран"), QKeySequence(), 0);
    full->setIcon(simpleImageIcon(this, "view-fullscreen", QStyle::SP_TitleBarMaxButton));
    connect(full, &QAction::triggered, this, guarded([](TQELSimpleImage *f) { f->ShowFullScreen(); }));

    m_toolBar->addAction(open);
    m_toolBar->addAction(save);
    m_toolBar->addSeparator();
    m_toolBar->addAction(cut);
    m_toolBar->addAction(copy);
    m_toolBar->addAction(paste);
    m_toolBar->addAction(clear);
    m_toolBar->addSeparator();
    m_toolBar->addAction(fit);
    m_toolBar->addAction(real);
    m_toolBar->addAction(zoomIn);
    m_toolBar->addAction(zoomOut);
    m_toolBar->addSeparator();
    m_rotateButton = new QToolButton(m_toolBar);
    m_rotateButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_rotateButton->setMenu(m_rotateMenu);
    // Until a rotation is picked from the menu, a click on the button runs aRotate90.
    m_rotateButton->setDefaultAction(Action(QStringLiteral("aRotate90")));
    // The toolbar's widget action gets a name of its own so it can be found next to the named
    // actions.
    m_toolBar->addWidget(m_rotateButton)->setObjectName(QStringLiteral("aRotateButton"));
    m_toolBar->addAction(crop);
    m_toolBar->addAction(format);
    m_toolBar->addAction(effects);
    m_toolBar->addSeparator();
    m_toolBar->addAction(full);

    m_popup = new QMenu(this);
    // An empty name stands for a separator.
    for (const char *name : {"aOpen", "aSave", "", "aCut", "aCopy", "aPaste", "aClear", "", "aFit", "aStretch",
                             "aZoomIn", "aZoomOut", ""}) {
        if (!*name)
            m_popup->addSeparator();
        else
            m_popup->addAction(Action(QString::fromLatin1(name)));
    }
    // The rotation submenu is shared with the toolbar button, so both show the same actions.
    m_popup->addMenu(m_rotateMenu);
    for (const char *name : {"aCrop", "aFormat", "aEffects", "", "aFullScreen"}) {
        if (!*name)
            m_popup->addSeparator();
        else
            m_popup->addAction(Action(QString::fromLatin1(name)));
    }
    m_scroll->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_scroll, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Action states are refreshed first, so the menu reflects the current picture and whether
        // the clipboard holds one.
        UpdateActions();
        m_popup->popup(m_scroll->mapToGlobal(pos));
    });

    // The image reports its painting and mouse events in its own widget pixels, that is, in zoomed
    // coordinates; the crop code works in these.
    connect(m_ie, &TOrImage::OnAfterPaint, this, [this](TOrImage *, QPainter *painter) { paintCrop(painter); });
    connect(m_ie, &TOrImage::OnMouseDown, this,
            [this](TOrImage *, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { CropMouseDown(button, QPoint(x, y)); });
    connect(m_ie, &TOrImage::OnMouseMove, this,
            [this](TOrImage *, Qt::KeyboardModifiers, int x, int y) { CropMouseMove(QPoint(x, y)); });
    connect(m_ie, &TOrImage::OnMouseUp, this,
            [this](TOrImage *, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { CropMouseUp(QPoint(x, y)); });
    connect(m_ie, &TOrImage::OnDblClick, this, [this](TOrImage *) {
        // A double click is passed on only outside crop mode, where clicks belong to the frame.
        if (OnDblClick && !Cropping())
            OnDblClick();
    });
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { UpdateActions(); });

    // Sets the empty state at start: the status bar is hidden, the zoom is 100 and the picture
    // commands are disabled.
    ImageChanged();
}

TQELSimpleImage::~TQELSimpleImage() = default;

QAction *TQELSimpleImage::makeAction(const QString &Name, const QString &Caption, const QKeySequence &Shortcut, int Tag)
{
    auto *action = new QAction(Caption, this);
    action->setObjectName(Name);
    action->setToolTip(Caption);
    action->setData(Tag);
    if (!Shortcut.isEmpty()) {
        action->setShortcut(Shortcut);
        // WidgetWithChildrenShortcut makes the keys work only while focus is inside this control,
        // so several such controls in one window do not clash.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // The action is a direct child of this widget, which is what Action's findChild looks for.
    QWidget::addAction(action);
    return action;
}

QAction *TQELSimpleImage::Action(const QString &Name) const
{
    return findChild<QAction *>(Name, Qt::FindDirectChildrenOnly);
}

QLabel *TQELSimpleImage::StatusPanel(int Index) const
{
    // An index outside 0 to 2 yields null instead of reading past the three panels.
    return Index >= 0 && Index < 3 ? m_panels[Index] : nullptr;
}

QString TQELSimpleImage::ImageClipboardFormatName()
{
    return QStringLiteral("Simple Image Data");
}

QString TQELSimpleImage::ImageClipboardFormat()
{
    return RegisterClipboardFormat(ImageClipboardFormatName());
}

void TQELSimpleImage::SetJpegQuality(int Value)
{
    // Clamped to 1..100: 0 becomes 1 and 150 becomes 100.
    m_jpegQuality = qBound(1, Value, 100);
}

void TQELSimpleImage::SetImageOptions(TQELSimpleImageOptions Value)
{
    m_options = Value;
    // Options and read-only only change which commands are enabled or visible, so refreshing the
    // actions is enough.
    UpdateActions();
}

void TQELSimpleImage::SetReadOnly(bool Value)
{
    m_readOnly = Value;
    UpdateActions();
}

TGraphicClass TQELSimpleImage::DataClass() const
{
    // The class is derived from the bytes on each call, so it always matches m_imageData.
    return GraphicClassFromData(m_imageData);
}

// ---- the bytes

void TQELSimpleImage::setSourceGraphic(std::unique_ptr<TGraphic> Graphic)
{
    m_source = std::move(Graphic);
    // A null graphic clears the shown picture.
    m_ie->setPictureOriginal(m_source ? m_source->image() : QImage());
}

bool TQELSimpleImage::showReducedJpeg(const QByteArray &Bytes)
{
    // Only what the automatic zoom would fit, in a frame that shows it, with no effect to apply.
    if (!isVisible() || m_ie->EffectsSet())
        return false;
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Only JPEG takes this path, since QImageReader can decode it straight to a smaller size.
    // Other formats return false and get a full decode in LoadFromBytes.
    if (reader.format() != "jpeg")
        return false;
    const QSize full = reader.size();
    const double availableWidth = m_scroll->width() - 4;
    const double availableHeight = m_scroll->height() - 4;
    // No reduction is made when the picture already fits: an 800x600 JPEG in a 1024x768 area
    // returns false.
    if (full.isEmpty() || availableWidth < 1 || availableHeight < 1
        || (full.width() <= availableWidth && full.height() <= availableHeight))
        return false;
    // The size the fit gives (as FitZoom and SetZoom compute it).
    const double zoom = qMax(1.0, qMin(availableWidth * 100 / full.width(), availableHeight * 100 / full.height()));
    const QSize fitted(qMax(1, int(std::lround(zoom * full.width() / 100))), qMax(1, int(std::lround(zoom * full.height() / 100))));
    reader.setScaledSize(fitted);
    const QImage preview = reader.read();
    if (preview.isNull())
        return false;
    // No source graphic is kept. The lambda keeps a copy of the bytes and decodes them in full
    // when the image calls it, giving an empty image if decoding fails.
    m_source.reset();
    m_ie->setPictureDeferred(preview, full, [Bytes] {
        try {
            const std::unique_ptr<TGraphic> graphic = GraphicFromData(Bytes);
            return graphic ? graphic->image() : QImage();
        } catch (const qv::Exception &) {
            return QImage();
        }
    });
    return true;
}

void TQELSimpleImage::SetData(const QByteArray &Bytes)
{
    // Equal bytes are ignored, so setting the same value again neither drops effects nor raises
    // OnChange.
    if (Bytes != m_imageData)
        LoadFromBytes(Bytes);
}

void TQELSimpleImage::LoadFromStream(QIODevice &Stream)
{
    LoadFromBytes(Stream.readAll());
}

void TQELSimpleImage::LoadFromBytes(const QByteArray &Bytes)
{
    if (Bytes == m_imageData)
        return;
    // m_updating silences OnChange for the ImageChanged inside Clear. The ImageChanged at the end
    // raises it once, and the flag is reset before any exception is rethrown.
    m_updating = true;
    try {
        Clear();
        // A single zero byte counts as empty, like no bytes at all. The reduced JPEG path takes
        // the bytes without building m_source.
        if (!Bytes.isEmpty() && Bytes != QByteArray(1, '\0') && showReducedJpeg(Bytes)) {
            m_imageData = Bytes;
        } else if (!Bytes.isEmpty() && Bytes != QByteArray(1, '\0')) {
            try {
                QBuffer buffer;
                buffer.setData(Bytes);
                buffer.open(QIODevice::ReadOnly);
                std::unique_ptr<TGraphic> graphic;
                LoadGraphicFromStream(buffer, graphic);
                // When the loader yields no graphic, the bytes are not taken and the control stays
                // cleared.
                if (graphic) {
                    m_imageData = Bytes;
                    setSourceGraphic(std::move(graphic));
                }
            } catch (const qv::Exception &e) {
                ShowError(e.message());
            }
        }
        // Bytes set from outside count as already stored, so GetData will neither convert nor ask
        // for them.
        m_formatPending = false;
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
    ImageChanged();
}

bool TQELSimpleImage::LoadFromFile(const QString &Path)
{
    // Only a regular file within the limit is read, opened without waiting: a FIFO or a device (a link to
    // /dev/zero) named here is refused instead of blocking the program or filling its memory.
    QString reason;
    const std::optional<QByteArray> read = qv::readRegularFile(Path, qv::graphics::PictureFileLimit, &reason);
    if (!read) {
        // The reason from readRegularFile is shown after the path.
        ShowError(tr("Не удается открыть файл \"%1\": %2").arg(Path, reason));
        return false;
    }
    const QByteArray &bytes = *read;
    std::unique_ptr<TGraphic> graphic;
    try {
        graphic = GraphicFromData(bytes);
    } catch (const EInvalidGraphic &) {
        // The decoder names its graphic class, which says nothing to the user: the file is no picture.
        graphic.reset();
    } catch (const qv::Exception &e) {
        ShowError(e.message());
        return false;
    }
    // A decoded but empty graphic is refused like an unknown format.
    if (!graphic || graphic->isEmpty()) {
        ShowError(tr("Файл \"%1\" не содержит изображения известного формата").arg(Path));
        return false;
    }
    // Effects set on the previous picture are dropped before the new one is shown.
    m_ie->ResetEffects();
    m_imageData = bytes;
    setSourceGraphic(std::move(graphic));
    // A file may be in any readable format, so the next GetData converts it or asks which format
    // to store.
    m_formatPending = true;
    m_lastFileName = Path;
    ImageChanged();
    return true;
}

void TQELSimpleImage::Clear()
{
    // Clearing an empty control is a no-op, so it raises no OnChange.
    if (IsEmpty())
        return;
    m_ie->ResetEffects();
    setSourceGraphic(nullptr);
    m_imageData.clear();
    ImageChanged();
}

QByteArray TQELSimpleImage::GetData()
{
    // Conversion happens when the value is read. With isfJpeg, bytes in another class are
    // re-encoded once; ConvertData's SetData clears the flag. If the class already matches, the
    // bytes and the flag stay as they are.
    if (!IsEmpty() && m_formatPending) {
        switch (m_storeFormat) {
        case isfUserPrompt:
            AskStoreFormat();
            break;
        case isfGif:
            ConvertData(TGIFImage::staticClass());
            break;
        case isfJpeg:
            ConvertData(TJPEGImage::staticClass());
            break;
        case isfBitmap:
            ConvertData(TBitmap::staticClass());
            break;
        case isfFileDefault:
            break;
        }
    }
    return m_imageData;
}

QByteArray TQELSimpleImage::encodeImage(const QImage &Image, TGraphicClass Class) const
{
    // A null class falls back to bitmap; the quality setting applies only when the target is JPEG.
    std::unique_ptr<TGraphic> graphic = (Class ? Class : TBitmap::staticClass())->create();
    if (auto *jpeg = dynamic_cast<TJPEGImage *>(graphic.get()))
        jpeg->setQuality(m_jpegQuality);
    ConvertGraphic(TBitmap(Image), *graphic);
    return GraphicToData(graphic.get());
}

QByteArray TQELSimpleImage::ConvertData(TGraphicClass Class)
{
    if (DataClass() != Class) {
        THourglass hourglass;
        // The re-encoded bytes go through SetData, so the control reloads from them: effects are
        // reset and OnChange is raised.
        SetData(encodeImage(m_ie->Picture(), Class));
    }
    return m_imageData;
}

QByteArray TQELSimpleImage::AskStoreFormat()
{
    const TGraphicClass current = DataClass();
    // The current class comes first, so index 0 means keep; then the other edit classes follow.
    // For JPEG data the list is JPEG, GIF, bitmap.
    QList<TGraphicClass> classes{current};
    for (TGraphicClass store : {TGIFImage::staticClass(), TJPEGImage::staticClass(), TBitmap::staticClass()}) {
        if (store != current)
            classes << store;
    }
    QStringList items;
    for (TGraphicClass c : std::as_const(classes))
        items << GraphicFormatDescription(c);
    const int chosen = ChooseFromList(tr("Сохранение"), tr(" Формат изображения "), items, 0);
    // A cancelled question stops the operation that read the value; the format stays to be asked.
    if (chosen < 0 || chosen >= classes.size())
        throw qv::data::SilentAbort();
    // Choosing the first entry keeps the bytes but still marks the format as decided.
    if (chosen > 0)
        ConvertData(classes.at(chosen));
    m_formatPending = false;
    return m_imageData;
}

void TQELSimpleImage::StoreShownPicture()
{
    const TGraphicClass dataClass = DataClass();
    {
        THourglass hourglass;
        // The shown picture, with whatever effects and size it now has, is encoded in the data's
        // own class; m_source and m_formatPending are left unchanged.
        m_imageData = encodeImage(m_ie->Picture(), dataClass);
    }
    ImageChanged();
}

bool TQELSimpleImage::CanEditPicture(bool Tell)
{
    // isoFormat gates every picture edit as well as the format choice.
    if (!m_options.testFlag(isoFormat) || IsEmpty() || m_readOnly)
        return false;
    if (simpleImageIsEditClass(DataClass()))
        return true;
    // Only with Tell set is the refusal explained, listing the three editable formats.
    if (Tell)
        ShowError(tr("Изменение параметров изображения возможно только для изображений следующих форматов:") + u'\n'
                  + GraphicFormatDescription(TJPEGImage::staticClass()) + u'\n'
                  + GraphicFormatDescription(TGIFImage::staticClass()) + u'\n'
                  + GraphicFormatDescription(TBitmap::staticClass()));
    return false;
}

void TQELSimpleImage::ImageChanged()
{
    const bool picture = !IsEmpty();
    // The status bar shows only while there is a picture.
    m_statusBar->setVisible(picture);
    if (picture)
        m_panels[2]->setText(QLocale().toString(qlonglong(m_imageData.size())) + tr(" б, ")
                             + TFileFormatList::instance().description(DataClass()));
    else
        m_panels[2]->clear();
    // Every change re-runs autoZoom, so any zoom the user chose is replaced by fit or real size.
    autoZoom();
    UpdateStatus();
    UpdateActions();
    // Silenced while m_updating is set; LoadFromBytes and editShownPicture set it around their
    // inner changes.
    if (!m_updating && OnChange)
        OnChange();
}

QImage TQELSimpleImage::GetBitmap() const
{
    return m_ie->Picture();
}

void TQELSimpleImage::AssignOriginal(const QImage &Source)
{
    // Only the source and the shown picture change; m_imageData keeps its bytes.
    m_source = std::make_unique<TBitmap>(Source);
    m_ie->setPictureOriginal(Source);
    ImageChanged();
}

bool TQELSimpleImage::editShownPicture(const std::function<void()> &Edit)
{
    if (!CanEditPicture(true))
        return false;
    // The previous value is restored rather than false, so an edit nested inside an update stays
    // silent for the outer call.
    const bool previous = m_updating;
    m_updating = true;
    try {
        Edit();
        StoreShownPicture();
    } catch (...) {
        m_updating = previous;
        throw;
    }
    m_updating = previous;
    // The bytes changed: the holder of the value hears of it.
    if (!m_updating && OnChange)
        OnChange();
    return true;
}

bool TQELSimpleImage::SetPicSize(int Width, int Height, int Filter, bool Stretch)
{
    // Width and height keep the signed encoding of TOrImageSizeCalc::requestedSize.
    return editShownPicture([&] { m_ie->SetPicSize(Width, Height, Filter, Stretch); });
}

bool TQELSimpleImage::SetPicEffect(const char *Property, int Value)
{
    return editShownPicture([&] {
        const int index = m_ie->metaObject()->indexOfProperty(Property);
        // A bool-typed property gets true for any nonzero Value; every other property gets the
        // int.
        const bool isBool = index >= 0 && m_ie->metaObject()->property(index).metaType().id() == QMetaType::Bool;
        m_ie->setProperty(Property, isBool ? QVariant(Value != 0) : QVariant(Value));
    });
}

// ---- zoom

double TQELSimpleImage::GetZoom() const
{
    // The shown width as a percentage of the picture width: 400 px shown of 1600 gives 25. It is 0
    // when there is no picture.
    const int width = m_ie->PictureSize().width();
    return width > 0 ? m_ie->width() * 100.0 / width : 0;
}

double TQELSimpleImage::FitZoom() const
{
    const QSize picture = m_ie->PictureSize();
    if (picture.width() <= 0 || picture.height() <= 0)
        return 100;
    // Both sides must fit, so the smaller ratio wins. With 400x300 available and a 1600x900
    // picture, the ratios are 25 and 33.3, giving 25.
    const double availableWidth = m_scroll->width() - 4;
    const double availableHeight = m_scroll->height() - 4;
    return qMax(1.0, qMin(availableWidth * 100 / picture.width(), availableHeight * 100 / picture.height()));
}

void TQELSimpleImage::SetZoom(double Zoom)
{
    // Any explicit zoom ends fit and auto mode; FitToWindow and autoZoom set their flags again
    // after calling here.
    m_fitMode = false;
    m_autoZoom = false;
    const QSize picture = m_ie->PictureSize();
    const int width = int(std::lround(Zoom * picture.width() / 100));
    const int height = int(std::lround(Zoom * picture.height() / 100));
    // The crop frame is held in image-widget pixels, so it is scaled by the same factor as the
    // widget. A frame 100 px wide on a 200 px widget becomes 50 px when the widget shrinks to 100.
    if (Cropping() && m_ie->width() > 0 && m_ie->height() > 0) {
        const double fx = double(width) / m_ie->width();
        const double fy = double(height) / m_ie->height();
        m_cropRect = simpleImageFromEdges(int(std::lround(m_cropRect.x() * fx)), int(std::lround(m_cropRect.y() * fy)),
                                          int(std::lround(simpleImageRight(m_cropRect) * fx)),
                                          int(std::lround(simpleImageBottom(m_cropRect) * fy)));
    }
    // The widget size itself is the zoom: GetZoom reads it back from the width.
    m_ie->setGeometry(0, 0, width, height);
    UpdateStatus();
    UpdateActions();
}

void TQELSimpleImage::FitToWindow()
{
    SetZoom(FitZoom());
    m_fitMode = true;
    UpdateActions();
}

void TQELSimpleImage::UpdateStatus()
{
    if (IsEmpty() || m_ie->PictureSize().isEmpty()) {
        m_panels[0]->clear();
        m_panels[1]->clear();
        return;
    }
    const QSize picture = m_ie->PictureSize();
    const long zoom = std::lround(GetZoom());
    // At 100 percent only the picture size is shown; otherwise the shown size comes first, with
    // the picture's own size in brackets.
    if (zoom == 100)
        m_panels[0]->setText(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height()));
    else
        m_panels[0]->setText(QStringLiteral("%1 x %2 (%3 x %4)")
                                 .arg(m_ie->width())
                                 .arg(m_ie->height())
                                 .arg(picture.width())
                                 .arg(picture.height()));
    m_panels[1]->setText(QString::number(zoom) + u'%');
    for (QLabel *panel : {m_panels[0], m_panels[1]})
        panel->setMinimumWidth(panel->fontMetrics().horizontalAdvance(panel->text()) + 2 * panel->margin() + 8);
}

bool TQELSimpleImage::ClipboardOffersPicture() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    // Either a plain image or this control's own byte format counts as a picture to paste.
    return data && (data->hasImage() || data->hasFormat(ImageClipboardFormat()));
}

void TQELSimpleImage::UpdateActions()
{
    if (!m_rotateMenu)
        return;
    const bool picture = !IsEmpty();
    const auto has = [this](TQELSimpleImageOpt o) { return m_options.testFlag(o); };
    const auto set = [this](const char *name, bool enabled, bool visible) {
        // Enabling depends on the picture, the options and read-only. Visibility depends on the
        // option alone, so a switched-off option hides its command.
        if (QAction *a = Action(QString::fromLatin1(name))) {
            a->setEnabled(enabled);
            a->setVisible(visible);
        }
    };
    set("aOpen", has(isoOpen) && !m_readOnly, has(isoOpen));
    set("aSave", picture && has(isoSave), has(isoSave));
    set("aClear", picture && has(isoClear) && !m_readOnly, has(isoClear));
    set("aCut", picture && has(isoCut) && !m_readOnly, has(isoCut));
    set("aCopy", picture && has(isoCopy), has(isoCopy));
    set("aPaste", has(isoPaste) && !m_readOnly && ClipboardOffersPicture(), true);
    const long zoom = picture ? std::lround(GetZoom()) : 0;
    set("aFit", picture && has(isoZoom), has(isoZoom));
    set("aStretch", picture && has(isoZoom), has(isoZoom));
    // The limits apply to the rounded zoom after one step: zoom-in is allowed up to a result of
    // 524, zoom-out only while the result stays above 0. At 25 percent, zoom-out is off.
    const long in = zoom + 25;
    const long out = zoom - 25;
    set("aZoomIn", picture && has(isoZoom) && in > 0 && in < 525, has(isoZoom));
    set("aZoomOut", picture && has(isoZoom) && out > 0, has(isoZoom));
    const bool editable = picture && has(isoFormat) && !m_readOnly;
    for (const char *name : {"aRotate", "aRotate90", "aRotate180", "aRotate270", "aFlipH", "aFlipV", "aFormat", "aEffects"})
        set(name, editable, has(isoFormat));
    set("aCrop", editable, true);
    set("aFullScreen", has(isoMaximize) && !m_fullScreen, has(isoMaximize));
    // The check marks show the state: fit while in fit mode, real size whenever the rounded zoom
    // is 100.
    Action(QStringLiteral("aFit"))->setChecked(m_fitMode && picture);
    Action(QStringLiteral("aStretch"))->setChecked(picture && zoom == 100);
    m_rotateButton->setEnabled(editable);
    m_rotateButton->setVisible(has(isoFormat));
}

void TQELSimpleImage::autoZoom()
{
    // A picture larger than the area is fitted into it, any other is shown at its real size; the
    // choice is made again when the area changes, until the user zooms.
    if (IsEmpty()) {
        // With no picture, zoom 100 sizes the image to the empty picture size, 0x0.
        SetZoom(100);
        return;
    }
    const QSize shown = m_ie->PictureSize();
    // The same 4-pixel reduction as in FitZoom, so a picture that fits exactly is shown at real
    // size.
    if (shown.width() > m_scroll->width() - 4 || shown.height() > m_scroll->height() - 4)
        FitToWindow();
    else
        SetZoom(100);
    // Set after the calls, since SetZoom clears it.
    m_autoZoom = true;
}

bool TQELSimpleImage::eventFilter(QObject *Watched, QEvent *Event)
{
    // On a viewport resize, auto mode chooses between fit and real size again and fit mode
    // re-fits; a zoom the user chose stays.
    if (Watched == m_scroll->viewport() && Event->type() == QEvent::Resize && !IsEmpty()) {
        if (m_autoZoom)
            autoZoom();
        else if (m_fitMode)
            FitToWindow();
    }
    return QWidget::eventFilter(Watched, Event);
}

// ---- rotation and crop

void TQELSimpleImage::replacePicture(const QImage &Image)
{
    // The class is read before the bytes change, so a rotated or cropped picture is encoded in the
    // data's previous format.
    const TGraphicClass dataClass = DataClass();
    m_ie->ResetEffects();
    m_source = std::make_unique<TBitmap>(Image);
    m_ie->setPictureOriginal(Image);
    {
        THourglass hourglass;
        // The bytes keep their format (a JPEG stays a JPEG at the frame's quality).
        m_imageData = encodeImage(Image, dataClass);
    }
    // Marked pending, so GetData converts or asks for the store format again.
    m_formatPending = true;
    ImageChanged();
}

void TQELSimpleImage::Rotate(int Mode)
{
    if (!CanEditPicture(true))
        return;
    // The shown picture, not m_source, is what gets rotated.
    TBitmap shown(m_ie->Picture());
    const std::unique_ptr<TBitmap> rotated = RotateBitmap(shown, Mode);
    replacePicture(rotated->image());
}

bool TQELSimpleImage::Cropping() const
{
    return m_cropPanel && !m_cropPanel->isHidden();
}

void TQELSimpleImage::SetCropping(bool On)
{
    QAction *crop = Action(QStringLiteral("aCrop"));
    // Called with a state that differs from the check mark, it only sets the mark; the toggled
    // signal then calls back with a matching state, so the body runs once.
    if (crop && crop->isChecked() != On) {
        // The action's toggle comes back here.
        crop->setChecked(On);
        return;
    }
    m_dragging = false;
    m_cropPanel->setVisible(On);
    if (On) {
        // The frame starts as the whole shown image, in widget pixels.
        m_cropRect = m_ie->rect();
        updateCropLabel(m_cropRect);
    } else {
        m_ie->unsetCursor();
    }
    m_ie->update();
}

int TQELSimpleImage::CropHandleAt(const QRect &Rect, const QPoint &Point, int Last)
{
    // Handles 1 to 8 are the corners and edge midpoints in row order: 1 top-left, 2 top-middle, 3
    // top-right, 4 left, 5 right, 6 bottom-left, 7 bottom-middle, 8 bottom-right. 9 is the inside
    // and 0 is nothing. Last limits the search: 8 for hovering, 9 for a press.
    const int left = Rect.x();
    const int top = Rect.y();
    const int right = simpleImageRight(Rect);
    const int bottom = simpleImageBottom(Rect);
    const int midX = (left + right) / 2;
    const int midY = (top + bottom) / 2;
    const QPoint points[8] = {{left, top},     {midX, top},    {right, top},    {left, midY},
                              {right, midY},   {left, bottom}, {midX, bottom},  {right, bottom}};
    for (int handle = 1; handle <= qMin(Last, 8); ++handle) {
        const QPoint &c = points[handle - 1];
        // Each handle has a 7x7 box around its point; in a tiny frame where boxes overlap, the
        // lower number wins.
        if (Point.x() >= c.x() - 3 && Point.x() <= c.x() + 3 && Point.y() >= c.y() - 3 && Point.y() <= c.y() + 3)
            return handle;
    }
    // The inside counts only for presses, and the border lines are included.
    if (Last >= 9 && Point.x() >= left && Point.x() <= right && Point.y() >= top && Point.y() <= bottom)
        return 9;
    return 0;
}

Qt::CursorShape TQELSimpleImage::CropHandleCursor(int Handle)
{
    // Opposite corners share a diagonal cursor and opposite edges share a straight one; 0 gives a
    // cross for drawing a new frame.
    switch (Handle) {
    case 1:
    case 8:
        return Qt::SizeFDiagCursor;
    case 2:
    case 7:
        return Qt::SizeVerCursor;
    case 3:
    case 6:
        return Qt::SizeBDiagCursor;
    case 4:
    case 5:
        return Qt::SizeHorCursor;
    case 9:
        return Qt::SizeAllCursor;
    default:
        return Qt::CrossCursor;
    }
}

QRect TQELSimpleImage::TrackCropRect(const QRect &Rect, int Handle, const QPoint &Start, const QPoint &Mouse,
                                     const QRect &Bounds)
{
    int left = Rect.x();
    int top = Rect.y();
    int right = simpleImageRight(Rect);
    int bottom = simpleImageBottom(Rect);
    const int mx = Mouse.x();
    const int my = Mouse.y();
    // A handle moves only its own edges to the mouse. Handle 9 shifts all four edges by the drag
    // offset, and 0 spans a new frame from the press point to the mouse.
    switch (Handle) {
    case 1:
        left = mx, top = my;
        break;
    case 2:
        top = my;
        break;
    case 3:
        right = mx, top = my;
        break;
    case 4:
        left = mx;
        break;
    case 5:
        right = mx;
        break;
    case 6:
        left = mx, bottom = my;
        break;
    case 7:
        bottom = my;
        break;
    case 8:
        right = mx, bottom = my;
        break;
    case 9:
        left += mx - Start.x();
        right += mx - Start.x();
        top += my - Start.y();
        bottom += my - Start.y();
        break;
    default:
        left = Start.x(), top = Start.y(), right = mx, bottom = my;
        break;
    }
    // Normalized, so dragging an edge past the opposite one flips the frame instead of giving a
    // negative size.
    QRect tracked = simpleImageFromEdges(left, top, right, bottom);
    // Clipped to the picture.
    const int clipLeft = qBound(Bounds.x(), tracked.x(), simpleImageRight(Bounds));
    const int clipTop = qBound(Bounds.y(), tracked.y(), simpleImageBottom(Bounds));
    const int clipRight = qBound(Bounds.x(), simpleImageRight(tracked), simpleImageRight(Bounds));
    const int clipBottom = qBound(Bounds.y(), simpleImageBottom(tracked), simpleImageBottom(Bounds));
    return simpleImageFromEdges(clipLeft, clipTop, clipRight, clipBottom);
}

QString TQELSimpleImage::CropSizeText(const QRect &Rect) const
{
    const QSize picture = m_ie->PictureSize();
    if (m_ie->width() <= 0 || m_ie->height() <= 0)
        return QString();
    // Converted from widget pixels to picture pixels: a frame 200 px wide at zoom 50 shows 400.
    return QStringLiteral("%1 x %2")
        .arg(std::lround(double(Rect.width()) * picture.width() / m_ie->width()))
        .arg(std::lround(double(Rect.height()) * picture.height() / m_ie->height()));
}

void TQELSimpleImage::updateCropLabel(const QRect &Rect)
{
    m_cropSize->setText(CropSizeText(Rect));
}

void TQELSimpleImage::CropMouseDown(Qt::MouseButton Button, const QPoint &Point)
{
    if (!Cropping())
        return;
    if (Button == Qt::RightButton) {
        // A right click during a drag cancels it and shows the committed frame again; m_cropRect
        // was never changed by the drag.
        if (m_dragging) {
            m_dragging = false;
            updateCropLabel(m_cropRect);
            m_ie->update();
        }
        return;
    }
    if (Button != Qt::LeftButton)
        return;
    m_handle = CropHandleAt(m_cropRect, Point, 9);
    m_dragging = true;
    m_dragStart = Point;
    // A press outside the frame starts a new one at that point; a press on a handle or inside
    // tracks from the current frame.
    m_trackRect = m_handle == 0 ? QRect(Point, QSize(0, 0)) : m_cropRect;
    // The cursor shows the chosen handle for the whole drag.
    m_ie->setCursor(CropHandleCursor(m_handle));
}

void TQELSimpleImage::CropMouseMove(const QPoint &Point)
{
    if (!Cropping())
        return;
    if (!m_dragging) {
        // Hovering checks only the eight handles, so the inside keeps the default cursor.
        const int handle = CropHandleAt(m_cropRect, Point, 8);
        if (handle)
            m_ie->setCursor(CropHandleCursor(handle));
        else
            m_ie->unsetCursor();
        return;
    }
    // Each move is computed afresh from m_cropRect and the press point, so offsets do not add up
    // between moves.
    m_trackRect = TrackCropRect(m_cropRect, m_handle, m_dragStart, Point, m_ie->rect());
    updateCropLabel(m_trackRect);
    m_ie->update();
}

void TQELSimpleImage::CropMouseUp(const QPoint &Point)
{
    if (!Cropping() || !m_dragging)
        return;
    m_trackRect = TrackCropRect(m_cropRect, m_handle, m_dragStart, Point, m_ie->rect());
    // Only the release commits the tracked frame.
    m_cropRect = m_trackRect;
    m_dragging = false;
    updateCropLabel(m_cropRect);
    m_ie->update();
}

void TQELSimpleImage::paintCrop(QPainter *Painter)
{
    if (!Cropping())
        return;
    // During a drag the tracked frame is drawn; otherwise the committed one.
    const QRect rect = m_dragging ? m_trackRect : m_cropRect;
    Painter->save();
    Painter->setBrush(Qt::NoBrush);
    // A solid white line under a dotted black one keeps the frame visible on both light and dark
    // pictures. The rectangle is shrunk by one pixel so the outline stays inside its area.
    Painter->setPen(QPen(Qt::white, 1));
    Painter->drawRect(rect.adjusted(0, 0, -1, -1));
    Painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
    Painter->drawRect(rect.adjusted(0, 0, -1, -1));
    // Handles are drawn only when not dragging.
    if (!m_dragging) {
        const int left = rect.x();
        const int top = rect.y();
        const int right = simpleImageRight(rect);
        const int bottom = simpleImageBottom(rect);
        const int midX = (left + right) / 2;
        const int midY = (top + bottom) / 2;
        const QPoint points[8] = {{left, top},   {midX, top},    {right, top},   {left, midY},
                                  {right, midY}, {left, bottom}, {midX, bottom}, {right, bottom}};
        for (const QPoint &p : points)
            Painter->fillRect(QRect(p.x() - 3, p.y() - 3, 6, 6), Qt::black);
    }
    Painter->restore();
}

void TQELSimpleImage::ApplyCrop()
{
    if (!CanEditPicture(true))
        return;
    const QImage shown = m_ie->Picture();
    if (m_ie->width() <= 0 || m_ie->height() <= 0)
        return;
    // The frame is scaled from widget pixels by the shown picture's own size. A frame at x 50 on a
    // 200 px widget over an 800 px picture starts at 200.
    const double sx = double(shown.width()) / m_ie->width();
    const double sy = double(shown.height()) / m_ie->height();
    const QRect scaled = simpleImageFromEdges(int(std::lround(m_cropRect.x() * sx)), int(std::lround(m_cropRect.y() * sy)),
                                              int(std::lround(simpleImageRight(m_cropRect) * sx)),
                                              int(std::lround(simpleImageBottom(m_cropRect) * sy)));
    const QImage cropped = shown.copy(scaled);
    // An empty crop leaves everything as it is, crop mode included.
    if (cropped.isNull() || cropped.width() <= 0 || cropped.height() <= 0)
        return;
    // Crop mode ends first, so the zoom that replacePicture triggers does not rescale the frame.
    SetCropping(false);
    replacePicture(cropped);
}

// ---- files, clipboard, effects, full screen

QString TQELSimpleImage::pictureFilter() const
{
    QStringList all;
    QStringList filters;
    QList<TGraphicClass> seen;
    // Every readable extension joins the all-pictures mask, while each class gets one filter entry
    // however many extensions it has.
    for (const TFileFormatList::Format &f : TFileFormatList::instance().formats()) {
        if (!f.canRead)
            continue;
        all << QStringLiteral("*.") + f.extension.toLower();
        if (!seen.contains(f.graphicClass)) {
            seen << f.graphicClass;
            filters << TFileFormatList::instance().dialogFilter(f.graphicClass);
        }
    }
    const QString masks = all.join(QLatin1Char(';'));
    // Entries are label|mask pairs joined by '|': the all-pictures pair first, then one per
    // format, then all files.
    return tr("Все изображения") + QStringLiteral(" (") + masks + QStringLiteral(")|") + masks + u'|'
           + filters.join(QLatin1Char('|')) + u'|' + tr("Все файлы") + QStringLiteral(" (*.*)|*");
}

void TQELSimpleImage::OpenPicture()
{
    if (m_readOnly || !m_options.testFlag(isoOpen))
        return;
    const QString title = tr("Выберите файл для загрузки");
    const QString filter = pictureFilter();
    // A PromptOpenFile callback, when set, replaces the file dialog.
    const QString path = PromptOpenFile ? PromptOpenFile(title, filter)
                                        : QFileDialog::getOpenFileName(this, title, QString(), CardsQtFileFilter(filter));
    // LoadFromFile shows its own errors, so a failed load needs no handling here.
    if (!path.isEmpty())
        LoadFromFile(path);
}

void TQELSimpleImage::SavePicture()
{
    if (IsEmpty())
        return;
    const TGraphicClass dataClass = DataClass();
    const QString defaultExt = simpleImageDefaultExt(dataClass);
    QString filter = TFileFormatList::instance().dialogFilter(dataClass);
    const QString others = OtherStoreFormatsFilter(dataClass);
    if (!others.isEmpty())
        filter += (filter.isEmpty() ? QString() : QStringLiteral("|")) + others;
    const QString title = tr("Сохранить изображение");
    QString path;
    if (PromptSaveFile) {
        path = PromptSaveFile(title, filter, defaultExt);
    } else if (!ExecuteSaveDialog(title, filter, defaultExt, true, path)) {
        path.clear();
    }
    if (!path.isEmpty())
        SaveToFile(path);
}

void TQELSimpleImage::SaveToFile(const QString &Path)
{
    const TGraphicClass dataClass = DataClass();
    // The target class comes from the file's extension. A different known class re-encodes the
    // shown picture; otherwise the bytes are written unchanged, whatever the extension.
    const TGraphicClass fileClass = TFileFormatList::instance().graphicClassFromExtension(QFileInfo(Path).suffix());
    QByteArray bytes = m_imageData;
    if (fileClass && fileClass != dataClass) {
        THourglass hourglass;
        std::unique_ptr<TGraphic> graphic = fileClass->create();
        if (auto *jpeg = dynamic_cast<TJPEGImage *>(graphic.get()))
            jpeg->setQuality(m_jpegQuality);
        ConvertGraphic(TBitmap(m_ie->Picture()), *graphic);
        bytes = graphic->saveToData();
    }
    qv::FileReplacement::Options options;
    // Creation and write failures both give the same message, naming the path.
    options.cannotCreate = options.cannotWrite = [this, &Path](const QString &reason) {
        return tr("Не удается записать файл \"%1\": %2").arg(Path, reason);
    };
    qv::writeFileWhole(Path, bytes, std::move(options));
}

void TQELSimpleImage::CopyToClipboard()
{
    if (IsEmpty())
        return;
    std::unique_ptr<TGraphic> graphic = GraphicFromData(m_imageData);
    QClipboard *clipboard = QGuiApplication::clipboard();
    auto *data = new QMimeData;
    // Bytes that cannot be decoded still go to the clipboard in the control's own format, just
    // without a plain image.
    if (graphic)
        data->setImageData(graphic->image());
    clipboard->setMimeData(data);
    // The raw bytes are stored under this control's own format, so a paste into such a control
    // gets back the same encoding.
    ClipboardPutData(m_imageData.constData(), m_imageData.size(), ImageClipboardFormat());
}

void TQELSimpleImage::CutToClipboard()
{
    if (m_readOnly)
        return;
    CopyToClipboard();
    Clear();
}

void TQELSimpleImage::PasteFromClipboard()
{
    if (m_readOnly)
        return;
    const QString format = ImageClipboardFormat();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    // The control's own format wins over a plain image.
    if (data->hasFormat(format)) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        ClipboardGetStream(buffer, format);
        SetData(buffer.data());
        // Set after SetData, which clears it, so GetData converts or asks for the store format.
        m_formatPending = true;
        return;
    }
    // A plain image from another program is stored as bitmap bytes, with effects reset as on a
    // load.
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return;
    TBitmap bitmap(image);
    m_ie->ResetEffects();
    m_imageData = GraphicToData(&bitmap);
    m_source = std::make_unique<TBitmap>(image);
    m_ie->setPictureOriginal(image);
    m_formatPending = true;
    ImageChanged();
}

void TQELSimpleImage::EditEffects()
{
    if (!CanEditPicture(true))
        return;
    // Effect values, size and stretch are saved so a cancel can restore them: the dialog is given
    // m_ie itself.
    QList<QVariant> saved;
    for (const char *name : simpleImageEffectNames)
        saved << m_ie->property(name);
    const int width = m_ie->PicWidth();
    const int height = m_ie->PicHeight();
    const bool stretch = m_ie->PicStretch();
    bool accepted = false;
    if (RunEffectsDialog) {
        // A RunEffectsDialog callback, when set, replaces the built-in dialog.
        accepted = RunEffectsDialog(m_ie);
    } else {
        TFormOrImageEditor dialog(m_ie, this);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (accepted) {
        // Accepting re-encodes the shown picture into the bytes, and ImageChanged raises OnChange.
        StoreShownPicture();
        return;
    }
    for (qsizetype i = 0; i < saved.size(); ++i)
        m_ie->setProperty(simpleImageEffectNames[i], saved.at(i));
    m_ie->SetPicSize(width, height, 0, stretch);
    // Only the status needs refreshing: the bytes were never changed.
    UpdateStatus();
}

void TQELSimpleImage::ShowFullScreen()
{
    if (m_fullScreen)
        return;
    // While the flag is set, the full-screen command is disabled. It is reset when
    // ShowControlMaximized returns or throws.
    m_fullScreen = true;
    UpdateActions();
    try {
        ShowControlMaximized(this);
    } catch (...) {
        m_fullScreen = false;
        UpdateActions();
        throw;
    }
    m_fullScreen = false;
    UpdateActions();
}
