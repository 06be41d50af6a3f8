/*
 * Loads every file of a chosen folder as a new instance of the linked base type and links each
 * instance it gets back. TAttributeInfos holds the rules: each TZRAttributeInfo names an attribute
 * and the kind of file value it receives, and four kinds force their type. LoadFilesAsInstances
 * asks for the folder and a name prefix, lists the files (only pictures when m_graphicFiles is
 * set) and asks prompted values once. It then calls ProcessFile for each file, which opens it,
 * builds scripted attribute controls when any rule has a script, and calls OnSaveLinkedInstance
 * with callbacks into GetFileAttributeValue and GetFileAttributeStream. A progress panel replaces
 * the toolbar during the run, and CheckStop ends the loop after the stop button or when the card
 * closes.
 */
#include "cards/related/tzrderivedfilecontrol.h"

#include "cards/framework/tzrbinarycontrol.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "cards/pictures/tzrsimplegraphiccontrol.h"
#include "cards/framework/zrbuttonicon.h"
#include "cards/scripting/zrscript.h"
#include "platform/component/classregistry.h"
#include "platform/controls/panel.h"
#include "platform/core/exception.h"
#include "platform/core/regularfile.h"
#include "platform/core/variant.h"
#include "platform/graphics/tfileformatlist.h"
#include "qel_common/reportparams/tfmcrwparams.h"
#include "qel_common/reportparams/tparamrec.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/keepwindow.h"
#include "qel_common/ui/withfinally.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/util/utils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// For name, date, body and size the type is fixed: Type is set and true is returned. Any other
// kind leaves Type as it was and returns false.
bool fileLoadKindForcesType(ZRFileLoad::TAttributeKind Kind, TBaseType &Type)
{
    switch (Kind) {
    case ZRFileLoad::akFileName:
        Type = ::btString;
        return true;
    case ZRFileLoad::akFileDate:
        Type = ::btDate;
        return true;
    case ZRFileLoad::akFileBody:
        Type = ::btBlob;
        return true;
    case ZRFileLoad::akFileSize:
        Type = ::btInt;
        return true;
    default:
        return false;
    }
}

// A blob has no report parameter type and gives ptUnknown. A value outside the listed cases falls
// back to ptString.
TParamType fileLoadParamType(TBaseType Type)
{
    switch (Type) {
    case ::btFloat:
        return ptFloat;
    case ::btDate:
        return ptDate;
    case ::btBool:
        return ptLogical;
    case ::btBlob:
        return ptUnknown;
    case ::btInt:
        return ptInt;
    case ::btText:
        return ptMemo;
    case ::btString:
        return ptString;
    }
    return ptString;
}

} // namespace

// ---- rules

TZRAttributeInfo::TZRAttributeInfo(qv::Collection *collection) : qv::CollectionItem(collection), Value(qv::nullVariant())
{
}

TZRAttributeInfo::~TZRAttributeInfo() = default;

void TZRAttributeInfo::SetValueKind(ZRFileLoad::TAttributeKind Value)
{
    m_kind = Value;
    // A kind with a fixed type also overwrites the stored type. For example, akFileSize sets
    // btInt.
    fileLoadKindForcesType(m_kind, m_type);
}

void TZRAttributeInfo::SetValueType(TBaseType Value)
{
    TBaseType forced = Value;
    // For a kind with a fixed type, the given type is ignored: SetValueType(btString) on an
    // akFileDate rule keeps btDate.
    m_type = fileLoadKindForcesType(m_kind, forced) ? forced : Value;
}

bool TZRAttributeInfo::HasScript() const
{
    // A script made only of empty or blank lines counts as none.
    return !m_script.join(QString()).trimmed().isEmpty();
}

TAttributeInfos::TAttributeInfos(QObject *owner)
    : qv::Collection(TZRAttributeInfo::staticMetaObject, qv::Collection::factoryOf<TZRAttributeInfo>(), owner)
{
}

TAttributeInfos::~TAttributeInfos() = default;

int TAttributeInfos::IndexOfName(const QString &Name) const
{
    for (int i = 0; i < count(); ++i) {
        // Returns the first rule with exactly this name, or -1 when there is none.
        if (Item(i)->Name() == Name)
            return i;
    }
    return -1;
}

void TAttributeInfos::Assign(const TAttributeInfos &Source)
{
    // Assigning to itself returns early, because clear() would otherwise empty the source before
    // it is copied.
    if (&Source == this)
        return;
    clear();
    for (int i = 0; i < Source.count(); ++i) {
        TZRAttributeInfo *copy = Add();
        const TZRAttributeInfo *from = Source.Item(i);
        // The kind is copied before the type, so SetValueType sees the copied kind and ends with
        // the same type as the source.
        copy->SetValueKind(from->ValueKind());
        copy->SetName(from->Name());
        copy->SetPrompt(from->Prompt());
        copy->SetValueType(from->ValueType());
        copy->SetScript(from->Script());
        copy->Value = from->Value;
    }
}

// ---- the control

std::function<QString(const QString &Title)> TZRDerivedFileControl::BrowseFolder = [](const QString &Title) {
    // Both dialogs are replaceable hooks. An empty folder or a false from InputPrefix ends the
    // load; InputPrefix changes Prefix only when OK is pressed.
    return QFileDialog::getExistingDirectory(nullptr, Title);
};

std::function<bool(const QString &Title, const QString &Prompt, QString &Prefix)> TZRDerivedFileControl::InputPrefix =
    [](const QString &Title, const QString &Prompt, QString &Prefix) {
        bool ok = false;
        const QString text = QInputDialog::getText(nullptr, Title, Prompt, QLineEdit::Normal, Prefix, &ok);
        if (ok)
            Prefix = text;
        return ok;
    };

TZRDerivedFileControl::TZRDerivedFileControl(qv::Component *owner)
    : TZRDerivedGridControl(owner), m_infos(new TAttributeInfos(this))
{
}

TZRDerivedFileControl::~TZRDerivedFileControl()
{
    // The form and its controls go before the other members, because their OnLoadData handlers
    // capture this and read m_file.
    m_form.reset();
}

void TZRDerivedFileControl::CreateControl()
{
    TZRDerivedGridControl::CreateControl();
    TZRDerivedGridPanel *panel = Panel();
    m_openButton = TZRDerivedGridPanel::ToolButton(panel->ToolBar, tr("Открыть..."),
                                                   ZRButtonIcon(panel, "document-open", QStyle::SP_DialogOpenButton),
                                                   290, 90, tr("Добавить файлы..."));
    connect(m_openButton, &QToolButton::clicked, this, [this] { GuardedCall([this] { LoadFilesAsInstances(); }); });
}

QString TZRDerivedFileControl::ProposedPrefix(const QString &Folder)
{
    // The prefix defaults to the last folder name plus a backslash: "/photos/summer" gives
    // "summer\". With no slash after position 0, the whole folder is used: "/data" gives "/data\".
    const qsizetype at = Folder.lastIndexOf(u'/');
    if (at <= 0)
        return Folder + u'\\';
    return Folder.mid(at + 1) + u'\\';
}

QString TZRDerivedFileControl::CompletePrefix(const QString &Prefix)
{
    // An empty prefix stays empty, so site names have no prefix. "img" becomes "img\", while
    // "img\" and "img/" are kept as they are.
    if (Prefix.isEmpty() || Prefix.endsWith(u'\\') || Prefix.endsWith(u'/'))
        return Prefix;
    return Prefix + u'\\';
}

QString TZRDerivedFileControl::GraphicFileMask()
{
    QString mask;
    for (const TFileFormatList::Format &f : TFileFormatList::instance().formats()) {
        // Only formats that can be read are included, giving for example "*.png;*.jpg;".
        if (f.canRead)
            mask += QStringLiteral("*.") + f.extension + u';';
    }
    return mask.toLower();
}

bool TZRDerivedFileControl::IsGraphicFile(const QString &Mask, const QString &FileName)
{
    // A file without a suffix is never graphic.
    const QString suffix = QFileInfo(FileName).suffix().toLower();
    if (suffix.isEmpty())
        return false;
    // Appending ";" to the search makes it match whole entries only: the suffix "jp" looks for
    // "*.jp;", which is not found inside "*.jpg;".
    return (Mask.toLower() + u';').contains(QStringLiteral("*.") + suffix + u';');
}

bool TZRDerivedFileControl::FileOpen() const
{
    return m_file && m_file->isOpen();
}

QString TZRDerivedFileControl::SiteName() const
{
    // The name on the published site is built with "\" and turned to "/" when asked.
    QString name = m_prefix + QString(m_relative).replace(u'/', u'\\');
    if (m_unixStyleSplash)
        name.replace(u'\\', u'/');
    return name;
}

QVariant TZRDerivedFileControl::ValueByKind(const TZRAttributeInfo &Info) const
{
    // m_folder always ends with "/" during a run, so full is a complete path, for example
    // "/p/a/b.jpg".
    const QString full = m_folder + m_relative;
    switch (Info.ValueKind()) {
    case ZRFileLoad::akFileName:
        return SiteName();
    case ZRFileLoad::akFileDate:
        return m_date;
    case ZRFileLoad::akFileBody:
    case ZRFileLoad::akFileSize:
        // Body and size both yield the size. The body's bytes come through GetFileAttributeStream
        // or a picture control's OnLoadData.
        return m_size;
    case ZRFileLoad::akPrompt:
        return Info.Value;
    case ZRFileLoad::akScript:
        return qv::nullVariant();
    case ZRFileLoad::akSourceFileName:
        return full;
    case ZRFileLoad::akSourceDir:
        // For "/p/a/b.jpg", the directory is "/p/a/" and the name is "b.jpg".
        return full.left(full.lastIndexOf(u'/') + 1);
    case ZRFileLoad::akSourceName:
        return full.mid(full.lastIndexOf(u'/') + 1);
    }
    return qv::nullVariant();
}

bool TZRDerivedFileControl::GetFileAttributeValue(const QString &Name, QVariant &Value, TBaseType &ValueType)
{
    // Returns false only for an unknown name. A known name outside ProcessFile returns true with a
    // Null value and leaves ValueType unchanged.
    Value = qv::nullVariant();
    const int index = m_infos->IndexOfName(Name);
    if (index < 0)
        return false;
    if (!m_processing)
        return true;
    const TZRAttributeInfo *info = m_infos->Item(index);
    ValueType = info->ValueType();
    // With a form, the value comes from the control built at the same index: a binary control
    // gives its size, or Null when that size is 0, and an attribute control gives its value after
    // the scripts have run. Without a form or a control, the value comes from ValueByKind.
    TZRBaseControl *control = m_form && index < m_formControls.size() ? m_formControls.at(index).data() : nullptr;
    if (auto *binary = qobject_cast<TZRBinaryControl *>(control)) {
        const qint64 size = binary->GetDataSize();
        Value = size > 0 ? QVariant(size) : qv::nullVariant();
    } else if (auto *attribute = qobject_cast<TZRAttributeControl *>(control)) {
        Value = attribute->GetValue();
    } else {
        Value = ValueByKind(*info);
    }
    return true;
}

QIODevice *TZRDerivedFileControl::GetFileAttributeStream(const QString &Name)
{
    const int index = m_infos->IndexOfName(Name);
    if (index < 0)
        return nullptr;
    const TZRAttributeInfo *info = m_infos->Item(index);
    if (info->ValueType() != ::btBlob)
        return nullptr;
    // A scripted blob rule reads from its own control. An unscripted akFileBody rule reads from
    // the open file itself.
    if (info->HasScript()) {
        TZRBaseControl *control = m_form && index < m_formControls.size() ? m_formControls.at(index).data() : nullptr;
        auto *binary = qobject_cast<TZRBinaryControl *>(control);
        return binary ? binary->GetDataStream() : nullptr;
    }
    // Asked once per uploaded chunk: the reader positions the stream itself.
    if (info->ValueKind() == ZRFileLoad::akFileBody && m_file)
        return m_file.get();
    return nullptr;
}

void TZRDerivedFileControl::AskStop()
{
    // The question is asked only while a run is going and only until a stop has been agreed to;
    // afterwards the stop button is disabled.
    if (!m_running || m_stop)
        return;
    if (AskYesNo(tr("Прервать загрузку файлов?"))) {
        m_stop = true;
        if (m_stopButton)
            m_stopButton->setEnabled(false);
    }
}

bool TZRDerivedFileControl::CheckStop()
{
    // Handling pending events lets the stop button, and closing the card, take effect during the
    // loop. Either one stops the run.
    QCoreApplication::processEvents();
    return m_stop || (m_keep != nullptr && m_keep->closed());
}

void TZRDerivedFileControl::ShowProgress(bool On)
{
    TZRDerivedGridPanel *panel = Panel();
    if (!On) {
        // Deleting the panel also deletes its label, bar and button, so their pointers are cleared
        // with it. The toolbar comes back only when the control is not read-only.
        delete m_progress;
        m_progress = nullptr;
        m_progressLabel = nullptr;
        m_progressBar = nullptr;
        m_stopButton = nullptr;
        panel->ToolBar->setVisible(!GetReadOnly());
        return;
    }
    // The progress panel is added at the bottom of the grid panel's vertical layout, and the
    // toolbar is hidden for the rest of the run.
    m_progress = new QWidget(panel);
    m_progress->setObjectName(QStringLiteral("pnlProgress"));
    m_progress->setFixedHeight(40);
    m_progressLabel = new QLabel(tr("Получение списка файлов..."), m_progress);
    m_progressBar = new QProgressBar(m_progress);
    m_progressBar->setFixedHeight(10);
    m_progressBar->setTextVisible(false);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_stopButton = TZRDerivedGridPanel::ToolButton(m_progress, tr("Прервать"),
                                                   ZRButtonIcon(panel, "process-stop", QStyle::SP_BrowserStop), 0, 90,
                                                   QString());
    connect(m_stopButton, &QToolButton::clicked, this, [this] { AskStop(); });
    auto *layout = new QVBoxLayout(m_progress);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->addWidget(m_progressLabel, 1);
    row->addWidget(m_stopButton);
    layout->addLayout(row);
    layout->addWidget(m_progressBar);
    static_cast<QVBoxLayout *>(panel->layout())->addWidget(m_progress);
    panel->ToolBar->hide();
    m_progress->show();
}

bool TZRDerivedFileControl::AskPromptValues()
{
    // owned keeps the parameters alive until the function returns. params and items are parallel
    // lists, so entry i of params fills items[i].
    std::vector<std::unique_ptr<TParamRec>> owned;
    QList<TParamRec *> params;
    QList<TZRAttributeInfo *> items;
    for (int i = 0; i < m_infos->count(); ++i) {
        TZRAttributeInfo *info = m_infos->Item(i);
        if (info->ValueKind() != ZRFileLoad::akPrompt)
            continue;
        // The label is the rule's prompt, or its name when the prompt is empty. A value from an
        // earlier run is offered again as the default.
        auto param = std::make_unique<TParamRec>(info->Name(), fileLoadParamType(info->ValueType()), false, true,
                                                 qv::nullVariant(), QString(), QString(),
                                                 info->Prompt().isEmpty() ? info->Name() : info->Prompt());
        if (!qv::isNull(info->Value))
            param->SetValue(info->Value);
        params.append(param.get());
        items.append(info);
        owned.push_back(std::move(param));
    }
    if (params.isEmpty())
        return true;
    // Cancelling the dialog returns false, and the load ends before any file is processed.
    if (!ShowReportParams(params, nullptr, tr("Введите значения атрибутов для новых экземпляров"), QString()))
        return false;
    for (int i = 0; i < params.size(); ++i)
        items[i]->Value = params.at(i)->Value;
    return true;
}

void TZRDerivedFileControl::BuildAttributeControls()
{
    // When no rule has a script, no form is built and every value comes from ValueByKind.
    bool scripted = false;
    for (int i = 0; i < m_infos->count() && !scripted; ++i)
        scripted = m_infos->Item(i)->HasScript();
    if (!scripted)
        return;
    m_formControls.clear();
    m_form.reset();
    m_form = std::make_unique<qv::Panel>();
    qv::Panel *form = m_form.get();
    for (int i = 0; i < m_infos->count(); ++i) {
        const TZRAttributeInfo *info = m_infos->Item(i);
        // A blob rule gets a picture control when only graphic files are loaded; any other rule
        // gets the default control for its type.
        const QMetaObject *cls = info->ValueType() == ::btBlob && m_graphicFiles
                                     ? &TZRSimpleGraphicControl::staticMetaObject
                                     : zrobj::GetDefaultAttributeControl(info->ValueType());
        TZRBaseControl *control = nullptr;
        if (cls) {
            qv::Component *made = qv::ClassRegistry::createComponent(qv::ClassRegistry::className(*cls), form);
            control = qobject_cast<TZRBaseControl *>(made);
            // A class that cannot be created, or that is not a TZRBaseControl, leaves a null
            // entry. This keeps m_formControls indexed like m_infos.
            if (!control)
                delete made;
        }
        m_formControls.append(control);
        if (!control)
            continue;
        control->SetAttribAlias(info->Name());
        control->setName(QString(info->Name()).replace(u'.', u'_'));
        control->OnFindControl = OnFindControl;
        control->OnGetScriptFunction = OnGetScriptFunction;
        control->OnGetScriptDeclarations = OnGetScriptDeclarations;
        if (auto *binary = qobject_cast<TZRBinaryControl *>(control)) {
            // This is set before SetValue below. For a picture control, the value of a body rule
            // is the file size, for example 5000, which SetValue reads as an announced size and
            // then fills through this handler with the whole file.
            binary->OnLoadData = [this](TZRBinaryControl *, QIODevice *Target) {
                if (!m_file)
                    return;
                m_file->seek(0);
                Target->write(m_file->readAll());
            };
        }
        if (auto *attribute = qobject_cast<TZRAttributeControl *>(control)) {
            attribute->DataType = info->ValueType();
            attribute->SetValue(ValueByKind(*info));
        }
    }
    QList<TZRPascalScript *> scripts;
    // Scripts are created only after every control exists, and none runs until all have been
    // created.
    for (int i = 0; i < m_infos->count(); ++i) {
        const TZRAttributeInfo *info = m_infos->Item(i);
        if (!info->HasScript())
            continue;
        auto *script = TZRComponent::Create<TZRPascalScript>(form);
        script->OnFindControl = OnFindControl;
        script->OnGetScriptFunction = OnGetScriptFunction;
        script->OnGetScriptDeclarations = OnGetScriptDeclarations;
        script->SetTargetControl(m_formControls.at(i));
        script->SetScript(info->Script());
        scripts.append(script);
    }
    for (TZRPascalScript *script : std::as_const(scripts))
        script->RunCardScript(false);
}

void TZRDerivedFileControl::ProcessFile(const QString &Relative, const QDateTime &Date, qint64 Size)
{
    if (!OnSaveLinkedInstance)
        return;
    m_relative = Relative;
    m_date = Date;
    m_size = Size;
    // The file is opened from the run's folder joined with the relative path. Its size and date
    // were read beforehand from the same path.
    m_file = std::make_unique<QFile>(m_folder + Relative);
    // The file is closed on every way out, a failed save included.
    struct CloseFile {
        TZRDerivedFileControl *control;
        ~CloseFile()
        {
            control->m_processing = false;
            control->m_file.reset();
        }
    } closeFile{this};
    // Never a FIFO or a device put in the folder.
    if (QString reason; !qv::openRegularFile(*m_file, m_folder + Relative, qv::BinaryValueFileLimit, &reason))
        throw qv::Exception(tr("Не удалось открыть файл \"%1\": %2").arg(m_folder + Relative, reason));
    // Values are computed only while this file is open; the guard resets the flag on every way
    // out.
    m_processing = true;
    BuildAttributeControls();
    if (CheckStop())
        return;
    int id = 0;
    OnSaveLinkedInstance(this, IdBaseType(), [this](int, const QString &Alias) { return GetFileAttributeStream(Alias); },
                         [this](const QString &Alias, QVariant &Value, TBaseType &Kind) {
                             return GetFileAttributeValue(Alias, Value, Kind);
                         },
                         id);
    // id is set by the save handler. An id above 0 that is not yet linked is added with the
    // relative path as its name, so the same instance is never linked twice.
    if (id > 0 && IndexOfValue(id) < 0) {
        AddValue(id, Relative);
        SetModified(true);
    }
}

void TZRDerivedFileControl::LoadFilesAsInstances()
{
    // A click while a run is going does nothing. Dialogs and CheckStop handle events, so the open
    // button can be pressed again during a run.
    if (m_running)
        return;
    if (m_infos->count() == 0)
        throw qv::Exception(tr("Не указаны названия атрибутов для записи файлов"));
    // The user may close the card while the run waits in a dialog or lets the message queue run: the card
    // stays until the run has ended, and the run stops.
    const qv::KeepWindow keep(Control());
    THourglass hourglass;
    QString folder = BrowseFolder ? BrowseFolder(tr("Загрузка файлов")) : QString();
    if (folder.isEmpty() || keep.closed())
        return;
    // Trailing slashes are removed, but a lone "/" is kept: "/photos//" becomes "/photos".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    QString prefix = ProposedPrefix(folder);
    folder += u'/';
    if (!InputPrefix || !InputPrefix(tr("Загрузка файлов"), tr("Укажите префикс, который будет использован для имен файлов"), prefix) ||
        keep.closed())
        return;
    m_prefix = CompletePrefix(prefix);
    m_folder = folder;

    // The link count is saved here and compared at the end to decide whether to raise Change.
    const int countBefore = GetCount();
    m_running = true;
    m_stop = false;
    m_keep = &keep;
    // The run ends the same way however it ends; a change of the links is told.
    WithFinally(
        [&] {
            ShowProgress(true);

            TObjectStringList files;
            FindAllFiles(folder + QStringLiteral("*"), files, false, true, true);
            if (m_graphicFiles) {
                const QString mask = GraphicFileMask();
                // Files are removed from the end so the indices still to be checked stay valid.
                for (int i = files.Count() - 1; i >= 0; --i) {
                    if (!IsGraphicFile(mask, files.Strings(i)))
                        files.Delete(i);
                }
            }
            if (files.Count() == 0) {
                ShowInfo(tr("В указаном каталоге файлов не найдено"));
                return;
            }
            if (!AskPromptValues() || keep.closed())
                return;
            m_progressLabel->setText(tr("Получение описания экземпляров..."));
            if (CheckStop())
                return;
            const QLocale locale;
            for (int i = 0; i < files.Count(); ++i) {
                const QString relative = files.Strings(i);
                const QFileInfo info(folder + relative);
                const qint64 size = info.size();
                m_progressLabel->setText(tr("Обработка ") + m_prefix + relative + QStringLiteral(" (") +
                                         locale.toString(size) + tr(" б.)"));
                if (CheckStop())
                    return;
                ProcessFile(relative, info.lastModified(), size);
                // The arithmetic is 64-bit to avoid overflow. After the third of 8 files, (2 + 1)
                // * 100 / 8 gives 37.
                m_progressBar->setValue(int((qint64(i) + 1) * 100 / files.Count()));
            }
        },
        [&] {
            // Runs after a normal end, an early return or an exception. It removes the progress
            // panel and the per-file state and clears the run flags, so a new run can start.
            ShowProgress(false);
            m_formControls.clear();
            m_form.reset();
            m_file.reset();
            m_processing = false;
            m_running = false;
            m_keep = nullptr;
            // A closed card is told nothing more.
            if (GetCount() != countBefore && !keep.closed())
                Change();
        });
}
