/*
 * Implements two binary-valued card controls that keep their value as a private file in the blob
 * control's view folder, plus the frame widget one of them shows. TQELFlashControl is a toolbar
 * widget that loads and saves a movie file and shows its size; its playback actions exist but stay
 * disabled. TZRFlashControl places that frame on a card and copies every loaded or stored value
 * into a fresh file whose path the frame holds; CreateDataStream uploads that file. TZROLEControl
 * shows a label and writes its value to a working file that a double click opens in the desktop's
 * application. While that file is open, a one-second timer marks the control changed whenever the
 * file's modification time moves.
 */
#include "cards/extra/zrextctrls.h"

#include "cards/framework/controlclassrows.h"
#include "cards/extra/dialogfilter.h"
#include "cards/framework/ecarderror.h"
#include "cards/extra/tzrblobcontrol.h"
#include "cards/framework/zrdesktop.h"
#include "platform/component/classregistry.h"
#include "platform/core/codepage.h"
#include "platform/core/filereplacement.h"
#include "platform/core/regularfile.h"
#include "platform/core/variant.h"
#include "platform/pascalscript/scriptclass.h"
#include "platform/pascalscript/scripterror.h"
#include "platform/pascalscript/scripthost.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/withfinally.h"
#include "qel_common/ui/messageboxes.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Owner read and write only; every file these controls create or write gets this mask.
constexpr auto extCtrlsPrivateFile = QFile::ReadOwner | QFile::WriteOwner;

qint64 extCtrlsFileSize(const QString &Path)
{
    const QFileInfo info(Path);
    // An empty path, a folder or a missing file all give 0.
    return !Path.isEmpty() && info.isFile() ? info.size() : 0;
}

QString extCtrlsSizeText(qint64 Size)
{
    return QLocale().toString(Size) + QCoreApplication::translate("zrextctrls", " б");
}

int extCtrlsInt(qint64 Value)
{
    // Clamps to 0..INT_MAX so a script INTEGER never receives a wrapped number; for example,
    // 3000000000 gives 2147483647.
    return int(std::clamp<qint64>(Value, 0, std::numeric_limits<int>::max()));
}

// Creates the file exclusively, readable and writable by the user only; false when it exists.
bool extCtrlsCreateExclusive(const QString &Path)
{
    QFile file(Path);
    // NewOnly fails when the path exists, so two callers can never both take one name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.setPermissions(extCtrlsPrivateFile);
    return true;
}

void extCtrlsWriteFile(const QString &Path, const QByteArray &Bytes)
{
    QFile file(Path);
    const auto failure = [&Path](const QString &reason) {
        return QCoreApplication::translate("zrextctrls", "Не удается записать файл \"%1\": %2").arg(QDir::toNativeSeparators(Path), reason);
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ECardError(failure(file.errorString()));
    file.write(Bytes);
    try {
        // Write errors show up at close; closeWrittenFile builds its message with failure and it
        // is rethrown as ECardError, so callers see one error type.
        qv::closeWrittenFile(file, failure);
    } catch (const qv::Exception &e) {
        throw ECardError(e.message());
    }
    // The mask is applied again because the file may have existed before with other permissions.
    file.setPermissions(extCtrlsPrivateFile);
}

QByteArray extCtrlsReadFile(const QString &Path)
{
    QFile file(Path);
    // A missing or unreadable file reads as empty bytes, not as an error.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

template <class T>
T &extCtrlsSelf(void *self)
{
    // Script getters get the object as void*; a wrong class raises a script EInvalidCast error
    // instead of a bad cast.
    auto *control = qobject_cast<T *>(static_cast<QObject *>(self));
    if (!control)
        throw qv::ps::ScriptError(QStringLiteral("EInvalidCast"),
                                  QCoreApplication::translate("zrscriptimports", "Объект не того класса"));
    return *control;
}

} // namespace

// ---- the Flash frame

TQELFlashControl::TQELFlashControl(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    layout->addWidget(m_toolBar);

    // Action() later finds FileOpen1 and FileSaveAs1 by these names; ReadOnly and updateState
    // depend on them.
    QAction *open = makeAction(QStringLiteral("FileOpen1"), tr("Загрузить"), tr("Загрузить файл"), QKeySequence(Qt::CTRL | Qt::Key_O));
    open->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    connect(open, &QAction::triggered, this, [this] { GuardedCall([this] { LoadFile(); }); });
    QAction *save = makeAction(QStringLiteral("FileSaveAs1"), tr("Сохранить"), tr("Сохранить файл"), QKeySequence(Qt::CTRL | Qt::Key_S));
    save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(save, &QAction::triggered, this, [this] { GuardedCall([this] { SaveFileAs(); }); });
    m_toolBar->addAction(open);
    m_toolBar->addAction(save);
    m_toolBar->addSeparator();
    // Playback needs a player, which this platform does not have: the actions are shown, disabled.
    const struct {
        const char *name;
        QString caption;
        QString hint;
        QStyle::StandardPixmap icon;
    } playback[] = {{"aPlay", tr("Воспроизвести"), tr("Воспроизвести"), QStyle::SP_MediaPlay},
                    {"aPause", tr("Пауза"), tr("Пауза"), QStyle::SP_MediaPause},
                    {"aStop", tr("Остановить"), tr("Остановить"), QStyle::SP_MediaStop},
                    {"aBackward", tr("В начало"), tr("В начало"), QStyle::SP_MediaSkipBackward},
                    {"aBack", tr("Назад"), tr("Назад"), QStyle::SP_MediaSeekBackward},
                    {"aForward", tr("Вперед"), tr("Вперед"), QStyle::SP_MediaSeekForward},
                    {"aLoop", tr("В цикле"), tr("Воспроизводить в цикле"), QStyle::SP_BrowserReload}};
    for (const auto &p : playback) {
        QAction *a = makeAction(QString::fromLatin1(p.name), p.caption, p.hint, QKeySequence());
        a->setIcon(style()->standardIcon(p.icon));
        a->setEnabled(false);
        // Only aLoop is a toggle.
        if (QLatin1String(p.name) == QLatin1String("aLoop"))
            a->setCheckable(true);
        m_toolBar->addAction(a);
    }

    m_notice = new QLabel(tr("Воспроизведение Flash-роликов в этой системе недоступно."), this);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    // Stretch factor 1 gives the notice all the spare height.
    layout->addWidget(m_notice, 1);
    m_size = new QLabel(this);
    m_size->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_size);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->hide();
    layout->addWidget(m_progress);
    // Shows the empty state before any file is set.
    updateState();
}

TQELFlashControl::~TQELFlashControl() = default;

QString TQELFlashControl::FileFilter()
{
    // The filter uses Name|pattern pairs; CardsQtFileFilter converts it when QFileDialog is used.
    return tr("Файлы Flash (*.swf)|*.swf|Все файлы|*.*");
}

QAction *TQELFlashControl::makeAction(const QString &Name, const QString &Caption, const QString &Hint,
                                      const QKeySequence &Shortcut)
{
    auto *action = new QAction(Caption, this);
    action->setObjectName(Name);
    action->setToolTip(Hint);
    if (!Shortcut.isEmpty()) {
        action->setShortcut(Shortcut);
        // The shortcut works only while focus is inside this frame, so Ctrl+O in one frame does
        // not trigger another frame's action.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // Made a child of the frame, so Action's direct-children search finds it.
    addAction(action);
    return action;
}

QAction *TQELFlashControl::Action(const QString &Name) const
{
    return findChild<QAction *>(Name, Qt::FindDirectChildrenOnly);
}

void TQELFlashControl::SetFileName(const QString &Value)
{
    // Only an existing regular file is kept; a deleted or empty path clears the movie and the size
    // shows "(Нет)".
    m_movie = !Value.isEmpty() && QFileInfo(Value).isFile() ? Value : QString();
    updateState();
}

bool TQELFlashControl::ReadOnly() const
{
    // The read-only state lives in the Open action's visibility; there is no separate field.
    return !Action(QStringLiteral("FileOpen1"))->isVisible();
}

void TQELFlashControl::SetReadOnly(bool Value)
{
    Action(QStringLiteral("FileOpen1"))->setVisible(!Value);
}

void TQELFlashControl::updateState()
{
    Action(QStringLiteral("FileSaveAs1"))->setEnabled(!m_movie.isEmpty());
    m_size->setText(m_movie.isEmpty() ? tr("(Нет)") : tr("Размер ролика: %1").arg(extCtrlsSizeText(extCtrlsFileSize(m_movie))));
}

void TQELFlashControl::LoadFile()
{
    if (ReadOnly())
        return;
    const QString title = tr("Загрузка файла");
    // A PromptOpenFile hook, when set, replaces the standard dialog.
    const QString path = PromptOpenFile ? PromptOpenFile(title, FileFilter())
                                        : QFileDialog::getOpenFileName(this, title, QString(), CardsQtFileFilter(FileFilter()));
    if (path.isEmpty())
        return;
    // TZRFlashControl sets OnLoadFile so that it takes a copy; without the hook the frame points
    // at the chosen file itself.
    if (OnLoadFile)
        OnLoadFile(this, path);
    else
        SetFileName(path);
}

void TQELFlashControl::SaveFileAs()
{
    if (m_movie.isEmpty())
        return;
    const QString title = tr("Сохранение файла");
    QString path;
    if (PromptSaveFile) {
        path = PromptSaveFile(title, FileFilter());
    } else {
        QFileDialog dialog(this, title, QString(), CardsQtFileFilter(FileFilter()));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("swf"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    }
    if (!path.isEmpty())
        SaveMovieTo(path);
}

void TQELFlashControl::SaveMovieTo(const QString &Path)
{
    // The file is checked again because it may have been removed since it was set.
    if (m_movie.isEmpty() || !QFileInfo(m_movie).isFile())
        return;
    const QByteArray bytes = extCtrlsReadFile(m_movie);
    try {
        // Library errors are rethrown as ECardError like the other file errors here.
        qv::writeFileWhole(Path, bytes);
    } catch (const qv::Exception &e) {
        throw ECardError(e.message());
    }
}

void TQELFlashControl::mouseDoubleClickEvent(QMouseEvent *Event)
{
    if (OnDblClick)
        OnDblClick();
    QWidget::mouseDoubleClickEvent(Event);
}

// ---- the Flash control

TZRFlashControl::TZRFlashControl(qv::Component *owner) : TZRBinaryControl(owner)
{
}

TZRFlashControl::~TZRFlashControl()
{
    // The hooks are cleared first so the frame cannot call back into an object being destroyed.
    if (TQELFlashControl *frame = Frame()) {
        frame->OnLoadFile = nullptr;
        frame->OnDblClick = nullptr;
        const QString movie = frame->FileName();
        // The frame's file is a copy this control made, so removing it deletes no user file.
        if (!movie.isEmpty())
            QFile::remove(movie);
    }
}

TZRComponent::TControlClass TZRFlashControl::GetControlClass() const
{
    return &ControlClassOf<TQELFlashControl>;
}

TQELFlashControl *TZRFlashControl::Frame() const
{
    return qobject_cast<TQELFlashControl *>(Control());
}

void TZRFlashControl::Initialize()
{
    TZRBinaryControl::Initialize();
    setWidth(200);
    setHeight(200);
}

void TZRFlashControl::CreateControl()
{
    TZRBinaryControl::CreateControl();
    // Loads go through LoadUserFile, so the value is always held as a private copy.
    Frame()->OnLoadFile = [this](TQELFlashControl *, const QString &Path) { LoadUserFile(Path); };
    Frame()->OnDblClick = [this] { Maximize(); };
}

QStringList TZRFlashControl::ChangePropsLines() const
{
    QStringList lines = TZRBinaryControl::ChangePropsLines();
    // Describes for the change-props list the FILENAME and FILESIZE properties that
    // ImportCompileTimeClass adds.
    lines << tr("свойство FileName: string [r] - название последнего открытого файла.")
          << tr("свойство FileSize: integer [r] - размер текущего файла.");
    return lines;
}

QString TZRFlashControl::WorkFolder()
{
    // Shares the blob control's private view folder.
    return TZRBlobControl::ViewFolder();
}

QString TZRFlashControl::NewMovieFile(const QString &Folder)
{
    const QDir dir(Folder);
    // Tries zrflash1, zrflash2, … and takes the first name it can create exclusively; for example,
    // when zrflash1 and zrflash2 exist it returns zrflash3.
    for (int n = 1; n < std::numeric_limits<int>::max(); ++n) {
        const QString path = dir.filePath(QStringLiteral("zrflash") + QString::number(n));
        if (QFileInfo::exists(path))
            continue;
        if (extCtrlsCreateExclusive(path))
            return path;
    }
    throw ECardError(tr("Не удается создать временный файл в папке \"%1\"").arg(QDir::toNativeSeparators(Folder)));
}

QString TZRFlashControl::MovieFile() const
{
    return Frame() ? Frame()->FileName() : QString();
}

void TZRFlashControl::ReleaseMovie()
{
    TQELFlashControl *frame = Frame();
    if (!frame || frame->FileName().isEmpty())
        return;
    const QString movie = frame->FileName();
    // The frame forgets the file before it is deleted, and the data size drops to 0.
    frame->SetFileName(QString());
    SetDataSize(0);
    QFile::remove(movie);
}

QString TZRFlashControl::writeMovie(const QByteArray &Bytes)
{
    const QString path = NewMovieFile(WorkFolder());
    try {
        extCtrlsWriteFile(path, Bytes);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    return path;
}

void TZRFlashControl::LoadUserFile(const QString &Path)
{
    // The control counts as changed, also when the file could not be taken.
    WithFinally(
        [&] {
            // Releasing first means a failed read leaves the control empty, not holding the old
            // movie.
            ReleaseMovie();
            QString reason;
            const std::optional<QByteArray> bytes = qv::readRegularFile(Path, qv::BinaryValueFileLimit, &reason);
            // An empty result comes with a reason text that goes into the error message.
            if (!bytes)
                throw ECardError(tr("Не удается открыть файл \"%1\": %2").arg(QDir::toNativeSeparators(Path), reason));
            const QString copy = writeMovie(*bytes);
            // The user's path is kept for the script's FILENAME; the frame holds the copy.
            m_lastFileName = Path;
            Frame()->SetFileName(copy);
            SetDataSize(extCtrlsFileSize(copy));
        },
        [this] {
            m_modified = true;
            Change();
        });
}

QString TZRFlashControl::GetStringValue() const
{
    const QString movie = MovieFile();
    // Latin-1 maps each byte to one character, so the string carries the file's bytes unchanged;
    // SetStringValue reverses it with toLatin1.
    return movie.isEmpty() ? QString() : QString::fromLatin1(extCtrlsReadFile(movie));
}

void TZRFlashControl::SetStringValue(const QString &Text)
{
    ReleaseMovie();
    if (!Text.isEmpty()) {
        const QByteArray bytes = Text.toLatin1();
        Frame()->SetFileName(writeMovie(bytes));
        SetDataSize(bytes.size());
    }
    // A value set as a string counts as unmodified.
    m_modified = false;
}

void TZRFlashControl::SetValue(const QVariant &Value)
{
    TZRBinaryControl::SetValue(Value);
    ReleaseMovie();
    if (!qv::isNullOrEmpty(Value)) {
        const QString text = Value.toString();
        bool isSize = false;
        const qint64 size = text.trimmed().toLongLong(&isSize);
        // Text that parses as a whole number announces a size: "2048" sets DataSize 2048 and, with
        // a handler, downloads the bytes into a new file; any other text is the content itself.
        if (!isSize) {
            SetStringValue(text);
        } else {
            // A negative number counts as size 0.
            SetDataSize(qMax<qint64>(0, size));
            if (size > 0 && OnLoadData) {
                const QString path = NewMovieFile(WorkFolder());
                try {
                    QFile file(path);
                    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                        throw ECardError(tr("Не удается записать файл \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
                    // The handler writes the stored data into the open file.
                    OnLoadData(this, &file);
                    qv::closeWrittenFile(file);
                } catch (...) {
                    QFile::remove(path);
                    throw;
                }
                // The frame gets the file only after the whole download succeeded.
                Frame()->SetFileName(path);
            }
        }
    }
    m_modified = false;
}

void TZRFlashControl::SetNewValue(const QVariant &Value)
{
    TZRBinaryControl::SetNewValue(Value);
    m_modified = true;
}

bool TZRFlashControl::GetModified() const
{
    return m_modified;
}

bool TZRFlashControl::GetReadOnly() const
{
    // With no frame the control reports not read-only.
    return Frame() && Frame()->ReadOnly();
}

void TZRFlashControl::SetReadOnly(bool Value)
{
    TZRBinaryControl::SetReadOnly(Value);
    if (Frame())
        Frame()->SetReadOnly(Value || GetControlReadOnly());
}

QIODevice *TZRFlashControl::CreateDataStream()
{
    const QString movie = MovieFile();
    if (movie.isEmpty() || !QFileInfo(movie).isFile())
        return nullptr;
    auto file = std::make_unique<QFile>(movie);
    if (!file->open(QIODevice::ReadOnly))
        throw ECardError(tr("Не удается открыть файл \"%1\": %2").arg(QDir::toNativeSeparators(movie), file->errorString()));
    // The caller owns the device; unique_ptr closes the file if the open throws.
    return file.release();
}

qint64 TZRFlashControl::ScriptFileSize() const
{
    const QString movie = MovieFile();
    // Before a download only the announced DataSize is known.
    return !movie.isEmpty() && QFileInfo(movie).isFile() ? extCtrlsFileSize(movie) : GetDataSize();
}

void TZRFlashControl::ImportCompileTimeClass(qv::ps::ScriptHost &Host)
{
    TZRBinaryControl::ImportCompileTimeClass(Host);
    qv::ps::ScriptClass *cls = Host.findClass(qv::ClassRegistry::className(staticMetaObject));
    // When FILESIZE is already there, the class was imported before and nothing is added twice.
    if (!cls || cls->findProperty(QStringLiteral("FILESIZE")))
        return;
    cls->addProperty(QStringLiteral("FILENAME"), QStringLiteral("STRING"),
                     [](void *self) { return QVariant(extCtrlsSelf<TZRFlashControl>(self).LastFileName()); });
    cls->addProperty(QStringLiteral("FILESIZE"), QStringLiteral("INTEGER"),
                     [](void *self) { return QVariant(extCtrlsInt(extCtrlsSelf<TZRFlashControl>(self).ScriptFileSize())); });
}

// ---- the document control

TZROLEControl::TZROLEControl(qv::Component *owner) : TZRBinaryControl(owner)
{
}

TZROLEControl::~TZROLEControl()
{
    // The timer is stopped so no check runs during destruction.
    if (m_timer)
        m_timer->stop();
    if (!m_workingFile.isEmpty())
        QFile::remove(m_workingFile);
}

TZRComponent::TControlClass TZROLEControl::GetControlClass() const
{
    return &ControlClassOf<QLabel>;
}

QLabel *TZROLEControl::View() const
{
    return qobject_cast<QLabel *>(Control());
}

void TZROLEControl::Initialize()
{
    TZRBinaryControl::Initialize();
    setWidth(200);
    setHeight(200);
}

void TZROLEControl::CreateControl()
{
    TZRBinaryControl::CreateControl();
    QLabel *view = View();
    view->setAlignment(Qt::AlignCenter);
    view->setWordWrap(true);
    view->setFrameShape(QFrame::StyledPanel);
    view->installEventFilter(this);
    // The timer is created idle; OpenDocument starts it.
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { GuardedCall([this] { CheckWorkingFile(); }); });
    updateView();
}

bool TZROLEControl::eventFilter(QObject *Watched, QEvent *Event)
{
    // A double click on the label opens the document and is consumed.
    if (Watched == Control() && Event->type() == QEvent::MouseButtonDblClick) {
        GuardedCall([this] { OpenDocument(); });
        return true;
    }
    return TZRBinaryControl::eventFilter(Watched, Event);
}

void TZROLEControl::SetExt(const QString &Value)
{
    if (Value == m_ext)
        return;
    // A new kind of document gets a new working file.
    if (!m_workingFile.isEmpty()) {
        // The content survives a type change: it is read from the old file, the old file is
        // removed, and writeDocument recreates it under a name with the new extension.
        const QByteArray bytes = m_hasDocument ? readDocument() : QByteArray();
        QFile::remove(m_workingFile);
        m_workingFile.clear();
        m_ext = Value;
        if (m_hasDocument)
            writeDocument(bytes);
    } else {
        m_ext = Value;
    }
    updateView();
}

bool TZROLEControl::IsAllowedExt(const QString &Ext)
{
    static const QStringList allowed{
        QStringLiteral(".txt"), QStringLiteral(".text"), QStringLiteral(".csv"), QStringLiteral(".rtf"),
        QStringLiteral(".doc"), QStringLiteral(".docx"), QStringLiteral(".dot"), QStringLiteral(".dotx"),
        QStringLiteral(".odt"), QStringLiteral(".ott"), QStringLiteral(".xls"), QStringLiteral(".xlsx"),
        QStringLiteral(".ods"), QStringLiteral(".ppt"), QStringLiteral(".pptx"), QStringLiteral(".odp"),
        QStringLiteral(".odg"), QStringLiteral(".pdf"), QStringLiteral(".png"), QStringLiteral(".jpg"),
        QStringLiteral(".jpeg"), QStringLiteral(".gif"), QStringLiteral(".bmp"), QStringLiteral(".tif"),
        QStringLiteral(".tiff"), QStringLiteral(".svg")};
    // Ext must include its dot; the case does not matter, so ".PDF" passes and "pdf" does not.
    return allowed.contains(Ext.toLower());
}

bool TZROLEControl::isBinary() const
{
    // Other data types are treated as a text attribute.
    return DataType == btBlob;
}

void TZROLEControl::ensureWorkingFile()
{
    if (!m_workingFile.isEmpty())
        return;
    QString alias = GetAttribAlias();
    for (QChar &ch : alias) {
        // For example, the alias "a/b c" becomes "a_b_c".
        if (!ch.isLetterOrNumber() && ch != u'_' && ch != u'-' && ch != u'.')
            ch = u'_';
    }
    // Only the extension's own characters: a dot and letters or digits.
    QString ext;
    for (const QChar ch : m_ext) {
        // Only a leading dot is kept: ".tar.gz" gives ".targz" and "../x" gives ".x".
        if (ch.isLetterOrNumber() || (ch == u'.' && ext.isEmpty()))
            ext += ch;
    }
    const QDir folder(TZRFlashControl::WorkFolder());
    for (int n = 1; n < std::numeric_limits<int>::max(); ++n) {
        // Names look like ZR_Doc_1.docx; n grows until a free name can be created exclusively.
        const QString path = folder.filePath(QStringLiteral("ZR_") + alias + u'_' + QString::number(n) + ext);
        if (!QFileInfo::exists(path) && extCtrlsCreateExclusive(path)) {
            m_workingFile = path;
            return;
        }
    }
    throw ECardError(tr("Не удается создать рабочий файл документа"));
}

void TZROLEControl::writeDocument(const QByteArray &Bytes)
{
    ensureWorkingFile();
    extCtrlsWriteFile(m_workingFile, Bytes);
    m_hasDocument = true;
    // Recording the time stops CheckWorkingFile from taking this control's own write for an
    // outside edit.
    m_fileAge = QFileInfo(m_workingFile).lastModified().toMSecsSinceEpoch();
}

QByteArray TZROLEControl::readDocument() const
{
    return m_workingFile.isEmpty() ? QByteArray() : extCtrlsReadFile(m_workingFile);
}

void TZROLEControl::deleteDocument()
{
    if (m_timer)
        m_timer->stop();
    m_hasDocument = false;
    if (!m_workingFile.isEmpty())
        extCtrlsWriteFile(m_workingFile, QByteArray());
}

void TZROLEControl::updateView()
{
    QLabel *view = View();
    if (!view)
        return;
    // The caption line with the program name comes first.
    QString text = m_containerCaption.isEmpty() ? QString() : m_containerCaption + u'\n';
    if (!m_hasDocument && DataSize() <= 0)
        text += tr("(Нет)");
    else
        text += tr("Документ %1, %2").arg(m_ext.isEmpty() ? tr("без типа") : m_ext,
                                          extCtrlsSizeText(m_hasDocument ? extCtrlsFileSize(m_workingFile) : DataSize()));
    view->setText(text);
}

bool TZROLEControl::IsNull() const
{
    if (isBinary())
        return !m_hasDocument && DataSize() <= 0;
    return qv::isNull(GetValue());
}

QVariant TZROLEControl::GetValue() const
{
    if (isBinary()) {
        const qint64 size = GetDataSize();
        // A binary value is its size, not its bytes; size 0 reads as null.
        return size > 0 ? QVariant(size) : qv::nullVariant();
    }
    if (!m_hasDocument)
        return qv::nullVariant();
    const QByteArray bytes = readDocument();
    // A text value ends at its first NUL: a document holding one would be stored cut short.
    if (bytes.contains('\0'))
        throw ECardError(tr("Документ \"%1\" содержит нулевые байты и не может быть сохранен в текстовом атрибуте.")
                             .arg(GetCaption()));
    const QString text = qv::fromCp1251(bytes);
    // A document of whitespace only reads as null.
    return text.trimmed().isEmpty() ? qv::nullVariant() : QVariant(text);
}

void TZROLEControl::SetValue(const QVariant &Value)
{
    // Ext is required before any value, because the working file's name depends on it.
    if (m_ext.isEmpty())
        throw ECardError(name() + tr(": Не указано свойство Ext"));
    TZRBinaryControl::SetValue(Value);
    // The previous document is cleared before the new value is written.
    deleteDocument();
    if (isBinary()) {
        if (qv::isNullOrEmpty(Value)) {
            SetDataSize(0);
        } else if (Value.metaType().id() == QMetaType::QByteArray) {
            writeDocument(Value.toByteArray());
            SetDataSize(Value.toByteArray().size());
        } else {
            const QString text = Value.toString();
            bool isSize = false;
            const qint64 size = text.trimmed().toLongLong(&isSize);
            if (!isSize) {
                writeDocument(text.toLatin1());
                // For Latin-1 text, the character count equals the byte count written.
                SetDataSize(text.size());
            } else {
                // Same size announcement as in the Flash control, but the download goes into the
                // working file.
                SetDataSize(qMax<qint64>(0, size));
                if (size > 0 && OnLoadData) {
                    ensureWorkingFile();
                    QFile file(m_workingFile);
                    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                        throw ECardError(tr("Не удается записать файл \"%1\": %2")
                                             .arg(QDir::toNativeSeparators(m_workingFile), file.errorString()));
                    OnLoadData(this, &file);
                    qv::closeWrittenFile(file);
                    m_hasDocument = true;
                    // Baseline time for the watcher.
                    m_fileAge = QFileInfo(m_workingFile).lastModified().toMSecsSinceEpoch();
                }
            }
        }
    } else if (!qv::isNull(Value) && Value.isValid()) {
        // A text attribute is stored as code page 1251 bytes; null leaves no document.
        writeDocument(qv::toCp1251(Value.toString()));
    }
    m_modified = false;
    updateView();
}

void TZROLEControl::SetNewValue(const QVariant &Value)
{
    TZRBinaryControl::SetNewValue(Value);
    m_modified = true;
}

bool TZROLEControl::GetModified() const
{
    return m_modified;
}

bool TZROLEControl::GetReadOnly() const
{
    return m_readOnly;
}

void TZROLEControl::SetReadOnly(bool Value)
{
    TZRBinaryControl::SetReadOnly(Value);
    m_readOnly = Value || GetControlReadOnly();
}

void TZROLEControl::SetCaption(const QString &Value)
{
    TZRBinaryControl::SetCaption(Value);
    // For example, caption "Contract" gives "Contract [<application name>]" as the label's first
    // line.
    m_containerCaption = Value + QStringLiteral(" [") + QCoreApplication::applicationName() + u']';
    updateView();
}

QIODevice *TZROLEControl::CreateDataStream()
{
    if (!m_hasDocument || m_workingFile.isEmpty())
        return nullptr;
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(readDocument());
    // The buffer holds a snapshot, so later edits to the file do not change this stream; the
    // caller owns it.
    buffer->open(QIODevice::ReadOnly);
    return buffer.release();
}

qint64 TZROLEControl::GetDataSize() const
{
    // A held document's file size wins over the announced size.
    return m_hasDocument ? extCtrlsFileSize(m_workingFile) : TZRBinaryControl::GetDataSize();
}

void TZROLEControl::OpenDocument()
{
    if (m_readOnly)
        return;
    // Only extensions on the allowed list are handed to the desktop.
    if (!IsAllowedExt(m_ext))
        throw ECardError(tr("Документы вида \"%1\" не открываются во внешней программе.").arg(m_ext));
    if (!m_hasDocument) {
        // A binary value announced but not fetched is fetched now.
        if (isBinary() && DataSize() > 0 && OnLoadData)
            SetValue(QString::number(DataSize()));
        else
            writeDocument(QByteArray());
    }
    // Watching pauses while the file is prepared and opened.
    m_timer->stop();
    QFile::setPermissions(m_workingFile, extCtrlsPrivateFile);
    m_fileAge = QFileInfo(m_workingFile).lastModified().toMSecsSinceEpoch();
    // A failed open is only a warning; watching still starts and the control still counts as
    // changed.
    if (!OpenThroughDesktop(QUrl::fromLocalFile(m_workingFile)))
        ShowWarning(tr("Не удается открыть файл \"%1\".").arg(QDir::toNativeSeparators(m_workingFile)));
    m_timer->start();
    m_modified = true;
    updateView();
    Change();
}

void TZROLEControl::CheckWorkingFile()
{
    if (!m_hasDocument || m_workingFile.isEmpty())
        return;
    const QFileInfo info(m_workingFile);
    // A file that has vanished is ignored until it reappears.
    if (!info.isFile())
        return;
    const qint64 age = info.lastModified().toMSecsSinceEpoch();
    // Any change of modification time counts, also a move backwards.
    if (age == m_fileAge)
        return;
    m_fileAge = age;
    // The outside program saved the document: it may have replaced the file with one of its own.
    QFile::setPermissions(m_workingFile, extCtrlsPrivateFile);
    m_modified = true;
    updateView();
    Change();
}

void RegisterExternalControls()
{
    // Registers both control classes so cards can create them by class.
    zrobj::RegisterControlClass<TZRFlashControl>();
    zrobj::RegisterControlClass<TZROLEControl>();
}
