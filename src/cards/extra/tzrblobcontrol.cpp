/*
 * Shows a binary attribute as a read-only button edit whose text names the kind of value it holds.
 * Its buttons and a matching context menu save the data to a file, clear it, open it through the
 * desktop, open it with a chosen application, or load it from a file. A loaded file is kept only
 * by its path and size until it is written out; otherwise the data comes through the OnLoadData
 * handler. Opening writes a working copy into a private temporary folder, and a one-second timer
 * watches that copy so that changes made in the external program can be taken back as a new value.
 * Buttons, menu items and text follow HasValue, the read-only state and the file-name control, so
 * UpdateDisplay has to run after any of these changes.
 */
#include "cards/extra/tzrblobcontrol.h"
#include "cards/framework/zrbuttonicon.h"

#include "cards/extra/zrextctrls.h"
#include "cards/framework/ecarderror.h"
#include "cards/framework/zrdesktop.h"
#include "platform/core/filereplacement.h"
#include "platform/core/variant.h"
#include "qel_common/editors/tqelbuttonedit.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/util/utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <memory>

#include <climits>

namespace {

// Copies read the source in pieces of 65536 bytes, so a large file is never held whole in memory.
constexpr int blobControlChunk = 1 << 16;

// A saved value replaces the file only when it is written whole; the failure names the file and why.
qv::FileReplacement::Options blobControlFileOptions(const QString &Path)
{
    qv::FileReplacement::Options options;
    // A failure to create and a failure to write give the same message, built from the target path
    // and the reason.
    options.cannotCreate = options.cannotWrite = [Path](const QString &reason) {
        return QCoreApplication::translate("TZRBlobControl", "Не удается записать файл \"%1\": %2").arg(Path, reason);
    };
    return options;
}

// The size of exactly this file (a name with wildcard characters is still one file here).
qint64 blobControlFileSize(const QString &Path)
{
    const QFileInfo info(Path);
    // A directory or a missing path gives 0, so loading one of them yields an empty value.
    return info.isFile() ? info.size() : 0;
}

// A name the file system takes: at most NAME_MAX bytes as stored on the disk. A longer one (the view file
// is only a working copy) keeps its extension and as much of the rest as fits.
QString blobControlFitName(const QString &name)
{
    // The limit counts encoded bytes, not characters. A name in Cyrillic, for example, takes two
    // bytes per letter in UTF-8.
    if (QFile::encodeName(name).size() <= NAME_MAX)
        return name;
    const QString suffix = QFileInfo(name).suffix();
    QString extension = suffix.isEmpty() ? QString() : u'.' + suffix;
    // An extension longer than a quarter of the limit is dropped so that the base name keeps most
    // of the room. With a NAME_MAX of 255, that means any extension over 63 bytes.
    if (QFile::encodeName(extension).size() > NAME_MAX / 4)
        extension.clear();
    QString base = name.left(qMin<qsizetype>(name.size() - extension.size(), NAME_MAX));
    // The base name starts at no more than NAME_MAX characters and loses one character at a time
    // until the encoded name fits, because the character count alone cannot decide the byte
    // length.
    while (!base.isEmpty() && QFile::encodeName(base + extension).size() > NAME_MAX) {
        base.chop(1);
        // Never half of a character written as two.
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    base = base.trimmed();
    // Trimming may leave nothing, and then the name becomes "file" plus the extension.
    return (base.isEmpty() ? QStringLiteral("file") : base) + extension;
}

} // namespace

TZRBlobControl::TZRBlobControl(qv::Component *owner) : TZRBinaryControl(owner)
{
}

TZRBlobControl::~TZRBlobControl()
{
    // The working copy goes with the control. A loaded file is only forgotten, never removed.
    DeleteViewFile();
}

TZRComponent::TControlClass TZRBlobControl::GetControlClass() const
{
    return &ControlClassOf<TQELButtonEdit>;
}

TQELButtonEdit *TZRBlobControl::Edit() const
{
    return qobject_cast<TQELButtonEdit *>(Control());
}

void TZRBlobControl::CreateControl()
{
    TZRBinaryControl::CreateControl();
    TQELButtonEdit *edit = Edit();
    // The text only describes the value; nothing is typed here.
    edit->setReadOnly(true);
    edit->addButton(QString(), ZRButtonIcon(edit, "document-save", QStyle::SP_DialogSaveButton));
    edit->addButton(QString(), ZRButtonIcon(edit, "edit-delete", QStyle::SP_TrashIcon));
    edit->addButton(QString(), ZRButtonIcon(edit, "document-open", QStyle::SP_FileDialogContentsView));
    edit->addButton(QString(), ZRButtonIcon(edit, "document-open-with", QStyle::SP_FileDialogDetailedView));
    edit->addButton(QStringLiteral("..."));
    edit->setButtonHints({tr("Сохранить..."), tr("Удалить"), tr("Открыть"), tr("Открыть с помощью..."), tr("Загрузить...")});
    connect(edit, &qv::grid::ButtonEdit::buttonClicked, this, [this](int index) { runAction(index); });

    m_menu = new QMenu(edit);
    struct Item {
        QString caption;
        int tag;
        int button;
    };
    // Entries with tag -1 are separators, and button -1 means the entry takes no icon from a
    // button.
    const Item items[] = {{tr("Сохранить..."), baSave, 0},
                          {tr("Удалить"), baDelete, 1},
                          {QString(), -1, -1},
                          {tr("Открыть"), baOpen, 2},
                          {tr("Открыть с помощью..."), baOpenWith, 3},
                          {QString(), -1, -1},
                          {tr("Загрузить..."), baLoad, -1}};
    for (const Item &item : items) {
        if (item.tag < 0) {
            // Separators carry -1, which the switch in updateMenuItems skips.
            m_menu->addSeparator()->setData(-1);
            continue;
        }
        QAction *action = m_menu->addAction(item.caption);
        if (item.button >= 0)
            action->setIcon(edit->button(item.button)->icon());
        action->setData(item.tag);
        const int tag = item.tag;
        connect(action, &QAction::triggered, this, [this, tag] { runAction(tag); });
    }
    // The enabled state of each item is worked out again every time the menu is about to show.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { updateMenuItems(); });
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(Edit()->mapToGlobal(pos)); });

    // The timer is only set up here. ViewFile starts it, and DeleteViewFile and CheckViewFile stop
    // it.
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { CheckViewFile(); });
    UpdateDisplay();
}

bool TZRBlobControl::eventFilter(QObject *watched, QEvent *event)
{
    // A double click opens the value only when CanOpen holds; otherwise the event goes on to the
    // base.
    if (watched == Control() && event->type() == QEvent::MouseButtonDblClick && CanOpen()) {
        runAction(baOpen);
        return true;
    }
    return TZRBinaryControl::eventFilter(watched, event);
}

QStringList TZRBlobControl::ChangePropsLines() const
{
    QStringList lines = TZRBinaryControl::ChangePropsLines();
    lines << tr("свойство FileName: string [r] - название последнего открытого файла.")
          << tr("свойство FileSize: integer [r] - размер текущего файла.");
    return lines;
}

void TZRBlobControl::runAction(int Action)
{
    // A click has no caller to take an error: it is shown here.
    try {
        ExecuteButton(Action);
    } catch (const qv::Exception &error) {
        ShowError(error.message());
    }
}

void TZRBlobControl::ExecuteButton(int Action)
{
    switch (Action) {
    case baSave: {
        QString preset;
        // The dialog suggests the stored file name, stripped of folders and unprintable
        // characters.
        if (m_fileNameControl)
            preset = SafeViewFileName(m_fileNameControl->GetStringValue());
        const QString path = QFileDialog::getSaveFileName(Edit(), tr("Сохранение бинарных данных"), preset,
                                                          tr("Все файлы (*)"));
        if (path.isEmpty())
            return;
        // SaveToFile throws on failure, so the success question is asked only after a complete
        // write.
        SaveToFile(path);
        if (AskYesNo(tr("Данные успешно сохранены в файле \"%1\".").arg(QDir::toNativeSeparators(path))
                     + QStringLiteral("\r\n") + tr("Открыть этот файл для просмотра?")))
            OpenThroughDesktop(QUrl::fromLocalFile(path));
        break;
    }
    case baDelete:
        if (GetReadOnly())
            return;
        // The working copy goes first so that its watch cannot bring the old content back. The
        // value then becomes empty, is marked modified, and Change notifies the listeners.
        DeleteViewFile();
        SetDataSize(0);
        m_loadedFileName.clear();
        m_modified = true;
        UpdateDisplay();
        Change();
        break;
    case baOpen:
    case baOpenWith:
        ViewFile(Action == baOpenWith);
        break;
    case baLoad: {
        if (GetReadOnly())
            return;
        const QString path = QFileDialog::getOpenFileName(Edit(), tr("Загрузка бинарных данных"), QString(),
                                                          tr("Все файлы (*)"));
        if (path.isEmpty())
            return;
        // The old working copy is removed before the chosen file becomes the new value.
        DeleteViewFile();
        LoadFromFile(path);
        break;
    }
    default:
        break;
    }
}

QString TZRBlobControl::ViewFolder()
{
    // One folder serves every blob control in the process. It is created on first use and created
    // again if it was removed, and the QTemporaryDir deletes it with its contents when the static
    // is destroyed.
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid() || !QFileInfo::exists(folder->path())) {
        folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("quorvane-view-XXXXXX")));
        if (!folder->isValid())
            throw ECardError(tr("Не удается создать папку для просмотра файлов: %1").arg(folder->errorString()));
        // Only the owner may read, write or enter the folder.
        QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder->path();
}

QString TZRBlobControl::SafeViewFileName(const QString &StoredName)
{
    QString name = StoredName;
    // Folders are stripped with either separator. For example, "C:\docs\a.pdf" becomes "a.pdf".
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1);
    QString clean;
    for (const QChar ch : name) {
        if (ch.isPrint())
            clean += ch;
    }
    clean = clean.trimmed();
    // An empty name, "." or ".." becomes "file", so the result is always a plain name inside the
    // view folder.
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        clean = QStringLiteral("file");
    return blobControlFitName(clean);
}

qint64 TZRBlobControl::FileAge(const QString &Path)
{
    const QFileInfo info(Path);
    // A return of -1 means there is no such file; CheckViewFile compares against this value.
    if (Path.isEmpty() || !info.exists() || !info.isFile())
        return -1;
    return info.lastModified().toMSecsSinceEpoch();
}

void TZRBlobControl::SaveToFile(const QString &Path)
{
    const QFileInfo loaded(m_loadedFileName);
    if (!m_loadedFileName.isEmpty() && loaded.isFile()) {
        // Saving the loaded file onto itself does nothing, because the file already holds the
        // data.
        if (loaded.absoluteFilePath() == QFileInfo(Path).absoluteFilePath())
            return;
        QFile source(m_loadedFileName);
        if (!source.open(QIODevice::ReadOnly))
            throw ECardError(tr("Не удается открыть файл \"%1\": %2").arg(m_loadedFileName, source.errorString()));
        qv::FileReplacement target(Path, blobControlFileOptions(Path));
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(blobControlChunk);
            // A read error ends the loop, and the throw below comes before commit.
            if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
                break;
            target.write(chunk);
        }
        if (source.error() != QFileDevice::NoError)
            throw ECardError(tr("Не удается открыть файл \"%1\": %2").arg(m_loadedFileName, source.errorString()));
        target.commit();
        return;
    }
    // Without a handler and without a loaded file, there is no way to get the data.
    if (!OnLoadData)
        throw ECardError(tr("Значение атрибута \"%1\" не может быть прочитано.").arg(GetCaption()));
    // The download goes to a temporary file beside the target; a download that stops leaves the
    // target as it was.
    qv::FileReplacement target(Path, blobControlFileOptions(Path));
    // The handler writes the stored data into the replacement's device; commit then puts it in
    // place of the target.
    OnLoadData(this, &target.device());
    target.commit();
}

void TZRBlobControl::LoadFromFile(const QString &Path)
{
    // Only the path and the size are kept. CreateDataStream reads the data later.
    m_loadedFileName = Path;
    SetDataSize(blobControlFileSize(Path));
    m_modified = true;
    UpdateDisplay();
    Change();
}

void TZRBlobControl::DeleteViewFile()
{
    // The watch stops and the baseline age resets even when there is no working copy.
    if (m_timer)
        m_timer->stop();
    m_viewFileAge = -1;
    // The name is forgotten once the file is gone or was the loaded file. A copy that cannot be
    // removed keeps its name, so a later call tries again.
    if (m_viewFileName.isEmpty())
        return;
    // The loaded file itself is the user's: it is never deleted, only forgotten as the view file.
    if (m_viewFileName == m_loadedFileName || !QFileInfo::exists(m_viewFileName) || QFile::remove(m_viewFileName))
        m_viewFileName.clear();
}

void TZRBlobControl::ViewFile(bool OpenWith)
{
    // An existing working copy is reused. Otherwise the loaded file itself is opened, or failing
    // that a new copy is made in the view folder, named after the stored file name.
    QString viewFileName = m_viewFileName;
    if (viewFileName.isEmpty()) {
        if (!m_loadedFileName.isEmpty() && QFileInfo(m_loadedFileName).isFile()) {
            viewFileName = m_loadedFileName;
        } else {
            const QString stored = m_fileNameControl ? m_fileNameControl->GetStringValue() : QString();
            viewFileName = QDir(ViewFolder()).filePath(SafeViewFileName(stored));
        }
    }
    // Only the kinds of document the document control opens go to the desktop: a stored ".desktop",
    // ".jar" or script would run instead of being shown.
    const QString kind = u'.' + QFileInfo(viewFileName).suffix();
    if (!TZROLEControl::IsAllowedExt(kind)) {
        // For a name without a suffix, kind is just ".", so the message shows the file name
        // instead.
        throw ECardError(tr("Документы вида \"%1\" не открываются во внешней программе.")
                             .arg(kind.size() > 1 ? kind : QFileInfo(viewFileName).fileName()));
    }
    // The name is recorded before writing so that DeleteViewFile can find the copy, and the watch
    // pauses while the copy is rewritten.
    m_viewFileName = viewFileName;
    m_timer->stop();
    SaveToFile(m_viewFileName);
    // A working copy becomes owner read-write; the user's own loaded file keeps its permissions.
    if (m_viewFileName != m_loadedFileName)
        QFile::setPermissions(m_viewFileName, QFile::ReadOwner | QFile::WriteOwner);
    if (!GetReadOnly()) {
        // Only an editable control watches the copy. The age taken here is the baseline that
        // CheckViewFile compares against.
        m_viewFileAge = FileAge(m_viewFileName);
        m_timer->start();
    }
    if (OpenWith) {
        // When no application is chosen, the user is told, and the file opens with the default
        // application.
        if (ChooseApplicationFor(m_viewFileName))
            return;
        ShowInfo(tr("Рабочий стол не предлагает выбора приложения; файл будет открыт приложением по умолчанию."));
    }
    if (!OpenThroughDesktop(QUrl::fromLocalFile(m_viewFileName)))
        ShowWarning(tr("Не удается открыть файл \"%1\".").arg(QDir::toNativeSeparators(m_viewFileName)));
}

void TZRBlobControl::CheckViewFile()
{
    // The timer stops while the question is open, so that further ticks cannot stack more dialogs.
    m_timer->stop();
    const qint64 age = FileAge(m_viewFileName);
    // A changed age, for example 1000 becoming 2500, offers to load the copy as the new value.
    if (age >= 0 && age != m_viewFileAge
        && AskYesNo(tr("Просматриваемый файл был изменен. Обновить содержимое файла?")))
        LoadFromFile(m_viewFileName);
    // The new age is stored even when the answer is no, so the same change is asked about only
    // once. A vanished copy (-1) forgets the name and leaves the watch stopped.
    m_viewFileAge = age;
    if (age == -1)
        m_viewFileName.clear();
    if (m_viewFileAge >= 0)
        m_timer->start();
}

bool TZRBlobControl::CanDelete() const
{
    return HasValue() && !GetReadOnly();
}

bool TZRBlobControl::CanOpen() const
{
    // Opening needs the file-name control's value, because that value gives the view copy its name
    // and extension.
    return HasValue() && m_fileNameControl && !qv::isNullOrEmpty(m_fileNameControl->GetValue());
}

void TZRBlobControl::UpdateDisplay()
{
    TQELButtonEdit *edit = Edit();
    if (!edit)
        return;
    // A button shows only when m_buttons enables it and its action is possible now. Open and
    // open-with share CanOpen.
    const bool visible[] = {HasValue(), CanDelete(), CanOpen(), CanOpen(), !GetReadOnly()};
    const TZRBlobButton bits[] = {bbSave, bbDelete, bbOpen, bbOpenWith, bbLoad};
    for (int i = 0; i < 5; ++i)
        edit->setButtonVisible(i, m_buttons.testFlag(bits[i]) && visible[i]);
    QString text;
    // With a value and a stored name, the text is the type name of that name's extension; for
    // example, "report.pdf" gives FileTypeName(".pdf") in brackets.
    if (!HasValue())
        text = tr("(Нет)");
    else if (!m_fileNameControl || qv::isNullOrEmpty(m_fileNameControl->GetValue()))
        text = QStringLiteral("(") + GetCaption() + QStringLiteral(")");
    else
        text = QStringLiteral("(") + FileTypeName(QFileInfo(SafeViewFileName(m_fileNameControl->GetStringValue())).suffix().prepend(u'.'))
               + QStringLiteral(")");
    edit->setText(text);
}

void TZRBlobControl::updateMenuItems()
{
    const QList<QAction *> actions = m_menu->actions();
    // Items that others added after the seventh go.
    for (qsizetype i = 7; i < actions.size(); ++i) {
        m_menu->removeAction(actions.at(i));
        delete actions.at(i);
    }
    for (QAction *action : m_menu->actions()) {
        switch (action->data().toInt()) {
        case baSave:
            action->setEnabled(HasValue());
            break;
        case baDelete:
            action->setEnabled(CanDelete());
            break;
        case baOpen:
        case baOpenWith:
            action->setEnabled(CanOpen());
            break;
        case baLoad:
            action->setEnabled(!GetReadOnly());
            break;
        default:
            break;
        }
    }
}

void TZRBlobControl::SetValue(const QVariant &Value)
{
    TZRBinaryControl::SetValue(Value);
    DeleteViewFile();
    m_loadedFileName.clear();
    qint64 size = 0;
    if (!qv::isNullOrEmpty(Value)) {
        bool ok = false;
        // The field value is read as the data size in bytes. For example, " 2048 " gives 2048,
        // while "abc" or "-5" gives 0.
        size = Value.toString().trimmed().toLongLong(&ok);
        if (!ok || size < 0)
            size = 0;
    }
    SetDataSize(size);
    // A value taken from the store replaces the loaded file and working copy and is not a
    // modification.
    m_modified = false;
    UpdateDisplay();
}

void TZRBlobControl::SetNewValue(const QVariant &Value)
{
    TZRBinaryControl::SetNewValue(Value);
    // Unlike SetValue, a new value counts as a user change.
    m_modified = true;
}

bool TZRBlobControl::GetModified() const
{
    return m_modified;
}

bool TZRBlobControl::GetReadOnly() const
{
    return m_readOnly;
}

void TZRBlobControl::SetReadOnly(bool Value)
{
    TZRBinaryControl::SetReadOnly(Value);
    // The control is also read-only when the base reports its inner control as read-only.
    m_readOnly = Value || GetControlReadOnly();
    SetControlColor(m_readOnly ? qv::ControlTypes::clBtnFace : qv::ControlTypes::clWindow);
    UpdateDisplay();
}

bool TZRBlobControl::CanStretch() const
{
    return false;
}

QString TZRBlobControl::GetStringValue() const
{
    // The string value is the loaded file's path, and is empty when the data comes from the store.
    return m_loadedFileName;
}

void TZRBlobControl::SetStringValue(const QString &Text)
{
    DeleteViewFile();
    // Only an existing file is taken; any other text empties the value. m_modified is left as it
    // was.
    if (!Text.isEmpty() && QFileInfo(Text).isFile()) {
        m_loadedFileName = Text;
        SetDataSize(blobControlFileSize(Text));
    } else {
        m_loadedFileName.clear();
        SetDataSize(0);
    }
    UpdateDisplay();
}

QIODevice *TZRBlobControl::CreateDataStream()
{
    // Returns null when no loaded file exists. The caller owns the returned QFile.
    if (m_loadedFileName.isEmpty() || !QFileInfo(m_loadedFileName).isFile())
        return nullptr;
    auto file = std::make_unique<QFile>(m_loadedFileName);
    if (!file->open(QIODevice::ReadOnly))
        throw ECardError(tr("Не удается открыть файл \"%1\": %2").arg(m_loadedFileName, file->errorString()));
    return file.release();
}

void TZRBlobControl::ControlChanged(TZRBaseControl *Sender)
{
    TZRBinaryControl::ControlChanged(Sender);
    // A change of the file-name control alters the text and which buttons can open the value.
    if (Sender && Sender == m_fileNameControl.data())
        UpdateDisplay();
}

void TZRBlobControl::SetFileNameControl(TZRAttributeControl *Value)
{
    m_fileNameControl = Value;
    UpdateDisplay();
}

void TZRBlobControl::SetButtons(TZRBlobButtons Value)
{
    m_buttons = Value;
    UpdateDisplay();
}

qint64 TZRBlobControl::ScriptFileSize() const
{
    // A loaded file's size is read again from the disk, so changes made to it show up. Otherwise
    // the stored DataSize is returned.
    if (!m_loadedFileName.isEmpty() && QFileInfo(m_loadedFileName).isFile())
        return blobControlFileSize(m_loadedFileName);
    return DataSize();
}
