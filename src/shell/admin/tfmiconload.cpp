/*
 * A modal icon picker that fills one list from the source chosen on its tab bar: theme icons
 * looked up by standard name, the icons inside a module file, the application's own image list, or
 * every picture and module file in a folder picked in a directory tree. Each entry is drawn at 32
 * and at 16 pixels into the two image lists Images and Img, and the list item keeps the shared
 * index, so the size checkbox swaps icons without reading anything again. Fill rebuilds the list.
 * It runs on the first show, on a tab change, when a file is entered or browsed, and once a folder
 * choice has settled on a single-shot timer. ChooseIcons then copies the picked pictures into a
 * target list in the order the user picked them.
 */
#include "shell/admin/tfmiconload.h"

#include "platform/core/exception.h"
#include "platform/core/filereplacement.h"
#include "platform/core/regularfile.h"
#include "platform/graphics/peiconreader.h"
#include "platform/graphics/picturefile.h"
#include "qel_common/ui/commandicons.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/modaldialog.h"
#include "qel_common/ui/uihelpers.h"
#include "shell/ui/hourglasscursor.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

// Called by ChooseIcons with each picker it creates, before the dialog's loop starts; when empty,
// nothing is called.
std::function<void(TfmIconLoad &)> OnIconLoadShown;

namespace {

// Item data role holding the entry's index into Images and Img, which can differ from the item's
// row.
const int IconLoadIndexRole = Qt::UserRole + 1;

// A picture drawn to fill a side x side bitmap (no aspect kept, as the picker's lists take them).
QPixmap iconLoadFill(const QImage &image, int side)
{
    // A null source gives a null pixmap, and addItem still adds the entry, just without a picture.
    if (image.isNull())
        return QPixmap();
    // The target starts fully transparent, so any area the source leaves transparent stays
    // transparent.
    QImage target(side, side, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole source is scaled into the square, so a 48x24 picture becomes 32x32 and is
    // stretched vertically rather than letterboxed.
    p.drawImage(target.rect(), image);
    p.end();
    return QPixmap::fromImage(target);
}

// Only the suffix is compared, in lower case, so "Shell32.DLL" counts as a module while a name
// without a dot does not.
bool iconLoadIsModule(const QString &fileName)
{
    static const QStringList extensions = {QStringLiteral("dll"), QStringLiteral("exe"), QStringLiteral("cpl"),
                                           QStringLiteral("ocx"), QStringLiteral("icl")};
    return extensions.contains(QFileInfo(fileName).suffix().toLower());
}

// "Description|*.a;*.b|..." as Qt's "Description (*.a *.b);;...".
QString iconLoadQtFilter(const QString &filter)
{
    // Parts are taken in pairs. For example, "Icons|*.ico;*.cur|All|*.*" becomes "Icons (*.ico
    // *.cur);;All (*.*)", and an unpaired trailing part is dropped by the i + 1 < size test.
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        result << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return result.join(QStringLiteral(";;"));
}

} // namespace

// The list is built once on first use and shared after that. Fill skips any name the current theme
// lacks.
const QStringList &TfmIconLoad::StandardIconNames()
{
    // The icon names every freedesktop icon theme provides: actions, applications, categories, devices,
    // emblems, mime types, places and status.
    static const QStringList names = {
        QStringLiteral("address-book-new"), QStringLiteral("application-exit"), QStringLiteral("appointment-new"),
        QStringLiteral("call-start"), QStringLiteral("call-stop"), QStringLiteral("contact-new"),
        QStringLiteral("document-new"), QStringLiteral("document-open"), QStringLiteral("document-open-recent"),
        QStringLiteral("document-page-setup"), QStringLiteral("document-print"), QStringLiteral("document-print-preview"),
        QStringLiteral("document-properties"), QStringLiteral("document-revert"), QStringLiteral("document-save"),
        QStringLiteral("document-save-as"), QStringLiteral("document-send"), QStringLiteral("edit-clear"),
        QStringLiteral("edit-copy"), QStringLiteral("edit-cut"), QStringLiteral("edit-delete"),
        QStringLiteral("edit-find"), QStringLiteral("edit-find-replace"), QStringLiteral("edit-paste"),
        QStringLiteral("edit-redo"), QStringLiteral("edit-select-all"), QStringLiteral("edit-undo"),
        QStringLiteral("folder-new"), QStringLiteral("format-indent-less"), QStringLiteral("format-indent-more"),
        QStringLiteral("format-justify-center"), QStringLiteral("format-justify-fill"),
        QStringLiteral("format-justify-left"), QStringLiteral("format-justify-right"),
        QStringLiteral("format-text-bold"), QStringLiteral("format-text-italic"),
        QStringLiteral("format-text-strikethrough"), QStringLiteral("format-text-underline"),
        QStringLiteral("go-bottom"), QStringLiteral("go-down"), QStringLiteral("go-first"), QStringLiteral("go-home"),
        QStringLiteral("go-jump"), QStringLiteral("go-last"), QStringLiteral("go-next"), QStringLiteral("go-previous"),
        QStringLiteral("go-top"), QStringLiteral("go-up"), QStringLiteral("help-about"), QStringLiteral("help-contents"),
        QStringLiteral("help-faq"), QStringLiteral("insert-image"), QStringLiteral("insert-link"),
        QStringLiteral("insert-object"), QStringLiteral("insert-text"), QStringLiteral("list-add"),
        QStringLiteral("list-remove"), QStringLiteral("mail-forward"), QStringLiteral("mail-mark-important"),
        QStringLiteral("mail-message-new"), QStringLiteral("mail-reply-all"), QStringLiteral("mail-reply-sender"),
        QStringLiteral("mail-send"), QStringLiteral("media-eject"), QStringLiteral("media-playback-pause"),
        QStringLiteral("media-playback-start"), QStringLiteral("media-playback-stop"), QStringLiteral("media-record"),
        QStringLiteral("media-seek-backward"), QStringLiteral("media-seek-forward"),
        QStringLiteral("media-skip-backward"), QStringLiteral("media-skip-forward"),
        QStringLiteral("object-flip-horizontal"), QStringLiteral("object-flip-vertical"),
        QStringLiteral("object-rotate-left"), QStringLiteral("object-rotate-right"), QStringLiteral("process-stop"),
        QStringLiteral("system-lock-screen"), QStringLiteral("system-log-out"), QStringLiteral("system-run"),
        QStringLiteral("system-search"), QStringLiteral("system-shutdown"), QStringLiteral("tools-check-spelling"),
        QStringLiteral("view-fullscreen"), QStringLiteral("view-refresh"), QStringLiteral("view-restore"),
        QStringLiteral("view-sort-ascending"), QStringLiteral("view-sort-descending"), QStringLiteral("window-close"),
        QStringLiteral("window-new"), QStringLiteral("zoom-fit-best"), QStringLiteral("zoom-in"),
        QStringLiteral("zoom-original"), QStringLiteral("zoom-out"),
        QStringLiteral("accessories-calculator"), QStringLiteral("accessories-character-map"),
        QStringLiteral("accessories-dictionary"), QStringLiteral("accessories-text-editor"),
        QStringLiteral("help-browser"), QStringLiteral("multimedia-volume-control"),
        QStringLiteral("preferences-desktop-accessibility"), QStringLiteral("preferences-desktop-font"),
        QStringLiteral("preferences-desktop-keyboard"), QStringLiteral("preferences-desktop-locale"),
        QStringLiteral("preferences-desktop-multimedia"), QStringLiteral("preferences-desktop-screensaver"),
        QStringLiteral("preferences-desktop-theme"), QStringLiteral("preferences-desktop-wallpaper"),
        QStringLiteral("system-file-manager"), QStringLiteral("system-software-install"),
        QStringLiteral("system-software-update"), QStringLiteral("utilities-system-monitor"),
        QStringLiteral("utilities-terminal"),
        QStringLiteral("applications-accessories"), QStringLiteral("applications-development"),
        QStringLiteral("applications-engineering"), QStringLiteral("applications-games"),
        QStringLiteral("applications-graphics"), QStringLiteral("applications-internet"),
        QStringLiteral("applications-multimedia"), QStringLiteral("applications-office"),
        QStringLiteral("applications-other"), QStringLiteral("applications-science"),
        QStringLiteral("applications-system"), QStringLiteral("applications-utilities"),
        QStringLiteral("preferences-desktop"), QStringLiteral("preferences-desktop-peripherals"),
        QStringLiteral("preferences-desktop-personal"), QStringLiteral("preferences-other"),
        QStringLiteral("preferences-system"), QStringLiteral("preferences-system-network"),
        QStringLiteral("system-help"),
        QStringLiteral("audio-card"), QStringLiteral("audio-input-microphone"), QStringLiteral("battery"),
        QStringLiteral("camera-photo"), QStringLiteral("camera-video"), QStringLiteral("camera-web"),
        QStringLiteral("computer"), QStringLiteral("drive-harddisk"), QStringLiteral("drive-optical"),
        QStringLiteral("drive-removable-media"), QStringLiteral("input-gaming"), QStringLiteral("input-keyboard"),
        QStringLiteral("input-mouse"), QStringLiteral("input-tablet"), QStringLiteral("media-flash"),
        QStringLiteral("media-floppy"), QStringLiteral("media-optical"), QStringLiteral("media-tape"),
        QStringLiteral("modem"), QStringLiteral("multimedia-player"), QStringLiteral("network-wired"),
        QStringLiteral("network-wireless"), QStringLiteral("pda"), QStringLiteral("phone"), QStringLiteral("printer"),
        QStringLiteral("scanner"), QStringLiteral("video-display"),
        QStringLiteral("emblem-default"), QStringLiteral("emblem-documents"), QStringLiteral("emblem-downloads"),
        QStringLiteral("emblem-favorite"), QStringLiteral("emblem-important"), QStringLiteral("emblem-mail"),
        QStringLiteral("emblem-photos"), QStringLiteral("emblem-readonly"), QStringLiteral("emblem-shared"),
        QStringLiteral("emblem-symbolic-link"), QStringLiteral("emblem-synchronized"), QStringLiteral("emblem-system"),
        QStringLiteral("emblem-unreadable"),
        QStringLiteral("application-x-executable"), QStringLiteral("audio-x-generic"), QStringLiteral("font-x-generic"),
        QStringLiteral("image-x-generic"), QStringLiteral("package-x-generic"), QStringLiteral("text-html"),
        QStringLiteral("text-x-generic"), QStringLiteral("text-x-generic-template"), QStringLiteral("text-x-script"),
        QStringLiteral("video-x-generic"), QStringLiteral("x-office-address-book"), QStringLiteral("x-office-calendar"),
        QStringLiteral("x-office-document"), QStringLiteral("x-office-presentation"),
        QStringLiteral("x-office-spreadsheet"),
        QStringLiteral("folder"), QStringLiteral("folder-remote"), QStringLiteral("network-server"),
        QStringLiteral("network-workgroup"), QStringLiteral("start-here"), QStringLiteral("user-bookmarks"),
        QStringLiteral("user-desktop"), QStringLiteral("user-home"), QStringLiteral("user-trash"),
        QStringLiteral("appointment-missed"), QStringLiteral("appointment-soon"), QStringLiteral("audio-volume-high"),
        QStringLiteral("audio-volume-low"), QStringLiteral("audio-volume-medium"), QStringLiteral("audio-volume-muted"),
        QStringLiteral("battery-caution"), QStringLiteral("battery-low"), QStringLiteral("dialog-error"),
        QStringLiteral("dialog-information"), QStringLiteral("dialog-password"), QStringLiteral("dialog-question"),
        QStringLiteral("dialog-warning"), QStringLiteral("folder-drag-accept"), QStringLiteral("folder-open"),
        QStringLiteral("folder-visiting"), QStringLiteral("image-loading"), QStringLiteral("image-missing"),
        QStringLiteral("mail-attachment"), QStringLiteral("mail-unread"), QStringLiteral("mail-read"),
        QStringLiteral("mail-replied"), QStringLiteral("mail-signed"), QStringLiteral("mail-signed-verified"),
        QStringLiteral("media-playlist-repeat"), QStringLiteral("media-playlist-shuffle"),
        QStringLiteral("network-error"), QStringLiteral("network-idle"), QStringLiteral("network-offline"),
        QStringLiteral("network-receive"), QStringLiteral("network-transmit"),
        QStringLiteral("network-transmit-receive"), QStringLiteral("printer-error"), QStringLiteral("printer-printing"),
        QStringLiteral("security-high"), QStringLiteral("security-medium"), QStringLiteral("security-low"),
        QStringLiteral("software-update-available"), QStringLiteral("software-update-urgent"),
        QStringLiteral("sync-error"), QStringLiteral("sync-synchronizing"), QStringLiteral("task-due"),
        QStringLiteral("task-past-due"), QStringLiteral("user-available"), QStringLiteral("user-away"),
        QStringLiteral("user-idle"), QStringLiteral("user-offline"), QStringLiteral("user-trash-full"),
        QStringLiteral("weather-clear"), QStringLiteral("weather-clear-night"), QStringLiteral("weather-few-clouds"),
        QStringLiteral("weather-fog"), QStringLiteral("weather-overcast"), QStringLiteral("weather-severe-alert"),
        QStringLiteral("weather-showers"), QStringLiteral("weather-snow"), QStringLiteral("weather-storm"),
    };
    return names;
}

// AppImages may be null, in which case the application tab stays empty.
TfmIconLoad::TfmIconLoad(QWidget *parent, const TImageList *AppImages, bool MultiSelect)
    : QDialog(parent), m_appImages(AppImages)
{
    setObjectName(QStringLiteral("fmIconLoad"));
    setWindowTitle(tr("Выбор иконки"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    resize(560, 420);
    // Without a desktop theme (a bare session, the offscreen platform) the picker looks in the system's
    // icon folders and falls back to the theme the program installs.
    UseInstalledIconTheme();
    createControls();
    // Set here rather than in createControls because the selection mode depends on the constructor
    // argument.
    ListView->setSelectionMode(MultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // No item is current yet, so this disables copy and save.
    updateActions();
}

TfmIconLoad::~TfmIconLoad() = default;

// Builds the tab bar, the file row, a splitter with the folder tree and the list, a hidden
// progress bar, and the bottom row of actions and buttons, then wires the signals.
void TfmIconLoad::createControls()
{
    auto *layout = new QVBoxLayout(this);
    TabControl = new QTabBar(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->addTab(tr("Стандартные иконки"));
    TabControl->addTab(tr("Из файла"));
    TabControl->addTab(tr("Иконки приложения"));
    TabControl->addTab(tr("Каталог"));
    layout->addWidget(TabControl);

    FilePanel = new QWidget(this);
    auto *file = new QHBoxLayout(FilePanel);
    file->setContentsMargins(0, 0, 0, 0);
    auto *fileLabel = new QLabel(tr("Имя файла:"), FilePanel);
    cbFile = new QComboBox(FilePanel);
    cbFile->setObjectName(QStringLiteral("cbFile"));
    cbFile->setEditable(true);
    // An entered name is used as typed and not added to the combo's items.
    cbFile->setInsertPolicy(QComboBox::NoInsert);
    fileLabel->setBuddy(cbFile);
    btnBrowse = new QPushButton(tr("Обзор..."), FilePanel);
    file->addWidget(fileLabel);
    file->addWidget(cbFile, 1);
    file->addWidget(btnBrowse);
    layout->addWidget(FilePanel);

    Splitter = new QSplitter(Qt::Horizontal, this);
    ShellModel = new QFileSystemModel(this);
    // The tree lists only folders, hidden ones included; the folder's files are read by Fill.
    ShellModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // An empty root path makes the model cover the whole file system, so any folder can be
    // reached.
    ShellModel->setRootPath(QString());
    ShellTree = new QTreeView(Splitter);
    ShellTree->setObjectName(QStringLiteral("ShellTree"));
    ShellTree->setModel(ShellModel);
    // Only the name column is shown; size, type and date are hidden.
    for (int c = 1; c < ShellModel->columnCount(); ++c)
        ShellTree->hideColumn(c);
    ShellTree->setHeaderHidden(true);
    ListView = new QListWidget(Splitter);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setMouseTracking(true);
    ListView->setResizeMode(QListView::Adjust);
    ListView->setMovement(QListView::Static);
    ListView->setWordWrap(true);
    Splitter->addWidget(ShellTree);
    Splitter->addWidget(ListView);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({180, 380});
    layout->addWidget(Splitter, 1);

    Progress = new QProgressBar(this);
    // Stays hidden until showProgress is called during a fill; Fill's cleanup hides it again.
    Progress->setVisible(false);
    layout->addWidget(Progress);

    auto *bottom = new QHBoxLayout();
    cbLarge = new QCheckBox(tr("Крупные значки"), this);
    // Large icons are the default, so the list starts in icon mode.
    cbLarge->setChecked(true);
    bottom->addWidget(cbLarge);
    aCopy = new QAction(CommandIcon(QStringLiteral("edit-copy")), tr("Копировать"), this);
    aCopy->setObjectName(QStringLiteral("aCopy"));
    aCopy->setToolTip(tr("Копировать"));
    aCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    aSave = new QAction(CommandIcon(QStringLiteral("document-save-as")), tr("Сохранить как..."), this);
    aSave->setObjectName(QStringLiteral("aSave"));
    aSave->setToolTip(tr("Сохранить как..."));
    aSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Added to the dialog as well as to the buttons, so Ctrl+C and Ctrl+S work wherever focus is
    // in the dialog.
    addActions({aCopy, aSave});
    for (QAction *a : {aCopy, aSave}) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(a);
        bottom->addWidget(button);
    }
    bottom->addStretch();
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("Отмена"), this);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);

    // Sets the view mode before any item exists.
    updateView();
    // Starts at the home folder. m_shown is still false here, so this does not start the settle
    // timer.
    const QModelIndex home = ShellModel->index(QDir::homePath());
    ShellTree->setCurrentIndex(home);
    ShellTree->scrollTo(home);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Tab changes before the first show are ignored; showEvent does the first fill.
    connect(TabControl, &QTabBar::currentChanged, this, [this] {
        if (m_shown)
            GuardedCall([this] { Fill(); });
    });
    // Delays reading a folder until the tree selection has been still for FolderSettleMs, so
    // stepping through folders with the arrow keys does not read each one.
    m_folderSettled = new QTimer(this);
    m_folderSettled->setSingleShot(true);
    m_folderSettled->setInterval(FolderSettleMs);
    connect(m_folderSettled, &QTimer::timeout, this, [this] {
        // A fill in progress can let this timeout through via processEvents, so the timer is
        // restarted to try again once that fill ends.
        if (m_filling)
            m_folderSettled->start();
        else if (m_shown && TabControl->currentIndex() == tabFolder)
            GuardedCall([this] { Fill(); });
    });
    connect(ShellTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (m_shown && TabControl->currentIndex() == tabFolder)
            m_folderSettled->start();
    });
    connect(cbFile->lineEdit(), &QLineEdit::returnPressed, this, [this] { GuardedCall([this] { Fill(); }); });
    connect(cbFile, &QComboBox::activated, this, [this](int index) {
        // The chosen item's text is put into the edit field before Fill, which reads the edit
        // text.
        cbFile->setEditText(cbFile->itemText(index));
        GuardedCall([this] { Fill(); });
    });
    connect(btnBrowse, &QPushButton::clicked, this, [this] { GuardedCall([this] { browse(); }); });
    connect(cbLarge, &QCheckBox::toggled, this, [this] { updateView(); });
    // Rebuilds the pick order from the rows selected now. For example, picking rows 5, 2, 7 gives
    // [5,2,7]; deselecting 2 gives [5,7]; a range that adds 3 and 4 gives [5,7,3,4], with
    // newcomers appended in row order.
    connect(ListView, &QListWidget::itemSelectionChanged, this, [this] {
        QList<int> now;
        for (QListWidgetItem *item : ListView->selectedItems())
            now << ListView->row(item);
        // Keep the order in which items were picked: drop the ones no longer selected, append new ones.
        QList<int> order;
        for (int i : std::as_const(m_selectionOrder))
            if (now.contains(i))
                order << i;
        std::sort(now.begin(), now.end());
        for (int i : std::as_const(now))
            if (!order.contains(i))
                order << i;
        m_selectionOrder = order;
        updateActions();
    });
    // Copy and save act on the current item, not on the selection, so their state follows the
    // current row.
    connect(ListView, &QListWidget::currentRowChanged, this, [this] { updateActions(); });
    // A double-click accepts with whatever is selected, which the click has just made the
    // double-clicked item.
    connect(ListView, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(aCopy, &QAction::triggered, this, [this] { CopyFocused(); });
    connect(aSave, &QAction::triggered, this, [this] { GuardedCall([this] { askSave(); }); });
}

// On the first show only, the picker is centred in the screen's available area and filled. m_shown
// is set first so the tab, folder and timer handlers respond from then on.
void TfmIconLoad::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        GuardedCall([this] { Fill(); });
    }
}

// Switching size reuses the stored index to take each item's icon from the other image list, so
// nothing is read again. In list mode an empty QSize clears the grid.
void TfmIconLoad::updateView()
{
    const bool large = cbLarge->isChecked();
    ListView->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    ListView->setFlow(large ? QListView::LeftToRight : QListView::TopToBottom);
    ListView->setWrapping(true);
    ListView->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    ListView->setGridSize(large ? QSize(96, 64) : QSize());
    for (int i = 0; i < ListView->count(); ++i) {
        QListWidgetItem *item = ListView->item(i);
        const int index = item->data(IconLoadIndexRole).toInt();
        item->setIcon(large ? Images.Icon(index) : Img.Icon(index));
    }
}

// Copy and save are enabled only while the list has a current item.
void TfmIconLoad::updateActions()
{
    const bool focused = ListView->currentItem() != nullptr;
    aCopy->setEnabled(focused);
    aSave->setEnabled(focused);
}

// In this file Images and Img are only appended together here and cleared together in Fill, so the
// index Images returns is also the small picture's index in Img.
void TfmIconLoad::addItem(const QString &caption, const QPixmap &large, const QPixmap &small)
{
    const int index = Images.Add(large);
    Img.Add(small);
    auto *item = new QListWidgetItem(cbLarge->isChecked() ? Images.Icon(index) : Img.Icon(index), caption);
    item->setData(IconLoadIndexRole, index);
    ListView->addItem(item);
}

// A name that is not an existing file (an empty text, a folder, a missing path) adds nothing.
// Captions look like "shell32.dll-3", with the icon's index from the module.
void TfmIconLoad::addModuleIcons(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return;
    for (const qv::graphics::TModuleIcon &icon : qv::graphics::ReadModuleIconsFromFile(fileName)) {
        // A group with only one of the two sizes gives the other by drawing it to that size.
        const QImage &large = icon.Large.isNull() ? icon.Small : icon.Large;
        const QImage &small = icon.Small.isNull() ? icon.Large : icon.Small;
        addItem(info.fileName() + u'-' + QString::number(icon.Index), iconLoadFill(large, 32), iconLoadFill(small, 16));
    }
}

void TfmIconLoad::addFolderPicture(const QFileInfo &file)
{
    // The kind is looked at again as the file is opened (it may have been replaced since the listing):
    // the reader gets only a regular file within the limit, and reads only what it needs of it.
    QFile device;
    // Files that cannot be opened under the limit, or that the reader cannot decode, are skipped
    // without notice.
    if (!file.isFile() || !qv::openRegularFile(device, file.absoluteFilePath(), qv::graphics::PictureFileLimit))
        return;
    QImageReader reader(&device);
    const QImage picture = reader.read();
    if (!picture.isNull())
        addItem(file.fileName(), iconLoadFill(picture, 32), iconLoadFill(picture, 16));
}

// Shows a percentage one below the true share, never below zero. For example, item 1 of 3 gives 33
// - 1 = 32, and 3 of 3 gives 99, so the bar never shows 100 before it is hidden. A count of zero
// or less changes nothing.
void TfmIconLoad::showProgress(int item, int count)
{
    if (count <= 0)
        return;
    Progress->setValue(qMax(0, item * 100 / count - 1));
    if (!Progress->isVisible())
        Progress->setVisible(true);
}

// Rebuilds the list for the current tab. Calls made while a fill runs, which processEvents in the
// folder case can produce, return at once.
void TfmIconLoad::Fill()
{
    if (m_filling)
        return;
    m_filling = true;
    HourglassCursor hourglass;
    // The list is not repainted item by item while it is filled.
    ListView->setUpdatesEnabled(false);
    // Restores the list, progress bar, flag and actions on every way out of Fill, a thrown
    // exception included, so a failed fill never leaves m_filling set.
    struct Release {
        TfmIconLoad *form;
        ~Release()
        {
            form->ListView->setUpdatesEnabled(true);
            form->Progress->setVisible(false);
            form->Progress->reset();
            form->m_filling = false;
            form->updateActions();
        }
    } release{this};

    const int tab = TabControl->currentIndex();
    FilePanel->setVisible(tab == tabFile);
    ShellTree->setVisible(tab == tabFolder);
    // The list, pick order and both image lists are cleared together, which keeps the stored
    // indexes aligned with the new entries; old row numbers no longer mean anything.
    ListView->clear();
    m_selectionOrder.clear();
    Images.Clear();
    Img.Clear();

    switch (tab) {
    case tabStandard:
        for (const QString &name : StandardIconNames()) {
            // Names the active theme does not provide are skipped, so this tab's contents depend
            // on the theme.
            if (!QIcon::hasThemeIcon(name))
                continue;
            const QIcon icon = QIcon::fromTheme(name);
            addItem(name, iconLoadFill(icon.pixmap(32, 32).toImage(), 32), iconLoadFill(icon.pixmap(16, 16).toImage(), 16));
        }
        break;
    case tabFile:
        // For an editable combo the current text is the edit text, so a typed name is read even
        // when it is not one of the items.
        addModuleIcons(cbFile->currentText());
        break;
    case tabApplication:
        if (m_appImages) {
            const int count = m_appImages->Count();
            for (int i = 0; i < count; ++i) {
                // Captions are the image's index in the application list, starting at "0".
                const QImage picture = m_appImages->Pixmap(i).toImage();
                addItem(QString::number(i), iconLoadFill(picture, 32), iconLoadFill(picture, 16));
                showProgress(i + 1, count);
            }
        }
        break;
    case tabFolder: {
        // An empty path means the tree has no current folder, and the list stays empty.
        const QString folder = Folder();
        if (folder.isEmpty())
            break;
        // Regular files only (without QDir::System no FIFO, socket or device is listed).
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        const int count = int(files.size());
        for (int i = 0; i < count; ++i) {
            const QFileInfo &file = files[i];
            // Module files contribute each icon they contain; any other file is tried as a
            // picture.
            if (iconLoadIsModule(file.fileName()))
                addModuleIcons(file.absoluteFilePath());
            else
                addFolderPicture(file);
            showProgress(i + 1, count);
            // Every 16 files (at 0, 16, 32 and so on) pending events other than user input are
            // handled, so the window repaints and the progress bar moves during long folders.
            // Timers may fire then, which is why the guards test m_filling.
            if (i % 16 == 0)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        break;
    }
    default:
        break;
    }
}

// Returns an empty string when the tree has no current index.
QString TfmIconLoad::Folder() const
{
    return ShellModel->filePath(ShellTree->currentIndex());
}

// Setting the current index starts the settle timer only when the picker is shown and on the
// folder tab. Only in that case is the timer stopped here and the folder read at once. During a
// fill the timer is left running and retries afterwards.
void TfmIconLoad::SetFolder(const QString &path)
{
    const QModelIndex index = ShellModel->index(path);
    ShellTree->setCurrentIndex(index);
    ShellTree->scrollTo(index);
    // A folder set by the program is chosen for good: it is read at once.
    if (m_folderSettled->isActive() && !m_filling) {
        m_folderSettled->stop();
        GuardedCall([this] { Fill(); });
    }
}

// Item captions in row order, as the list shows them.
QStringList TfmIconLoad::Captions() const
{
    QStringList captions;
    for (int i = 0; i < ListView->count(); ++i)
        captions << ListView->item(i)->text();
    return captions;
}

// An out-of-range row gives a null pixmap. The size returned follows the checkbox, not the size
// the caller may later need.
QPixmap TfmIconLoad::ItemPicture(int item) const
{
    const QListWidgetItem *it = ListView->item(item);
    if (!it)
        return QPixmap();
    const int index = it->data(IconLoadIndexRole).toInt();
    return cbLarge->isChecked() ? Images.Pixmap(index) : Img.Pixmap(index);
}

// Row numbers in the order they were picked; they stay valid only until the next Fill clears the
// list.
QList<int> TfmIconLoad::SelectedInOrder() const
{
    return m_selectionOrder;
}

// Copies the current item at the size now shown, and returns false when no item is current.
bool TfmIconLoad::CopyFocused()
{
    const int row = ListView->currentRow();
    if (row < 0)
        return false;
    QApplication::clipboard()->setPixmap(ItemPicture(row));
    return true;
}

// The format follows only the extension: ".ico" in any case gives ICO, and every other name,
// ".png" included, gives BMP data.
bool TfmIconLoad::SaveFocused(const QString &fileName)
{
    const int row = ListView->currentRow();
    if (row < 0 || fileName.isEmpty())
        return false;
    const QPixmap picture = ItemPicture(row);
    const bool icon = fileName.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive);
    // Encoding into memory first means nothing is written when encoding fails; the exception is
    // thrown before the file is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, icon ? "ICO" : "BMP"))
        throw qv::Exception(tr("Не удалось записать файл %1").arg(fileName));
    qv::writeFileWhole(fileName, bytes);
    return true;
}

// Returns quietly when no item is current or the dialog is cancelled. SaveFocused returns false
// here only for an empty name, which is reported as a write failure.
void TfmIconLoad::askSave()
{
    if (ListView->currentRow() < 0)
        return;
    QString fileName;
    if (!ExecuteSaveDialog(tr("Сохранение изображения"), tr("Изображения Windows bitmap (*.bmp)|*.bmp|Иконки (*.ico)|*.ico"),
                           QStringLiteral("bmp"), true, fileName))
        return;
    if (!SaveFocused(fileName))
        throw qv::Exception(tr("Не удалось записать файл %1").arg(fileName));
}

// The filter is written in the "description|patterns" form and converted for QFileDialog, giving
// one entry per pair.
void TfmIconLoad::browse()
{
    ModalDialog<QFileDialog> dialog(this, tr("Выбор файла"));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(iconLoadQtFilter(
        tr("Все модули (*.exe, *.dll, *.cpl, *.ocx, *.icl)|*.exe;*.dll;*.cpl;*.ocx;*.icl|Исполняемые модули (*.exe)|*.exe|"
           "Библиотеки (*.dll)|*.dll|Компоненты панеди управления (*.cpl)|*.cpl|Компоненты ActiveX (*.ocx)|*.ocx|"
           "Библиотеки иконок (*.icl)|*.icl"))
                              .split(QStringLiteral(";;")));
    dialog->setDefaultSuffix(QStringLiteral("exe"));
    // Freed in its loop, the file dialog took the picker with it: nothing of either is touched then.
    if (dialog.exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    // The browse button lives in the file panel, which is visible only on the file tab, so Fill
    // reads the chosen module. browse runs inside GuardedCall, so Fill is called directly.
    cbFile->setEditText(dialog->selectedFiles().constFirst());
    Fill();
}

// Returns false on cancel and leaves Target unchanged. On OK, the selected entries are appended in
// pick order, at 16 pixels when Small is set and at 32 otherwise. An OK with nothing selected
// returns true and adds nothing.
bool ChooseIcons(TImageList &Target, const TImageList *AppImages, bool MultiSelect, bool Small)
{
    // Opened from a cell editor's menu, the active window may be that menu: the picker belongs to the
    // window below it, since the editor and its menu are freed when the edit ends during the loop.
    ModalDialog<TfmIconLoad> form(ModalParent(), AppImages, MultiSelect);
    // The hook gets the form before exec, while it is not yet shown or filled.
    if (OnIconLoadShown)
        OnIconLoadShown(*form);
    if (form.exec() != QDialog::Accepted)
        return false;
    for (int item : form->SelectedInOrder()) {
        // The rows are still valid here because nothing refills the list after the dialog is
        // accepted.
        const int index = form->ListView->item(item)->data(IconLoadIndexRole).toInt();
        Target.Add(Small ? form->Img.Pixmap(index) : form->Images.Pixmap(index));
    }
    return true;
}
